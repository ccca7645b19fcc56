#pragma once
// Scalar maths for game code: single-precision helpers, angle utilities, critically damped smoothing, the
// sRGB transfer curve and 2D Perlin noise. All angles are in degrees unless the name says radians.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>

namespace eng {

struct Mathf {
    static constexpr float PI = 3.14159265358979f;
    static constexpr float Deg2Rad = PI / 180.0f;
    static constexpr float Rad2Deg = 180.0f / PI;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();
    // The smallest positive float (a denormal, 1.401298e-45), as game code expects from "Epsilon".
    static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

    // --- basic functions (float in, float out) ---
    static float Sin(float radians) { return std::sin(radians); }
    static float Cos(float radians) { return std::cos(radians); }
    static float Tan(float radians) { return std::tan(radians); }
    static float Asin(float f) { return std::asin(f); }
    static float Acos(float f) { return std::acos(f); }
    static float Atan(float f) { return std::atan(f); }
    // Radians, like std::atan2.
    static float Atan2(float y, float x) { return std::atan2(y, x); }
    // Degrees.
    static float Atan2Deg(float y, float x) { return std::atan2(y, x) * Rad2Deg; }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::fabs(f); }
    static int Abs(int v) { return v < 0 ? -v : v; }
    static float Pow(float f, float p) { return std::pow(f, p); }
    static float Exp(float p) { return std::exp(p); }
    static float Log(float f) { return std::log(f); }
    static float Log(float f, float base) { return std::log(f) / std::log(base); }
    static float Log10(float f) { return std::log10(f); }
    static float Floor(float f) { return std::floor(f); }
    static float Ceil(float f) { return std::ceil(f); }
    // Nearest whole number; halves go to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
    static float Round(float f) { return std::nearbyint(f); }
    // Integer forms. Out-of-range values saturate to INT_MIN/INT_MAX and NaN gives 0, never undefined
    // behaviour.
    static int RoundToInt(float f) { return ToIntSaturated(std::nearbyint(f)); }
    static int FloorToInt(float f) { return ToIntSaturated(std::floor(f)); }
    static int CeilToInt(float f) { return ToIntSaturated(std::ceil(f)); }
    // 1 for zero and positive values, -1 for negative ones.
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }

    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int Min(int a, int b) { return a < b ? a : b; }
    static int Max(int a, int b) { return a > b ? a : b; }
    // Of a list; an empty list gives 0.
    static float Min(std::initializer_list<float> values) { return Min(std::span<const float>(values)); }
    static float Max(std::initializer_list<float> values) { return Max(std::span<const float>(values)); }
    static int Min(std::initializer_list<int> values) { return Min(std::span<const int>(values)); }
    static int Max(std::initializer_list<int> values) { return Max(std::span<const int>(values)); }
    static float Min(std::span<const float> values);
    static float Max(std::span<const float> values);
    static int Min(std::span<const int> values);
    static int Max(std::span<const int> values);

    static float Clamp(float value, float min, float max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static int Clamp(int value, int min, int max) {
        if (value < min) return min;
        if (value > max) return max;
        return value;
    }
    static float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

    // --- interpolation ---
    static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
    static float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
    // Where value lies between a and b, clamped to 0..1; 0 when a == b.
    static float InverseLerp(float a, float b, float value) {
        return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
    }
    // Lerp between angles in degrees along the shorter way round.
    static float LerpAngle(float a, float b, float t) {
        float delta = Repeat(b - a, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return a + delta * Clamp01(t);
    }
    // Hermite ease between from and to (t clamped to 0..1).
    static float SmoothStep(float from, float to, float t) {
        t = Clamp01(t);
        t = -2.0f * t * t * t + 3.0f * t * t;
        return to * t + from * (1.0f - t);
    }
    static float MoveTowards(float current, float target, float maxDelta) {
        if (Abs(target - current) <= maxDelta) return target;
        return current + Sign(target - current) * maxDelta;
    }
    // Like MoveTowards, for angles in degrees that wrap at 360.
    static float MoveTowardsAngle(float current, float target, float maxDelta) {
        const float delta = DeltaAngle(current, target);
        if (-maxDelta < delta && delta < maxDelta) return target;
        return MoveTowards(current, current + delta, maxDelta);
    }
    // Shortest signed difference target - current in degrees, in [-180, 180].
    static float DeltaAngle(float current, float target) {
        float delta = Repeat(target - current, 360.0f);
        if (delta > 180.0f) delta -= 360.0f;
        return delta;
    }
    // t wrapped into [0, length].
    static float Repeat(float t, float length) { return Clamp(t - Floor(t / length) * length, 0.0f, length); }
    // t bounced back and forth between 0 and length.
    static float PingPong(float t, float length) {
        t = Repeat(t, length * 2.0f);
        return length - Abs(t - length);
    }

    // Critically damped approach of current to target. currentVelocity is the caller's state (units/second),
    // smoothTime the approximate time to reach the target (seconds, at least 0.0001), maxSpeed caps the speed
    // (Infinity for none), deltaTime is the step (seconds). Never overshoots the target.
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime);
    // SmoothDamp for angles in degrees; moves along the shorter way round.
    static float SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                                 float maxSpeed, float deltaTime);

    // True when a and b are equal up to float precision: |a - b| < max(1e-6 * max(|a|, |b|), 8 * Epsilon).
    static bool Approximately(float a, float b) {
        return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
    }

    // --- colour space (exact piecewise sRGB transfer curve) ---
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);

    // --- powers of two (non-positive values: false / 0) ---
    static bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
    // The smallest power of two >= value; 0 for value <= 0 and for values above 2^30.
    static int NextPowerOfTwo(int value);
    // The nearest power of two; the larger one on a tie (3 -> 4); 0 for value <= 0.
    static int ClosestPowerOfTwo(int value);

    // Improved Perlin gradient noise sampled in 2D, mapped to roughly 0..1 (it may stray slightly outside).
    // Repeats every 256 units on each axis.
    static float PerlinNoise(float x, float y);

private:
    static int ToIntSaturated(float f) {
        if (std::isnan(f)) return 0;
        if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
        if (f < -2147483648.0f) return std::numeric_limits<int>::min();
        return static_cast<int>(f);
    }
};

}  // namespace eng
