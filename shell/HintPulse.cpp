/*
 * The scale is computed from the size stored in Awake, not from the current one, so rounding
 * cannot build up over frames.
 */
#include "shell/HintPulse.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <cmath>

void HintPulse::Awake() {
    baseScale_ = transform()->localScale();
}

void HintPulse::StartPulse() {
    if (!pulsing) phase_ = 0.0f;
    pulsing = true;
}

void HintPulse::StopPulse() {
    pulsing = false;
    transform()->SetLocalScale(baseScale_);
}

void HintPulse::Update() {
    if (!pulsing) return;
    phase_ += eng::Time::deltaTime();
    // The cosine starts at 1, so a pulse begins at the normal size; with the defaults it peaks at
    // 1.15 after a third of a second.
    const float s = 1.0f + amplitude * 0.5f * (1.0f - std::cos(6.2831853f * frequency * phase_));
    transform()->SetLocalScale(baseScale_ * s);
}

void HintPulse::Fields(eng::FieldVisitor& v) {
    v.Field("amplitude", amplitude);
    v.Field("frequency", frequency);
    v.Field("pulsing", pulsing);
}
