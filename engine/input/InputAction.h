#pragma once
// An input action: a named game input ("Thrust", "Spray") fed by its bindings. It has a value, a phase with
// started/performed/canceled notifications, and press/release edges recorded per input update.

#include "engine/input/InputBinding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class InputActionMap;
class InputDevice;
enum class DeviceKind;
class RebindingOperation;

enum class InputActionType { Value, Button, PassThrough };
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

class InputAction;

// What a started/performed/canceled handler receives. Valid for the duration of the call.
struct InputActionCallbackContext {
    InputAction* action = nullptr;
    InputActionPhase phase = InputActionPhase::Waiting;
    std::string control;     // effective path of the binding that drives the action
    double time = 0.0;       // input time of the change
    double startTime = 0.0;  // input time the action started
    float value = 0.0f;

    bool started() const { return phase == InputActionPhase::Started; }
    bool performed() const { return phase == InputActionPhase::Performed; }
    bool canceled() const { return phase == InputActionPhase::Canceled; }
    template <typename T>
    T ReadValue() const;
    bool ReadValueAsButton() const;
};

template <>
inline float InputActionCallbackContext::ReadValue<float>() const {
    return value;
}

// A list of handlers that can be added and removed while it is being raised. Handlers may carry an owner so
// that all handlers of one listener can be removed together.
class InputActionEvent {
public:
    using Handler = std::function<void(const InputActionCallbackContext&)>;
    int Add(Handler handler, const void* owner = nullptr);
    bool Remove(int token);
    int RemoveOwner(const void* owner);  // returns how many were removed
    size_t size() const;
    // Calls every handler present when the raise began and still present; exceptions are logged.
    void Raise(const InputActionCallbackContext& context);

private:
    struct Entry {
        int token;
        const void* owner;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    int nextToken_ = 1;
};

// Read-only view of an action's bindings in asset order; index i is the action's binding index i.
class InputBindingList {
public:
    InputBindingList(const InputActionMap* map, const std::vector<int>* indices)
        : map_(map), indices_(indices) {}
    size_t size() const { return indices_->size(); }
    bool empty() const { return indices_->empty(); }
    const InputBinding& operator[](size_t index) const;  // throws std::out_of_range

private:
    const InputActionMap* map_;
    const std::vector<int>* indices_;
};

class InputAction {
public:
    using CallbackContext = InputActionCallbackContext;

    InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type);
    ~InputAction();
    InputAction(const InputAction&) = delete;
    InputAction& operator=(const InputAction&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionType type() const { return type_; }
    const std::string& expectedControlType() const { return expectedControlType_; }
    const std::string& processors() const { return processors_; }
    const std::string& interactions() const { return interactions_; }
    bool initialStateCheck() const { return initialStateCheck_; }
    InputActionMap* actionMap() const { return map_; }
    // Builder used while an asset is read.
    void SetProperties(std::string expectedControlType, std::string processors, std::string interactions,
                       bool initialStateCheck);

    InputBindingList bindings() const;
    // Index of binding i of this action among the map's bindings; -1 when out of range.
    int BindingIndexInMap(int bindingIndex) const;

    bool enabled() const { return enabled_; }
    // Enabling does not look at controls already held; the action picks them up at the next event of their
    // device. Disabling cancels a started or performed action and clears its value and pressed state.
    void Enable();
    void Disable();
    InputActionPhase phase() const { return phase_; }

    InputActionEvent started;
    InputActionEvent performed;
    InputActionEvent canceled;

    // The value of the most actuated binding (composites give their combined value); 0 while disabled.
    template <typename T>
    T ReadValue() const;
    // Actuation reached the press point (0.5) and has not fallen below the release point since.
    bool IsPressed() const { return pressed_; }
    // A press or release was processed in the latest input update. A press and a release in one update
    // both count.
    bool WasPressedThisFrame() const;
    bool WasReleasedThisFrame() const;
    bool WasPerformedThisFrame() const;
    // Effective path of the binding that currently drives the action; "" at rest.
    const std::string& activeControl() const { return activeControl_; }

    // Overrides replace a binding's path until removed; they are what rebinding and loaded key settings set.
    // An index out of range throws std::out_of_range.
    void ApplyBindingOverride(int bindingIndex, const std::string& path);
    void RemoveBindingOverride(int bindingIndex);
    void RemoveAllBindingOverrides();

    // Readable name of binding i's effective path without the device; for a composite head its parts joined
    // by '/'. Throws std::out_of_range for a bad index.
    std::string GetBindingDisplayString(int bindingIndex) const;

    // A rebinding of binding i (the action must be disabled when it starts). See RebindingOperation.
    std::shared_ptr<RebindingOperation> PerformInteractiveRebinding(int bindingIndex);

private:
    friend class InputActionMap;
    friend class InputActionAsset;
    friend class InputSystem;

    // Recomputes value and phase from the devices; raises notifications and records edges.
    void Evaluate(double time);
    void ResetState(double time, bool notify);
    float ReadBindingValue(int bindingIndexInMap) const;
    bool UsesKind(DeviceKind kind) const;
    float EvaluateComposite(size_t headIndexInAction, std::string& control) const;
    void Notify(InputActionEvent& event, InputActionPhase phase, double time);

    InputActionMap* map_;
    std::string name_;
    std::string id_;
    InputActionType type_;
    std::string expectedControlType_;
    std::string processors_;
    std::string interactions_;
    bool initialStateCheck_ = false;
    std::vector<int> bindingIndices_;  // into the map's bindings

    bool enabled_ = false;
    InputActionPhase phase_ = InputActionPhase::Disabled;
    float value_ = 0.0f;
    bool pressed_ = false;
    bool restRequired_ = false;  // released above rest: no new start until the controls rest
    std::string activeControl_;
    double startTime_ = 0.0;
    uint64_t pressedInUpdate_ = 0;
    uint64_t releasedInUpdate_ = 0;
    uint64_t performedInUpdate_ = 0;
};

template <>
float InputAction::ReadValue<float>() const;

}  // namespace eng
