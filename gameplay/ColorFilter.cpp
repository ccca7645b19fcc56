#include "gameplay/ColorFilter.h"

#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/volumes/Vignette.h"

namespace ColorFilter {
namespace {

vantrel::Vignette* Veil(const eng::Volume* volume) {
    const eng::VolumeProfile* profile = volume ? volume->profile() : nullptr;
    return profile ? profile->Get<vantrel::Vignette>() : nullptr;
}

}  // namespace

bool Has(const eng::Volume* volume) {
    return Veil(volume) != nullptr;
}

eng::Color Get(const eng::Volume* volume) {
    const vantrel::Vignette* veil = Veil(volume);
    if (!veil || !veil->active) return eng::Color(1.0f, 1.0f, 1.0f, 1.0f);
    const float grey = 1.0f - veil->color.value().a;
    return eng::Color(grey, grey, grey, 1.0f);
}

void Set(eng::Volume* volume, const eng::Color& color) {
    vantrel::Vignette* veil = Veil(volume);
    if (!veil) return;
    const float grey = eng::Mathf::Clamp01((color.r + color.g + color.b) / 3.0f);
    Prepare(*veil);
    veil->color.Override(eng::Color(0.0f, 0.0f, 0.0f, 1.0f - grey));
    veil->active = grey < 1.0f;
}

void Prepare(vantrel::Vignette& vignette) {
    vignette.strength.Override(1.0f);
    vignette.start.Override(-1.0f);
    vignette.curve.Override(1.0f);
    vignette.sharpness.Override(0.0f);
    vignette.ditherSteps.Override(256);
    vignette.expandCenter.Override(0.0f);
    vignette.noiseAmplitude1.Override(0.0f);
    vignette.noiseAmplitude2.Override(0.0f);
    vignette.centerTexture.Override(nullptr);
    if (!vignette.color.overrideState) {
        vignette.color.Override(eng::Color(0.0f, 0.0f, 0.0f, 0.0f));
        vignette.active = false;
    }
}

}  // namespace ColorFilter
