#pragma once
// Image: a sprite (or a plain tinted rectangle without one) drawn over its RectTransform, either whole
// (Simple) or partly, as a gauge (Filled: the fraction fillAmount of the rectangle, grown from fillOrigin
// along fillMethod).

#include "engine/ui/Graphic.h"

#include <memory>

namespace eng {

class Sprite;

class Image : public Graphic {
    ENG_COMPONENT(Image)

    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
    // fillOrigin values: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial90 0 bottom-left,
    // 1 top-left, 2 top-right, 3 bottom-right; Radial180 0 bottom, 1 left, 2 top, 3 right; Radial360 0
    // bottom, 1 right, 2 top, 3 left.
    enum class OriginHorizontal { Left = 0, Right = 1 };
    enum class OriginVertical { Bottom = 0, Top = 1 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return fillAmount_; }
    // Clamped to 0..1; NaN counts as 0.
    void SetFillAmount(float value);

    void Fields(FieldVisitor& v) override;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng
