// The global data step: palette upload (and its rebuild after a missing palette), the missing-palette error
// and missing-sky warning, the sky copy, the water globals, the wind offset, and skylights.

#include "render/pipeline/PixelArt.h"

#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/SceneEnvironment.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/SkylightContainer.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/volumes/MorvaneWater.h"
#include "render/pipeline/volumes/ProceduralSkybox.h"
#include "render/pipeline/volumes/SkylightOverride.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using vantrel::PixelArt;

// Drives PixelArt the way a camera does, BeforeRender and then AfterRender, and checks what is
// left behind: shader globals, the static sky material and skylight list, and logged messages. A
// test changes the pipeline settings, the world or the volume stack and then calls Run, which
// resolves fresh settings from them. Several tests call Run more than once, because the behaviour
// under test depends on what an earlier run left in the PixelArt object or its statics. Those
// statics outlive a test, so they are reset on the way in and on the way out.
class PixelArtTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        PixelArt::ResetStaticsForTests();
        eng::VolumeManager::instance().ResetMainStack();
        camera = MakeCamera(640, 360);
    }
    void TearDown() override {
        PixelArt::ResetStaticsForTests();
        // skybox() gives access to the scene-wide slot itself, so a material assigned by a test
        // would otherwise still be the environment sky in the next one. SetUp does not clear it.
        eng::SceneEnvironment::skybox().reset();
        eng::VolumeManager::instance().ResetMainStack();
        RenderTest::TearDown();
    }

    // Settings are resolved again on each call, so an edit to the pipeline fields takes effect at
    // the next Run, while pixelArt stays the same object and keeps whatever it remembers from the
    // previous one.
    void Run(vantrel::VantrelAdditionalCameraData* data = nullptr) {
        const vantrel::RenderSettings settings = vantrel::RenderSettings::Create(&pipeline, camera, data);
        pixelArt.BeforeRender(context, *camera, settings, data);
        pixelArt.AfterRender();
    }
    std::vector<eng::Vector4> Array(const char* name) {
        return eng::Shader::GetGlobalVectorArray(eng::Shader::PropertyToID(name));
    }
    // Messages are compared whole, not by substring, so a change of wording or punctuation in the
    // logged text makes the count 0.
    int Count(const std::vector<std::string>& messages, const std::string& text) {
        return static_cast<int>(std::count(messages.begin(), messages.end(), text));
    }

    vantrel::PipelineRenderSettings pipeline;
    eng::ScriptableRenderContext context;
    PixelArt pixelArt;
    eng::Camera* camera = nullptr;
};

TEST_F(PixelArtTest, PaletteUploadsItsThreeArraysWithLinearColours) {
    auto palette = std::make_shared<vantrel::ColorPalette>();
    palette->ramps.resize(1);
    // The grey is given in sRGB: ((0.5 + 0.055) / 1.055)^2.4 is about 0.214, the value expected in
    // the uploaded array. White would not show the conversion, as 1 stays 1.
    palette->ramps[0].colors = {eng::Color(0.5f, 0.5f, 0.5f, 1.0f), eng::Color::white()};
    palette->sets.resize(1);
    palette->hasChanged = true;
    pipeline.colorPalette = palette;
    Run();
    EXPECT_NEAR(Array("_ColorRampColors").at(0).x, 0.214f, 0.001f);
    // Two colours are set but 960 entries are expected: the array is uploaded at full length,
    // whatever the palette holds.
    EXPECT_EQ(Array("_ColorRampColors").size(), 960u);
    EXPECT_EQ(Array("_ColorRampData").at(0), eng::Vector4(2, 1, 0, 0));
    EXPECT_EQ(Array("_ColorSetData").size(), 256u);
    EXPECT_FALSE(palette->hasChanged);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PixelArtTest, MissingPaletteLogsAndZeroesThenTheSamePaletteIsRebuiltWhenItReturns) {
    auto palette = std::make_shared<vantrel::ColorPalette>();
    palette->ramps.resize(1);
    pipeline.colorPalette = palette;
    Run();
    pipeline.colorPalette = nullptr;
    Run();
    EXPECT_EQ(Count(errors, "The current Pixel Art Render Pipeline is missing a Palette. Please add one."),
              1);
    // The zeroed array has 256 entries where a real palette gives 64, so the length alone tells
    // which of the two paths wrote it last.
    EXPECT_EQ(Array("_ColorRampData").size(), 256u);
    EXPECT_EQ(Array("_ColorRampData").at(0), eng::Vector4::zero());
    // The same palette again, unchanged: rebuilt, with the right lengths and values.
    pipeline.colorPalette = palette;
    Run();
    // An assertion, not an expectation: with the wrong length, the value checks below would be
    // reading the zeroed upload.
    ASSERT_EQ(Array("_ColorRampData").size(), 64u);
    EXPECT_EQ(Array("_ColorRampData").at(0), eng::Vector4(2, 1, 0, 0));
    EXPECT_EQ(Array("_ColorRampColors").size(), 960u);
}

TEST_F(PixelArtTest, MissingSkyMaterialWarnsEveryCameraAndUsesTheEnvironmentSky) {
    auto environment = std::make_shared<eng::Material>(nullptr);
    eng::SceneEnvironment::skybox() = environment;
    // With a palette present the run stays off the missing-palette path, so the sky material is
    // the only thing lacking.
    pipeline.colorPalette = std::make_shared<vantrel::ColorPalette>();
    Run();
    Run();
    EXPECT_EQ(Count(warnings,
                    "Vantrel Pipeline Asset has no assigned procedural skybox material. Skybox Volume "
                    "Override will not function. Using environment skybox."),
              2);
    // Comparing shared pointers tests identity: the environment sky is used as it is, not through
    // a copy.
    EXPECT_EQ(PixelArt::skyboxMaterial, environment);
}

