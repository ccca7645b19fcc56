#pragma once
// What a collision callback receives: the other collider of a touching pair and the contact at this step.
// Pointers are valid for the duration of the callback only.

#include "engine/math/Vector3.h"

#include <vector>

namespace eng {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;            // world space, on the other collider's surface
    Vector3 normal;           // world space, pointing from the other collider towards this one
    float separation = 0.0f;  // negative while penetrating
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

class Collision {
public:
    // The other side of the pair.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the other collider's body, or null for a static collider
    GameObject* gameObject() const;
    Transform* transform() const;

    // Velocity of this side relative to the other as they met at this step (before the contact was
    // solved), m/s.
    Vector3 relativeVelocity;
    // Total impulse the solver applied to resolve the contact at this step, N·s (zero on exit).
    Vector3 impulse;
    // Empty on exit.
    std::vector<ContactPoint> contacts;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

}  // namespace eng
