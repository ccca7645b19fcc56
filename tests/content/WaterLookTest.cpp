// The default world's water look: the water ramps land at the colour-set indices the water volumes name, and
// the volumes give each area its own look where the boat is while every area shares the common colour sets.

#include "content/WaterLook.h"

#include "content/PipelineLook.h"
#include "content/WorldLayout.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/volumes/MorvaneWater.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

// Follows each index the way a lookup would: from the set to its rampIndex, then to the ramp's
// colours, which must equal the constants one by one.
TEST(WaterLookTest, TheWaterRampsSitAtTheSetsTheVolumesName) {
    vantrel::PixelArtRenderPipelineAsset asset;
    content::ConfigurePipelineLook(asset);
    const auto& palette = *asset.renderSettings.colorPalette;
    const struct {
        int set;
        const char* name;
        const std::array<eng::Color, 5>* colors;
    } cases[] = {
        {content::WaterLook::kCleanWarmSet, "Water Warm", &content::WaterLook::kCleanWarm},
        {content::WaterLook::kCleanTemperateSet, "Water Temperate", &content::WaterLook::kCleanTemperate},
        {content::WaterLook::kCleanColdSet, "Water Cold", &content::WaterLook::kCleanCold},
        {content::WaterLook::kDirtySet, "Water Dirty", &content::WaterLook::kDirty},
        {content::WaterLook::kOilSet, "Oil Slick", &content::WaterLook::kOil},
    };
    for (const auto& c : cases) {
        // An index past the end stops the test here, before the vector is read out of bounds; the
        // ramp index gets the same check.
        ASSERT_LT(c.set, static_cast<int>(palette.sets.size())) << c.name;
        const auto& set = palette.sets[static_cast<std::size_t>(c.set)];
        EXPECT_EQ(set.name, c.name);
        ASSERT_LT(set.rampIndex, static_cast<int>(palette.ramps.size())) << c.name;
        const auto& ramp = palette.ramps[static_cast<std::size_t>(set.rampIndex)];
        // Equal sizes let one index run safely over both colour lists.
        ASSERT_EQ(ramp.colors.size(), c.colors->size()) << c.name;
        for (std::size_t i = 0; i < ramp.colors.size(); ++i)
            EXPECT_EQ(ramp.colors[i], (*c.colors)[i]) << c.name;
        // Matches the five colours of each array, so the whole ramp counts as main colours.
        EXPECT_EQ(set.mainColors, 5) << c.name;
    }
}

// The volumes name their sets by fixed index, so ramps added to a palette of another length would
// land where no volume looks. Throwing turns that into an error at setup.
TEST(WaterLookTest, TheRampsRefuseAPaletteOfAnotherShape) {
    vantrel::ColorPalette palette;
    EXPECT_THROW(content::AddWaterRamps(palette), std::logic_error);
}

// The scene holds only the water volumes and no frame is run; the stack is updated by hand at each
// area's centre.
TEST(WaterLookTest, EachAreaHasItsOwnWavesOverTheCommonSets) {
    eng::PlayerLoop::ResetForTests();
    eng::SceneManager::RegisterScene("WaterLookTest",
                                     [](eng::Scene& scene) { content::BuildWaterVolumes(scene); });
    ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("WaterLookTest"));
    auto stack = eng::VolumeManager::instance().CreateStack();
    // Carries the last area's amplitude into the next comparison. Starting at 0 also rules out a
    // negative first value, and equal neighbours pass.
    float previousAmplitude = 0.0f;
    for (int area = 0; area < content::layout::kAreaCount; ++area) {
        // The same stack is used for every area, so the values read below are those of the latest
        // position.
        eng::VolumeManager::instance().Update(*stack, content::layout::AreaCentre(area), 1u);
        const auto& water = stack->GetComponent<vantrel::MorvaneWater>();
        EXPECT_EQ(water.cleanWarmColorSet.value(), content::WaterLook::kCleanWarmSet) << area;
        EXPECT_EQ(water.dirtyColorSet.value(), content::WaterLook::kDirtySet) << area;
        EXPECT_EQ(water.shadeQuantization.value(), content::WaterLook::kShadeBands) << area;
        EXPECT_GT(water.waveNoiseSpeed.value(), 0.0f) << area << ": the waves stand still";
        // Rougher water towards the open north.
        EXPECT_GE(water.waveNoiseAmplitude.value(), previousAmplitude) << area;
        previousAmplitude = water.waveNoiseAmplitude.value();
    }
    // A failed load returns before this line, which is one reason the test also resets the loop at
    // its start.
    eng::PlayerLoop::ResetForTests();
}

}  // namespace
