#pragma once
// A 4x4 float matrix, column-major (m[col * 4 + row]) as OpenGL expects; vectors are columns: M * v.
//
// Projections follow GL clip conventions (depth -1..1). View space is right-handed with the camera looking
// along -Z; the world and camera objects are left-handed with the camera looking along +Z. The
// world-to-camera (view) matrix therefore flips Z: view = Scale(1, 1, -1) * inverse(cameraLocalToWorld
// without scale). With that, Perspective and Ortho map view-space z = -near to clip depth -1 and z = -far to
// +1.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <iosfwd>

namespace eng {

struct Matrix4x4 {
    float m[16] = {0.0f};

    constexpr Matrix4x4() = default;
    // Four columns.
    Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2, const Vector4& column3);

    static Matrix4x4 identity();
    static Matrix4x4 zero() { return {}; }

    // Element at row, column (0..3 each; other indices are a programmer error, reported in every build type,
    // then clamped: MathCheck.h).
    float& operator()(int row, int col);
    float operator()(int row, int col) const;
    // Element by column-major index 0..15.
    float& operator[](int index);
    float operator[](int index) const;

    Vector4 GetColumn(int index) const;
    Vector4 GetRow(int index) const;
    void SetColumn(int index, const Vector4& column);
    void SetRow(int index, const Vector4& row);
    // The translation part (column 3).
    Vector3 GetPosition() const { return {m[12], m[13], m[14]}; }

    // Inverse of a general matrix; a singular matrix gives the zero matrix.
    Matrix4x4 inverse() const;
    Matrix4x4 transpose() const;
    float determinant() const;
    bool isIdentity() const;
    // The rotation of a TRS matrix (scale divided out; a zero-scaled axis gives identity on that part).
    Quaternion rotation() const;
    // The lengths of the first three columns; the x scale is negative when the matrix mirrors.
    Vector3 lossyScale() const;

    // Transforms a point with the full projective divide by w.
    Vector3 MultiplyPoint(const Vector3& point) const;
    // Transforms a point by the affine part only (no divide); faster for TRS matrices.
    Vector3 MultiplyPoint3x4(const Vector3& point) const;
    // Transforms a direction (no translation).
    Vector3 MultiplyVector(const Vector3& vector) const;

    void SetTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
        *this = TRS(position, rotation, scale);
    }

    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Matrix4x4 TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale);
    static Matrix4x4 Translate(const Vector3& v);
    static Matrix4x4 Rotate(const Quaternion& q);
    static Matrix4x4 Scale(const Vector3& v);
    static Matrix4x4 Inverse(const Matrix4x4& matrix) { return matrix.inverse(); }
    static Matrix4x4 Transpose(const Matrix4x4& matrix) { return matrix.transpose(); }
    static float Determinant(const Matrix4x4& matrix) { return matrix.determinant(); }
    // GL orthographic projection of the view-space box (see the file comment for the view convention).
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    // GL perspective projection; fov is the full vertical field of view in degrees, aspect = width / height.
    static Matrix4x4 Perspective(float fov, float aspect, float zNear, float zFar);
    // GL off-centre perspective projection of the near-plane rectangle.
    static Matrix4x4 Frustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // An object-to-world matrix placing an object at from, its +Z looking at to, its +Y towards up. Not a
    // view matrix: a camera's view matrix is the Z-flipped inverse of this (see the file comment).
    static Matrix4x4 LookAt(const Vector3& from, const Vector3& to, const Vector3& up);

    friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
    friend Vector4 operator*(const Matrix4x4& a, const Vector4& v);
    // Approximate: every column compares equal as a Vector4 (squared distance below 1e-10).
    friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
    friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix);

}  // namespace eng
