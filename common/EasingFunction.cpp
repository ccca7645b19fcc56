/*
 * Computes eased values between start and end from the arguments alone, with no state kept between
 * calls. An In curve starts slowly, and its Out partner is the same shape turned round so that it
 * ends slowly. Apart from sine, the InOut forms double value and join two half-height pieces at
 * the midpoint. GetEasingFunction maps an enumerator to a pointer to one of these functions, so a
 * curve can be picked once and then called for each step.
 */
#include "common/EasingFunction.h"

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;
// Sets how far the back curves swing out. With this number EaseInBack dips about 10 % of the range
// below start, deepest near value 0.42.
constexpr float kBackOvershoot = 1.70158f;

}  // namespace

float EasingFunction::Linear(float start, float end, float value) {
    return start + (end - start) * value;
}

// Unlike the other curves, this one limits value to 0..1. Above 1 the base 1 - v would be
// negative, and std::pow with the exponent 2.2 would return NaN.
float EasingFunction::Spring(float start, float end, float value) {
    // A damped sine on top of the straight line, settling exactly on `end`.
    const float v = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    // At v = 0 both the sine and v are 0, and at v = 1 the pow term is 0 and the last factor is 1,
    // so the shape meets 0 and 1. At v = 0.5 it is already about 1.05, past the end.
    const float shaped = (std::sin(v * kPi * (0.2f + 2.5f * v * v * v)) * std::pow(1.0f - v, 2.2f) + v) *
                         (1.0f + 1.2f * (1.0f - v));
    return start + (end - start) * shaped;
}

float EasingFunction::EaseInQuad(float start, float end, float value) {
    return (end - start) * value * value + start;
}

// The product equals 1 - (1 - value)^2 of the range: halfway, -0.5 * -1.5 gives 0.75.
float EasingFunction::EaseOutQuad(float start, float end, float value) {
    return -(end - start) * value * (value - 2.0f) + start;
}

// From 0 to 10, value 0.25 doubles to 0.5 and gives 5 * 0.25 = 1.25. Value 0.75 doubles to 1.5,
// shifts to 0.5 and gives -5 * (-0.75 - 1) = 8.75, the mirror image.
float EasingFunction::EaseInOutQuad(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * value * value + start;
    value -= 1.0f;
    return -change * 0.5f * (value * (value - 2.0f) - 1.0f) + start;
}

float EasingFunction::EaseInCubic(float start, float end, float value) {
    return (end - start) * value * value * value + start;
}

// The shift moves value to -1..0 and the cube keeps that sign, so adding 1 lifts the result to
// 0..1. Halfway this gives -0.125 + 1 = 0.875.
float EasingFunction::EaseOutCubic(float start, float end, float value) {
    value -= 1.0f;
    return (end - start) * (value * value * value + 1.0f) + start;
}

float EasingFunction::EaseInOutCubic(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * value * value * value + start;
    // Takes off 2, not 1, so that the second half runs from -1 to 0. The bracket below then goes
    // from 1 to 2, which continues from the half range where the first piece stopped.
    value -= 2.0f;
    return change * 0.5f * (value * value * value + 2.0f) + start;
}

float EasingFunction::EaseInQuart(float start, float end, float value) {
    return (end - start) * value * value * value * value + start;
}

// An even power loses the sign of the shifted value, so the bracket subtracts 1 and the change is
// negated, where the cubic and quintic forms add 1. Halfway this gives -(0.0625 - 1) = 0.9375.
float EasingFunction::EaseOutQuart(float start, float end, float value) {
    value -= 1.0f;
    return -(end - start) * (value * value * value * value - 1.0f) + start;
}

float EasingFunction::EaseInOutQuart(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * value * value * value * value + start;
    value -= 2.0f;
    return -change * 0.5f * (value * value * value * value - 2.0f) + start;
}

float EasingFunction::EaseInQuint(float start, float end, float value) {
    return (end - start) * value * value * value * value * value + start;
}

float EasingFunction::EaseOutQuint(float start, float end, float value) {
    value -= 1.0f;
    return (end - start) * (value * value * value * value * value + 1.0f) + start;
}

float EasingFunction::EaseInOutQuint(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * value * value * value * value * value + start;
    value -= 2.0f;
    return change * 0.5f * (value * value * value * value * value + 2.0f) + start;
}

// Uses a quarter turn of the cosine, which falls from 1 to 0, so the share covered is 1 - cos:
// about 0.29 halfway.
float EasingFunction::EaseInSine(float start, float end, float value) {
    const float change = end - start;
    return -change * std::cos(value * (kPi * 0.5f)) + change + start;
}

