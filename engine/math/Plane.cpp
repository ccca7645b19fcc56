/*
 * Builds planes with a unit normal and answers side and ray queries from signed distances.
 */
#include "engine/math/Plane.h"

#include <cmath>
#include <ostream>

namespace eng {

// normal is declared before distance, so it is initialised first and the dot product uses the unit
// normal.
Plane::Plane(const Vector3& inNormal, const Vector3& inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(const Vector3& inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(const Vector3& a, const Vector3& b, const Vector3& c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::SameSide(const Vector3& a, const Vector3& b) const {
    const float da = GetDistanceToPoint(a);
    const float db = GetDistanceToPoint(b);
    // A point exactly on the plane counts with the negative side, as in GetSide.
    return (da > 0.0f && db > 0.0f) || (da <= 0.0f && db <= 0.0f);
}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float along = Vector3::Dot(ray.direction, normal);
    const float startDistance = -Vector3::Dot(ray.origin, normal) - distance;
    if (std::fabs(along) < 1e-12f) {
        enter = 0.0f;
        return false;
    }
    // From height 5 straight down onto y = 0, -5 / -1 gives 5; a start on the plane gives 0 and so
    // false.
    enter = startDistance / along;
    return enter > 0.0f;
}

std::ostream& operator<<(std::ostream& out, const Plane& plane) {
    return out << "(normal:" << plane.normal << ", distance:" << plane.distance << ')';
}

}  // namespace eng
