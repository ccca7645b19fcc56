#pragma once
// A set of action maps read from the JSON form of an input-actions asset:
// {"name": ..., "maps": [{"name", "id", "actions": [...], "bindings": [...]}], "controlSchemes": [...]}.

#include "engine/input/InputActionMap.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class InputDevice;

// A malformed asset text (bad JSON, a missing or mistyped field).
class InputActionAssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class InputActionAsset {
public:
    // Throws InputActionAssetError with a message naming the bad field.
    static std::unique_ptr<InputActionAsset> FromJson(std::string_view json);

    explicit InputActionAsset(std::string name);
    ~InputActionAsset();
    InputActionAsset(const InputActionAsset&) = delete;
    InputActionAsset& operator=(const InputActionAsset&) = delete;

    const std::string& name() const { return name_; }
    std::vector<InputActionMap*> actionMaps() const;
    const std::vector<std::string>& controlSchemes() const { return controlSchemes_; }

    // By name (ignoring case) or id. Missing: nullptr, or std::invalid_argument when throwIfNotFound.
    InputActionMap* FindActionMap(std::string_view nameOrId, bool throwIfNotFound = false) const;
    // "Map/Action", an action name (first map that has it) or an action id.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;
    bool Contains(const InputAction* action) const;
    // Every action of every map, map by map.
    std::vector<InputAction*> actions() const;
    // Every binding of every map, map by map.
    std::vector<InputBinding> bindings() const;

    void Enable();
    void Disable();
    bool enabled() const;

    // When set, only bindings matching the mask take part.
    const std::optional<InputBinding>& bindingMask() const { return bindingMask_; }
    void setBindingMask(std::optional<InputBinding> mask) { bindingMask_ = std::move(mask); }
    // When set, only these devices feed the actions.
    const std::optional<std::vector<InputDevice*>>& devices() const { return devices_; }
    void setDevices(std::optional<std::vector<InputDevice*>> devices) { devices_ = std::move(devices); }
    // First binding (in asset order) matching the mask: its index in its action, and the action; -1 and
    // nullptr when none matches.
    int FindBinding(const InputBinding& mask, InputAction*& action) const;

    InputActionMap& AddActionMap(std::string name, std::string id);

private:
    std::string name_;
    std::vector<std::unique_ptr<InputActionMap>> maps_;
    std::vector<std::string> controlSchemes_;
    std::optional<InputBinding> bindingMask_;
    std::optional<std::vector<InputDevice*>> devices_;
};

}  // namespace eng
