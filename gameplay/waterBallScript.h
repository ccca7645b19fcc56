#pragma once
// One water ball of the cannon's pool. Below the water line it shrinks away, which switches it off and so
// hands it back to the pool. What it flies into it acts on: land oil slides into the sea, a fire goes out,
// a snow patch shows its snow and counts for its field, and the end boss takes on water.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

class waterBallScript : public eng::Behaviour {
    ENG_COMPONENT(waterBallScript)
public:
    // Below this height the ball starts shrinking away.
    static constexpr float kSinkHeight = 0.8f;
    // Seconds of the shrinks: sinking, after a hit, and a fire going out.
    static constexpr float kSinkShrinkSeconds = 0.25f;
    static constexpr float kHitShrinkSeconds = 0.1f;
    static constexpr float kFireShrinkSeconds = 1.0f;

    waterBallScript() = default;
    waterBallScript(const waterBallScript& other) = default;

    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The effect of a hit on the object carrying `other`, in order: land oil, fire, snow patch, end boss.
    void Hit(eng::Collider& other);

private:
    // A shrink of this ball over `seconds`.
    void ShrinkBall(float seconds);
};
