/*
 * Small value types for whole-number positions in two and three dimensions, with arithmetic done
 * per component in plain int. Values go to the float vectors by implicit conversion and come back
 * through the named rounding functions, so the caller has to choose how fractions are treated.
 * Lengths and distances are built in layers: a difference, its squared length in int, then a float
 * square root. The std::hash specialisations at the end use the same components as operator==, so
 * equal vectors hash alike and can serve as map keys.
 */
#pragma once
// Integer 2D and 3D vectors: grid cells, texel coordinates, pixel sizes. Usable as unordered_map keys.

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

namespace eng {

struct Vector2Int {
    int x = 0;
    int y = 0;

    constexpr Vector2Int() = default;
    constexpr Vector2Int(int x_, int y_) : x(x_), y(y_) {}

    // Implicit, so a grid cell can be passed wherever a Vector2 is expected. A float holds whole
    // numbers exactly only up to 16777216; larger components may be rounded, for example 16777217
    // becomes 16777216.
    operator Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }

    // Functions rather than static constexpr members, because the struct is still incomplete here
    // and cannot hold a constant of its own type.
    static constexpr Vector2Int zero() { return {0, 0}; }
    static constexpr Vector2Int one() { return {1, 1}; }
    static constexpr Vector2Int up() { return {0, 1}; }
    static constexpr Vector2Int down() { return {0, -1}; }
    static constexpr Vector2Int left() { return {-1, 0}; }
    static constexpr Vector2Int right() { return {1, 0}; }

    // 0 -> x, 1 -> y; other indices are a programmer error (reported in every build type, then clamped:
    // MathCheck.h).
    int& operator[](int i);
    // Returns a copy of the component, so a const vector can be read by index but not written
    // through it.
    int operator[](int i) const;

    void Set(int newX, int newY) {
        x = newX;
        y = newY;
    }
    // The sum is formed in int. With both components at 32767 it is 2147352578 and still fits; at
    // 32768 it would pass the int limit. Compare squared lengths where only the order matters,
    // which spares the square root.
    int sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // Each component limited to [min, max] of the same component.
    void Clamp(const Vector2Int& min, const Vector2Int& max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
    }

    // Goes through the int difference and sqrMagnitude, so their range limits apply to a - b.
    // Example: (1, 2) and (4, 6) differ by (-3, -4), the squares add up to 25, and the result is
    // 5.
    static float Distance(const Vector2Int& a, const Vector2Int& b) { return (a - b).magnitude(); }
    // Works per component, so the result may equal neither input: Min of (1, 5) and (3, 2) is (1,
    // 2). Together with Max this gives the corners of the rectangle that encloses two points.
    static Vector2Int Min(const Vector2Int& a, const Vector2Int& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static Vector2Int Max(const Vector2Int& a, const Vector2Int& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    static Vector2Int Scale(const Vector2Int& a, const Vector2Int& b) { return {a.x * b.x, a.y * b.y}; }
    // Per component, with Mathf's rounding (halves to even) and saturation.
    static Vector2Int RoundToInt(const Vector2& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y)};
    }
    // Rounds towards negative infinity, which keeps cells the same width on both sides of the
    // origin: -0.5 falls in cell -1. Integer division differs here, since -1 / 2 gives 0.
    static Vector2Int FloorToInt(const Vector2& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y)};
    }
    static Vector2Int CeilToInt(const Vector2& v) { return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y)}; }

    friend constexpr Vector2Int operator+(const Vector2Int& a, const Vector2Int& b) {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr Vector2Int operator-(const Vector2Int& a, const Vector2Int& b) {
        return {a.x - b.x, a.y - b.y};
    }
    // Component-wise product, the same result as Scale; it is not a dot product.
    friend constexpr Vector2Int operator*(const Vector2Int& a, const Vector2Int& b) {
        return {a.x * b.x, a.y * b.y};
    }
    // INT_MIN has no positive counterpart in int, so components must be above it.
    friend constexpr Vector2Int operator-(const Vector2Int& a) { return {-a.x, -a.y}; }
    friend constexpr Vector2Int operator*(const Vector2Int& a, int d) { return {a.x * d, a.y * d}; }
    friend constexpr Vector2Int operator*(int d, const Vector2Int& a) { return {a.x * d, a.y * d}; }
    // Integer division (truncates towards zero); dividing by 0 is a programmer error.
    friend constexpr Vector2Int operator/(const Vector2Int& a, int d) { return {a.x / d, a.y / d}; }
    // The right side is computed in full before the assignment, so v += v doubles both components
    // correctly.
    Vector2Int& operator+=(const Vector2Int& b) { return *this = *this + b; }
    Vector2Int& operator-=(const Vector2Int& b) { return *this = *this - b; }
    Vector2Int& operator*=(int d) { return *this = *this * d; }
    friend constexpr bool operator==(const Vector2Int& a, const Vector2Int& b) {
        return a.x == b.x && a.y == b.y;
    }
    friend constexpr bool operator!=(const Vector2Int& a, const Vector2Int& b) { return !(a == b); }
};

struct Vector3Int {
    int x = 0;
    int y = 0;
    int z = 0;

    constexpr Vector3Int() = default;
    constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
    // Places a 2D cell in the z = 0 plane.
    constexpr Vector3Int(int x_, int y_) : x(x_), y(y_), z(0) {}

