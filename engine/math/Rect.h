#pragma once
// An axis-aligned 2D rectangle by position (its minimum corner) and size: screen and viewport areas, UI
// rects, texture regions. Width and height may be negative (then x/y is the maximum corner on that axis).

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <iosfwd>

namespace eng {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size)
        : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static constexpr Rect zero() { return {}; }
    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    // Edges: xMin is x, xMax is x + width (so with a negative width xMax < xMin).
    float xMin() const { return x; }
    float xMax() const { return x + width; }
    float yMin() const { return y; }
    float yMax() const { return y + height; }
    // Setters move one edge and keep the opposite one in place.
    void SetXMin(float value) {
        const float oldMax = xMax();
        x = value;
        width = oldMax - x;
    }
    void SetXMax(float value) { width = value - x; }
    void SetYMin(float value) {
        const float oldMax = yMax();
        y = value;
        height = oldMax - y;
    }
    void SetYMax(float value) { height = value - y; }

    Vector2 position() const { return {x, y}; }
    void SetPosition(const Vector2& p) {
        x = p.x;
        y = p.y;
    }
    Vector2 size() const { return {width, height}; }
    void SetSize(const Vector2& s) {
        width = s.x;
        height = s.y;
    }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Moves the rect so its centre is c, keeping its size.
    void SetCenter(const Vector2& c) {
        x = c.x - width * 0.5f;
        y = c.y - height * 0.5f;
    }
    Vector2 min() const { return {xMin(), yMin()}; }
    Vector2 max() const { return {xMax(), yMax()}; }

    // Minimum edges inclusive, maximum edges exclusive. With allowInverse, a negative width/height still
    // counts as covering the area between its two edges; without it such a rect contains nothing on that
    // axis.
    bool Contains(const Vector2& point, bool allowInverse = false) const;
    // Uses x and y only.
    bool Contains(const Vector3& point, bool allowInverse = false) const {
        return Contains(Vector2{point.x, point.y}, allowInverse);
    }
    // True when the interiors intersect (touching edges do not count). allowInverse as for Contains.
    bool Overlaps(const Rect& other, bool allowInverse = false) const;

    // The point in normalised coordinates (0..1 across the rect, clamped) and back.
    static Vector2 PointToNormalized(const Rect& rect, const Vector2& point);
    static Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalized);

    // Exact comparison.
    friend constexpr bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    friend constexpr bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace eng
