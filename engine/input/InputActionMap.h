#pragma once
// A named set of actions with their bindings, in asset order ("Player").

#include "engine/input/InputAction.h"
#include "engine/input/InputBinding.h"
#include "engine/input/InputControlPath.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class InputActionAsset;

class InputActionMap {
public:
    InputActionMap(InputActionAsset* asset, std::string name, std::string id);
    ~InputActionMap();
    InputActionMap(const InputActionMap&) = delete;
    InputActionMap& operator=(const InputActionMap&) = delete;

    const std::string& name() const { return name_; }
    const std::string& id() const { return id_; }
    InputActionAsset* asset() const { return asset_; }

    std::vector<InputAction*> actions() const;
    const std::vector<InputBinding>& bindings() const { return bindings_; }

    // By name (ignoring case) or id. Missing: nullptr, or std::invalid_argument when throwIfNotFound.
    InputAction* FindAction(std::string_view nameOrId, bool throwIfNotFound = false) const;

    void Enable();
    void Disable();
    // True while any of its actions is enabled.
    bool enabled() const;

    // Builders used while an asset is read.
    InputAction& AddAction(std::string name, std::string id, InputActionType type);
    // Adds a binding; it joins the action its `action` field names, if that action exists.
    void AddBinding(InputBinding binding);

    // The control a binding's effective path names (cached per path).
    std::optional<ControlRef> ResolvedControl(int bindingIndexInMap) const;

private:
    friend class InputAction;
    InputBinding& MutableBinding(int bindingIndexInMap) { return bindings_[bindingIndexInMap]; }

    struct Resolution {
        std::string path;
        std::optional<ControlRef> control;
        bool valid = false;
    };

    InputActionAsset* asset_;
    std::string name_;
    std::string id_;
    std::vector<std::unique_ptr<InputAction>> actions_;
    std::vector<InputBinding> bindings_;
    mutable std::vector<Resolution> resolutions_;
};

}  // namespace eng
