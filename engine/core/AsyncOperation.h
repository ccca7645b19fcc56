#pragma once
// AsyncOperation: work that finishes in a later frame (a background scene load, unloading unused assets).
// Routines can co_await a std::shared_ptr<AsyncOperation>; they resume in the first frame after it is done.

#include "engine/core/Event.h"

namespace eng {

class AsyncOperation {
public:
    // 0..1. A scene load stops at 0.9 while allowSceneActivation is false.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

    // Scene loads only: when false, the load waits at 0.9 and does not switch scenes.
    bool allowSceneActivation = true;

    // Raised once, when the operation is done.
    Event<AsyncOperation&> completed;

    // Producer side.
    void SetProgress(float progress) { progress_ = progress; }
    void Complete();

private:
    float progress_ = 0.0f;
    bool done_ = false;
};

}  // namespace eng
