/*
 * Holds the component side of a simulated body: it registers with the physics world for its
 * lifetime and records what game code asks for between steps. Forces, torques and kinematic move
 * targets wait in pending_, which the engine reaches through pending(), while teleports go
 * straight to the Transform. Nothing here integrates motion or calls Bullet.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"

namespace eng {

Rigidbody::Rigidbody() {
    physics_detail::World::Get().Add(this);
}

// Settings and velocities are copied; forces waiting for the original's next step are not.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      constraints(other.constraints),
      velocity(other.velocity),
      angularVelocity(other.angularVelocity) {
    // The copy needs its own registration, because this constructor does not run the default one.
    physics_detail::World::Get().Add(this);
}

Rigidbody::~Rigidbody() {
    // After OnDestroy this is a second Remove of the same pointer, so Remove must accept a body
    // that has already left.
    physics_detail::World::Get().Remove(this);
}

void Rigidbody::OnDestroy() {
    physics_detail::World::Get().Remove(this);
}

Vector3 Rigidbody::position() const {
    // The flag is tested as well as the target, so a target left over from a kinematic phase is
    // ignored once the body is dynamic.
    if (isKinematic && pending_.hasTargetPosition) return pending_.targetPosition;
    return transform()->position();
}

Quaternion Rigidbody::rotation() const {
    if (isKinematic && pending_.hasTargetRotation) return pending_.targetRotation;
    return transform()->rotation();
}

void Rigidbody::SetPosition(const Vector3& position) {
    // A waiting MovePosition target is dropped first; otherwise position() on a kinematic body
    // would keep returning it instead of the new place.
    pending_.hasTargetPosition = false;
    transform()->SetPosition(position);
}

void Rigidbody::SetRotation(const Quaternion& rotation) {
    pending_.hasTargetRotation = false;
    transform()->SetRotation(rotation.normalized());
}

void Rigidbody::MovePosition(const Vector3& position) {
    if (!isKinematic) {
        transform()->SetPosition(position);
        return;
    }
    pending_.hasTargetPosition = true;
    pending_.targetPosition = position;
}

void Rigidbody::MoveRotation(const Quaternion& rotation) {
    if (!isKinematic) {
        transform()->SetRotation(rotation.normalized());
        return;
    }
    pending_.hasTargetRotation = true;
    pending_.targetRotation = rotation.normalized();
}

// Each mode has its own sum because mass and dt are applied only at the step. With mass 2 and dt
// 0.02, a Force of 10 adds 0.1 to the velocity and an Impulse of 10 adds 5.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.force += force;
            break;
        case ForceMode::Acceleration:
            pending_.acceleration += force;
            break;
        case ForceMode::Impulse:
            pending_.impulse += force;
            break;
        case ForceMode::VelocityChange:
            pending_.velocityChange += force;
            break;
    }
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    // The local direction is turned to world axes now, so rotating the body before the step does
    // not redirect the force.
    AddForce(transform()->rotation() * force, mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force:
            pending_.torque += torque;
            break;
        case ForceMode::Acceleration:
            pending_.angularAcceleration += torque;
            break;
        case ForceMode::Impulse:
            pending_.angularImpulse += torque;
            break;
        case ForceMode::VelocityChange:
            pending_.angularVelocityChange += torque;
            break;
    }
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(transform()->rotation() * torque, mode);
}

void Rigidbody::ClearPendingForces() {
    // Resetting the whole struct and restoring the targets means a field newly added to Pending is
    // cleared unless it is also restored here.
    const Pending kept = pending_;
    pending_ = Pending{};
    pending_.hasTargetPosition = kept.hasTargetPosition;
    pending_.hasTargetRotation = kept.hasTargetRotation;
    pending_.targetPosition = kept.targetPosition;
    pending_.targetRotation = kept.targetRotation;
}

// pending_ is not visited, so queued forces and move targets stay out of whatever a visitor does.
void Rigidbody::Fields(FieldVisitor& visitor) {
    visitor.Field("mass", mass);
    visitor.Field("drag", drag);
    visitor.Field("angularDrag", angularDrag);
    visitor.Field("useGravity", useGravity);
    visitor.Field("isKinematic", isKinematic);
    visitor.Field("constraints", constraints);
    visitor.Field("velocity", velocity);
    visitor.Field("angularVelocity", angularVelocity);
}

}  // namespace eng
