/*
 * Limits the fill fraction and exposes an image's settings to a field visitor.
 */
#include "engine/ui/Image.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Sprite.h"

#include <cmath>

namespace eng {

void Image::SetFillAmount(float value) {
    // NaN fails both comparisons below and would otherwise be stored.
    if (std::isnan(value)) value = 0.0f;
    fillAmount_ = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void Image::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("sprite", sprite);
    v.Field("type", type);
    v.Field("fillMethod", fillMethod);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillClockwise", fillClockwise);
    // The visitor gets a copy, so a value it writes is clamped: 1.5 becomes 1.
    float amount = fillAmount_;
    v.Field("fillAmount", amount);
    SetFillAmount(amount);
    v.Field("preserveAspect", preserveAspect);
}

}  // namespace eng
