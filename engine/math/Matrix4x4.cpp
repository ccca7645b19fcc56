/*
 * Implements a 4x4 float matrix: element access, inverse and determinant, building from and
 * splitting into position, rotation and scale, projections and products. Elements are stored
 * column by column, so (row, col) is m[col * 4 + row] and a translation sits in m[12] to m[14].
 * Vectors are columns on the right of the matrix, so in a * b the effect of b comes first. Indexed
 * access goes through ClampIndex, while the arithmetic reads m directly. Several builders write
 * only some elements and count on a default-constructed matrix being zero elsewhere.
 */
#include "engine/math/Matrix4x4.h"
#include "engine/math/MathCheck.h"

#include <cmath>
#include <ostream>

namespace eng {

namespace {
int ClampIndex(int i, int count) {
    return CheckedIndex(i, count, "matrix index out of range");
}
}  // namespace

Matrix4x4::Matrix4x4(const Vector4& column0, const Vector4& column1, const Vector4& column2,
                     const Vector4& column3) {
    SetColumn(0, column0);
    SetColumn(1, column1);
    SetColumn(2, column2);
    SetColumn(3, column3);
}

Matrix4x4 Matrix4x4::identity() {
    Matrix4x4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1.0f;
    return r;
}

float& Matrix4x4::operator()(int row, int col) {
    // Row and column are checked separately. Row 4 of column 0 is reported and becomes m[3]; a
    // check of the sum alone would accept it as m[4], the top of the next column.
    return m[ClampIndex(col, 4) * 4 + ClampIndex(row, 4)];
}
float Matrix4x4::operator()(int row, int col) const {
    return m[ClampIndex(col, 4) * 4 + ClampIndex(row, 4)];
}
float& Matrix4x4::operator[](int index) {
    // The flat index follows storage order, so 4 is row 0 of column 1, not row 1 of column 0.
    return m[ClampIndex(index, 16)];
}
float Matrix4x4::operator[](int index) const {
    return m[ClampIndex(index, 16)];
}

Vector4 Matrix4x4::GetColumn(int index) const {
    const int c = ClampIndex(index, 4) * 4;
    return {m[c], m[c + 1], m[c + 2], m[c + 3]};
}

Vector4 Matrix4x4::GetRow(int index) const {
    const int r = ClampIndex(index, 4);
    // Neighbours in a row lie four elements apart: row 1 is m[1], m[5], m[9], m[13].
    return {m[r], m[4 + r], m[8 + r], m[12 + r]};
}

void Matrix4x4::SetColumn(int index, const Vector4& column) {
    const int c = ClampIndex(index, 4) * 4;
    m[c] = column.x;
    m[c + 1] = column.y;
    m[c + 2] = column.z;
    m[c + 3] = column.w;
}

void Matrix4x4::SetRow(int index, const Vector4& row) {
    const int r = ClampIndex(index, 4);
    m[r] = row.x;
    m[4 + r] = row.y;
    m[8 + r] = row.z;
    m[12 + r] = row.w;
}

Matrix4x4 Matrix4x4::inverse() const {
    // Cofactor expansion; the layout does not matter since inverse and transpose commute.
    float inv[16];
    // Each inv element is a signed 3x3 determinant of m with one row and one column left out,
    // already placed in transposed position. Dividing them all by the determinant then gives the
    // inverse.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] +
             m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] -
             m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] +
             m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] -
              m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] -
             m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] +
             m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] -
             m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] +
              m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] +
             m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] -
             m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] +
              m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] -
              m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] -
             m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] +
             m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] -
              m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] +
              m[8] * m[1] * m[6] - m[8] * m[2] * m[5];

    // Reuses four of the cofactors to expand the determinant along the first column, m[0] to m[3].
    // For Scale(2, 4, 5), inv[0] is 20 and det is 40, so the result starts with 0.5.
    const float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Matrix4x4 result;
    // A matrix with no inverse, or a determinant that overflowed or is NaN, yields the
    // default-constructed matrix, so callers get no other sign of failure.
    if (det == 0.0f || !std::isfinite(det)) return result;
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) result.m[i] = inv[i] * invDet;
    return result;
}

Matrix4x4 Matrix4x4::transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) r.m[row * 4 + col] = m[col * 4 + row];
    return r;
}

