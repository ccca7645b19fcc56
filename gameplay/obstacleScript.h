#pragma once
// An obstacle that bobs on the waves and tumbles with them. Its collider can be switched off for a while
// (colliderTimeOut), so the boat can pass through it after a hit.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"

#include <string_view>

class obstacleScript : public eng::Behaviour {
    ENG_COMPONENT(obstacleScript)
public:
    // Seconds of game time the collider stays off after colliderTimeOut.
    static constexpr float kColliderTimeOutSeconds = 5.0f;

    // ---- fields, in declared order ----
    float frequency = 1.0f;       // radians per second of game time
    float phase = 0.0f;           // radians
    float amplitude = 0.05f;      // units
    float timeOffset = 0.0f;      // seconds, drawn in [0, 1] at start
    float startPositionY = 0.0f;  // the obstacle's own height at start

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Switches the object's collider off, and on again kColliderTimeOutSeconds later (callable by name).
    void colliderTimeOut();
    eng::Routine ColliderTimeOutRoutine();

    float Wave() const;

protected:
    std::function<void()> FindMethod(std::string_view name) override;
};
