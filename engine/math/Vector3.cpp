/*
 * Implements the longer Vector3 operations: checked indexing, stepping towards a target, angles,
 * projection, length clamping and damped following. SignedAngle builds on Angle and adds only the
 * sign. SmoothDamp reads and rewrites the caller's currentVelocity, so the same variable must be
 * passed on each call of one motion.
 */
#include "engine/math/Vector3.h"
#include "engine/math/MathCheck.h"

#include <ostream>

namespace eng {

float& Vector3::operator[](int i) {
    i = CheckedIndex(i, 3, "Vector3 index out of range");
    return i <= 0 ? x : (i == 1 ? y : z);
}

float Vector3::operator[](int i) const {
    i = CheckedIndex(i, 3, "Vector3 index out of range");
    return i <= 0 ? x : (i == 1 ? y : z);
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float sqrDist = delta.sqrMagnitude();
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    // From (0, 0, 0) to (0, 3, 4) with a step of 2, the length is 5 and the result is (0, 1.2,
    // 1.6).
    return current + delta / std::sqrt(sqrDist) * maxDistanceDelta;
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float angle = Angle(from, to);
    // With axis up, forward to right gives 90 and right to forward gives -90.
    return Dot(axis, Cross(from, to)) >= 0.0f ? angle : -angle;
}

Vector3 Vector3::Project(const Vector3& v, const Vector3& onNormal) {
    const float sqr = Dot(onNormal, onNormal);
    if (sqr < 1e-15f) return zero();
    // Dividing by the squared length means onNormal need not be unit: (2, 3, 0) onto (0, 2, 0)
    // gives (0, 2, 0) * (6 / 4) = (0, 3, 0).
    return onNormal * (Dot(v, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
    const float sqr = Dot(planeNormal, planeNormal);
    // A near-zero normal defines no plane, so v comes back whole; dividing by a zero sqr would
    // yield NaN.
    if (sqr < 1e-15f) return v;
    return v - planeNormal * (Dot(v, planeNormal) / sqr);
}

Vector3 Vector3::ClampMagnitude(const Vector3& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector3 Vector3::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Same spring as Mathf::SmoothDamp; the speed cap limits the length of the change.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrChange = change.sqrMagnitude();
    // Shortening the whole vector rather than each axis keeps the direction of travel.
    if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
    // While the cap is active the spring aims at this nearer point; otherwise it is target, up to
    // rounding.
    const Vector3 limitedTarget = current - change;

    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector3 output = limitedTarget + (change + temp) * exp;

    // Never pass the target.
    if (Dot(target - current, output - target) > 0.0f) {
        output = target;
        currentVelocity = zero();
    }
    return output;
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

}  // namespace eng
