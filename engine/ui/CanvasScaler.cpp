/*
 * Holds a finite, positive scale factor and copies it, with the reference pixels per unit, to the
 * canvas on the same object when enabled or set.
 */
#include "engine/ui/CanvasScaler.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Canvas.h"

#include <cmath>

namespace eng {

void CanvasScaler::SetScaleFactor(float value) {
    scaleFactor_ = (std::isfinite(value) && value > 0.0f) ? value : 1.0f;
    Apply();
}

void CanvasScaler::Apply() {
    if (Canvas* canvas = GetComponent<Canvas>()) {
        canvas->scaleFactor = scaleFactor_;
        canvas->referencePixelsPerUnit = referencePixelsPerUnit;
    }
}

void CanvasScaler::OnEnable() {
    Apply();
}

void CanvasScaler::Fields(FieldVisitor& v) {
    v.Field("uiScaleMode", uiScaleMode);
    v.Field("referencePixelsPerUnit", referencePixelsPerUnit);
    // Repeats the check of SetScaleFactor without calling Apply, so visiting the fields leaves the
    // canvas untouched.
    float f = scaleFactor_;
    v.Field("scaleFactor", f);
    scaleFactor_ = (std::isfinite(f) && f > 0.0f) ? f : 1.0f;
}

}  // namespace eng
