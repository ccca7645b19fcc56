/*
 * Bobs and tilts an obstacle from one sine value per frame. Start fixes the base height and a
 * random time shift, Wave turns game time into an offset, and Update applies that offset to height
 * and rotation. The collider time-out runs beside this as a routine and does not touch the motion.
 */
#include "gameplay/obstacleScript.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"

#include <cmath>

void obstacleScript::Start() {
    timeOffset = eng::Random::Range(0.0f, 1.0f);
    // Update writes base plus wave, so the base must be read before the first bob; the height then
    // never accumulates.
    startPositionY = transform()->position().y;
}

float obstacleScript::Wave() const {
    return amplitude * std::sin((eng::Time::time() + timeOffset) * frequency + phase);
}

void obstacleScript::Update() {
    const float w = Wave();
    eng::Vector3 position = transform()->position();
    position.y = startPositionY + w;
    transform()->SetPosition(position);
    // The tumble builds on the rotation's own quaternion parts, so it drifts a little from frame to frame.
    const eng::Quaternion q = transform()->rotation();
    // With the default amplitude of 0.05 the wave adds up to 7.5 degrees on X and Z and 1.5 on Y.
    transform()->SetEulerAngles({150.0f * w + q.x, 30.0f * w + q.y, 150.0f * w + q.z});
}

void obstacleScript::colliderTimeOut() {
    StartRoutine(ColliderTimeOutRoutine());
}

eng::Routine obstacleScript::ColliderTimeOutRoutine() {
    eng::Collider* collider = gameObject()->GetComponent<eng::Collider>();
    // Without a collider there is nothing to restore later, so the routine ends before the wait.
    if (!collider) {
        eng::Log::Warning("colliderTimeOut: the obstacle has no collider", gameObject());
        co_return;
    }
    collider->SetEnabled(false);
    // The wait counts from this call alone; a second call does not extend the first one's
    // time-out.
    co_await eng::Seconds(kColliderTimeOutSeconds);
    collider->SetEnabled(true);
}

std::function<void()> obstacleScript::FindMethod(std::string_view name) {
    if (name == "colliderTimeOut") return [this] { colliderTimeOut(); };
    return Behaviour::FindMethod(name);
}

void obstacleScript::Fields(eng::FieldVisitor& v) {
    v.Field("frequency", frequency);
    v.Field("phase", phase);
    v.Field("amplitude", amplitude);
    v.Field("timeOffset", timeOffset);
    v.Field("startPositionY", startPositionY);
}
