/*
 * Turns device readings into an action's value, press and release edges, phase and handler calls.
 * Evaluate is the centre: it picks the strongest binding through ReadBindingValue or
 * EvaluateComposite, updates the pressed state, then moves the phase and calls Notify, which
 * raises one of the three events. Handlers run inside Evaluate and may disable the action, so
 * enabled_ is checked again before a performed that follows a started. The bindings live in the
 * map and the action holds indices into them, so an action's binding index differs from the map's.
 * Edges are stored as update counts and compared with the current count when asked.
 */
#include "engine/input/InputAction.h"

#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputStrings.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RebindingOperation.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace eng {

namespace {

bool PassesMask(const InputActionMap* map, const InputBinding& binding) {
    const InputActionAsset* asset = map ? map->asset() : nullptr;
    if (!asset || !asset->bindingMask()) return true;
    return binding.Matches(*asset->bindingMask());
}

}  // namespace

// ---- InputActionCallbackContext

bool InputActionCallbackContext::ReadValueAsButton() const {
    // The magnitude is compared, so with a press point of 0.5 a value of -0.7 counts as pressed.
    return std::fabs(value) >= InputSystem::settings()->defaultButtonPressPoint;
}

// ---- InputActionEvent

int InputActionEvent::Add(Handler handler, const void* owner) {
    // Tokens count up and are not reused, so an old token cannot remove a later handler. The
    // shared pointer lets Raise copy the list without copying the function objects.
    const int token = nextToken_++;
    entries_.push_back({token, owner, std::make_shared<Handler>(std::move(handler))});
    return token;
}

bool InputActionEvent::Remove(int token) {
    const auto before = entries_.size();
    std::erase_if(entries_, [token](const Entry& e) { return e.token == token; });
    return entries_.size() != before;
}

int InputActionEvent::RemoveOwner(const void* owner) {
    // Handlers added without an owner store null, so a null argument must not match them all.
    if (!owner) return 0;
    const auto before = entries_.size();
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
    return static_cast<int>(before - entries_.size());
}

size_t InputActionEvent::size() const {
    return entries_.size();
}

void InputActionEvent::Raise(const InputActionCallbackContext& context) {
    // Handlers may add or remove entries, which would break a loop over entries_ itself. The copy
    // also keeps a function object alive while it removes itself, and handlers added during the
    // raise wait for the next one.
    const auto snapshot = entries_;
    for (const Entry& e : snapshot) {
        const bool live =
            std::any_of(entries_.begin(), entries_.end(), [&](const Entry& x) { return x.token == e.token; });
        if (!live) continue;
        try {
            (*e.handler)(context);
        } catch (const std::exception& ex) {
            const std::string name = context.action ? context.action->name() : std::string("?");
            Log::Error(fmt::format("Handler of input action '{}' failed: {}", name, ex.what()));
        }
    }
}

// ---- InputBindingList

const InputBinding& InputBindingList::operator[](size_t index) const {
    if (index >= indices_->size()) {
        throw std::out_of_range(fmt::format("Binding index {} is out of range; the action has {} bindings",
                                            index, indices_->size()));
    }
    // Two steps: with indices {2, 5}, index 1 gives entry 5 of the map's bindings.
    return map_->bindings()[(*indices_)[index]];
}

// ---- InputAction

