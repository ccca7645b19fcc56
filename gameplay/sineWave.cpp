/*
 * Moves a prop by a sine of game time, either about a fixed base height or on top of its current
 * height, and optionally rocks it with the same value.
 */
#include "gameplay/sineWave.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"

#include <cmath>

void sineWave::Start() {
    timeOffset = eng::Random::Range(0.0f, 1.0f);
    // A manual start keeps the height stored in the field, so the prop jumps there on its first
    // Update.
    if (!manualStartPosition) startPositionY = transform()->position().y;
}

float sineWave::Wave() const {
    return amplitude * std::sin((eng::Time::time() + timeOffset) * frequency + phase);
}

void sineWave::Update() {
    const float w = Wave();
    eng::Vector3 position = transform()->position();
    // The endBoss branch keeps height changes made by other code; the other branch overwrites
    // them.
    position.y = endBoss ? position.y + w : startPositionY + w;
    transform()->SetPosition(position);
    // At amplitude 0.05 each angle swings 1.5 degrees either way, yaw about rotationY.
    if (floats) transform()->SetEulerAngles({30.0f * w, 30.0f * w + rotationY, 30.0f * w});
}

void sineWave::Fields(eng::FieldVisitor& v) {
    v.Field("floats", floats);
    v.Field("frequency", frequency);
    v.Field("phase", phase);
    v.Field("amplitude", amplitude);
    v.Field("rotationY", rotationY);
    v.Field("timeOffset", timeOffset);
    v.Field("startPositionY", startPositionY);
    v.Field("manualStartPosition", manualStartPosition);
    v.Field("endBoss", endBoss);
}
