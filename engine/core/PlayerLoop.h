#pragma once
// The player loop: one RunFrame() is one whole frame, in this order:
//   1. EarlyUpdate callbacks (platform events, input update).
//   2. Requested scene changes and asset unloads are applied.
//   3. Start of every component that has not started (execution order).
//   4. Fixed steps while the accumulator holds fixedDeltaTime: every FixedUpdate, the PhysicsStep callbacks,
//      the AfterPhysicsStep callbacks (trigger/collision callbacks), then routines waiting for FixedStep.
//   5. Every Update; due invokes; routines whose wait is over.
//   6. PreLateUpdate callbacks, every LateUpdate, PostLateUpdate callbacks (tweens, animators, UI layout).
//   7. Render callbacks (cameras, UI, present).
//   8. Routines waiting for EndOfFrame, EndOfFrame callbacks, deferred destruction; the frame count advances.
// Lower modules hook in with AddCallback; within a phase callbacks run by `order`, then by registration.
// Every callback, routine step and invoke is guarded: what it throws is logged as an error and the frame
// goes on.

#include "engine/core/Log.h"

#include <exception>
#include <functional>
#include <string_view>

namespace eng {

class GameObject;

enum class LoopPhase {
    EarlyUpdate,       // platform events + input update, step 1
    PhysicsStep,       // the one physics step inside each fixed step, after every FixedUpdate
    AfterPhysicsStep,  // trigger/collision callbacks
    PreLateUpdate,
    PostLateUpdate,  // after LateUpdate: tweens, animators, UI layout
    Render,          // step 7
    EndOfFrame,
};

class PlayerLoop {
public:
    // Returns a token for RemoveCallback. Safe to call from inside a callback (takes effect next frame).
    static int AddCallback(LoopPhase phase, std::function<void()> callback, int order = 0);
    static void RemoveCallback(int token);

    static void RunFrame();

    // Every frame advances exactly `seconds` (--fixed-dt); 0 goes back to the steady clock.
    static void SetFixedFrameTime(double seconds);
    static double FixedFrameTime();

    // Asks the main loop to stop after the current frame (window closed, SIGINT, Application quit).
    static void RequestQuit();
    static bool IsQuitRequested();

    // OnApplicationQuit / Pause / Focus on every awake behaviour of the loaded scenes.
    static void SendApplicationQuit();
    static void SendApplicationPause(bool paused);
    static void SendApplicationFocus(bool focused);

    // Destroys every object of every scene and every template (OnDisable, OnDestroy), stops all routines and
    // invokes, and frees everything. The program calls it at exit.
    static void Shutdown();
    // Shutdown, then forgets loop callbacks, the execution-order table stays, time starts again at 0, the
    // active scene is a fresh empty "Untitled" scene. Scene registrations and event-bus listeners stay.
    static void ResetForTests();
};

// Logs a caught exception as an error: its message exactly (what() of a std::exception), with the object as
// context; `where` names the callback for exceptions without a message.
void LogCallbackException(std::string_view where, const GameObject* context, std::exception_ptr error);

class Component;
// Like LogCallbackException, naming the component's type and the callback ("BoatScript.Update").
void LogComponentException(const Component& component, const char* callback, std::exception_ptr error);

// Runs `fn`; what it throws is logged (see LogCallbackException). Returns false when it threw.
template <class F>
bool RunGuarded(std::string_view where, const GameObject* context, F&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        LogCallbackException(where, context, std::current_exception());
        return false;
    }
}

// The same for a callback of a component; the "Type.Callback" text is only built when something throws.
template <class F>
bool RunGuarded(const Component& component, const char* callback, F&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        LogComponentException(component, callback, std::current_exception());
        return false;
    }
}

}  // namespace eng
