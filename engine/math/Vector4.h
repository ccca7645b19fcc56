/*
 * Holds four floats with value-style arithmetic that treats w like the other three components, so
 * lengths, dot products and interpolation include it. The constructors and conversions are
 * implicit, so Vector2 and Vector3 values can be passed where a Vector4 is expected, and back. The
 * member forms of Normalize and Scale change the vector in place, while the static functions leave
 * their arguments unchanged.
 */
#pragma once
// A 4D float vector: homogeneous points, matrix columns and rows, packed shader parameters.

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cmath>
#include <iosfwd>

namespace eng {

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // w is 0 here, so a homogeneous point needs the four-argument form with w set to 1.
    constexpr Vector4(float x_, float y_, float z_) : x(x_), y(y_), z(z_), w(0.0f) {}
    constexpr Vector4(float x_, float y_) : x(x_), y(y_), z(0.0f), w(0.0f) {}
    // Missing components become 0.
    constexpr Vector4(const Vector3& v) : x(v.x), y(v.y), z(v.z), w(0.0f) {}
    constexpr Vector4(const Vector2& v) : x(v.x), y(v.y), z(0.0f), w(0.0f) {}

    // Drops w without dividing by it, so a projected homogeneous point needs that division first:
    // (2, 4, 6, 2) converts to (2, 4, 6), not (1, 2, 3).
    operator Vector3() const { return {x, y, z}; }
    operator Vector2() const { return {x, y}; }

    static constexpr Vector4 zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static constexpr Vector4 one() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Vector4 positiveInfinity() {
        return {Mathf::Infinity, Mathf::Infinity, Mathf::Infinity, Mathf::Infinity};
    }
    static constexpr Vector4 negativeInfinity() {
        return {Mathf::NegativeInfinity, Mathf::NegativeInfinity, Mathf::NegativeInfinity,
                Mathf::NegativeInfinity};
    }

    // 0..3 -> x, y, z, w; other indices are a programmer error (reported in every build type, then clamped:
    // MathCheck.h).
    float& operator[](int i);
    float operator[](int i) const;

    void Set(float newX, float newY, float newZ, float newW) {
        x = newX;
        y = newY;
        z = newZ;
        w = newW;
    }
    float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // Unit-length copy; zero when the length is 1e-5 or less.
    Vector4 normalized() const {
        Vector4 v = *this;
        v.Normalize();
        return v;
    }
    void Normalize() {
        // The length includes w: (0, 3, 0, 4) has length 5 and becomes (0, 0.6, 0, 0.8).
        const float mag = magnitude();
        if (mag > 1e-5f) {
            x /= mag;
            y /= mag;
            z /= mag;
            w /= mag;
        } else {
            x = y = z = w = 0.0f;
        }
    }
    void Scale(const Vector4& s) {
        x *= s.x;
        y *= s.y;
        z *= s.z;
        w *= s.w;
    }

    static float Dot(const Vector4& a, const Vector4& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    static float Distance(const Vector4& a, const Vector4& b) { return (a - b).magnitude(); }
    static Vector4 Lerp(const Vector4& a, const Vector4& b, float t) {
        // Clamping t keeps the result between a and b; LerpUnclamped extrapolates, so t 1.5 from 2
        // to 4 gives 5.
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    static Vector4 LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
    }
    static Vector4 MoveTowards(const Vector4& current, const Vector4& target, float maxDistanceDelta) {
        const Vector4 delta = target - current;
        const float sqrDist = delta.sqrMagnitude();
        // Comparing squared lengths leaves the square root to the partial step. The separate zero
        // test is needed because a negative maxDistanceDelta fails the second test and would
        // otherwise reach a division by zero below.
        if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + delta / std::sqrt(sqrDist) * maxDistanceDelta;
    }
    // Component-wise product as a new vector; this type has no Vector4 * Vector4 operator.
    static Vector4 Scale(const Vector4& a, const Vector4& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    // Projection of a onto the line along b; zero when b is (near) zero.
    static Vector4 Project(const Vector4& a, const Vector4& b) {
        // b need not be unit length, as dividing by its squared length cancels it.
        const float sqr = Dot(b, b);
        if (sqr < 1e-15f) return zero();
        return b * (Dot(a, b) / sqr);
    }
    // Each component is chosen separately, so the result may equal neither input: (1, 5, 0, 0) and
    // (3, 2, 0, 0) give (1, 2, 0, 0).
    static Vector4 Min(const Vector4& a, const Vector4& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z), Mathf::Min(a.w, b.w)};
    }
    static Vector4 Max(const Vector4& a, const Vector4& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z), Mathf::Max(a.w, b.w)};
    }

    friend constexpr Vector4 operator+(const Vector4& a, const Vector4& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a, const Vector4& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
    }
    friend constexpr Vector4 operator-(const Vector4& a) { return {-a.x, -a.y, -a.z, -a.w}; }
    friend constexpr Vector4 operator*(const Vector4& a, float d) {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    friend constexpr Vector4 operator*(float d, const Vector4& a) {
        return {a.x * d, a.y * d, a.z * d, a.w * d};
    }
    // d must not be zero; MoveTowards rules out a zero length before it divides here.
    friend constexpr Vector4 operator/(const Vector4& a, float d) {
        return {a.x / d, a.y / d, a.z / d, a.w / d};
    }
    Vector4& operator+=(const Vector4& b) { return *this = *this + b; }
    Vector4& operator-=(const Vector4& b) { return *this = *this - b; }
    Vector4& operator*=(float d) { return *this = *this * d; }
    Vector4& operator/=(float d) { return *this = *this / d; }
    // Approximate: the squared distance is below 1e-10.
    friend bool operator==(const Vector4& a, const Vector4& b) { return (a - b).sqrMagnitude() < 1e-10f; }
    // Shares the tolerance of ==: a difference of 0.000005 in one component squares to 2.5e-11 and
    // counts as equal. Such equality is not transitive, so it does not suit hash keys.
    friend bool operator!=(const Vector4& a, const Vector4& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Vector4& v);

}  // namespace eng
