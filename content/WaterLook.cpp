/*
 * Prepares the water's colours and its volumes in two independent steps. AddWaterRamps appends the
 * colour ramps to the palette, and BuildWaterVolumes makes one global volume and a local one per
 * area. The two meet only through the set indices in WaterLook, so the order of the ramps and the
 * indices must change together. Area profiles override waves and shading alone; the colour sets
 * come from the global profile.
 */
#include "content/WaterLook.h"

#include "content/Palette.h"
#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/volumes/MorvaneWater.h"

#include <stdexcept>
#include <string>

namespace content {

namespace {

// Also the index of the first water set, so it has to stay equal to WaterLook::kCleanWarmSet.
constexpr int kMaterialSets = 7;

// How each area's water moves and shades: the harbour lies calm and bright, the open north rougher and
// darker.
struct AreaWater {
    float waveAmplitude;
    float waveFrequency;
    float waveSpeed;
    float cleanShade;
    float dirtyShade;
};
// Indexed by the zero-based area, so row 0 belongs to "Water Area 1". An area count above the
// eight rows would still compile and give the extra areas flat zeros.
constexpr AreaWater kAreas[layout::kAreaCount] = {
    {0.8f, 0.55f, 0.7f, 0.0f, 0.0f}, {0.9f, 0.6f, 0.8f, 0.0f, 0.1f}, {1.0f, 0.6f, 0.9f, 0.1f, 0.1f},
    {1.0f, 0.65f, 1.0f, 0.1f, 0.2f}, {1.1f, 0.7f, 1.0f, 0.2f, 0.2f}, {1.1f, 0.7f, 1.1f, 0.2f, 0.3f},
    {1.2f, 0.75f, 1.2f, 0.3f, 0.3f}, {1.3f, 0.8f, 1.3f, 0.3f, 0.4f},
};

void Common(vantrel::MorvaneWater& water) {
    water.cleanWarmColorSet.Override(WaterLook::kCleanWarmSet);
    water.cleanTemperateColorSet.Override(WaterLook::kCleanTemperateSet);
    water.cleanColdColorSet.Override(WaterLook::kCleanColdSet);
    water.dirtyColorSet.Override(WaterLook::kDirtySet);
    water.shadeQuantization.Override(WaterLook::kShadeBands);
    water.waveNoiseLacunarity.Override(2.0f);
    water.waveNoisePersistence.Override(0.45f);
}

void AreaLook(vantrel::MorvaneWater& water, const AreaWater& area) {
    water.waveNoiseAmplitude.Override(area.waveAmplitude);
    // The second axis runs 1.6 times as fine, so the waves don't form an even grid: 0.55 in the
    // first row gives 0.88.
    water.waveNoiseFrequency.Override({area.waveFrequency, area.waveFrequency * 1.6f});
    water.waveNoiseSpeed.Override(area.waveSpeed);
    water.cleanShadeAccumulation.Override(area.cleanShade);
    water.dirtyShadeAccumulation.Override(area.dirtyShade);
}

// Pushes a ramp and a set of the same name. The set takes the index of the ramp just added, so the
// eighth ramp gets index 7.
void AddRamp(vantrel::ColorPalette& palette, const char* name, const std::array<eng::Color, 5>& colors) {
    vantrel::ColorPalette::ColorRamp ramp;
    ramp.name = name;
    ramp.colors.assign(colors.begin(), colors.end());
    palette.ramps.push_back(ramp);
    vantrel::ColorPalette::ColorSet set;
    set.name = name;
    set.rampIndex = static_cast<int>(palette.ramps.size()) - 1;
    set.mainColors = static_cast<int>(colors.size());
    set.shadeColors = 1;
    palette.sets.push_back(set);
}

}  // namespace

// Both sizes are checked before anything is appended, so a throw leaves the palette as it was. A
// second call on the same palette throws too, since it then holds twelve sets.
void AddWaterRamps(vantrel::ColorPalette& palette) {
    if (palette.sets.size() != kMaterialSets || palette.ramps.size() != kMaterialSets)
        throw std::logic_error("the water ramps follow the palette's seven material ramps");
    AddRamp(palette, "Water Warm", WaterLook::kCleanWarm);
    AddRamp(palette, "Water Temperate", WaterLook::kCleanTemperate);
    AddRamp(palette, "Water Cold", WaterLook::kCleanCold);
    AddRamp(palette, "Water Dirty", WaterLook::kDirty);
    AddRamp(palette, "Oil Slick", WaterLook::kOil);
    palette.hasChanged = true;
}

eng::GameObject* BuildWaterVolumes(eng::Scene& scene) {
    eng::GameObject* root = scene.CreateGameObject("Water Volumes");
    // The common look, everywhere.
    {
        auto profile = std::make_shared<eng::VolumeProfile>();
        auto& water = profile->Add<vantrel::MorvaneWater>();
        Common(water);
        // Water outside every area's volume therefore looks like the first area's.
        AreaLook(water, kAreas[0]);
        auto* volume = root->AddComponent<eng::Volume>();
        volume->isGlobal = true;
        volume->priority = 0.0f;
        volume->sharedProfile = profile;
    }
    // Each area's band, blending into the next over a few units near its gate.
    for (int area = 0; area < layout::kAreaCount; ++area) {
        eng::GameObject* go =
            eng::GameObject::Create("Water Area " + std::to_string(area + 1), root->transform());
        const eng::Rect band = layout::AreaRect(area);
        go->transform()->SetPosition({band.x + band.width * 0.5f, 0.0f, band.y + band.height * 0.5f});
        auto profile = std::make_shared<eng::VolumeProfile>();
        AreaLook(profile->Add<vantrel::MorvaneWater>(), kAreas[area]);
        auto* volume = go->AddComponent<eng::Volume>();
        volume->isGlobal = false;
        volume->priority = 1.0f;
        volume->blendDistance = 4.0f;
        // The box reaches 24 units past the band on either side but stops 2 short of each end.
        // With a blend distance of 4, the look fades out 2 units beyond the band: a band 60 deep
        // gets a box to 28 from its centre and a fade to 32.
        volume->AddBox(eng::Vector3::zero(), {band.width + 48.0f, 40.0f, band.height - 4.0f});
        volume->sharedProfile = profile;
    }
    return root;
}

}  // namespace content
