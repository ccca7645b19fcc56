#pragma once
// CanvasScaler: sets the scale factor (screen pixels per canvas unit) of the canvas on its object. With a
// constant pixel size the factor is whatever code sets; values at or below 0, or not finite, count as 1.

#include "engine/core/Behaviour.h"

namespace eng {

class CanvasScaler : public Behaviour {
    ENG_COMPONENT(CanvasScaler)

    enum class ScaleMode { ConstantPixelSize };
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit = 100.0f;

    float scaleFactor() const { return scaleFactor_; }
    // Takes effect on the canvas at once.
    void SetScaleFactor(float value);

    void OnEnable() override;
    void Fields(FieldVisitor& v) override;

private:
    void Apply();
    float scaleFactor_ = 1.0f;
};

}  // namespace eng
