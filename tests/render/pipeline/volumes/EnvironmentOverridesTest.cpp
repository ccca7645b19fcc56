// Defaults, bounds and blend kinds of the environment overrides.

#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "render/pipeline/volumes/Clouds.h"
#include "render/pipeline/volumes/Fog.h"
#include "render/pipeline/volumes/MorvaneWater.h"
#include "render/pipeline/volumes/ProceduralSkybox.h"
#include "render/pipeline/volumes/SkylightOverride.h"
#include "render/pipeline/volumes/WeatherVolumeComponent.h"

#include <gtest/gtest.h>

namespace {

// Pins down what the environment overrides give when nothing is authored, how they blend and how
// they limit their input. An empty stack supplies the defaults, a stack blended with a profile
// shows which parameters interpolate, and bare components show the clamping. Each test builds its
// own objects, so no state passes between them and their order does not matter.
TEST(EnvironmentOverridesTest, StackDefaultsWithoutVolumes) {
    eng::VolumeStack stack;
    const auto& fog = stack.GetComponent<vantrel::Fog>();
    EXPECT_EQ(fog.quantization.value(), 64);
    EXPECT_EQ(fog.source.value(), vantrel::FogSource::CameraDepth);
    EXPECT_FLOAT_EQ(fog.heightNoiseScale.value(), 50.0f);
    EXPECT_FLOAT_EQ(fog.sunColor.value().a, 0.0f);
    EXPECT_FLOAT_EQ(stack.GetComponent<vantrel::Clouds>().coverage.value(), 0.0f);
    EXPECT_FLOAT_EQ(stack.GetComponent<vantrel::Clouds>().sharpness.value(), 0.5f);
    EXPECT_EQ(stack.GetComponent<vantrel::ProceduralSkybox>().skyColorQuantization.value(), 8);
    EXPECT_TRUE(stack.GetComponent<vantrel::ProceduralSkybox>().skyHighlight.hdr);
    EXPECT_FLOAT_EQ(stack.GetComponent<vantrel::SkylightOverride>().intensity.value(), 1.0f);
    EXPECT_FLOAT_EQ(stack.GetComponent<vantrel::MorvaneWater>().alphaQuantizationCurve.value(), 1.0f);
    EXPECT_FLOAT_EQ(stack.GetComponent<vantrel::WeatherVolumeComponent>().windSensitivity.value(), 1.0f);
}

// These totals change whenever a parameter is added to or removed from a component, so the number
// here has to be updated together with the declaration.
TEST(EnvironmentOverridesTest, DeclaredParameterCounts) {
    EXPECT_EQ(vantrel::Fog().parameters().size(), 13u);
    EXPECT_EQ(vantrel::Clouds().parameters().size(), 7u);
    EXPECT_EQ(vantrel::ProceduralSkybox().parameters().size(), 8u);
    EXPECT_EQ(vantrel::SkylightOverride().parameters().size(), 7u);
    EXPECT_EQ(vantrel::MorvaneWater().parameters().size(), 28u);
    EXPECT_EQ(vantrel::WeatherVolumeComponent().parameters().size(), 3u);
}

TEST(EnvironmentOverridesTest, WaterColourSetsAreNeverMixed) {
    eng::VolumeProfile profile;
    auto& water = profile.Add<vantrel::MorvaneWater>();
    // Both values are overridden in the same profile, so one blend at one weight shows the two
    // kinds of parameter side by side.
    water.cleanColdColorSet.Override(10);
    water.terrainAlpha.Override(1.0f);
    eng::VolumeStack stack;
    // At weight 0.3 the alpha goes from its default of 0 to 0 + 0.3 * (1 - 0) = 0.3. The colour
    // set is an index, and a value between two indices would select an unrelated set, so it
    // arrives as the full 10.
    stack.Blend(profile, 0.3f);
    const auto& blended = stack.GetComponent<vantrel::MorvaneWater>();
    EXPECT_EQ(blended.cleanColdColorSet.value(), 10);
    EXPECT_FLOAT_EQ(blended.terrainAlpha.value(), 0.3f);
    EXPECT_FALSE(blended.cleanColdColorSet.Interpolates());
    EXPECT_TRUE(blended.terrainAlpha.Interpolates());
}

// SetValue accepts an out-of-range number and stores the nearest bound. Upper limits turn 1000
// into 256, 300 into 255 and 5 into 3; lower limits turn 0 into 0.125 and -4 into 0.
TEST(EnvironmentOverridesTest, RangesClampAuthoredValues) {
    vantrel::Fog fog;
    fog.quantization.SetValue(1000);
    fog.quantizationCurve.SetValue(0.0f);
    fog.start.SetValue(-4.0f);
    EXPECT_EQ(fog.quantization.value(), 256);
    EXPECT_FLOAT_EQ(fog.quantizationCurve.value(), 0.125f);
    EXPECT_FLOAT_EQ(fog.start.value(), 0.0f);
    vantrel::MorvaneWater water;
    water.dirtyColorSet.SetValue(300);
    water.faunaDirtyShadeBoost.SetValue(5.0f);
    EXPECT_EQ(water.dirtyColorSet.value(), 255);
    EXPECT_FLOAT_EQ(water.faunaDirtyShadeBoost.value(), 3.0f);
}

}  // namespace
