/*
 * Drives the engine one frame at a time: RunFrame measures the time step and then runs registered
 * phase callbacks, behaviour callbacks, invokes and routines in a fixed order, ending with
 * deferred destruction. Each behaviour step works on a snapshot of the ordered components and
 * checks every entry again just before calling it, since earlier callbacks may have changed it.
 * LoopState carries the callbacks and the unspent fixed-step time between frames. Shutdown
 * destroys everything in the world, and ResetForTests builds on it to restore a fresh start.
 */
#include "engine/core/PlayerLoop.h"

#include "engine/core/Internal.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace eng {

namespace detail {
void ResetSceneRequests();
}

namespace {

struct LoopCallback {
    int token;
    LoopPhase phase;
    int order;
    std::function<void()> callback;
    // Needed because RunCallbacks works on copied pointers: a callback removed by an earlier one
    // in the same phase is still in that copy and is skipped by this flag.
    bool removed = false;
};

struct LoopState {
    std::vector<std::shared_ptr<LoopCallback>> callbacks;
    int nextToken = 1;
    double fixedFrameTime = 0.0;
    double accumulator = 0.0;
    bool firstFrame = true;
    bool inFrame = false;
    std::chrono::steady_clock::time_point lastFrame;
};

LoopState& State() {
    static LoopState state;
    return state;
}

// Atomic, so a request may come from another thread. RunFrame does not look at it; whoever calls
// RunFrame has to poll IsQuitRequested.
std::atomic<bool> quitRequested{false};

const char* PhaseName(LoopPhase phase) {
    switch (phase) {
        case LoopPhase::EarlyUpdate:
            return "EarlyUpdate";
        case LoopPhase::PhysicsStep:
            return "PhysicsStep";
        case LoopPhase::AfterPhysicsStep:
            return "AfterPhysicsStep";
        case LoopPhase::PreLateUpdate:
            return "PreLateUpdate";
        case LoopPhase::PostLateUpdate:
            return "PostLateUpdate";
        case LoopPhase::Render:
            return "Render";
        case LoopPhase::EndOfFrame:
            return "EndOfFrame";
    }
    return "?";
}

void RunCallbacks(LoopPhase phase) {
    // Copied first, so callbacks may add or remove others while the phase runs. One added now
    // waits until the phase runs again.
    std::vector<std::shared_ptr<LoopCallback>> due;
    for (auto& c : State().callbacks) {
        if (c->phase == phase && !c->removed) due.push_back(c);
    }
    // Lower orders run first, and the stable sort keeps equal orders as they were added: orders 5,
    // 0, 5 run as second, first, third.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a->order < b->order; });
    for (auto& c : due) {
        if (c->removed) continue;
        RunGuarded(PhaseName(phase), nullptr, c->callback);
    }
}

// The live components in execution order, as they are at the start of a step.
std::vector<OrderedComponent> Snapshot() {
    // A copy, because callbacks may create or destroy components and so change the ordered list.
    // Components created during a step are first seen by the next snapshot.
    std::vector<OrderedComponent> list;
    list.reserve(World().ordered.size());
    for (const auto& e : World().ordered) {
        if (e.component) list.push_back(e);
    }
    return list;
}

// Runs `callback` on every started, active and enabled behaviour.
template <class F>
void ForEachRunning(const char* name, F&& callback) {
    for (const OrderedComponent& e : Snapshot()) {
        Behaviour* b = e.behaviour;
        // Tested at each turn, not when the snapshot is made: an earlier callback may have
        // destroyed or disabled this behaviour. A destroyed one can still be read, as its memory
        // is kept until FreeDead.
        if (!b || ObjectAccess::IsDestroyed(b) || !ObjectAccess::Started(b) ||
            !ObjectAccess::EnableCalled(b)) {
            continue;
        }
        RunGuarded(*b, name, [&] { callback(*b); });
    }
}

void RunStarts() {
    for (const OrderedComponent& e : Snapshot()) {
        Component* c = e.component;
        if (ObjectAccess::IsDestroyed(c) || !c->IsAwake() || ObjectAccess::Started(c)) continue;
        // A component that is disabled now keeps Started false and gets its Start in the first
        // frame that finds it enabled.
        if (!ObjectAccess::EnableCalled(c)) continue;
        // Set before the call, so a Start that throws is not repeated every frame. ForEachRunning
        // also depends on it: no Update comes before Start.
        ObjectAccess::Started(c) = true;
        RunGuarded(*c, "Start", [&] { c->Start(); });
    }
}

void RunFixedSteps() {
    LoopState& s = State();
    // Unspent time carries over. With a step of 0.02 and frames of 0.05, the first frame runs two
    // steps and keeps 0.01; the next has 0.06 and runs three.
    s.accumulator += Time::deltaTime();
    // Read once, so a FixedUpdate that changes the fixed delta affects the number of steps only
    // from the next frame.
    const double step = Time::fixedDeltaTime();
    // A safety net only: at the default clamp of 1/3 s this allows far more steps than a frame can need.
    int steps = 0;
    // The small tolerance lets a sum that rounding left just short of a step still count as one.
    while (s.accumulator + 1e-9 >= step && steps < 10000) {
        s.accumulator -= step;
        ++steps;
        TimeAccess::BeginFixedStep();
        ForEachRunning("FixedUpdate", [](Behaviour& b) { b.FixedUpdate(); });
        RunCallbacks(LoopPhase::PhysicsStep);
        RunCallbacks(LoopPhase::AfterPhysicsStep);
        routines::RunPass(routines::Pass::FixedStep);
        TimeAccess::EndFixedStep();
    }
    // A step taken on the tolerance can leave a tiny negative rest, which is dropped.
    if (s.accumulator < 0.0) s.accumulator = 0.0;
}

double MeasureFrame() {
    LoopState& s = State();
    // A fixed frame time replaces the clock altogether, which makes runs repeatable.
    if (s.fixedFrameTime > 0.0) return s.fixedFrameTime;
    const auto now = std::chrono::steady_clock::now();
    double dt = Time::fixedDeltaTime();  // the first frame counts as one fixed step
    if (!s.firstFrame) dt = std::chrono::duration<double>(now - s.lastFrame).count();
    s.lastFrame = now;
    return dt;
}

template <class F>
void ForEachAwakeOnActive(const char* name, F&& callback) {
    // Wider than ForEachRunning: disabled and not yet started behaviours are called too, as long
    // as they are awake and their object is active.
    for (const OrderedComponent& e : Snapshot()) {
        Behaviour* b = e.behaviour;
        if (!b || ObjectAccess::IsDestroyed(b) || !b->IsAwake() || !b->gameObject()->activeInHierarchy())
            continue;
        RunGuarded(*b, name, [&] { callback(*b); });
    }
}

}  // namespace

