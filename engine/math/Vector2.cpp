/*
 * Implements the Vector2 operations that need an index check, a square root, trigonometry or
 * several steps. The functions keep no state between calls; SmoothDamp carries its velocity in a
 * reference that the caller holds.
 */
#include "engine/math/Vector2.h"
#include "engine/math/MathCheck.h"

#include <ostream>

namespace eng {

namespace {
int ClampIndex(int i, int count) {
    return CheckedIndex(i, count, "vector index out of range");
}
}  // namespace

float& Vector2::operator[](int i) {
    return ClampIndex(i, 2) == 0 ? x : y;
}
float Vector2::operator[](int i) const {
    return ClampIndex(i, 2) == 0 ? x : y;
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 delta = target - current;
    const float sqrDist = delta.sqrMagnitude();
    // The zero test keeps the division below from dividing by zero even when maxDistanceDelta is
    // negative, which moves away from target. A step long enough to arrive returns target exactly.
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
        return target;
    return current + delta / std::sqrt(sqrDist) * maxDistanceDelta;
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    const float denominator = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    // The sign is that of the 2D cross product. Zero counts as positive, so (1, 0) to (-1, 0)
    // gives 180, not -180.
    const float sign = from.x * to.y - from.y * to.x >= 0.0f ? 1.0f : -1.0f;
    return Angle(from, to) * sign;
}

Vector2 Vector2::ClampMagnitude(const Vector2& v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

Vector2 Vector2::SmoothDamp(const Vector2& current, const Vector2& target, Vector2& currentVelocity,
                            float smoothTime, float maxSpeed, float deltaTime) {
    // Same spring as Mathf::SmoothDamp; the speed cap limits the length of the change.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates e to the power -x, the decay over this step; a deltaTime of 0 gives 1 and
    // leaves the position unchanged.
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    Vector2 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float sqrChange = change.sqrMagnitude();
    if (sqrChange > maxChange * maxChange) change = change / std::sqrt(sqrChange) * maxChange;
    const Vector2 limitedTarget = current - change;

    const Vector2 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    Vector2 output = limitedTarget + (change + temp) * exp;

    // Never pass the target.
    if (Dot(target - current, output - target) > 0.0f) {
        // Landing on target also drops the velocity, or the next call would carry on past it.
        output = target;
        currentVelocity = zero();
    }
    return output;
}

std::ostream& operator<<(std::ostream& out, const Vector2& v) {
    return out << '(' << v.x << ", " << v.y << ')';
}

}  // namespace eng
