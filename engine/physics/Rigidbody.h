#pragma once
// Rigidbody: puts an object under the physics simulation. The colliders on the object and below it (down to
// the next Rigidbody) form its shape. Each physics step, for a dynamic body, in this order:
//   velocity += (force / mass + acceleration + gravity) * dt + impulse / mass + velocity change
//   velocity *= 1 / (1 + drag * dt)                (angular velocity likewise with angularDrag; torques go
//                                                   through the inverse inertia)
//   frozen axes lose their velocity component; contacts are solved; position += velocity * dt.
// Then the pose is written to the Transform. A Transform written by game code moves (teleports) the body
// before the next step, keeping its velocity. Kinematic bodies ignore forces and gravity and move only by
// MovePosition / MoveRotation (pushing dynamic bodies on the way) or by teleports.
//
// Units: metres, kilograms, seconds; angular velocity in radians per second, world axes.

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <cstdint>

namespace eng {

enum class ForceMode {
    Force,           // continuous, mass-scaled: N (velocity += F / m * dt)
    Acceleration,    // continuous, mass-independent: m/s² (velocity += a * dt)
    Impulse,         // instant, mass-scaled: N·s (velocity += I / m)
    VelocityChange,  // instant, mass-independent: m/s (velocity += v)
};

// Degrees of freedom the simulation may not change, in world axes; combine with |.
enum class RigidbodyConstraints : uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) &
                                             static_cast<uint32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0;
}

class Rigidbody final : public Component {
    ENG_COMPONENT(Rigidbody)

    Rigidbody();
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // Settings, read before every step. mass in kg (values below 1e-7 count as 1e-7); drag and angularDrag
    // per second (negative counts as 0).
    float mass = 1.0f;
    float drag = 0.0f;
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    // World space; written back after every step. Writes take effect at the next step (ignored while
    // kinematic).
    Vector3 velocity = Vector3::zero();
    Vector3 angularVelocity = Vector3::zero();

    // The body's pose: the Transform's world pose, or the pose a kinematic MovePosition / MoveRotation of
    // this step will reach.
    Vector3 position() const;
    Quaternion rotation() const;
    // Teleports (through the Transform).
    void SetPosition(const Vector3& position);
    void SetRotation(const Quaternion& rotation);

    // Kinematic: moves to the pose during the next step, with the velocity that takes, so dynamic bodies in
    // the way are pushed. Dynamic: places the body at once, velocity unchanged.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    // Accumulated until the next step (world axes; the Relative forms in the body's local axes).
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForce(float x, float y, float z, ForceMode mode = ForceMode::Force) { AddForce({x, y, z}, mode); }
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    void Fields(FieldVisitor& visitor) override;
    // Leaves the world at once; its colliders become static until another body takes them.
    void OnDestroy() override;

    // Engine side: what has been added since the last step, and the pending kinematic target.
    struct Pending {
        Vector3 force, acceleration, impulse, velocityChange;
        Vector3 torque, angularAcceleration, angularImpulse, angularVelocityChange;
        bool hasTargetPosition = false;
        bool hasTargetRotation = false;
        Vector3 targetPosition;
        Quaternion targetRotation;
    };
    Pending& pending() { return pending_; }
    void ClearPendingForces();

private:
    Pending pending_;
};

}  // namespace eng
