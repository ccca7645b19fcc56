/*
 * Lets a player choose a new control for one action binding. Start checks the request and
 * registers the operation with InputSystem; from then on OnStateChange collects newly pressed
 * controls as candidates, and Tick watches the clock. The operation ends once, through Complete or
 * Cancel, because both set a flag that makes waiting() false. Finish, shared by both, takes it off
 * the input system's list. Start, Cancel and Complete call shared_from_this, so the object must be
 * owned by a shared_ptr.
 */
#include "engine/input/RebindingOperation.h"

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputControlPath.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace eng {

// Keeps only the action's address and checks nothing; a bad index is reported by Start.
RebindingOperation::RebindingOperation(InputAction& action, int bindingIndex)
    : action_(&action), bindingIndex_(bindingIndex) {}

RebindingOperation::~RebindingOperation() = default;

RebindingOperation& RebindingOperation::OnMatchWaitForAnother(double seconds) {
    // Negative waits become 0, which completes at the first match.
    waitForAnother_ = std::max(0.0, seconds);
    return *this;
}

RebindingOperation& RebindingOperation::WithTimeout(double seconds) {
    timeout_ = std::max(0.0, seconds);
    return *this;
}

RebindingOperation& RebindingOperation::WithCancelingThrough(const std::string& path) {
    cancelPaths_.push_back(path);
    return *this;
}

RebindingOperation& RebindingOperation::OnComplete(Callback callback) {
    onComplete_ = std::move(callback);
    return *this;
}

RebindingOperation& RebindingOperation::OnCancel(Callback callback) {
    onCancel_ = std::move(callback);
    return *this;
}

// The checks come before any member changes, so a call they reject can be corrected and repeated.
// A finished operation cannot be restarted, since started_ stays true.
RebindingOperation& RebindingOperation::Start() {
    if (started_) throw std::logic_error("The rebinding operation has already been started");
    if (!action_) throw std::logic_error("The action to rebind no longer exists");
    if (action_->enabled()) {
        throw std::logic_error(fmt::format("Cannot rebind action '{}' while it is enabled", action_->name()));
    }
    const InputBindingList list = action_->bindings();
    if (bindingIndex_ < 0 || bindingIndex_ >= static_cast<int>(list.size())) {
        throw std::out_of_range(
            fmt::format("Binding index {} is out of range for action '{}' with {} bindings", bindingIndex_,
                        action_->name(), list.size()));
    }
    if (list[bindingIndex_].isComposite) {
        throw std::invalid_argument(
            fmt::format("Binding {} of action '{}' is a composite; rebind one of its parts", bindingIndex_,
                        action_->name()));
    }
    started_ = true;
    startTime_ = InputSystem::CurrentTime();
    InputSystem::RegisterRebinding(shared_from_this());
    return *this;
}

void RebindingOperation::Finish() {
    InputSystem::UnregisterRebinding(this);
}

void RebindingOperation::Cancel() {
    if (!waiting()) return;
    // Finish may release the last other reference, and the callback below still needs the object.
    auto keepAlive = shared_from_this();
    // Set before the callback, so a Cancel or Dispose made inside it does not run the handler
    // again.
    canceled_ = true;
    Finish();
    if (onCancel_) {
        // Runs a copy because the handler may call Dispose, which clears onCancel_ while it is
        // executing.
        auto callback = onCancel_;
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Rebinding cancel handler failed: {}", e.what()));
        }
    }
}

void RebindingOperation::Dispose() {
    // Cancels before clearing the callbacks, so a waiting operation still reports its
    // cancellation.
    Cancel();
    onComplete_ = nullptr;
    onCancel_ = nullptr;
}

std::vector<std::string> RebindingOperation::candidates() const {
    std::vector<std::string> out;
    for (const Candidate& c : candidates_) out.push_back(c.path);
    return out;
}

bool RebindingOperation::OnStateChange(const InputDevice& device, std::span<const uint8_t> before,
                                       double time) {
    if (!waiting() || !action_) return false;
    const float pressPoint = InputSystem::settings()->defaultButtonPressPoint;
    bool taken = false;
    for (int control : device.RebindableControls()) {
        // Absolute values let a negative reading count too. With a press point of 0.5, a move from
        // 0.3 to 0.6 is a press, but 0.6 to 0.9 is not.
        const float was = std::fabs(device.ReadControlIn(before, control));
        const float now = std::fabs(device.ReadControl(control));
        if (!(was < pressPoint && now >= pressPoint)) continue;  // only controls that were just pressed
        taken = true;
        const std::string path = InputControlPath::PathFor({device.kind(), control});
        // Cancel paths are tested before the control can become a candidate; a path that does not
        // resolve is skipped.
        for (const std::string& cancelPath : cancelPaths_) {
            const auto ref = InputControlPath::Resolve(cancelPath);
            if (ref && ref->kind == device.kind() && ref->control == control) {
                Cancel();
                return true;
            }
        }
        auto it = std::find_if(candidates_.begin(), candidates_.end(),
                               [&](const Candidate& c) { return c.path == path; });
        if (it == candidates_.end()) {
            candidates_.push_back({path, now});
        } else {
            it->magnitude = std::max(it->magnitude, now);
        }
        // Strongest first; the stable sort leaves equally strong controls in their earlier order.
        std::stable_sort(candidates_.begin(), candidates_.end(),
                         [](const Candidate& a, const Candidate& b) { return a.magnitude > b.magnitude; });
        lastMatchTime_ = time;
    }
    // Completing after the loop lets the strongest of several controls pressed in one change win.
    if (taken && waitForAnother_ <= 0.0 && !candidates_.empty()) Complete();
    return taken;
}

void RebindingOperation::Tick(double time) {
    if (!waiting()) return;
    if (!action_) {
        Cancel();
        return;
    }
    // Once there is a candidate the timeout no longer applies. With a wait of 0.5 and the last
    // match at 2.0, completion comes at the first tick from 2.5 on.
    if (!candidates_.empty()) {
        if (time - lastMatchTime_ >= waitForAnother_) Complete();
        return;
    }
    if (timeout_ > 0.0 && time - startTime_ >= timeout_) Cancel();
}

// Needs a live action and at least one candidate; both callers check this first.
void RebindingOperation::Complete() {
    auto keepAlive = shared_from_this();
    selectedPath_ = candidates_.front().path;
    completed_ = true;
    Finish();
    // The override is in place before anyone hears of the completion.
    action_->ApplyBindingOverride(bindingIndex_, selectedPath_);
    if (onComplete_) {
        auto callback = onComplete_;
        try {
            callback(*this);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Rebinding completion handler failed: {}", e.what()));
        }
    }
}

}  // namespace eng