float EasingFunction::EaseOutSine(float start, float end, float value) {
    return (end - start) * std::sin(value * (kPi * 0.5f)) + start;
}

// Half a turn of the cosine is slow at both ends by itself, so no split at the midpoint is needed.
float EasingFunction::EaseInOutSine(float start, float end, float value) {
    return -(end - start) * 0.5f * (std::cos(kPi * value) - 1.0f) + start;
}

// The power is 2^-10 at value 0, so the curve begins about 0.1 % of the range past start and meets
// end at value 1. EaseOutExpo mirrors this and stops the same distance short of end.
float EasingFunction::EaseInExpo(float start, float end, float value) {
    return (end - start) * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
}

float EasingFunction::EaseOutExpo(float start, float end, float value) {
    return (end - start) * (-std::pow(2.0f, -10.0f * value) + 1.0f) + start;
}

float EasingFunction::EaseInOutExpo(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * std::pow(2.0f, 10.0f * (value - 1.0f)) + start;
    value -= 1.0f;
    return change * 0.5f * (-std::pow(2.0f, -10.0f * value) + 2.0f) + start;
}

// Follows a quarter circle. The root is real only while value lies in -1..1; beyond that the
// result is NaN.
float EasingFunction::EaseInCirc(float start, float end, float value) {
    return -(end - start) * (std::sqrt(1.0f - value * value) - 1.0f) + start;
}

float EasingFunction::EaseOutCirc(float start, float end, float value) {
    value -= 1.0f;
    return (end - start) * std::sqrt(1.0f - value * value) + start;
}

float EasingFunction::EaseInOutCirc(float start, float end, float value) {
    const float change = end - start;
    value *= 2.0f;
    if (value < 1.0f) return -change * 0.5f * (std::sqrt(1.0f - value * value) - 1.0f) + start;
    value -= 2.0f;
    return change * 0.5f * (std::sqrt(1.0f - value * value) + 1.0f) + start;
}

// Four parabolas of equal steepness. 7.5625 is 2.75 squared, so the first one reaches end at value
// 1 / 2.75, and each later one is centred by its shift and touches end where it meets the next.
float EasingFunction::EaseOutBounce(float start, float end, float value) {
    const float change = end - start;
    if (value < 1.0f / 2.75f) return change * (7.5625f * value * value) + start;
    if (value < 2.0f / 2.75f) {
        // The shift puts the lowest point of this arc in its middle, where 0.75 of the range is
        // left. At its edges 7.5625 * (0.5 / 2.75)^2 adds the missing 0.25.
        value -= 1.5f / 2.75f;
        return change * (7.5625f * value * value + 0.75f) + start;
    }
    if (value < 2.5f / 2.75f) {
        value -= 2.25f / 2.75f;
        return change * (7.5625f * value * value + 0.9375f) + start;
    }
    value -= 2.625f / 2.75f;
    return change * (7.5625f * value * value + 0.984375f) + start;
}

// Runs the Out bounce backwards and upside down. The inner call works from 0 to change, so start
// stays out of the mirroring and is added once.
float EasingFunction::EaseInBounce(float start, float end, float value) {
    const float change = end - start;
    return change - EaseOutBounce(0.0f, change, 1.0f - value) + start;
}

float EasingFunction::EaseInOutBounce(float start, float end, float value) {
    const float change = end - start;
    if (value < 0.5f) return EaseInBounce(0.0f, change, value * 2.0f) * 0.5f + start;
    return EaseOutBounce(0.0f, change, value * 2.0f - 1.0f) * 0.5f + change * 0.5f + start;
}

float EasingFunction::EaseInBack(float start, float end, float value) {
    const float s = kBackOvershoot;
    return (end - start) * value * value * ((s + 1.0f) * value - s) + start;
}

float EasingFunction::EaseOutBack(float start, float end, float value) {
    const float s = kBackOvershoot;
    value -= 1.0f;
    return (end - start) * (value * value * ((s + 1.0f) * value + s) + 1.0f) + start;
}

float EasingFunction::EaseInOutBack(float start, float end, float value) {
    const float change = end - start;
    // The pieces below have half height, so a plain overshoot would look too small. The factor
    // deepens the dip to about 20 % of a half piece, which is again about 10 % of the full range.
    const float s = kBackOvershoot * 1.525f;
    value *= 2.0f;
    if (value < 1.0f) return change * 0.5f * (value * value * ((s + 1.0f) * value - s)) + start;
    value -= 2.0f;
    return change * 0.5f * (value * value * ((s + 1.0f) * value + s) + 2.0f) + start;
}

