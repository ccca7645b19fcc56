/*
 * Turns linear progress into eased progress with closed-form formulas and keeps no state. Evaluate
 * clamps t once and then picks a formula by enum value, so the helpers for power and bounce curves
 * can count on t lying in 0..1. Curves built from two halves switch at t = 0.5, where both halves
 * give 0.5. Name is independent of the formulas and reads a table that has to follow the order of
 * the enum.
 */
#include "engine/anim/Easing.h"

#include <cmath>

namespace eng {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;

// Four parabolas of the same steepness, one per bounce. 7.5625 is 2.75 squared, so the first
// reaches 1 at t = 1/2.75. Each later one is shifted to its own low point and raised so that it
// meets 1 at its edges: the second is half of 1/2.75 wide on either side, which adds 0.25 to its
// floor of 0.75.
float OutBounce(float t) {
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The second half is the first turned about (0.5, 0.5). With power 2, t = 0.25 gives 0.5 * 0.25 =
// 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
float InOutPower(float t, int power) {
    if (t < 0.5f) return 0.5f * std::pow(2.0f * t, static_cast<float>(power));
    return 1.0f - 0.5f * std::pow(2.0f - 2.0f * t, static_cast<float>(power));
}

}  // namespace

float Easing::Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) t = 0.0f;  // NaN as well
    // The upper clamp also keeps the square roots of the circular curves and the fractional power
    // in Spring from getting a negative argument, which would give NaN.
    if (t > 1.0f) t = 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2.0f - t);
        case Ease::InOutQuad:
            return InOutPower(t, 2);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return InOutPower(t, 3);
        case Ease::InQuart:
            return std::pow(t, 4.0f);
        case Ease::OutQuart:
            return 1.0f - std::pow(1.0f - t, 4.0f);
        case Ease::InOutQuart:
            return InOutPower(t, 4);
        case Ease::InQuint:
            return std::pow(t, 5.0f);
        case Ease::OutQuint:
            return 1.0f - std::pow(1.0f - t, 5.0f);
        case Ease::InOutQuint:
            return InOutPower(t, 5);
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine:
            return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InExpo:
            // The power alone would give 2^-10, about 0.001, at t = 0, so the end point is
            // returned exactly. The other exponential curves pin their ends for the same reason.
            return t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo:
            return t == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t == 0.0f || t == 1.0f) return t;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 20.0f * t - 10.0f);
            return 1.0f - 0.5f * std::pow(2.0f, -20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            return 0.5f * (std::sqrt(1.0f - (2.0f * t - 2.0f) * (2.0f * t - 2.0f)) + 1.0f);
        case Ease::InBack:
            // Negative until t passes kBack / (kBack + 1), about 0.63, which makes the pull
            // backwards: t = 0.5 gives about -0.088.
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
        }
        case Ease::InOutBack: {
            const float s = kBack * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s + 1.0f) * u - s));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InElastic:
            if (t == 0.0f || t == 1.0f) return t;
            // The phase shift is 1 plus a quarter of the 0.3 period, so the sine is at -1 when t
            // reaches 1 and the curve arrives at 1.
            return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.075f) * (2.0f * kPi) / 0.3f);
        case Ease::OutElastic:
            if (t == 0.0f || t == 1.0f) return t;
            return std::pow(2.0f, -10.0f * t) * std::sin((t - 0.075f) * (2.0f * kPi) / 0.3f) + 1.0f;
        case Ease::InOutElastic: {
            if (t == 0.0f || t == 1.0f) return t;
            const float u = 2.0f * t - 1.0f;
            const float p = 0.45f;
            const float s = p / 4.0f;
            // At u = 0 the sine is -1 in both branches, so they meet at 0.5.
            if (u < 0.0f) return -0.5f * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p);
            return 0.5f * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p) + 1.0f;
        }
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            if (t < 0.5f) return 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t));
            return 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
        case Ease::Spring: {
            // The sine term fades out as t nears 1 while the added t takes over, so the result
            // ends at 1. The last factor starts at 2.2 and falls to 1, which pushes the middle
            // past the target: t = 0.5 already gives about 1.05.
            const float k = (std::sin(t * kPi * (0.2f + 2.5f * t * t * t)) * std::pow(1.0f - t, 2.2f) + t) *
                            (1.0f + 1.2f * (1.0f - t));
            return k;
        }
    }
    // Reached only by a value outside the enum, which therefore behaves as Linear.
    return t;
}

const char* Easing::Name(Ease ease) {
    static constexpr const char* kNames[] = {
        "Linear",    "InQuad",    "OutQuad",     "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
        "InQuart",   "OutQuart",  "InOutQuart",  "InQuint",   "OutQuint",  "InOutQuint", "InSine",
        "OutSine",   "InOutSine", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",    "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce", "InOutBounce", "Spring",
    };
    const int i = static_cast<int>(ease);
    // A curve added to the enum needs its name at the same position in the table, or the names
    // after it shift.
    if (i < 0 || i >= static_cast<int>(sizeof(kNames) / sizeof(kNames[0]))) return "Unknown";
    return kNames[i];
}

}  // namespace eng