InputAction::InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type)
    : map_(map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

InputAction::~InputAction() {
    InputSystem::ActionDestroyed(this);
}

void InputAction::SetProperties(std::string expectedControlType, std::string processors,
                                std::string interactions, bool initialStateCheck) {
    expectedControlType_ = std::move(expectedControlType);
    processors_ = std::move(processors);
    interactions_ = std::move(interactions);
    initialStateCheck_ = initialStateCheck;
}

InputBindingList InputAction::bindings() const {
    return InputBindingList(map_, &bindingIndices_);
}

int InputAction::BindingIndexInMap(int bindingIndex) const {
    if (bindingIndex < 0 || bindingIndex >= static_cast<int>(bindingIndices_.size())) return -1;
    return bindingIndices_[bindingIndex];
}

void InputAction::Enable() {
    // A second call returns here, so the action is not registered twice.
    if (enabled_) return;
    enabled_ = true;
    phase_ = InputActionPhase::Waiting;
    restRequired_ = false;
    InputSystem::RegisterAction(this);
}

void InputAction::Disable() {
    if (!enabled_) return;
    // Cleared before the canceled notification, so a handler that calls ReadValue on the action
    // gets 0 and one that calls Disable again returns at once.
    enabled_ = false;
    InputSystem::UnregisterAction(this);
    ResetState(InputSystem::CurrentTime(), true);
    // Set last, because ResetState needs the old phase to decide whether a cancel is due.
    phase_ = InputActionPhase::Disabled;
}

// Leaves the final phase to the caller. Value and control are cleared before the notification, so
// this canceled call carries 0 and no control, while one raised by Evaluate still names the
// control.
void InputAction::ResetState(double time, bool notify) {
    const InputActionPhase was = phase_;
    value_ = 0.0f;
    activeControl_.clear();
    if (pressed_) {
        // Whoever acts until the release must see one.
        pressed_ = false;
        releasedInUpdate_ = InputSystem::updateCount();
    }
    if (notify && (was == InputActionPhase::Started || was == InputActionPhase::Performed)) {
        Notify(canceled, InputActionPhase::Canceled, time);
    }
}

template <>
float InputAction::ReadValue<float>() const {
    return enabled_ ? value_ : 0.0f;
}

bool InputAction::WasPressedThisFrame() const {
    // 0 stands for no press yet, so it is never taken for the current update.
    return pressedInUpdate_ != 0 && pressedInUpdate_ == InputSystem::updateCount();
}

bool InputAction::WasReleasedThisFrame() const {
    return releasedInUpdate_ != 0 && releasedInUpdate_ == InputSystem::updateCount();
}

bool InputAction::WasPerformedThisFrame() const {
    return performedInUpdate_ != 0 && performedInUpdate_ == InputSystem::updateCount();
}

// Writes to the map's binding, then evaluates an enabled action at once, so this call can itself
// raise notifications.
void InputAction::ApplyBindingOverride(int bindingIndex, const std::string& path) {
    const int mapIndex = BindingIndexInMap(bindingIndex);
    if (mapIndex < 0) {
        throw std::out_of_range(
            fmt::format("Binding index {} is out of range for action '{}' with {} bindings", bindingIndex,
                        name_, bindingIndices_.size()));
    }
    map_->MutableBinding(mapIndex).overridePath = path;
    if (enabled_) Evaluate(InputSystem::CurrentTime());
}

void InputAction::RemoveBindingOverride(int bindingIndex) {
    ApplyBindingOverride(bindingIndex, "");
}

void InputAction::RemoveAllBindingOverrides() {
    // All paths are cleared before the single evaluation, so handlers do not see a state with half
    // the overrides gone.
    for (int i = 0; i < static_cast<int>(bindingIndices_.size()); ++i) {
        map_->MutableBinding(bindingIndices_[i]).overridePath.clear();
    }
    if (enabled_) Evaluate(InputSystem::CurrentTime());
}

std::string InputAction::GetBindingDisplayString(int bindingIndex) const {
    const InputBindingList list = bindings();
    // A negative index becomes the list size, which is out of range, so operator[] throws for it
    // as for any other bad index.
    const InputBinding& binding = list[static_cast<size_t>(bindingIndex < 0 ? list.size() : bindingIndex)];
    using Options = InputControlPath::HumanReadableStringOptions;
    if (!binding.isComposite)
        return InputControlPath::ToHumanReadableString(binding.effectivePath(), Options::OmitDevice);
    std::string text;
    // Parts follow their head in the list: head 0 with parts 1 and 2 gives two names joined as
    // 'first/second', and the next binding that is no part ends the run.
    for (size_t j = static_cast<size_t>(bindingIndex) + 1; j < list.size() && list[j].isPartOfComposite;
         ++j) {
        if (!text.empty()) text += '/';
        text += InputControlPath::ToHumanReadableString(list[j].effectivePath(), Options::OmitDevice);
    }
    return text;
}

std::shared_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(int bindingIndex) {
    return std::make_shared<RebindingOperation>(*this, bindingIndex);
}

// Considers every binding of the action, parts included, whatever the binding mask says.
bool InputAction::UsesKind(DeviceKind kind) const {
    for (int mapIndex : bindingIndices_) {
        const auto control = map_->ResolvedControl(mapIndex);
        if (control && control->kind == kind) return true;
    }
    return false;
}

float InputAction::ReadBindingValue(int mapIndex) const {
    const auto control = map_->ResolvedControl(mapIndex);
    if (!control) return 0.0f;
    const InputActionAsset* asset = map_->asset();
    // A device list on the asset limits which devices are read; without one, every device of the
    // control's kind counts.
    const auto* only = asset && asset->devices() ? &*asset->devices() : nullptr;
    float best = 0.0f;
    for (const InputDevice* d : InputSystem::devices()) {
        if (d->kind() != control->kind) continue;
        if (only && std::find(only->begin(), only->end(), d) == only->end()) continue;
        const float v = d->ReadControl(control->control);
        // Compares size but keeps the sign: -0.8 beats 0.5. On a tie the earlier device stays.
        if (std::fabs(v) > std::fabs(best)) best = v;
    }
    return best;
}

// head counts within the action, not the map. control is written only when one side alone is held.
float InputAction::EvaluateComposite(size_t head, std::string& control) const {
    const auto& all = map_->bindings();
    const InputBinding& composite = all[bindingIndices_[head]];
    if (!EqualsIgnoreCase(composite.path, "1DAxis")) return 0.0f;
    float negative = 0.0f, positive = 0.0f;
    std::string negativeControl, positiveControl;
    for (size_t j = head + 1; j < bindingIndices_.size(); ++j) {
        const InputBinding& part = all[bindingIndices_[j]];
        if (!part.isPartOfComposite) break;
        if (!PassesMask(map_, part)) continue;
        // Only the strength of a part matters, as its side sets the sign: a negative part at 0.8
        // makes the composite -0.8. Of several parts on one side the strongest counts.
        const float magnitude = std::fabs(ReadBindingValue(bindingIndices_[j]));
        if (EqualsIgnoreCase(part.name, "negative") && magnitude > negative) {
            negative = magnitude;
            negativeControl = part.effectivePath();
        } else if (EqualsIgnoreCase(part.name, "positive") && magnitude > positive) {
            positive = magnitude;
            positiveControl = part.effectivePath();
        }
    }
    // Both sides held cancel out.
    if (negative > 0.0f && positive > 0.0f) return 0.0f;
    if (negative > 0.0f) {
        control = negativeControl;
        return -negative;
    }
    if (positive > 0.0f) {
        control = positiveControl;
        return positive;
    }
    return 0.0f;
}

void InputAction::Notify(InputActionEvent& event, InputActionPhase phase, double time) {
    InputActionCallbackContext context;
    context.action = this;
    context.phase = phase;
    context.control = activeControl_;
    context.time = time;
    context.startTime = startTime_;
    context.value = value_;
    // phase_ shows the notified phase only while the handlers run: on a release in Evaluate it
    // reads Canceled inside them and Waiting again afterwards.
    const InputActionPhase keep = phase_;
    phase_ = phase;
    event.Raise(context);
    // A handler may have disabled the action; that outcome stands.
    if (phase_ == phase) phase_ = keep;
}

void InputAction::Evaluate(double time) {
    if (!enabled_) return;
    // 1. The most actuated binding drives the action.
    float best = 0.0f;
    std::string control;
    for (size_t i = 0; i < bindingIndices_.size(); ++i) {
        const InputBinding& b = map_->bindings()[bindingIndices_[i]];
        // Parts are read through their composite head. A head that fails the mask takes its parts
        // out with it.
        if (b.isPartOfComposite || !PassesMask(map_, b)) continue;
        std::string c;
        float v;
        if (b.isComposite) {
            v = EvaluateComposite(i, c);
        } else {
            v = ReadBindingValue(bindingIndices_[i]);
            c = b.effectivePath();
        }
        if (std::fabs(v) > std::fabs(best)) {
            best = v;
            control = std::move(c);
        }
    }
    const float previous = value_;
    value_ = best;
    // At rest the old control is kept until the end of the call, so a canceled notification can
    // still name it.
    if (best != 0.0f) activeControl_ = control;
    const float magnitude = std::fabs(best);

    // 2. Press and release edges, with the release point below the press point so a control resting near
    // the press point does not chatter.
    const InputSettings& settings = *InputSystem::settings();
    const float pressPoint = settings.defaultButtonPressPoint;
    // For example, a press point of 0.5 and a threshold of 0.75 give a release point of 0.375: a
    // press survives a drop to 0.4 and ends at 0.3.
    const float releasePoint = pressPoint * settings.buttonReleaseThreshold;
    const uint64_t update = InputSystem::updateCount();
    bool pressedNow = false;
    if (!pressed_ && magnitude >= pressPoint) {
        pressed_ = true;
        pressedNow = true;
        pressedInUpdate_ = update;
    } else if (pressed_ && magnitude < releasePoint) {
        pressed_ = false;
        releasedInUpdate_ = update;
    }

    // 3. Phase changes and their notifications.
    if (type_ == InputActionType::Button) {
        if (phase_ == InputActionPhase::Waiting) {
            if (magnitude == 0.0f) restRequired_ = false;
            // Any actuation starts the action, so 0.3 gives started alone, while a jump to 1.0
            // gives started and performed in the same call.
            if (magnitude > 0.0f && !restRequired_) {
                startTime_ = time;
                phase_ = InputActionPhase::Started;
                Notify(started, InputActionPhase::Started, time);
                if (enabled_ && pressed_) {
                    phase_ = InputActionPhase::Performed;
                    performedInUpdate_ = update;
                    Notify(performed, InputActionPhase::Performed, time);
                }
            }
        } else if (phase_ == InputActionPhase::Started) {
            if (pressedNow) {
                phase_ = InputActionPhase::Performed;
                performedInUpdate_ = update;
                Notify(performed, InputActionPhase::Performed, time);
            } else if (magnitude == 0.0f) {
                phase_ = InputActionPhase::Waiting;
                Notify(canceled, InputActionPhase::Canceled, time);
            }
        } else if (phase_ == InputActionPhase::Performed && !pressed_) {
            phase_ = InputActionPhase::Waiting;
            // After a release at 0.3 the action must reach 0 before it can start again; a release
            // straight to 0 sets no such wait.
            restRequired_ = magnitude > 0.0f;
            Notify(canceled, InputActionPhase::Canceled, time);
        }
    } else {
        // Value and pass-through actions report every change of a non-zero value.
        if (magnitude > 0.0f && best != previous) {
            // Pass-through actions skip started and go straight to performed. A Value action gets
            // started once, then performed for each change until it returns to 0.
            if (phase_ == InputActionPhase::Waiting && type_ == InputActionType::Value) {
                startTime_ = time;
                phase_ = InputActionPhase::Started;
                Notify(started, InputActionPhase::Started, time);
            }
            if (enabled_) {
                phase_ = InputActionPhase::Performed;
                performedInUpdate_ = update;
                Notify(performed, InputActionPhase::Performed, time);
            }
        } else if (magnitude == 0.0f && phase_ != InputActionPhase::Waiting) {
            phase_ = InputActionPhase::Waiting;
            Notify(canceled, InputActionPhase::Canceled, time);
        }
    }
    if (magnitude == 0.0f) activeControl_.clear();
}

}  // namespace eng