    operator Vector3() const { return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)}; }
    // Drops z.
    explicit operator Vector2Int() const { return {x, y}; }

    static constexpr Vector3Int zero() { return {0, 0, 0}; }
    static constexpr Vector3Int one() { return {1, 1, 1}; }
    static constexpr Vector3Int up() { return {0, 1, 0}; }
    static constexpr Vector3Int down() { return {0, -1, 0}; }
    static constexpr Vector3Int left() { return {-1, 0, 0}; }
    static constexpr Vector3Int right() { return {1, 0, 0}; }
    static constexpr Vector3Int forward() { return {0, 0, 1}; }
    static constexpr Vector3Int back() { return {0, 0, -1}; }

    // 0 -> x, 1 -> y, 2 -> z; other indices are a programmer error (reported in every build type, then
    // clamped: MathCheck.h).
    int& operator[](int i);
    int operator[](int i) const;

    void Set(int newX, int newY, int newZ) {
        x = newX;
        y = newY;
        z = newZ;
    }
    // Three squares share the int range here, so the limit is lower than in 2D: with all
    // components equal, 26754 is the largest magnitude that fits.
    int sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(static_cast<float>(sqrMagnitude())); }
    // Limits each axis separately: (12, -3, 4) between (0, 0, 0) and (9, 9, 9) becomes (9, 0, 4).
    void Clamp(const Vector3Int& min, const Vector3Int& max) {
        x = Mathf::Clamp(x, min.x, max.x);
        y = Mathf::Clamp(y, min.y, max.y);
        z = Mathf::Clamp(z, min.z, max.z);
    }

    static float Distance(const Vector3Int& a, const Vector3Int& b) { return (a - b).magnitude(); }
    static Vector3Int Min(const Vector3Int& a, const Vector3Int& b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
    }
    static Vector3Int Max(const Vector3Int& a, const Vector3Int& b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
    }
    static Vector3Int Scale(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    static Vector3Int RoundToInt(const Vector3& v) {
        return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
    }
    static Vector3Int FloorToInt(const Vector3& v) {
        return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
    }
    // Rounds towards positive infinity: 1.2 becomes 2 and -1.2 becomes -1. Floor of a box's low
    // corner and ceil of its high corner give whole-number bounds that contain it.
    static Vector3Int CeilToInt(const Vector3& v) {
        return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
    }

    friend constexpr Vector3Int operator+(const Vector3Int& a, const Vector3Int& b) {
        return {a.x + b.x, a.y + b.y, a.z + b.z};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a, const Vector3Int& b) {
        return {a.x - b.x, a.y - b.y, a.z - b.z};
    }
    friend constexpr Vector3Int operator*(const Vector3Int& a, const Vector3Int& b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z};
    }
    friend constexpr Vector3Int operator-(const Vector3Int& a) { return {-a.x, -a.y, -a.z}; }
    friend constexpr Vector3Int operator*(const Vector3Int& a, int d) { return {a.x * d, a.y * d, a.z * d}; }
    friend constexpr Vector3Int operator*(int d, const Vector3Int& a) { return {a.x * d, a.y * d, a.z * d}; }
    // Integer division (truncates towards zero); dividing by 0 is a programmer error.
    friend constexpr Vector3Int operator/(const Vector3Int& a, int d) { return {a.x / d, a.y / d, a.z / d}; }
    Vector3Int& operator+=(const Vector3Int& b) { return *this = *this + b; }
    Vector3Int& operator-=(const Vector3Int& b) { return *this = *this - b; }
    Vector3Int& operator*=(int d) { return *this = *this * d; }
    friend constexpr bool operator==(const Vector3Int& a, const Vector3Int& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z;
    }
    friend constexpr bool operator!=(const Vector3Int& a, const Vector3Int& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& out, const Vector2Int& v);
std::ostream& operator<<(std::ostream& out, const Vector3Int& v);

}  // namespace eng

// Specialised outside namespace eng, and after the struct is complete, so that std::unordered_map
// finds it by default.
template <>
struct std::hash<eng::Vector2Int> {
    std::size_t operator()(const eng::Vector2Int& v) const noexcept {
        // Each component goes through uint32_t before it is widened. Without that step a negative
        // y would be sign-extended and overwrite the half that holds x. Example: (1, -1) packs to
        // 0x00000001FFFFFFFF. Every vector has its own packed value, and (1, 2) differs from (2,
        // 1).
        const std::uint64_t packed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(v.x)) << 32) |
                                     static_cast<std::uint32_t>(v.y);
        // The multiplier is odd, so the unsigned product, which wraps modulo 2^64, still differs
        // for different packed values.
        return std::hash<std::uint64_t>{}(packed * 0x9E3779B97F4A7C15ull);
    }
};

template <>
struct std::hash<eng::Vector3Int> {
    std::size_t operator()(const eng::Vector3Int& v) const noexcept {
        // Three 32-bit components cannot fit in 64 bits, so they are folded in one after another
        // and different vectors may share a hash; operator== then decides. Multiplying between the
        // additions makes the order of the components count.
        std::uint64_t h = static_cast<std::uint32_t>(v.x);
        h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(v.y);
        h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(v.z);
        // A product's low bits depend only on the low bits of its factors. This shift brings high
        // bits down before the last multiplication, so they affect the low end too.
        h ^= h >> 31;
        return std::hash<std::uint64_t>{}(h * 0xBF58476D1CE4E5B9ull);
    }
};