int PlayerLoop::AddCallback(LoopPhase phase, std::function<void()> callback, int order) {
    LoopState& s = State();
    auto entry =
        std::make_shared<LoopCallback>(LoopCallback{s.nextToken++, phase, order, std::move(callback)});
    s.callbacks.push_back(entry);
    return entry->token;
}

// Sets the flag as well as erasing the entry, for the sake of a phase that is running. An unknown
// token is ignored.
void PlayerLoop::RemoveCallback(int token) {
    auto& list = State().callbacks;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->token == token) {
            (*it)->removed = true;
            list.erase(it);
            return;
        }
    }
}

void PlayerLoop::RunFrame() {
    LoopState& s = State();
    // A nested frame would advance the clock and free dead objects that the callbacks of the outer
    // frame may still point to.
    if (s.inFrame) {
        Log::Error("PlayerLoop::RunFrame was called from inside a frame");
        return;
    }
    s.inFrame = true;
    TimeAccess::BeginFrame(MeasureFrame());
    TimeAccess::SetInFrame(true);
    // Cleared only after MeasureFrame has read it.
    s.firstFrame = false;

    // 1. Platform events and input.
    RunCallbacks(LoopPhase::EarlyUpdate);
    // 2. Scene changes requested last frame.
    SceneManager::ApplyPendingChanges();
    // 3. Start of every component that has not started.
    RunStarts();
    // 4. Fixed steps with physics.
    RunFixedSteps();
    // 5. Update, due invokes, routines whose wait is over.
    ForEachRunning("Update", [](Behaviour& b) { b.Update(); });
    invokes::RunDue();
    routines::RunPass(routines::Pass::Update);
    // 6. LateUpdate and what follows it.
    RunCallbacks(LoopPhase::PreLateUpdate);
    ForEachRunning("LateUpdate", [](Behaviour& b) { b.LateUpdate(); });
    RunCallbacks(LoopPhase::PostLateUpdate);
    // 7. Rendering.
    RunCallbacks(LoopPhase::Render);
    // 8. End of frame: routines, deferred destruction, the frame counter.
    routines::RunPass(routines::Pass::EndOfFrame);
    RunCallbacks(LoopPhase::EndOfFrame);
    // Comes after the last callbacks, so a Destroy made in them still takes effect this frame, and
    // before FreeDead, which releases what is destroyed here. OnDestroy still sees this frame's
    // count, as EndFrame raises it afterwards.
    ObjectAccess::ProcessPendingDestroys();
    ObjectAccess::FreeDead();
    TimeAccess::EndFrame();
    TimeAccess::SetInFrame(false);
    s.inFrame = false;
}

