#pragma once
// A reference to an action by name ("Player/Thrust") or id, as scene data holds it. It resolves in its own
// asset or, when it has none, in the default asset (the game's shared actions). Two references name the same
// action when they resolve to the same action object.

#include <string>

namespace eng {

class InputAction;
class InputActionAsset;

class InputActionReference {
public:
    InputActionReference() = default;
    explicit InputActionReference(std::string nameOrId, const InputActionAsset* asset = nullptr)
        : name_(std::move(nameOrId)), asset_(asset) {}

    // The asset that references without one resolve in. An asset clears itself when destroyed.
    static void SetDefaultAsset(const InputActionAsset* asset);
    static const InputActionAsset* DefaultAsset();

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }
    // The action, or null when the name finds none (or there is no asset to look in).
    InputAction* action() const;

    // True when both resolve to the same action.
    bool SameAction(const InputActionReference& other) const;
    bool Refers(const InputAction* action) const;

private:
    std::string name_;
    const InputActionAsset* asset_ = nullptr;
};

}  // namespace eng
