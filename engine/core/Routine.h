#pragma once
// Timed sequences as C++20 coroutines. A function returning eng::Routine may co_await:
//   eng::Seconds(s)          resumes in the first frame whose summed scaled frame time since the wait began
//                            is >= s (the excess is dropped); s <= 0 still waits one frame
//   eng::SecondsRealtime(s)  the same in unscaled time
//   eng::NextFrame{}         resumes in the next frame (after Update)
//   eng::FixedStep{}         resumes after the next fixed step's physics
//   eng::EndOfFrame{}        resumes at the end of this frame (after rendering)
//   eng::Until(pred)         continues at once when pred() holds, else checks once per frame (after Update)
//   another Routine          runs it nested, at once; continues when it ends
//   std::shared_ptr<AsyncOperation>  resumes in the first frame (after Update) in which it is done
// Start one with Behaviour::StartRoutine, which runs it at once up to its first wait. Member functions make
// good routines; a lambda routine must not capture (its captures die with the lambda object).
// An exception thrown by a step is logged as an error and ends the whole sequence.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace eng {

class AsyncOperation;
class Behaviour;

struct Seconds {
    explicit Seconds(float s) : seconds(s) {}
    float seconds;
};
struct SecondsRealtime {
    explicit SecondsRealtime(float s) : seconds(s) {}
    float seconds;
};
struct NextFrame {};
struct FixedStep {};
struct EndOfFrame {};
struct Until {
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
};

namespace detail {
struct RoutineTask;

enum class WaitKind { None, Seconds, SecondsRealtime, NextFrame, FixedStep, EndOfFrame, Until, Async };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    double seconds = 0.0;
    std::function<bool()> predicate;
    std::shared_ptr<AsyncOperation> operation;
};

// Whether the wait is already over at the co_await (Until with a true predicate, a finished operation).
bool WaitIsReady(const WaitRequest& request);
// Records the wait on the task and which coroutine of the chain is suspended.
void BeginWait(RoutineTask* task, std::coroutine_handle<> suspended, WaitRequest request);
void ReportRoutineException(RoutineTask* task, std::exception_ptr error);
bool TaskFailed(const RoutineTask* task);
void MarkTaskFinished(RoutineTask* task);
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        detail::RoutineTask* task;
        detail::WaitRequest request;
        bool await_ready() const { return detail::WaitIsReady(request); }
        void await_suspend(std::coroutine_handle<> self) {
            detail::BeginWait(task, self, std::move(request));
        }
        void await_resume() const noexcept {}
    };

    struct NestedAwaiter {
        Handle child;
        detail::RoutineTask* task;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
            child.promise().task = task;
            child.promise().parent = parent;
            return child;  // the nested routine runs at once
        }
        void await_resume() const noexcept {}
    };

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept {
            auto& p = self.promise();
            if (p.parent && !detail::TaskFailed(p.task)) return p.parent;
            if (p.task) detail::MarkTaskFinished(p.task);
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        detail::RoutineTask* task = nullptr;
        std::coroutine_handle<> parent;  // set while running nested

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept {
            detail::ReportRoutineException(task, std::current_exception());
        }

        WaitAwaiter await_transform(Seconds s) {
            return {task, {detail::WaitKind::Seconds, s.seconds, {}, {}}};
        }
        WaitAwaiter await_transform(SecondsRealtime s) {
            return {task, {detail::WaitKind::SecondsRealtime, s.seconds, {}, {}}};
        }
        WaitAwaiter await_transform(NextFrame) { return {task, {detail::WaitKind::NextFrame, 0.0, {}, {}}}; }
        WaitAwaiter await_transform(FixedStep) { return {task, {detail::WaitKind::FixedStep, 0.0, {}, {}}}; }
        WaitAwaiter await_transform(EndOfFrame) {
            return {task, {detail::WaitKind::EndOfFrame, 0.0, {}, {}}};
        }
        WaitAwaiter await_transform(Until u) {
            return {task, {detail::WaitKind::Until, 0.0, std::move(u.predicate), {}}};
        }
        WaitAwaiter await_transform(std::shared_ptr<AsyncOperation> operation) {
            return {task, {detail::WaitKind::Async, 0.0, {}, std::move(operation)}};
        }
        NestedAwaiter await_transform(Routine&& nested) { return {nested.handle_, task}; }
    };

    Routine() = default;
    explicit Routine(Handle handle) : handle_(handle) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Destroy(); }

    bool valid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over (the scheduler owns it afterwards).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Identifies a started routine, for StopRoutine. Empty when the start failed.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : id_(id) {}
    bool valid() const { return id_ != 0; }
    // False once the routine has ended or was stopped.
    bool IsRunning() const;
    uint64_t id() const { return id_; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

private:
    uint64_t id_ = 0;
};

}  // namespace eng
