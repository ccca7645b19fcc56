/*
 * Reads and writes one colour inside a volume's profile. A single lookup turns a missing volume,
 * profile or set of colour adjustments into null, which the public functions answer with false,
 * white or no action. Nothing is stored here, so a fade can read the present colour, step it and
 * set it back.
 */
#include "gameplay/ColorFilter.h"

#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/volumes/ColorGrading.h"

namespace ColorFilter {
namespace {

vantrel::ColorAdjustments* Adjustments(const eng::Volume* volume) {
    const eng::VolumeProfile* profile = volume ? volume->profile() : nullptr;
    return profile ? profile->Get<vantrel::ColorAdjustments>() : nullptr;
}

}  // namespace

bool Has(const eng::Volume* volume) {
    return Adjustments(volume) != nullptr;
}

eng::Color Get(const eng::Volume* volume) {
    const vantrel::ColorAdjustments* adjustments = Adjustments(volume);
    // White is the neutral factor, so a filter that is not in force reads as no change to the
    // picture.
    if (!adjustments || !adjustments->active || !adjustments->colorFilter.overrideState)
        return eng::Color(1.0f, 1.0f, 1.0f, 1.0f);
    return adjustments->colorFilter.value();
}

void Set(eng::Volume* volume, const eng::Color& color) {
    vantrel::ColorAdjustments* adjustments = Adjustments(volume);
    if (!adjustments) return;
    const eng::Color clamped(eng::Mathf::Clamp01(color.r), eng::Mathf::Clamp01(color.g),
                             eng::Mathf::Clamp01(color.b), 1.0f);
    adjustments->active = true;
    // Tested after clamping, so a colour such as (1.2, 1, 1) also counts as white.
    if (clamped.r >= 1.0f && clamped.g >= 1.0f && clamped.b >= 1.0f) {
        // White: no filter of this volume's own.
        adjustments->colorFilter.overrideState = false;
        adjustments->colorFilter.SetValue(clamped);
        return;
    }
    adjustments->colorFilter.Override(clamped);
}

// The other parameters keep their stored values; only their overrides are switched off.
void Prepare(vantrel::ColorAdjustments& adjustments) {
    adjustments.active = true;
    adjustments.postExposure.overrideState = false;
    adjustments.contrast.overrideState = false;
    adjustments.hueShift.overrideState = false;
    adjustments.saturation.overrideState = false;
    adjustments.colorFilter.overrideState = false;
    adjustments.colorFilter.SetValue(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

}  // namespace ColorFilter
