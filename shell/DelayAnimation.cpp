/*
 * A routine started in Awake raises canRotate once its wait ends, and Update checks that flag
 * every frame.
 */
#include "shell/DelayAnimation.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

void DelayAnimation::Awake() {
    if (auto* animator = gameObject()->GetComponent<eng::Animator>()) animator->SetEnabled(false);
    StartRoutine(Delay());
}

eng::Routine DelayAnimation::Delay() {
    co_await eng::Seconds(static_cast<float>(eng::Random::Range(0, 5)));
    canRotate = true;
}

void DelayAnimation::Update() {
    // Scaling by deltaTime makes the speed independent of the frame rate: a frame of 0.02 s turns
    // 1.4 degrees.
    if (canRotate) transform()->Rotate({0.0f, 0.0f, kDegreesPerSecond * eng::Time::deltaTime()});
}

void DelayAnimation::Fields(eng::FieldVisitor& v) {
    v.Field("canRotate", canRotate);
}
