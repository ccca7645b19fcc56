/*
 * Looks the action up by name on each call and keeps no pointer to it, so a reference without its
 * own asset follows whichever default is set at that moment.
 */
#include "engine/input/InputActionReference.h"

#include "engine/input/InputActionAsset.h"

namespace eng {

namespace {
// The function-local static is initialized before any use, and returning a reference lets
// SetDefaultAsset assign through it.
const InputActionAsset*& Default() {
    static const InputActionAsset* asset = nullptr;
    return asset;
}
}  // namespace

void InputActionReference::SetDefaultAsset(const InputActionAsset* asset) {
    Default() = asset;
}

const InputActionAsset* InputActionReference::DefaultAsset() {
    return Default();
}

InputAction* InputActionReference::action() const {
    const InputActionAsset* asset = asset_ ? asset_ : Default();
    if (!asset || name_.empty()) return nullptr;
    return asset->FindAction(name_);
}

bool InputActionReference::SameAction(const InputActionReference& other) const {
    InputAction* mine = action();
    // The null check keeps two unresolved references from counting as the same action.
    return mine && mine == other.action();
}

bool InputActionReference::Refers(const InputAction* a) const {
    return a && action() == a;
}

}  // namespace eng