float Matrix4x4::determinant() const {
    // Expansion along the first column of 2x2 minors of the lower rows.
    auto e = [this](int row, int col) { return m[col * 4 + row]; };
    // The s values are the 2x2 minors of rows 0 and 1, one for each pair of columns.
    const float s0 = e(0, 0) * e(1, 1) - e(1, 0) * e(0, 1);
    const float s1 = e(0, 0) * e(1, 2) - e(1, 0) * e(0, 2);
    const float s2 = e(0, 0) * e(1, 3) - e(1, 0) * e(0, 3);
    const float s3 = e(0, 1) * e(1, 2) - e(1, 1) * e(0, 2);
    const float s4 = e(0, 1) * e(1, 3) - e(1, 1) * e(0, 3);
    const float s5 = e(0, 2) * e(1, 3) - e(1, 2) * e(0, 3);
    // The c values are the matching minors of rows 2 and 3, numbered so that s0 (columns 0, 1)
    // meets c5 (columns 2, 3).
    const float c5 = e(2, 2) * e(3, 3) - e(3, 2) * e(2, 3);
    const float c4 = e(2, 1) * e(3, 3) - e(3, 1) * e(2, 3);
    const float c3 = e(2, 1) * e(3, 2) - e(3, 1) * e(2, 2);
    const float c2 = e(2, 0) * e(3, 3) - e(3, 0) * e(2, 3);
    const float c1 = e(2, 0) * e(3, 2) - e(3, 0) * e(2, 2);
    const float c0 = e(2, 0) * e(3, 1) - e(3, 0) * e(2, 1);
    // Each product joins minors that share no column. The sign is minus where the column numbers
    // of the s minor add up to an even number, as for s1 (0 + 2) and s4 (1 + 3).
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

bool Matrix4x4::isIdentity() const {
    // Multiples of 5 are the diagonal: 0, 5, 10, 15. The comparison is exact, so a product that is
    // off by one rounding step does not count as identity.
    for (int i = 0; i < 16; ++i)
        if (m[i] != ((i % 5) == 0 ? 1.0f : 0.0f)) return false;
    return true;
}

// Uses only columns 2 and 1 as the forward and up directions. Column 0 is ignored, so a mirrored x
// axis does not show here; lossyScale carries it as a negative x.
Quaternion Matrix4x4::rotation() const {
    const Vector3 forward{m[8], m[9], m[10]};
    const Vector3 up{m[4], m[5], m[6]};
    // A zero z column, for example after a z scale of 0, gives no direction to look along.
    if (forward.sqrMagnitude() == 0.0f) return Quaternion::identity();
    return Quaternion::LookRotation(forward, up);
}

Vector3 Matrix4x4::lossyScale() const {
    const Vector3 c0{m[0], m[1], m[2]};
    const Vector3 c1{m[4], m[5], m[6]};
    const Vector3 c2{m[8], m[9], m[10]};
    // The triple product is negative when the three axes form a mirrored set. Column lengths
    // cannot tell which axis was flipped, so the sign goes to x by convention: Scale(1, -1, 1)
    // reads back as (-1, 1, 1).
    const float mirror = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0.0f ? -1.0f : 1.0f;
    return {c0.magnitude() * mirror, c1.magnitude(), c2.magnitude()};
}

// Full transform with the divide by w that projections need. The result has meaning only for
// nonzero w; under Perspective w is -p.z, so a point at z = 0 has no image.
Vector3 Matrix4x4::MultiplyPoint(const Vector3& p) const {
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    return {x / w, y / w, z / w};
}

// Skips the bottom row and the divide. It agrees with MultiplyPoint only while the bottom row is 0
// 0 0 1, which holds for TRS results but not for Perspective or Frustum.
Vector3 Matrix4x4::MultiplyPoint3x4(const Vector3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out m[12] to m[14], so directions and offsets are rotated and scaled but not moved.
Vector3 Matrix4x4::MultiplyVector(const Vector3& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
            m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Equals Translate * Rotate * Scale without the two matrix products: a point is scaled, then
// rotated, then moved.
Matrix4x4 Matrix4x4::TRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    Matrix4x4 r = Rotate(rotation);
    // Whole columns are scaled, which puts the scale before the rotation; scaling rows would apply
    // it afterwards. With a 90 degree turn about z and scale (2, 1, 1), column 0 becomes (0, 2,
    // 0).
    for (int i = 0; i < 3; ++i) {
        r.m[i] *= scale.x;
        r.m[4 + i] *= scale.y;
        r.m[8 + i] *= scale.z;
    }
    r.m[12] = position.x;
    r.m[13] = position.y;
    r.m[14] = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Translate(const Vector3& v) {
    Matrix4x4 r = identity();
    r.m[12] = v.x;
    r.m[13] = v.y;
    r.m[14] = v.z;
    return r;
}

// Expects a unit quaternion; the length is not normalised here, and another length would not give
// a pure rotation. For (0, 0, 0.7071, 0.7071), zz and wz are both about 1, so column 0 is (0, 1,
// 0) and x turns into y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    Matrix4x4 r;
    r.m[0] = 1.0f - (yy + zz);
    r.m[1] = xy + wz;
    r.m[2] = xz - wy;
    r.m[4] = xy - wz;
    r.m[5] = 1.0f - (xx + zz);
    r.m[6] = yz + wx;
    r.m[8] = xz + wy;
    r.m[9] = yz - wx;
    r.m[10] = 1.0f - (xx + yy);
    r.m[15] = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Scale(const Vector3& v) {
    Matrix4x4 r;
    r.m[0] = v.x;
    r.m[5] = v.y;
    r.m[10] = v.z;
    r.m[15] = 1.0f;
    return r;
}

// Maps the box to -1..1 on each axis for a view along -z. With zNear 1 and zFar 3 the z row is -z
// - 2, so z = -1 gives -1 and z = -3 gives 1. Opposite bounds must differ, as their differences
// are divisors.
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = -2.0f / (zFar - zNear);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(zFar + zNear) / (zFar - zNear);
    r(3, 3) = 1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fov, float aspect, float zNear, float zFar) {
    // fov is the full vertical angle in degrees; 90 gives f = 1, and a narrower angle gives a
    // larger f and so a bigger image.
    const float f = 1.0f / std::tan(fov * Mathf::Deg2Rad * 0.5f);
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    r(2, 2) = -(zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    // Makes w equal -z, so the later divide shrinks distant points. With zNear 1 and zFar 3, z =
    // -3 gives 3 / 3 = 1 at the far plane.
    r(3, 2) = -1.0f;
    return r;
}

Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 r;
    r(0, 0) = 2.0f * zNear / (right - left);
    // The off-centre shift sits in the z column, not the translation, because it must grow with
    // depth to survive the divide by w. It is 0 when left = -right.
    r(0, 2) = (right + left) / (right - left);
    r(1, 1) = 2.0f * zNear / (top - bottom);
    r(1, 2) = (top + bottom) / (top - bottom);
    r(2, 2) = -(zFar + zNear) / (zFar - zNear);
    r(2, 3) = -2.0f * zFar * zNear / (zFar - zNear);
    r(3, 2) = -1.0f;
    return r;
}

// Builds the placement of an object standing at `from`, not a view matrix: its local origin maps
// to `from`.
Matrix4x4 Matrix4x4::LookAt(const Vector3& from, const Vector3& to, const Vector3& up) {
    return TRS(from, Quaternion::LookRotation(to - from, up), Vector3::one());
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int col = 0; col < 4; ++col) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Column col of the result is a applied to column col of b.
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[col * 4 + k];
            r.m[col * 4 + row] = sum;
        }
    }
    return r;
}

Vector4 operator*(const Matrix4x4& a, const Vector4& v) {
    const float* m = a.m;
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
            m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
            m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

// Compares through Vector4 and so takes on its approximate equality, unlike the exact test in
// isIdentity.
bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (int c = 0; c < 4; ++c)
        if (a.GetColumn(c) != b.GetColumn(c)) return false;
    return true;
}

// Prints row by row although storage is by column, with rows split by semicolons: identity starts
// "[1 0 0 0; 0 1 0 0".
std::ostream& operator<<(std::ostream& out, const Matrix4x4& matrix) {
    out << '[';
    for (int row = 0; row < 4; ++row) {
        out << (row == 0 ? "" : "; ");
        for (int col = 0; col < 4; ++col) out << (col == 0 ? "" : " ") << matrix(row, col);
    }
    return out << ']';
}

}  // namespace eng
