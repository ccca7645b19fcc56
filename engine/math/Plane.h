#pragma once
// An infinite plane: the points p with Dot(normal, p) + distance == 0. normal is unit length.

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

#include <iosfwd>

namespace eng {

struct Plane {
    Vector3 normal = Vector3::up();
    float distance = 0.0f;

    constexpr Plane() = default;
    // Through point with the given normal (normalised here).
    Plane(const Vector3& inNormal, const Vector3& inPoint);
    // With the given normal (normalised here) and signed distance d from the origin along -normal.
    Plane(const Vector3& inNormal, float d);
    // Through three points; the normal follows the left-hand rule: Cross(b - a, c - a).
    Plane(const Vector3& a, const Vector3& b, const Vector3& c);

    Plane flipped() const {
        Plane p;
        p.normal = -normal;
        p.distance = -distance;
        return p;
    }
    void Flip() { *this = flipped(); }
    // Signed distance: positive on the side the normal points to.
    float GetDistanceToPoint(const Vector3& point) const { return Vector3::Dot(normal, point) + distance; }
    // True on the side the normal points to.
    bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
    bool SameSide(const Vector3& a, const Vector3& b) const;
    Vector3 ClosestPointOnPlane(const Vector3& point) const {
        return point - normal * GetDistanceToPoint(point);
    }
    // Distance along the ray to the plane in enter. Returns true when the ray hits the plane going forwards;
    // a ray parallel to the plane gives false and enter 0; a plane behind the ray gives false and a negative
    // enter.
    bool Raycast(const Ray& ray, float& enter) const;
};

std::ostream& operator<<(std::ostream& out, const Plane& plane);

}  // namespace eng
