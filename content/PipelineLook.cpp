#include "content/PipelineLook.h"

#include "content/LightingWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WaterLook.h"
#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/SceneEnvironment.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"

#include <memory>
#include <utility>
#include <vector>

namespace content {
namespace {

vantrel::ColorPalette::ColorRamp Ramp(std::string name, std::vector<eng::Color> colors) {
    vantrel::ColorPalette::ColorRamp ramp;
    ramp.name = std::move(name);
    ramp.colors = std::move(colors);
    return ramp;
}

// One ramp per material family of the world, dark to light, and one colour set over each.
std::shared_ptr<vantrel::ColorPalette> BuildPalette() {
    auto palette = std::make_shared<vantrel::ColorPalette>();
    palette->name = "Skimmer Palette";
    palette->ramps = {
        Ramp("Water", {Palette::kWaterDeep, Palette::kWaterShallow, Palette::kWaterFoam}),
        Ramp("Oil", {Palette::kOilBlack, Palette::kOilBrown, Palette::kOilSheen}),
        Ramp("Sand", {Palette::kSandWet, Palette::kSand}),
        Ramp("Grass", {Palette::kGrassDark, Palette::kGrassLight}),
        Ramp("Rock", {Palette::kRockDark, Palette::kRockLight, Palette::kSnow}),
        Ramp("Wood", {Palette::kWoodDark, Palette::kWoodLight}),
        Ramp("Hull", {Palette::kHullRed, Palette::kHullWhite}),
    };
    for (std::size_t i = 0; i < palette->ramps.size(); ++i) {
        vantrel::ColorPalette::ColorSet set;
        set.name = palette->ramps[i].name;
        set.rampIndex = static_cast<int>(i);
        set.mainColors = static_cast<int>(palette->ramps[i].colors.size());
        set.shadeColors = 1;
        palette->sets.push_back(set);
    }
    AddWaterRamps(*palette);
    palette->hasChanged = true;
    return palette;
}

std::shared_ptr<eng::Material> BuildSkyMaterial() {
    std::shared_ptr<eng::Shader> shader = eng::Shader::Find("Vantrel/Procedural Skybox");
    if (!shader) {
        eng::Log::Error("The sky shader \"Vantrel/Procedural Skybox\" is missing; the sky is not drawn.");
        return nullptr;
    }
    auto material = std::make_shared<eng::Material>(shader);
    material->SetColor("_ColorMin", Palette::kWaterShallow);
    material->SetColor("_ColorMid", Palette::kGlass);
    material->SetColor("_ColorMax", Palette::kWaterFoam);
    return material;
}

}  // namespace

void ConfigurePipelineLook(vantrel::PixelArtRenderPipelineAsset& asset) {
    asset.renderSettings.colorPalette = BuildPalette();
    // A 16-texel grading LUT: the grade is gentle and smooth, the picture's colours come from a small
    // palette, and the strip is made every frame, so it costs an eighth of the 32 one.
    asset.renderSettings.colorLUTResolution = vantrel::ColorLUTResolution::_16;
    // Cameras without a shadow level of their own (every scene's before the options apply theirs) get the
    // options' low level, sized for the pixel-art picture, rather than the pipeline's full-size atlases.
    asset.renderSettings.defaultShadowSettings = ShadowLevels()[1];
    if (std::shared_ptr<eng::Material> sky = BuildSkyMaterial()) {
        asset.renderSettings.proceduralSkyboxMaterial = sky;
        asset.renderSettings.skyboxMesh = ProceduralMeshes::Sphere(1.0f, 1, eng::Color(1, 1, 1, 1));
        eng::SceneEnvironment::skybox() = sky;
    }
}

}  // namespace content
