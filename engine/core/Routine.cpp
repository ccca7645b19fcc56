// The routine scheduler: owns every started routine's coroutine frames and resumes them at the waits' points
// of the player loop.

#include "engine/core/Routine.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {
namespace detail {

// One started sequence. `root` is the outermost frame and the one Kill destroys, while `current`
// is the suspended coroutine of the chain that Resume continues. BeginWait fills the wait fields
// with snapshots, which WaitOver compares with the present counts.
struct RoutineTask {
    uint64_t id = 0;
    RefBase ownerRef;
    Behaviour* owner = nullptr;  // valid while ownerRef is alive
    std::string name;
    Routine::Handle root;
    std::coroutine_handle<> current;
    WaitRequest wait;
    double waitSum = 0.0;
    int waitFrame = 0;
    int64_t waitFixedStep = 0;
    uint64_t waitEndPass = 0;
    bool running = false;
    bool finished = false;
    bool failed = false;
    bool stopRequested = false;
};

}  // namespace detail

namespace {

using detail::RoutineTask;
using detail::WaitKind;
using detail::WaitRequest;

struct Scheduler {
    std::vector<std::unique_ptr<RoutineTask>> tasks;
    // Starts at 1 because id 0 marks an empty RoutineHandle.
    uint64_t nextId = 1;
    uint64_t endPass = 0;
};

Scheduler& S() {
    static Scheduler scheduler;
    return scheduler;
}

// Destroys the task's coroutine frames (nested ones go with their parents' frames).
void Kill(RoutineTask* task) {
    if (task->root) {
        task->root.destroy();
        task->root = {};
    }
    task->current = {};
    task->finished = true;
}

void Resume(RoutineTask* task) {
    if (task->finished || !task->current) return;
    // Cleared before the step, since the step may begin a new wait that has to survive it.
    task->wait = {};
    task->running = true;
    std::coroutine_handle<> h = task->current;
    h.resume();
    task->running = false;
    // The frames are destroyed only now, when control has left them; while the step runs,
    // MarkTaskFinished and StopTask merely set flags.
    if (task->finished || task->stopRequested) Kill(task);
}

RoutineTask* FindTask(uint64_t id) {
    for (auto& t : S().tasks) {
        if (t->id == id) return t.get();
    }
    return nullptr;
}

void StopTask(RoutineTask* task) {
    if (task->finished) return;
    if (task->running) {
        // The running step goes on to its next wait; the sequence ends there.
        task->stopRequested = true;
    } else {
        Kill(task);
    }
}

// Keeps running tasks, whose Resume call still uses them. Erasing shifts indexes, so RunPass
// sweeps only after its loop.
void Sweep() {
    auto& tasks = S().tasks;
    tasks.erase(
        std::remove_if(tasks.begin(), tasks.end(),
                       [](const std::unique_ptr<RoutineTask>& t) { return t->finished && !t->running; }),
        tasks.end());
}

// Adds to waitSum for timed waits, so a task may be asked only once per Update pass.
bool WaitOver(RoutineTask* task, routines::Pass pass) {
    const WaitRequest& w = task->wait;
    const int frame = Time::frameCount();
    switch (pass) {
        case routines::Pass::FixedStep:
            return w.kind == WaitKind::FixedStep && TimeAccess::FixedStepCount() > task->waitFixedStep;
        case routines::Pass::EndOfFrame:
            // RunPass raises endPass before its loop: a wait begun at count 4 ends in pass 5,
            // while one begun during pass 5 records 5 and holds until pass 6.
            return w.kind == WaitKind::EndOfFrame && task->waitEndPass < S().endPass;
        case routines::Pass::Update:
            break;
    }
    switch (w.kind) {
        case WaitKind::Seconds:
            // With waitFrame 10, frame 11 is the first to add its delta, so even a wait of zero
            // seconds lasts one frame.
            if (frame <= task->waitFrame) return false;
            task->waitSum += TimeAccess::FrameDelta();
            // The tolerance absorbs rounding: ten additions of 0.1 in double give
            // 0.9999999999999999, which still ends a one-second wait on the tenth frame.
            return task->waitSum + 1e-6 >= w.seconds;
        case WaitKind::SecondsRealtime:
            if (frame <= task->waitFrame) return false;
            task->waitSum += TimeAccess::UnscaledFrameDelta();
            return task->waitSum + 1e-6 >= w.seconds;
        case WaitKind::NextFrame:
            return frame > task->waitFrame;
        case WaitKind::Until:
            return frame > task->waitFrame && (!w.predicate || w.predicate());
        case WaitKind::Async:
            // There is no frame test here, so a wait begun earlier in a frame can end in that
            // frame's Update pass.
            return !w.operation || w.operation->isDone();
        default:
            return false;
    }
}

// Gives "BoatScript.Row" for a routine named Row and "BoatScript routine" for an unnamed one.
// TypeName is called only on a live owner.
std::string TaskWhere(const RoutineTask* task) {
    const char* type = task->owner && task->ownerRef.alive() ? task->owner->TypeName() : "Routine";
    return task->name.empty() ? fmt::format("{} routine", type) : fmt::format("{}.{}", type, task->name);
}

}  // namespace

