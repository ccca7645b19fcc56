#pragma once
// Easing curves for tweens: each maps progress t in 0..1 to eased progress (0 at t = 0, 1 at t = 1; back,
// elastic and spring curves overshoot on the way). The engine keeps its own set because game code (which has
// the same equations in their start/end form) sits above it.

namespace eng {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Spring,
};

struct Easing {
    // Eased progress for t. Values of t outside 0..1 are clamped first, so a curve never runs past its ends.
    static float Evaluate(Ease ease, float t);
    // The same curve as a value between start and end.
    static float Evaluate(Ease ease, float start, float end, float t) {
        return start + (end - start) * Evaluate(ease, t);
    }
    // The curve's name as written in the enum ("OutQuad"); "Unknown" for a value outside it.
    static const char* Name(Ease ease);
};

}  // namespace eng
