/*
 * Steers an enemy after the player across the water and fires shots at a fixed interval. Each
 * frame Seek turns the player's position into acceleration, Move applies it and writes the
 * transform, and then health is tested. The 2D position, whose y holds world z, drives the
 * movement: code that moves the transform must update it too, as OnEnable does, or the next Move
 * undoes the change.
 */
#include "gameplay/EnemyMovement.h"

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"

#include <cmath>

void EnemyMovement::FindPlayer() {
    if (!player.get()) player = eng::GameObject::FindWithTag("Player");
}

void EnemyMovement::Start() {
    const eng::Vector3 p = transform()->position();
    position = {p.x, p.z};
    velocity = acceleration = eng::Vector2::zero();
    m_Rigidbody = gameObject()->GetComponent<eng::Rigidbody>();
    player = eng::GameObject::FindWithTag("Player");
    health = kFullHealth;
}

void EnemyMovement::OnEnable() {
    eng::Log::Info("PrintOnEnable: enemy script was enabled");
    // The first enabling comes before Start, so the player is looked up here as well.
    FindPlayer();
    StartRoutine(Shooting());
    if (const eng::GameObject* p = player.get()) {
        // The offset lies along world x, whichever way the player faces.
        const eng::Vector3 spawn = p->transform()->position() + eng::Vector3{kSpawnOffsetX, 0.0f, 0.0f};
        transform()->SetPosition(spawn);
        position = {spawn.x, spawn.z};
    }
}

void EnemyMovement::Update() {
    if (const eng::GameObject* p = player.get()) {
        const eng::Vector3 target = p->transform()->position();
        Seek({target.x, target.z});
    }
    Move();
    if (health <= 0.0f) {
        gameObject()->SetActive(false);
        // Refilled while switching off, because OnEnable does not reset health for the next chase.
        health = kFullHealth;
    }
}

// Steers by the gap between full speed towards the target and the current velocity, capped at
// maxForce. For example, from rest with maxSpeed 4, maxForce 1 and a target along +x, desired is
// (4, 0), steer is cut to (1, 0) and acceleration gains (0.5, 0).
void EnemyMovement::Seek(eng::Vector2 target) {
    const eng::Vector2 toTarget = target - position;
    const float distance = toTarget.magnitude();
    const eng::Vector2 desired =
        distance > 0.00001f ? toTarget * (maxSpeed / distance) : eng::Vector2::zero();
    eng::Vector2 steer = desired - velocity;
    if (steer.magnitude() > maxForce) steer = steer * (maxForce / steer.magnitude());
    acceleration = acceleration + steer * 0.5f;
}

void EnemyMovement::Move() {
    velocity = velocity + acceleration;
    if (velocity.magnitude() > maxSpeed) velocity = velocity * (maxSpeed / velocity.magnitude());
    position = position + velocity * eng::Time::deltaTime();
    // Seek adds to the acceleration, so without this reset earlier steering would pile up.
    acceleration = eng::Vector2::zero();
    transform()->SetPosition({position.x, kSailY, position.y});
    const float heading = std::atan2(velocity.y, velocity.x) * eng::Mathf::Rad2Deg;
    const float w = amplitude * std::sin(eng::Time::time() * frequency + phase);
    // Yaw turns the local -x side, from which Shoot fires, towards the velocity: sailing along +x
    // gives heading 0 and yaw 180.
    transform()->SetEulerAngles({w, 180.0f - heading, 0.5f * w});
}

eng::Routine EnemyMovement::Shooting() {
    for (;;) {
        // Waiting first means that no shot is fired at the moment of enabling.
        co_await eng::Seconds(shootFreq);
        if (gameObject()->activeInHierarchy()) Shoot();
    }
}

eng::GameObject* EnemyMovement::Shoot() {
    const eng::GameObject* prefab = projectilePrefab.get();
    if (!prefab) return nullptr;
    const eng::Vector3 at = transform()->position() + eng::Vector3{0.0f, kShotHeight, 0.0f};
    const eng::Quaternion rotation = transform()->rotation();
    // A spent shot goes again, so a long chase does not pile up shots.
    eng::GameObject* shot = nullptr;
    for (const auto& s : shots_) {
        if (eng::GameObject* old = s.get(); old && !old->activeSelf()) {
            shot = old;
            break;
        }
    }
    if (shot) {
        shot->transform()->SetPositionAndRotation(at, rotation);
        // A reused shot keeps its last scale and motion, and leftover velocity would add to the
        // new push.
        shot->transform()->SetLocalScale(prefab->transform()->localScale());
        if (auto* body = shot->GetComponent<eng::Rigidbody>()) {
            body->velocity = eng::Vector3::zero();
            body->angularVelocity = eng::Vector3::zero();
        }
        shot->SetActive(true);
    } else {
        shot = eng::Object::Instantiate(prefab, at, rotation);
        shot->SetActive(true);
        shots_.emplace_back(shot);
    }
    if (auto* body = shot->GetComponent<eng::Rigidbody>())
        body->AddForce(rotation * eng::Vector3{-1.0f, 0.0f, 0.0f} * shootSpeed);
    return shot;
}

void EnemyMovement::OnTriggerEnter(eng::Collider& other) {
    // Rocks end the chase at once, whatever health is left.
    if (other.gameObject()->CompareTag("rocks")) gameObject()->SetActive(false);
}

void EnemyMovement::Fields(eng::FieldVisitor& v) {
    v.Field("position", position);
    v.Field("velocity", velocity);
    v.Field("acceleration", acceleration);
    v.Field("maxSpeed", maxSpeed);
    v.Field("maxForce", maxForce);
    v.Field("frequency", frequency);
    v.Field("phase", phase);
    v.Field("amplitude", amplitude);
    v.Field("m_Rigidbody", m_Rigidbody);
    v.Field("projectilePrefab", projectilePrefab);
    v.Field("player", player);
    v.Field("health", health);
    v.Field("shootSpeed", shootSpeed);
}