float EasingFunction::EaseInElastic(float start, float end, float value) {
    const float change = end - start;
    // The formula alone would miss start by about 0.0005 of the range here, since 2^-10 is small
    // but not zero.
    if (value == 0.0f) return start;
    if (value == 1.0f) return end;
    const float period = 0.3f;
    // A quarter period makes the sine -1 where the shifted value is 0, so the wave meets end at
    // value 1.
    const float shift = period / 4.0f;
    value -= 1.0f;
    return -(change * std::pow(2.0f, 10.0f * value) * std::sin((value - shift) * (2.0f * kPi) / period)) +
           start;
}

float EasingFunction::EaseOutElastic(float start, float end, float value) {
    const float change = end - start;
    if (value == 0.0f) return start;
    // Here it is the far end that the formula misses: the remaining swing would leave the result
    // about 0.0005 of the range beyond end.
    if (value == 1.0f) return end;
    const float period = 0.3f;
    const float shift = period / 4.0f;
    return change * std::pow(2.0f, -10.0f * value) * std::sin((value - shift) * (2.0f * kPi) / period) +
           change + start;
}

float EasingFunction::EaseInOutElastic(float start, float end, float value) {
    const float change = end - start;
    if (value == 0.0f) return start;
    if (value == 1.0f) return end;
    const float period = 0.3f * 1.5f;
    const float shift = period / 4.0f;
    // Maps value to -1..1, so the swing grows up to the midpoint and dies away after it. At 0 the
    // sine is -1 and both branches give half the range, so they join without a jump.
    value = value * 2.0f - 1.0f;
    if (value < 0.0f) {
        return -0.5f * (change * std::pow(2.0f, 10.0f * value) *
                        std::sin((value - shift) * (2.0f * kPi) / period)) +
               start;
    }
    return change * std::pow(2.0f, -10.0f * value) * std::sin((value - shift) * (2.0f * kPi) / period) *
               0.5f +
           change + start;
}

// Every enumerator has a case of its own name. A new one needs a case too, or it will silently
// behave as Linear.
EasingFunction::Function EasingFunction::GetEasingFunction(Ease ease) {
    switch (ease) {
        case Ease::EaseInQuad:
            return &EaseInQuad;
        case Ease::EaseOutQuad:
            return &EaseOutQuad;
        case Ease::EaseInOutQuad:
            return &EaseInOutQuad;
        case Ease::EaseInCubic:
            return &EaseInCubic;
        case Ease::EaseOutCubic:
            return &EaseOutCubic;
        case Ease::EaseInOutCubic:
            return &EaseInOutCubic;
        case Ease::EaseInQuart:
            return &EaseInQuart;
        case Ease::EaseOutQuart:
            return &EaseOutQuart;
        case Ease::EaseInOutQuart:
            return &EaseInOutQuart;
        case Ease::EaseInQuint:
            return &EaseInQuint;
        case Ease::EaseOutQuint:
            return &EaseOutQuint;
        case Ease::EaseInOutQuint:
            return &EaseInOutQuint;
        case Ease::EaseInSine:
            return &EaseInSine;
        case Ease::EaseOutSine:
            return &EaseOutSine;
        case Ease::EaseInOutSine:
            return &EaseInOutSine;
        case Ease::EaseInExpo:
            return &EaseInExpo;
        case Ease::EaseOutExpo:
            return &EaseOutExpo;
        case Ease::EaseInOutExpo:
            return &EaseInOutExpo;
        case Ease::EaseInCirc:
            return &EaseInCirc;
        case Ease::EaseOutCirc:
            return &EaseOutCirc;
        case Ease::EaseInOutCirc:
            return &EaseInOutCirc;
        case Ease::Linear:
            return &Linear;
        case Ease::Spring:
            return &Spring;
        case Ease::EaseInBounce:
            return &EaseInBounce;
        case Ease::EaseOutBounce:
            return &EaseOutBounce;
        case Ease::EaseInOutBounce:
            return &EaseInOutBounce;
        case Ease::EaseInBack:
            return &EaseInBack;
        case Ease::EaseOutBack:
            return &EaseOutBack;
        case Ease::EaseInOutBack:
            return &EaseInOutBack;
        case Ease::EaseInElastic:
            return &EaseInElastic;
        case Ease::EaseOutElastic:
            return &EaseOutElastic;
        case Ease::EaseInOutElastic:
            return &EaseInOutElastic;
    }
    // Reached by a number cast to Ease that matches no enumerator, so the caller still gets a
    // curve it can call.
    return &Linear;
}
