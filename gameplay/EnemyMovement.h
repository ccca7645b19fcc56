#pragma once
// The enemy boat: it steers after the player's boat on the water, rocks as it goes, and fires a shot every
// two seconds. Out of health, or on the rocks, it switches itself off.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Rigidbody.h"

#include <vector>

namespace eng {
class Collider;
}

class EnemyMovement : public eng::Behaviour {
    ENG_COMPONENT(EnemyMovement)
public:
    // The height the boat sails at, where it appears beside the player, and where its shots start.
    static constexpr float kSailY = -0.03f;
    static constexpr float kSpawnOffsetX = 5.0f;
    static constexpr float kShotHeight = 0.3f;
    static constexpr float kFullHealth = 3.0f;

    EnemyMovement() = default;
    EnemyMovement(const EnemyMovement& other) = default;

    // ---- fields, in declared order ----
    eng::Vector2 position;      // on the x/z plane
    eng::Vector2 velocity;      // units per second
    eng::Vector2 acceleration;  // added to the velocity each frame
    float maxSpeed = 5.0f;
    float maxForce = 0.1f;
    // Rocking.
    float frequency = 1.0f;
    float phase = 0.0f;
    float amplitude = 0.0f;  // degrees
    eng::Ref<eng::Rigidbody> m_Rigidbody;
    eng::Ref<eng::GameObject> projectilePrefab;
    eng::Ref<eng::GameObject> player;
    float health = kFullHealth;
    float shootSpeed = 200.0f;
    static inline float shootFreq = 2.0f;  // seconds of game time between shots

    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

    // One steering step toward `target` (x/z).
    void Seek(eng::Vector2 target);
    // Applies the steering, moves and places the boat.
    void Move();
    eng::Routine Shooting();
    // Fires one shot from projectilePrefab, reusing a spent shot when there is one.
    eng::GameObject* Shoot();

private:
    void FindPlayer();
    // Shots fired so far; a shot that has gone out (inactive) is fired again instead of making a new one.
    std::vector<eng::Ref<eng::GameObject>> shots_;
};
