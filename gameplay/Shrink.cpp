/*
 * Scales an object down over several frames and then deactivates it, with Away as the entry point
 * for objects that may lack the component.
 */
#include "gameplay/Shrink.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

void Shrink::remove(float timeToShrink) {
    StartRoutine(ShrinkCoroutine(timeToShrink));
}

eng::Routine Shrink::ShrinkCoroutine(float timeToShrink) {
    const eng::Vector3 startScale = transform()->localScale();
    float elapsed = 0.0f;
    while (elapsed < timeToShrink) {
        elapsed += eng::Time::deltaTime();
        // After 0.5 s of 2 s the scale is 0.75 of the start; the clamp stops a long last frame
        // from turning it negative.
        transform()->SetLocalScale(startScale * (1.0f - eng::Mathf::Clamp01(elapsed / timeToShrink)));
        co_await eng::NextFrame{};
    }
    // A time of zero or less skips the loop and its division and lands here directly.
    transform()->SetLocalScale(eng::Vector3::zero());
    gameObject()->SetActive(false);
}

void Shrink::Away(eng::GameObject& object, float timeToShrink) {
    Shrink* shrink = object.GetComponent<Shrink>();
    if (!shrink) shrink = object.AddComponent<Shrink>();
    if (!object.activeInHierarchy()) return;
    shrink->remove(timeToShrink);
}
