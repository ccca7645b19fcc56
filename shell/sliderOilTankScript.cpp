/*
 * Recomputes the gauge's fill from the slider every frame, and leaves the image alone while either
 * reference is missing.
 */
#include "shell/sliderOilTankScript.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

void sliderOilTankScript::Update() {
    eng::Image* image = oilTank.get();
    const eng::Slider* s = slider.get();
    // Not clamped here: a slider value of 0.25 asks for 1.25.
    if (image && s) image->SetFillAmount(1.5f - s->value());
}

void sliderOilTankScript::Fields(eng::FieldVisitor& v) {
    v.Field("oilTank", oilTank);
    v.Field("slider", slider);
}
