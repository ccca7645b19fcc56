#pragma once
// A rotation as a unit quaternion. Euler angles are degrees, applied about Z, then X, then Y (roll, pitch,
// yaw) in world axes; positive angles turn +Z towards +X about Y, +Y towards +Z about X and +X towards +Y
// about Z.

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

#include <iosfwd>

namespace eng {

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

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

    // The rotation as Euler angles in degrees (Z, then X, then Y), each in [0, 360).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
    Quaternion normalized() const { return Normalize(*this); }
    // Scales to unit length; a (near) zero quaternion becomes identity.
    void Normalize() { *this = Normalize(*this); }
    // angle in degrees 0..360 and a unit axis; identity gives angle 0 and axis (1, 0, 0).
    void ToAngleAxis(float& angle, Vector3& axis) const;
    void SetLookRotation(const Vector3& view, const Vector3& up = Vector3::up()) {
        *this = LookRotation(view, up);
    }
    void SetFromToRotation(const Vector3& from, const Vector3& to) { *this = FromToRotation(from, to); }

    // Rotation by z degrees about Z, then x about X, then y about Y.
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // Rotation of angle degrees about axis (normalised here; a zero axis gives identity).
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Rotation that turns +Z to forward and +Y as near to upwards as it can. A zero forward gives identity;
    // an upwards parallel to forward falls back to the shortest turn from +Z.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up());
    // The shortest rotation that turns direction from into direction to.
    static Quaternion FromToRotation(const Vector3& from, const Vector3& to);
    // Spherical interpolation along the shorter arc; t clamped to 0..1 (Slerp) or not (SlerpUnclamped).
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    // Normalised linear interpolation along the shorter arc; cheaper than Slerp, t clamped or not.
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Inverse(const Quaternion& q);
    static float Dot(const Quaternion& a, const Quaternion& b) {
        return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    }
    // The angle in degrees (0..180) between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    // Turns from towards to by at most maxDegreesDelta degrees (a negative delta turns away).
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
    static Quaternion Normalize(const Quaternion& q);

    // Composition: (a * b) rotates by b first, then by a.
    friend Quaternion operator*(const Quaternion& a, const Quaternion& b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates point (q is assumed to be unit length).
    friend Vector3 operator*(const Quaternion& q, const Vector3& point) {
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = 2.0f * Vector3::Cross(u, point);
        return point + q.w * t + Vector3::Cross(u, t);
    }
    Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }
    // Approximate: the rotations are the same up to float precision (Dot > 1 - 1e-6). q and -q, which
    // describe one rotation, therefore compare unequal, as game code expects.
    friend bool operator==(const Quaternion& a, const Quaternion& b) { return Dot(a, b) > 1.0f - 1e-6f; }
    friend bool operator!=(const Quaternion& a, const Quaternion& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Quaternion& q);

}  // namespace eng
