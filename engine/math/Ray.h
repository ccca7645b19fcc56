#pragma once
// A half-line from origin along a unit direction, for raycasts and picking.

#include "engine/math/Vector3.h"

#include <iosfwd>

namespace eng {

struct Ray {
    Vector3 origin;
    // Always unit length (zero when it was set from a zero vector).
    Vector3 direction = Vector3::forward();

    constexpr Ray() = default;
    Ray(const Vector3& origin_, const Vector3& direction_)
        : origin(origin_), direction(direction_.normalized()) {}

    void SetDirection(const Vector3& d) { direction = d.normalized(); }
    // The point distance units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

std::ostream& operator<<(std::ostream& out, const Ray& ray);

}  // namespace eng
