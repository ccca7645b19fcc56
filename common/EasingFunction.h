/*
 * Collects curve functions of one shared signature as static members, so no instance is needed.
 * The enum lets a curve be stored as plain data, and GetEasingFunction turns that choice into a
 * function pointer that is called like any of the curves. Start may be larger than end; the curve
 * then runs downwards.
 */
#pragma once
// The standard easing equations in their (start, end, value) form: value runs from 0 to 1 and the result
// from start to end (curves such as back, elastic and spring overshoot on the way). Values outside 0..1 are
// not clamped: the curve's formula simply continues.
//
//   float k = EasingFunction::EaseInCubic(0.0f, 1.0f, t);
//   auto f = EasingFunction::GetEasingFunction(EasingFunction::Ease::EaseOutQuad);

struct EasingFunction {
    // Numbered by position from 0, so a value-initialised Ease is EaseInQuad, while Linear is 21.
    // Inserting or reordering entries changes the curve that a stored number stands for.
    enum class Ease {
        EaseInQuad,
        EaseOutQuad,
        EaseInOutQuad,
        EaseInCubic,
        EaseOutCubic,
        EaseInOutCubic,
        EaseInQuart,
        EaseOutQuart,
        EaseInOutQuart,
        EaseInQuint,
        EaseOutQuint,
        EaseInOutQuint,
        EaseInSine,
        EaseOutSine,
        EaseInOutSine,
        EaseInExpo,
        EaseOutExpo,
        EaseInOutExpo,
        EaseInCirc,
        EaseOutCirc,
        EaseInOutCirc,
        Linear,
        Spring,
        EaseInBounce,
        EaseOutBounce,
        EaseInOutBounce,
        EaseInBack,
        EaseOutBack,
        EaseInOutBack,
        EaseInElastic,
        EaseOutElastic,
        EaseInOutElastic,
    };

    using Function = float (*)(float start, float end, float value);

    // Extrapolates outside 0..1: from 0 to 10, value 1.5 gives 15.
    static float Linear(float start, float end, float value);
    // The one curve that limits value itself: below 0 it stays at start, above 1 at end.
    static float Spring(float start, float end, float value);
    static float EaseInQuad(float start, float end, float value);
    static float EaseOutQuad(float start, float end, float value);
    static float EaseInOutQuad(float start, float end, float value);
    static float EaseInCubic(float start, float end, float value);
    static float EaseOutCubic(float start, float end, float value);
    static float EaseInOutCubic(float start, float end, float value);
    static float EaseInQuart(float start, float end, float value);
    static float EaseOutQuart(float start, float end, float value);
    static float EaseInOutQuart(float start, float end, float value);
    static float EaseInQuint(float start, float end, float value);
    static float EaseOutQuint(float start, float end, float value);
    static float EaseInOutQuint(float start, float end, float value);
    static float EaseInSine(float start, float end, float value);
    static float EaseOutSine(float start, float end, float value);
    static float EaseInOutSine(float start, float end, float value);
    static float EaseInExpo(float start, float end, float value);
    static float EaseOutExpo(float start, float end, float value);
    static float EaseInOutExpo(float start, float end, float value);
    static float EaseInCirc(float start, float end, float value);
    static float EaseOutCirc(float start, float end, float value);
    static float EaseInOutCirc(float start, float end, float value);
    static float EaseInBounce(float start, float end, float value);
    static float EaseOutBounce(float start, float end, float value);
    static float EaseInOutBounce(float start, float end, float value);
    // The back curves leave the range between start and end by about a tenth, so a result that
    // must stay inside it needs its own limit.
    static float EaseInBack(float start, float end, float value);
    static float EaseOutBack(float start, float end, float value);
    static float EaseInOutBack(float start, float end, float value);
    static float EaseInElastic(float start, float end, float value);
    static float EaseOutElastic(float start, float end, float value);
    static float EaseInOutElastic(float start, float end, float value);

    // The pointer refers to a static function and can be kept for as long as the program runs.
    static Function GetEasingFunction(Ease ease);
};
