/*
 * Declares the water's settings as volume parameters and registers them with the component base.
 * Clean water has colour sets for cold, temperate and warm plus two groups of shade and alpha
 * values, one of them for opaque water; dirty water has one colour set and one such group.
 * Quantization, per-category alphas and wave noise are shared by both.
 */
#pragma once
// Environment override "Environment/MorvaneWater": the look of the oil-spill water. Colour sets are palette
// indices and are therefore taken whole from one volume rather than blended.

#include "engine/gfx/volume/VolumeComponent.h"

namespace vantrel {

class MorvaneWater : public eng::VolumeComponentT<MorvaneWater> {
public:
    // The list holds the addresses of the members below, in declaration order. Adding or removing
    // a parameter means changing both places.
    MorvaneWater() {
        RegisterParameters({&cleanColdColorSet,
                            &cleanTemperateColorSet,
                            &cleanWarmColorSet,
                            &cleanShadeAccumulation,
                            &cleanAlphaStart,
                            &cleanAlphaAccumulation,
                            &cleanOpaqueShadeAccumulation,
                            &cleanOpaqueAlphaStart,
                            &cleanOpaqueAlphaAccumulation,
                            &dirtyColorSet,
                            &dirtyShadeAccumulation,
                            &dirtyAlphaStart,
                            &dirtyAlphaAccumulation,
                            &shadeQuantization,
                            &alphaQuantization,
                            &alphaQuantizationCurve,
                            &terrainAlpha,
                            &floraAlpha,
                            &faunaAlpha,
                            &rocksAlpha,
                            &spillageAlpha,
                            &boatsAlpha,
                            &waveNoiseAmplitude,
                            &waveNoiseFrequency,
                            &waveNoiseLacunarity,
                            &waveNoisePersistence,
                            &waveNoiseSpeed,
                            &faunaDirtyShadeBoost});
    }
    std::string_view MenuPath() const override { return "Environment/MorvaneWater"; }

    // An index has no meaningful in-between value: halfway from set 10 to set 20 would be 15, an
    // unrelated set. The NoInterp type avoids that, and the limits keep the index within 0 to 255.
    eng::NoInterpClampedIntParameter cleanColdColorSet{0, 0, 255};
    eng::NoInterpClampedIntParameter cleanTemperateColorSet{0, 0, 255};
    eng::NoInterpClampedIntParameter cleanWarmColorSet{0, 0, 255};
    eng::ClampedFloatParameter cleanShadeAccumulation{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter cleanAlphaStart{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter cleanAlphaAccumulation{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter cleanOpaqueShadeAccumulation{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter cleanOpaqueAlphaStart{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter cleanOpaqueAlphaAccumulation{0.0f, 0.0f, 1.0f};
    // Also a palette index, so it is not interpolated either, whereas the dirty shade and alpha
    // values after it are ordinary clamped floats.
    eng::NoInterpClampedIntParameter dirtyColorSet{0, 0, 255};
    eng::ClampedFloatParameter dirtyShadeAccumulation{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter dirtyAlphaStart{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter dirtyAlphaAccumulation{0.0f, 0.0f, 1.0f};
    eng::ClampedIntParameter shadeQuantization{0, 0, 32};
    eng::ClampedIntParameter alphaQuantization{0, 0, 32};
    // The lower limit of 0.1 keeps the curve above zero.
    eng::ClampedFloatParameter alphaQuantizationCurve{1.0f, 0.1f, 4.0f};
    eng::ClampedFloatParameter terrainAlpha{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter floraAlpha{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter faunaAlpha{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter rocksAlpha{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter spillageAlpha{0.0f, 0.0f, 1.0f};
    eng::ClampedFloatParameter boatsAlpha{0.0f, 0.0f, 1.0f};
    // Only bounded below, so waves can be made as high as wanted; the default of 0 gives the noise
    // no amplitude.
    eng::MinFloatParameter waveNoiseAmplitude{0.0f, 0.0f};
    eng::Vector2Parameter waveNoiseFrequency{eng::Vector2(1.0f, 1.0f)};
    // In fractal noise, lacunarity multiplies the frequency from one octave to the next and
    // persistence the amplitude. With 2 and 0.5, a second octave has twice the frequency and half
    // the height.
    eng::ClampedFloatParameter waveNoiseLacunarity{2.0f, 1.0f, 4.0f};
    eng::ClampedFloatParameter waveNoisePersistence{0.0f, 0.0f, 1.0f};
    eng::MinFloatParameter waveNoiseSpeed{0.0f, 0.0f};
    // May go up to 3, unlike the shade accumulations, which stop at 1.
    eng::ClampedFloatParameter faunaDirtyShadeBoost{0.0f, 0.0f, 3.0f};
};

}  // namespace vantrel
