/*
 * Answers point, box and ray queries on an axis-aligned box, working from the min and max corners
 * derived from its centre and extents.
 */
#include "engine/math/Bounds.h"

#include <cmath>
#include <ostream>
#include <utility>

namespace eng {

bool Bounds::Contains(const Vector3& point) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
           point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
    const Vector3 lo = min(), hi = max();
    const Vector3 olo = other.min(), ohi = other.max();
    // Boxes overlap only if their ranges meet on all three axes; one gap is enough to separate
    // them.
    return lo.x <= ohi.x && hi.x >= olo.x && lo.y <= ohi.y && hi.y >= olo.y && lo.z <= ohi.z && hi.z >= olo.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: the ray is inside the box between its latest entry and earliest exit over the three axes.
    const Vector3 lo = min();
    const Vector3 hi = max();
    // Starting at 0 keeps the test to the half-line: a box behind the origin has a negative exit
    // and fails, and an origin inside gives distance 0.
    float tEnter = 0.0f;
    float tExit = Mathf::Infinity;
    distance = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis];
        const float d = ray.direction[axis];
        // A ray parallel to this slab never crosses its faces, so dividing is avoided and only the
        // origin's position decides.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float t1 = (lo[axis] - o) / d;
        float t2 = (hi[axis] - o) / d;
        // A negative direction meets the high face first.
        if (t1 > t2) std::swap(t1, t2);
        tEnter = Mathf::Max(tEnter, t1);
        tExit = Mathf::Min(tExit, t2);
        if (tEnter > tExit) return false;
    }
    distance = tEnter;
    return true;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
    const Vector3 lo = min();
    const Vector3 hi = max();
    // Coordinates already within range pass through unchanged, so an inside point is its own
    // closest point.
    return {Mathf::Clamp(point.x, lo.x, hi.x), Mathf::Clamp(point.y, lo.y, hi.y),
            Mathf::Clamp(point.z, lo.z, hi.z)};
}

float Bounds::SqrDistance(const Vector3& point) const {
    return (ClosestPoint(point) - point).sqrMagnitude();
}

std::ostream& operator<<(std::ostream& out, const Bounds& b) {
    return out << "Center: " << b.center << ", Extents: " << b.extents;
}

}  // namespace eng
