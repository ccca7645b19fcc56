#pragma once
// Interactive rebinding: waits for the player to actuate a keyboard key, gamepad button, trigger or d-pad
// direction, then sets the layout-generic path of that control ("<Keyboard>/q", "<Gamepad>/buttonWest") as
// the override of one binding. Pointer and touch input is never taken. The operation runs inside the input
// update; its callbacks run there, on the main thread.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class InputAction;
class InputDevice;

class RebindingOperation : public std::enable_shared_from_this<RebindingOperation> {
public:
    using Callback = std::function<void(RebindingOperation&)>;

    RebindingOperation(InputAction& action, int bindingIndex);
    ~RebindingOperation();
    RebindingOperation(const RebindingOperation&) = delete;
    RebindingOperation& operator=(const RebindingOperation&) = delete;

    // After the first matching control, wait this long (input time, seconds) for a better one; each new
    // match restarts the wait. 0 completes at the first match.
    RebindingOperation& OnMatchWaitForAnother(double seconds);
    // Cancel when no control has been chosen this long after the start; 0 waits for ever.
    RebindingOperation& WithTimeout(double seconds);
    // A control matching this path cancels instead of being chosen. May be given several times.
    RebindingOperation& WithCancelingThrough(const std::string& path);
    // Runs after the chosen path has been applied as the binding's override.
    RebindingOperation& OnComplete(Callback callback);
    RebindingOperation& OnCancel(Callback callback);

    // Starts waiting. Throws std::logic_error when the action is enabled or the operation already started,
    // std::out_of_range for a bad binding index and std::invalid_argument for a composite head.
    RebindingOperation& Start();
    // Stops a waiting operation and runs the cancel callback; does nothing otherwise.
    void Cancel();
    // Cancels when still waiting and drops the callbacks. Safe to call from inside a callback.
    void Dispose();

    bool started() const { return started_; }
    bool completed() const { return completed_; }
    bool canceled() const { return canceled_; }
    bool waiting() const { return started_ && !completed_ && !canceled_; }
    // Null once the action is gone.
    InputAction* action() const { return action_; }
    int bindingIndex() const { return bindingIndex_; }
    // Path of the chosen control; "" until completion.
    const std::string& selectedControlPath() const { return selectedPath_; }
    // Paths of the controls matched so far, best first.
    std::vector<std::string> candidates() const;

private:
    friend class InputSystem;
    // A device's state changed from `before` to its current state.
    // Returns true when the change was taken (a match or a cancel), so actions do not also see it.
    bool OnStateChange(const InputDevice& device, std::span<const uint8_t> before, double time);
    // Completes or times out, by input time.
    void Tick(double time);
    void Complete();
    void Finish();
    void ActionDestroyed() { action_ = nullptr; }

    struct Candidate {
        std::string path;
        float magnitude;
    };

    InputAction* action_;
    int bindingIndex_;
    double waitForAnother_ = 0.0;
    double timeout_ = 0.0;
    std::vector<std::string> cancelPaths_;
    Callback onComplete_;
    Callback onCancel_;
    bool started_ = false;
    bool completed_ = false;
    bool canceled_ = false;
    double startTime_ = 0.0;
    double lastMatchTime_ = 0.0;
    std::vector<Candidate> candidates_;
    std::string selectedPath_;
};

}  // namespace eng
