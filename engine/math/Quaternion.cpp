#include "engine/math/Quaternion.h"
#include "engine/math/MathCheck.h"

#include <cmath>
#include <ostream>

namespace eng {

namespace {

// Rotation matrix (rows) to quaternion, choosing the numerically best-conditioned branch.
Quaternion FromRotationRows(float r00, float r01, float r02, float r10, float r11, float r12, float r20,
                            float r21, float r22) {
    Quaternion q;
    const float trace = r00 + r11 + r22;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r21 - r12) / s, (r02 - r20) / s, (r10 - r01) / s, 0.25f * s};
    } else if (r00 > r11 && r00 > r22) {
        const float s = std::sqrt(1.0f + r00 - r11 - r22) * 2.0f;
        q = {0.25f * s, (r01 + r10) / s, (r02 + r20) / s, (r21 - r12) / s};
    } else if (r11 > r22) {
        const float s = std::sqrt(1.0f + r11 - r00 - r22) * 2.0f;
        q = {(r01 + r10) / s, 0.25f * s, (r12 + r21) / s, (r02 - r20) / s};
    } else {
        const float s = std::sqrt(1.0f + r22 - r00 - r11) * 2.0f;
        q = {(r02 + r20) / s, (r12 + r21) / s, 0.25f * s, (r10 - r01) / s};
    }
    return Quaternion::Normalize(q);
}

// Degrees wrapped into [0, 360) as a float: a tiny negative angle must not round up to 360, and -0 reads as
// 0.
float WrapDegrees(double degrees) {
    double a = std::fmod(degrees, 360.0);
    if (a < 0.0) a += 360.0;
    float f = static_cast<float>(a);
    if (f >= 360.0f) f = 0.0f;
    return f + 0.0f;
}

}  // namespace

float& Quaternion::operator[](int i) {
    i = CheckedIndex(i, 4, "Quaternion index out of range");
    return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

float Quaternion::operator[](int i) const {
    i = CheckedIndex(i, 4, "Quaternion index out of range");
    return i <= 0 ? x : (i == 1 ? y : (i == 2 ? z : w));
}

// Composed and read back in double and rounded once: Euler angles written by game code and read back (state
// dumps, saved rotations) should come out as the numbers that went in wherever float allows.
Quaternion Quaternion::Euler(float x, float y, float z) {
    const double half = 0.5 * 3.14159265358979323846 / 180.0;
    const double sx = std::sin(x * half), cx = std::cos(x * half);
    const double sy = std::sin(y * half), cy = std::cos(y * half);
    const double sz = std::sin(z * half), cz = std::cos(z * half);
    // qY * qX * qZ: Z is applied first, then X, then Y.
    return {static_cast<float>(cz * cy * sx + sz * cx * sy), static_cast<float>(cz * cx * sy - sz * cy * sx),
            static_cast<float>(cx * cy * sz - cz * sx * sy), static_cast<float>(cx * cy * cz + sx * sy * sz)};
}

Vector3 Quaternion::eulerAngles() const {
    double qx = x, qy = y, qz = z, qw = w;
    const double n = std::sqrt(qx * qx + qy * qy + qz * qz + qw * qw);
    if (n < 1e-30) return Vector3::zero();
    qx /= n, qy /= n, qz /= n, qw /= n;

    // R = Ry * Rx * Rz; the elements needed to undo it.
    const double r02 = 2.0 * (qx * qz + qw * qy);
    const double r22 = 1.0 - 2.0 * (qx * qx + qy * qy);
    const double r10 = 2.0 * (qx * qy + qw * qz);
    const double r11 = 1.0 - 2.0 * (qx * qx + qz * qz);
    const double r12 = 2.0 * (qy * qz - qw * qx);
    const double cosX = std::sqrt(r10 * r10 + r11 * r11);
    const double toDeg = 180.0 / 3.14159265358979323846;

    double ex = std::atan2(-r12, cosX);
    double ey = 0.0;
    double ez = 0.0;
    // A float quaternion fixes cos(x) only to about 1e-7, and Y and Z are divided by it; within 0.03 degrees
    // of straight up or down the split between them is noise, so the turn is read as one Y angle.
    if (cosX > 5e-4) {
        ey = std::atan2(r02, r22);
        ez = std::atan2(r10, r11);
    } else {
        const double r00 = 1.0 - 2.0 * (qy * qy + qz * qz);
        const double r20 = 2.0 * (qx * qz - qw * qy);
        ey = std::atan2(-r20, r00);
    }
    return {WrapDegrees(ex * toDeg), WrapDegrees(ey * toDeg), WrapDegrees(ez * toDeg)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
    const Quaternion q = normalized();
    const float cw = Mathf::Clamp(q.w, -1.0f, 1.0f);
    angle = 2.0f * std::acos(cw) * Mathf::Rad2Deg;
    const float s = std::sqrt(1.0f - cw * cw);
    if (s < 1e-6f) {
        axis = Vector3::right();
        if (angle < 1e-3f) angle = 0.0f;
    } else {
        axis = Vector3{q.x / s, q.y / s, q.z / s};
    }
}

Quaternion Quaternion::AngleAxis(float angle, const Vector3& axis) {
    const Vector3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    const float half = angle * Mathf::Deg2Rad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::LookRotation(const Vector3& forward, const Vector3& upwards) {
    const Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    Vector3 r = Vector3::Cross(upwards, f);
    if (r.sqrMagnitude() < 1e-12f) return FromToRotation(Vector3::forward(), f);
    r.Normalize();
    const Vector3 u = Vector3::Cross(f, r);
    // Columns are the rotated right, up and forward axes.
    return FromRotationRows(r.x, u.x, f.x, r.y, u.y, f.y, r.z, u.z, f.z);
}

Quaternion Quaternion::FromToRotation(const Vector3& from, const Vector3& to) {
    const Vector3 a = from.normalized();
    const Vector3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    const float d = Vector3::Dot(a, b);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis at right angles to them.
        Vector3 axis = Vector3::Cross(Vector3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
        return AngleAxis(180.0f, axis);
    }
    const Vector3 c = Vector3::Cross(a, b);
    return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    Quaternion end = b;
    float dot = Dot(a, b);
    if (dot < 0.0f) {
        end = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly the same rotation: the sine ratio is ill-conditioned, a linear blend is exact enough.
    if (dot < 0.9995f) {
        const float theta = std::acos(Mathf::Min(dot, 1.0f));
        const float sinTheta = std::sin(theta);
        wa = std::sin((1.0f - t) * theta) / sinTheta;
        wb = std::sin(t * theta) / sinTheta;
    }
    return Normalize(
        {wa * a.x + wb * end.x, wa * a.y + wb * end.y, wa * a.z + wb * end.z, wa * a.w + wb * end.w});
}

Quaternion Quaternion::Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    const float wa = 1.0f - t;
    const float wb = t * sign;
    return Normalize({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

Quaternion Quaternion::Inverse(const Quaternion& q) {
    const float n = Dot(q, q);
    if (n < 1e-30f) return identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

float Quaternion::Angle(const Quaternion& a, const Quaternion& b) {
    const float dot = Mathf::Min(std::fabs(Dot(a, b)), 1.0f);
    return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta) {
    const float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(const Quaternion& q) {
    const float mag = std::sqrt(Dot(q, q));
    if (mag < 1e-20f) return identity();
    return {q.x / mag, q.y / mag, q.z / mag, q.w / mag};
}

std::ostream& operator<<(std::ostream& out, const Quaternion& q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace eng