TEST_F(PixelArtTest, AnOverriddenSkyDrawsOneNamedCopyWithGammaColours) {
    pipeline.colorPalette = std::make_shared<vantrel::ColorPalette>();
    auto source = std::make_shared<eng::Material>(nullptr);
    pipeline.proceduralSkyboxMaterial = source;
    // Without an override the environment sky is drawn.
    Run();
    // No environment sky is set in this test, so falling back to it gives null even though a
    // procedural material is assigned.
    EXPECT_EQ(PixelArt::skyboxMaterial, nullptr);
    auto& sky = eng::VolumeManager::instance().stack().GetComponent<vantrel::ProceduralSkybox>();
    auto* go = eng::GameObject::Create("Volume");
    auto* volume = go->AddComponent<eng::Volume>();
    volume->isGlobal = true;
    auto profile = std::make_shared<eng::VolumeProfile>();
    // 0.214041 is the linear value of sRGB 0.5. The copy is expected to hold 0.5 again, which
    // shows that the colour is converted back to gamma on its way into the material.
    profile->Add<vantrel::ProceduralSkybox>().skyMidtone.Override(
        eng::Color(0.214041f, 0.214041f, 0.214041f, 1));
    volume->sharedProfile = profile;
    // The stack is updated by hand so that the new global volume is already blended in when the
    // next Run reads the sky component.
    eng::VolumeManager::instance().Update(eng::VolumeManager::instance().stack(), nullptr, 1u);
    (void)sky;
    Run();
    ASSERT_NE(PixelArt::skyboxMaterial, nullptr);
    // Holding the pointer keeps the first copy alive, so a second copy could not reuse its address
    // and pass the identity check at the end.
    const std::shared_ptr<eng::Material> copy = PixelArt::skyboxMaterial;
    EXPECT_EQ(copy->name, "Vantrel Procedural Skybox");
    EXPECT_NEAR(copy->GetColor(vantrel::ShaderIDs::Get().skybox.ColorMid).r, 0.5f, 1e-4f);
    Run();
    EXPECT_EQ(PixelArt::skyboxMaterial, copy);  // copied once per source material
}

TEST_F(PixelArtTest, WaterLookAndPixelGridGlobals) {
    pipeline.colorPalette = std::make_shared<vantrel::ColorPalette>();
    Run();
    const vantrel::ShaderIDs& ids = vantrel::ShaderIDs::Get();
    EXPECT_EQ(eng::Shader::GetGlobalVector(ids.PixelSize), eng::Vector4(1, 1, 1, 1));
    EXPECT_EQ(eng::Shader::GetGlobalVector(ids.water.WaterWaveNoiseScale), eng::Vector4(1, 1, 2, 0));
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(ids.water.WaterAlphaQuantizationCurve), 1.0f);
    // Tests only that the global has been set, not its value.
    EXPECT_TRUE(eng::Shader::HasGlobal(ids.water.DirtyColorSet));
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(ids.CloudShift), 1.0f);  // coverage 0
}

TEST_F(PixelArtTest, SkylightsFollowTheOverrideAndLeaveWhenNoLongerSkylights) {
    pipeline.colorPalette = std::make_shared<vantrel::ColorPalette>();
    auto* go = eng::GameObject::Create("Sun");
    auto* light = go->AddComponent<eng::Light>();
    light->type = eng::LightType::Directional;
    // Differs from the override's default of 1, so the check after Run can pass only if the
    // intensity was overwritten.
    light->intensity = 3.0f;
    auto* data = go->AddComponent<vantrel::VantrelAdditionalLightData>();
    data->isSkylight = true;
    // The skylight flag is set after the component was added, so registration is requested
    // explicitly.
    data->TryRegisterSkylight();
    EXPECT_EQ(PixelArt::Skylights().size(), 1u);
    Run();
    EXPECT_FLOAT_EQ(light->intensity, 1.0f);  // the override's default
    data->isSkylight = false;
    // The light and its data are still alive here; the cleared flag alone makes the entry invalid,
    // and this sweep is what takes it out of the list.
    PixelArt::RemoveInvalidSkylights();
    EXPECT_TRUE(PixelArt::Skylights().empty());
}

TEST_F(PixelArtTest, SkylightContainerBuildsItsChildOnceAndItsLightGoesOffWhenDisabled) {
    auto* go = eng::GameObject::Create("Sky");
    auto* container = go->AddComponent<vantrel::SkylightContainer>();
    // No frame has run since AddComponent, so the child has to be built as the container is
    // enabled, not in a later start step.
    ASSERT_TRUE(container->_child.alive());
    EXPECT_EQ(container->_child.get()->name, "Non-Serialized Skylight");
    eng::Light* light = container->_light.get();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type, eng::LightType::Directional);
    EXPECT_EQ(light->shadows, eng::LightShadows::Hard);
    EXPECT_TRUE(container->_lightData.get()->isSkylight);
    EXPECT_EQ(PixelArt::Skylights().size(), 1u);
    container->SetEnabled(false);
    EXPECT_FALSE(light->enabled());
    EXPECT_FALSE(container->_lightData.get()->enabled());
    container->SetEnabled(true);
    EXPECT_EQ(container->_light.get(), light);  // reused
    EXPECT_TRUE(light->enabled());
    // A second child built on re-enabling would show here even if the container still pointed to
    // the first light.
    EXPECT_EQ(go->transform()->childCount(), 1);
}

}  // namespace