namespace detail {

// Decides whether a co_await suspends at all. A null predicate or operation counts as over; timed,
// frame and step waits always suspend.
bool WaitIsReady(const WaitRequest& request) {
    switch (request.kind) {
        case WaitKind::Until:
            return !request.predicate || request.predicate();
        case WaitKind::Async:
            return !request.operation || request.operation->isDone();
        default:
            return false;
    }
}

void BeginWait(RoutineTask* task, std::coroutine_handle<> suspended, WaitRequest request) {
    if (!task) {
        Log::Error("A routine waited without having been started through StartRoutine");
        return;
    }
    task->current = suspended;
    request.seconds = DecimalSeconds(static_cast<float>(request.seconds));
    task->wait = std::move(request);
    task->waitSum = 0.0;
    // A wait that begins between frames (start-up, tests) counts the very next frame.
    task->waitFrame = CurrentFrameForRequests();
    task->waitFixedStep = TimeAccess::FixedStepCount();
    task->waitEndPass = S().endPass;
}

void ReportRoutineException(RoutineTask* task, std::exception_ptr error) {
    if (!task) {
        LogCallbackException("Routine", nullptr, error);
        return;
    }
    // FinalAwaiter reads this flag: a failed nested routine does not return to its parent, so the
    // whole chain ends.
    task->failed = true;
    const GameObject* context = task->ownerRef.alive() ? task->owner->gameObject() : nullptr;
    LogCallbackException(TaskWhere(task), context, error);
}

bool TaskFailed(const RoutineTask* task) {
    return task && task->failed;
}

// Called from the coroutine's final suspend, so it only sets the flag and leaves destroying the
// frames to Resume.
void MarkTaskFinished(RoutineTask* task) {
    task->finished = true;
}

}  // namespace detail

bool RoutineHandle::IsRunning() const {
    return id_ != 0 && routines::IsRunning(id_);
}

namespace routines {

RoutineHandle Start(Behaviour* owner, Routine routine, std::string name) {
    if (!routine.valid()) return {};
    if (!owner || ObjectAccess::IsDestroyed(owner)) {
        Log::Error("A routine cannot be started on a destroyed behaviour");
        return {};
    }
    GameObject* go = owner->gameObject();
    if (!go || !go->activeInHierarchy()) {
        Log::Error(fmt::format("Routine couldn't be started because the game object '{}' is inactive",
                               go ? go->name : std::string()),
                   go);
        return {};
    }
    auto task = std::make_unique<RoutineTask>();
    task->id = S().nextId++;
    task->ownerRef = RefBase(owner);
    task->owner = owner;
    task->name = std::move(name);
    task->root = routine.Release();
    // Has to be set before the first step, because await_transform copies this pointer into the
    // awaiters it builds.
    task->root.promise().task = task.get();
    task->current = task->root;
    RoutineTask* raw = task.get();
    const uint64_t id = raw->id;
    S().tasks.push_back(std::move(task));
    // Runs up to the first wait, so the returned handle may already name an ended routine. The
    // task is held on the heap and keeps its address when the step starts others and the vector
    // grows.
    Resume(raw);
    return RoutineHandle(id);
}

void Stop(uint64_t id) {
    if (RoutineTask* t = FindTask(id)) StopTask(t);
}

// Compares owner addresses without following them. Stopped tasks stay in the list until the next
// Sweep.
void StopAllOf(const Behaviour* owner) {
    for (auto& t : S().tasks) {
        if (t->owner == owner && !t->finished) StopTask(t.get());
    }
}

void StopNamed(const Behaviour* owner, std::string_view name) {
    for (auto& t : S().tasks) {
        if (t->owner == owner && t->name == name && !t->finished) StopTask(t.get());
    }
}

// A task told to stop during its own step already reads as not running, though that step is still
// going on.
bool IsRunning(uint64_t id) {
    RoutineTask* t = FindTask(id);
    return t && !t->finished && !t->stopRequested;
}

void RunPass(Pass pass) {
    Scheduler& s = S();
    if (pass == Pass::EndOfFrame) ++s.endPass;
    // Routines started during the pass land beyond this count and are first looked at in a later
    // pass. The second loop test covers a list that shrinks meanwhile.
    const size_t count = s.tasks.size();
    for (size_t i = 0; i < count && i < s.tasks.size(); ++i) {
        RoutineTask* task = s.tasks[i].get();
        if (task->finished || task->running || task->stopRequested) continue;
        if (!task->ownerRef.alive()) {
            Kill(task);
            continue;
        }
        bool over = false;
        try {
            over = WaitOver(task, pass);
        } catch (...) {
            // A throwing Until predicate ends its routine like a throwing step.
            detail::ReportRoutineException(task, std::current_exception());
            Kill(task);
            continue;
        }
        if (over) Resume(task);
    }
    Sweep();
}

void Clear() {
    for (auto& t : S().tasks) {
        // A running task is skipped, since destroying a coroutine that is not suspended is
        // undefined behaviour.
        if (!t->running) Kill(t.get());
    }
    Sweep();
}

// Unlike IsRunning, this still counts a task whose stop is requested but whose step has not
// returned.
size_t Count() {
    size_t n = 0;
    for (auto& t : S().tasks) n += t->finished ? 0 : 1;
    return n;
}

}  // namespace routines
}  // namespace eng
