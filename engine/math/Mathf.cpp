#include "engine/math/Mathf.h"

#include <cstdint>

namespace eng {

namespace {

// `values` folded by `keep` (which of two to keep), the first value first; 0 for none.
template <class T, class Keep>
T Fold(std::span<const T> values, Keep keep) {
    if (values.empty()) return T{};
    T result = values[0];
    for (T v : values) result = keep(result, v);
    return result;
}

}  // namespace

float Mathf::Min(std::span<const float> values) {
    return Fold(values, [](float a, float b) { return Min(a, b); });
}

float Mathf::Max(std::span<const float> values) {
    return Fold(values, [](float a, float b) { return Max(a, b); });
}

int Mathf::Min(std::span<const int> values) {
    return Fold(values, [](int a, int b) { return Min(a, b); });
}

int Mathf::Max(std::span<const int> values) {
    return Fold(values, [](int a, int b) { return Max(a, b); });
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // Critically damped spring, integrated with the usual rational approximation of exp(-omega * dt).
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float originalTo = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = Clamp(current - target, -maxChange, maxChange);
    target = current - change;

    const float temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;

    // Never pass the target: stop on it. The velocity is then zero (computing it as a difference over
    // deltaTime would give NaN for a zero step that is already on the target).
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        currentVelocity = 0.0f;
    }
    return output;
}

float Mathf::SmoothDampAngle(float current, float target, float& currentVelocity, float smoothTime,
                             float maxSpeed, float deltaTime) {
    target = current + DeltaAngle(current, target);
    return SmoothDamp(current, target, currentVelocity, smoothTime, maxSpeed, deltaTime);
}

// The transfer curve is evaluated in double and rounded once, so the float result is the correctly rounded
// value of the exact curve (area indices are decoded from it and must not drift by an ulp).
float Mathf::GammaToLinearSpace(float value) {
    const double c = value;
    if (c <= 0.04045) return static_cast<float>(c / 12.92);
    return static_cast<float>(std::pow((c + 0.055) / 1.055, 2.4));
}

float Mathf::LinearToGammaSpace(float value) {
    const double c = value;
    if (c <= 0.0031308) return static_cast<float>(c * 12.92);
    return static_cast<float>(1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

int Mathf::NextPowerOfTwo(int value) {
    if (value <= 0 || value > (1 << 30)) return 0;
    std::uint32_t v = static_cast<std::uint32_t>(value) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

int Mathf::ClosestPowerOfTwo(int value) {
    if (value <= 0) return 0;
    if (value > (1 << 30)) return 1 << 30;
    const int upper = NextPowerOfTwo(value);
    const int lower = upper == value ? upper : upper >> 1;
    return (upper - value) <= (value - lower) ? upper : lower;
}

namespace {

// The reference permutation of improved noise, repeated once so lookups need no wrap.
constexpr std::uint8_t kPermutation[256] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

int Perm(int i) {
    return kPermutation[i & 255];
}

float Fade(float t) {
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

// Gradient of the 3D improved-noise set evaluated in the z = 0 plane.
float Grad(int hash, float x, float y) {
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : 0.0f);
    return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

}  // namespace

float Mathf::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    // Wrap in float first: huge coordinates must not overflow the int conversion.
    const int xi = static_cast<int>(fx - std::floor(fx / 256.0f) * 256.0f) & 255;
    const int yi = static_cast<int>(fy - std::floor(fy / 256.0f) * 256.0f) & 255;
    const float xf = x - fx;
    const float yf = y - fy;
    const float u = Fade(xf);
    const float v = Fade(yf);

    const int aa = Perm(Perm(xi) + yi);
    const int ab = Perm(Perm(xi) + yi + 1);
    const int ba = Perm(Perm(xi + 1) + yi);
    const int bb = Perm(Perm(xi + 1) + yi + 1);

    const float x1 = LerpUnclamped(Grad(aa, xf, yf), Grad(ba, xf - 1.0f, yf), u);
    const float x2 = LerpUnclamped(Grad(ab, xf, yf - 1.0f), Grad(bb, xf - 1.0f, yf - 1.0f), u);
    const float n = LerpUnclamped(x1, x2, v);  // about -1..1
    return (n + 1.0f) * 0.5f;
}

}  // namespace eng
