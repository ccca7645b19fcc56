/*
 * Tests rects against points and against each other, converts points between rect and normalised
 * coordinates, and prints rects. Both tests can first pass their rects through Ordered, which
 * flips negative sizes on a copy, so the caller's rect never changes.
 */
#include "engine/math/Rect.h"

#include <ostream>

namespace eng {

namespace {
// The same area with non-negative width and height.
Rect Ordered(const Rect& r) {
    Rect o = r;
    if (o.width < 0.0f) {
        // x must move before width changes sign: x 10 with width -4 becomes x 6 with width 4.
        o.x += o.width;
        o.width = -o.width;
    }
    if (o.height < 0.0f) {
        o.y += o.height;
        o.height = -o.height;
    }
    return o;
}
}  // namespace

bool Rect::Contains(const Vector2& point, bool allowInverse) const {
    const Rect r = allowInverse ? Ordered(*this) : *this;
    // The half-open test gives a point on an edge shared by two adjoining rects to only one of
    // them.
    return point.x >= r.xMin() && point.x < r.xMax() && point.y >= r.yMin() && point.y < r.yMax();
}

bool Rect::Overlaps(const Rect& other, bool allowInverse) const {
    const Rect a = allowInverse ? Ordered(*this) : *this;
    const Rect b = allowInverse ? Ordered(other) : other;
    return b.xMax() > a.xMin() && b.xMin() < a.xMax() && b.yMax() > a.yMin() && b.yMin() < a.yMax();
}

Vector2 Rect::PointToNormalized(const Rect& rect, const Vector2& point) {
    return {Mathf::InverseLerp(rect.x, rect.xMax(), point.x),
            Mathf::InverseLerp(rect.y, rect.yMax(), point.y)};
}

Vector2 Rect::NormalizedToPoint(const Rect& rect, const Vector2& normalized) {
    return {Mathf::Lerp(rect.x, rect.xMax(), normalized.x), Mathf::Lerp(rect.y, rect.yMax(), normalized.y)};
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace eng
