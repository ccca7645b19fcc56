/*
 * Slides a struck patch one step per routine: while `hit` is set, Update starts a fresh MoveTimer
 * on every frame, so the motion comes from many overlapping routines and not from a loop inside
 * one.
 */
#include "gameplay/landOilSlideScript.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

void landOilSlideScript::Start() {
    speed = 1.5f;
    canWash = true;
}

void landOilSlideScript::Update() {
    if (hit) {
        // The first slowdown takes effect only 2.5 s after the hit; at 1.5 units per second the
        // patch has by then travelled about 3.75 units.
        StartRoutine(MoveTimer());
        // waterBallScript tests canWash before it sets `hit`, so later balls leave this patch
        // alone.
        canWash = false;
    }
    // Down on the water the patch lies flat: only its heading is kept.
    if (transform()->position().y <= 0.1f) {
        transform()->SetRotation(eng::Quaternion::Euler(0.0f, transform()->eulerAngles().y, 0.0f));
    }
}

void landOilSlideScript::MoveOilCircle() {
    transform()->SetPosition(transform()->position() -
                             transform()->forward() * speed * eng::Time::deltaTime());
}

eng::Routine landOilSlideScript::MoveTimer() {
    MoveOilCircle();
    canPickup = true;
    co_await eng::Seconds(2.5f);
    speed = speed * eng::Time::deltaTime() * 0.98f;
}

void landOilSlideScript::Fields(eng::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("hit", hit);
    v.Field("canWash", canWash);
    v.Field("canPickup", canPickup);
}