void PlayerLoop::SetFixedFrameTime(double seconds) {
    // Zero or a negative value switches back to the measured clock.
    State().fixedFrameTime = seconds > 0.0 ? seconds : 0.0;
}
double PlayerLoop::FixedFrameTime() {
    return State().fixedFrameTime;
}

void PlayerLoop::RequestQuit() {
    quitRequested = true;
}
bool PlayerLoop::IsQuitRequested() {
    return quitRequested;
}

void PlayerLoop::SendApplicationQuit() {
    ForEachAwakeOnActive("OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); });
}
void PlayerLoop::SendApplicationPause(bool paused) {
    ForEachAwakeOnActive("OnApplicationPause", [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}
void PlayerLoop::SendApplicationFocus(bool focused) {
    ForEachAwakeOnActive("OnApplicationFocus", [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

void PlayerLoop::Shutdown() {
    WorldState& w = World();
    // Gathered into one list before anything is destroyed, since destruction changes the root
    // lists. A single call also lets every OnDisable run before the first OnDestroy.
    std::vector<GameObject*> roots;
    for (auto& scene : w.scenes) {
        for (GameObject* r : ObjectAccess::Roots(scene.get())) roots.push_back(r);
    }
    for (GameObject* t : w.globalTemplates) roots.push_back(t);
    ObjectAccess::DestroyTrees(roots);
    // Whatever OnDisable/OnDestroy created on the way out goes too.
    for (int pass = 0; pass < 4; ++pass) {
        roots.clear();
        for (auto& scene : w.scenes) {
            for (GameObject* r : ObjectAccess::Roots(scene.get())) roots.push_back(r);
        }
        for (GameObject* t : w.globalTemplates) roots.push_back(t);
        // Usually reached at once. The limit on passes keeps an OnDestroy that always creates a
        // new object from looping forever.
        if (roots.empty()) break;
        ObjectAccess::DestroyTrees(roots);
    }
    w.pendingDestroys.clear();
    routines::Clear();
    invokes::Clear();
    ObjectAccess::FreeDead();
}

void PlayerLoop::ResetForTests() {
    // Runs before the callbacks are cleared, so OnDestroy can still remove its own. The token
    // counter is not reset, so a token kept from an earlier test cannot match a new callback.
    Shutdown();
    WorldState& w = World();
    LoopState& s = State();
    s.callbacks.clear();
    s.accumulator = 0.0;
    s.firstFrame = true;
    s.fixedFrameTime = 0.0;
    quitRequested = false;
    detail::ResetSceneRequests();
    SceneManager::sceneLoaded.Clear();
    TimeAccess::Reset();
    // A fresh active scene; the persistent one stays (now empty).
    for (auto it = w.scenes.begin(); it != w.scenes.end();) {
        if (it->get() != w.persistentScene) {
            // Handed to the dead list rather than freed on the spot; the FreeDead at the end
            // releases it.
            w.deadScenes.push_back(std::move(*it));
            it = w.scenes.erase(it);
        } else {
            ++it;
        }
    }
    auto untitled = std::unique_ptr<Scene>(ObjectAccess::NewScene("Untitled"));
    ObjectAccess::SceneLoaded(untitled.get()) = true;
    // The raw pointer is taken before the move below empties the unique_ptr.
    w.activeScene = untitled.get();
    w.scenes.insert(w.scenes.begin(), std::move(untitled));
    ObjectAccess::FreeDead();
}

void LogComponentException(const Component& component, const char* callback, std::exception_ptr error) {
    LogCallbackException(fmt::format("{}.{}", component.TypeName(), callback), component.gameObject(), error);
}

void LogCallbackException(std::string_view where, const GameObject* context, std::exception_ptr error) {
    try {
        // The type behind an exception_ptr can only be reached by rethrowing it. The pointer must
        // not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(e.what(), context);
    } catch (...) {
        Log::Error(fmt::format("{} threw an exception that is not a std::exception", where), context);
    }
}

}  // namespace eng
