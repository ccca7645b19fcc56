#pragma once
// One area gate. Opening sinks it by five units over moveSpeed seconds; it can also rise again (twice as
// fast). The level manager marks the opening as begun (startedMoving) and the camera shot starts the sink.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

class BarrierScript : public eng::Behaviour {
    ENG_COMPONENT(BarrierScript)
public:
    // How far the gate sinks, in world units.
    static constexpr float kSinkDepth = 5.0f;

    BarrierScript() = default;
    BarrierScript(const BarrierScript& other) = default;

    // The downward move has run to its end.
    bool hasMovedDown = false;
    // The gate's opening has begun (set by LevelManager::UnlockBarrier).
    bool startedMoving = false;

    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Unless the downward move has finished, starts one (a second call during a move starts a second one).
    void MoveDown();
    // Unless the upward move has finished, starts one.
    void MoveUp();

    // Seconds a downward move takes; an upward move takes half of it.
    float moveSpeed() const { return moveSpeed_; }
    // The standing position, taken on the first frame.
    eng::Vector3 startPosition() const { return startPosition_; }
    bool hasMovedUp() const { return hasMovedUp_; }

private:
    eng::Routine MoveDownRoutine();
    eng::Routine MoveUpRoutine();
    // A move asked for before the first frame still needs the standing position.
    void TakeStartPosition();

    float moveSpeed_ = 3.0f;
    eng::Vector3 startPosition_;
    bool hasMovedUp_ = false;
    bool hasStartPosition_ = false;
};
