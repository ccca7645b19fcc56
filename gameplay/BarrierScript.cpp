#include "gameplay/BarrierScript.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void BarrierScript::Start() {
    TakeStartPosition();
}

void BarrierScript::TakeStartPosition() {
    if (hasStartPosition_) return;
    startPosition_ = transform()->position();
    hasStartPosition_ = true;
}

void BarrierScript::Fields(eng::FieldVisitor& v) {
    v.Field("moveSpeed", moveSpeed_);
    v.Field("startPosition", startPosition_);
    v.Field("hasMovedDown", hasMovedDown);
    v.Field("hasMovedUp", hasMovedUp_);
    v.Field("startedMoving", startedMoving);
}

void BarrierScript::MoveDown() {
    if (hasMovedDown) return;
    TakeStartPosition();
    StartRoutine(MoveDownRoutine());
}

void BarrierScript::MoveUp() {
    if (hasMovedUp_) return;
    TakeStartPosition();
    StartRoutine(MoveUpRoutine());
}

// Neither move writes its exact end position: the last frame stops short of it.
eng::Routine BarrierScript::MoveDownRoutine() {
    const eng::Vector3 start = startPosition_;
    const eng::Vector3 sunk = start - eng::Vector3(0.0f, kSinkDepth, 0.0f);
    float elapsed = 0.0f;
    while (elapsed < moveSpeed_) {
        transform()->SetPosition(eng::Vector3::Lerp(start, sunk, elapsed / moveSpeed_));
        elapsed += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
    hasMovedDown = true;
}

eng::Routine BarrierScript::MoveUpRoutine() {
    const eng::Vector3 start = startPosition_;
    const eng::Vector3 sunk = start - eng::Vector3(0.0f, kSinkDepth, 0.0f);
    float elapsed = 0.0f;
    while (elapsed < moveSpeed_) {
        transform()->SetPosition(eng::Vector3::Lerp(sunk, start, elapsed / moveSpeed_));
        elapsed += 2.0f * eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
    hasMovedUp_ = true;
}
