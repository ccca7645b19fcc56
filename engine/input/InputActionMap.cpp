/*
 * Keeps a map's actions and bindings tied together by index. AddBinding appends a binding with an
 * empty resolution slot at the same index and hands that index to the action it names, so an
 * action has to be added before its bindings. ResolvedControl turns a binding's effective path
 * into a control and keeps the answer until the path text changes. The map stores no enabled flag;
 * its state is read from its actions.
 */
#include "engine/input/InputActionMap.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputStrings.h"

#include <fmt/format.h>

#include <cctype>
#include <stdexcept>

namespace eng {

namespace {
// Ids are written with or without braces.
std::string_view StripBraces(std::string_view id) {
    if (id.size() >= 2 && id.front() == '{' && id.back() == '}') return id.substr(1, id.size() - 2);
    return id;
}
}  // namespace

InputActionMap::InputActionMap(InputActionAsset* asset, std::string name, std::string id)
    : asset_(asset), name_(std::move(name)), id_(std::move(id)) {}

InputActionMap::~InputActionMap() {
    // Members are destroyed only after this body, so the bindings and their resolutions still
    // exist while the actions shut down.
    for (auto& a : actions_) a->Disable();
}

std::vector<InputAction*> InputActionMap::actions() const {
    std::vector<InputAction*> out;
    for (const auto& a : actions_) out.push_back(a.get());
    return out;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const auto& a : actions_) {
        if (EqualsIgnoreCase(a->name(), nameOrId)) return a.get();
    }
    // Ids are tried only after every name has failed, so a name wins over an equal id. Actions
    // without an id are skipped, or an empty query would match them.
    for (const auto& a : actions_) {
        if (!a->id().empty() && EqualsIgnoreCase(StripBraces(a->id()), StripBraces(nameOrId))) return a.get();
    }
    if (throwIfNotFound) {
        throw std::invalid_argument(fmt::format("Cannot find action '{}' in map '{}'", nameOrId, name_));
    }
    return nullptr;
}

void InputActionMap::Enable() {
    for (auto& a : actions_) a->Enable();
}

void InputActionMap::Disable() {
    for (auto& a : actions_) a->Disable();
}

bool InputActionMap::enabled() const {
    for (const auto& a : actions_) {
        if (a->enabled()) return true;
    }
    return false;
}

InputAction& InputActionMap::AddAction(std::string name, std::string id, InputActionType type) {
    actions_.push_back(std::make_unique<InputAction>(this, std::move(name), std::move(id), type));
    return *actions_.back();
}

void InputActionMap::AddBinding(InputBinding binding) {
    // Taken before the push, this is the slot the binding is about to fill.
    const int index = static_cast<int>(bindings_.size());
    InputAction* action = nullptr;
    for (const auto& a : actions_) {
        // The lookup has to come before the move below, which takes the action name away with the
        // binding.
        if (EqualsIgnoreCase(a->name(), binding.action)) {
            action = a.get();
            break;
        }
    }
    bindings_.push_back(std::move(binding));
    resolutions_.emplace_back();
    if (action) action->bindingIndices_.push_back(index);
}

std::optional<ControlRef> InputActionMap::ResolvedControl(int index) const {
    if (index < 0 || index >= static_cast<int>(bindings_.size())) return std::nullopt;
    const InputBinding& binding = bindings_[index];
    Resolution& r = resolutions_[index];
    const std::string& path = binding.effectivePath();
    // A new or cleared override changes the effective path and so forces a fresh lookup. Failures
    // are kept too, so a bad path is logged once and not on each call.
    if (r.valid && r.path == path) return r.control;
    r.valid = true;
    r.path = path;
    // A composite head's path is a type such as "1DAxis", not a control, so it gives nullopt
    // without a warning.
    r.control = binding.isComposite ? std::nullopt : InputControlPath::Resolve(path);
    if (!r.control && !binding.isComposite && !path.empty()) {
        Log::Warning(fmt::format("Binding '{}' of action '{}' in map '{}' names no known control", path,
                                 binding.action, name_));
    }
    return r.control;
}

}  // namespace eng
