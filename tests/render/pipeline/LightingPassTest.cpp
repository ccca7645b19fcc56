// The lighting pass and its shadows without a device: the light arrays (order, the 4 and 64 caps, rendering
// layers and mask words, spot falloff, pixel-art data, the per-object index map), shadow reservation with
// its overflow to baked-only shadows, the atlas arithmetic (splits, tile viewports, atlas matrices, cascade
// and tile data) against hand-computed values, the clamps on unranged settings, and the frame-level faults:
// shadows off and absent shadow settings reserve nothing and bind the default shadow map.

#include "render/pipeline/LightingPass.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/Extensions.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/Shadows.h"
#include "render/pipeline/VantrelAdditionalLightData.h"
#include "render/pipeline/VantrelPipeline.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::LightType;
using eng::Vector3;
using eng::Vector4;
using vantrel::LightingPass;
using vantrel::Shadows;
using vantrel::ShadowSettings;

// Builds small scenes of lights and casters, runs them through the lighting pass and compares the
// arrays it fills with values worked out by hand. The pass tests follow one path: place objects,
// cull, take settings, call Setup, then read the arrays of LightingPass and the counts kept by its
// Shadows. The arrays are static, so they outlive a test, and a slot means something only if the
// latest Setup filled it. The atlas tests call Shadows directly, and the frame tests render
// through the pipeline and read shader globals, keywords and the frame report instead.
std::shared_ptr<eng::Mesh> UnitCube() {
    auto mesh = std::make_shared<eng::Mesh>("Cube");
    // Two opposite corners already span bounds of side 1 around the origin, and the third vertex
    // completes one triangle to draw.
    mesh->SetVertices(std::vector<Vector3>{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}});
    mesh->SetTriangles(std::vector<int>{0, 1, 2}, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// A mask travels in the w of a float vector as raw bits, so it has to be compared as bits.
// 0x7FFFFFFF read as a float is a NaN, which is not equal even to itself.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

class LightingPassTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        camera = MakeCamera(320, 180);
        camera->transform()->SetPosition({0, 5, -20});
        camera->fieldOfView = 60.0f;
        camera->farClipPlane = 200.0f;
        // Settings() builds the camera's settings from this object, so tests that change or remove
        // it do so before that call.
        pipeline.defaultShadowSettings = std::make_shared<ShadowSettings>();
        pipeline.defaultShadowSettings->directional.atlasSize = ShadowSettings::TextureSize::_1024;
    }

    // The tilt of 50 and 30 degrees keeps directional and spot lights off the axes, so a lost sign
    // shows. The strength of 0.8 is set even without shadows: expected shadow data of 0 then
    // proves that the shadow type was looked at.
    eng::Light* MakeLight(LightType type, const Vector3& position, bool shadows = false,
                          float range = 30.0f) {
        auto* go = eng::GameObject::Create("Light");
        go->transform()->SetPosition(position);
        go->transform()->SetEulerAngles({50.0f, 30.0f, 0.0f});
        auto* light = go->AddComponent<eng::Light>();
        light->type = type;
        light->range = range;
        light->shadows = shadows ? eng::LightShadows::Hard : eng::LightShadows::None;
        light->shadowStrength = 0.8f;
        return light;
    }
    eng::MeshRenderer* MakeCaster(const Vector3& position) {
        auto* go = eng::GameObject::Create("Caster");
        go->transform()->SetPosition(position);
        go->AddComponent<eng::MeshFilter>()->sharedMesh = UnitCube();
        return go->AddComponent<eng::MeshRenderer>();
    }
    eng::CullingResults Cull(float shadowDistance = 100.0f) {
        eng::ScriptableCullingParameters p;
        EXPECT_TRUE(camera->TryGetCullingParameters(p));
        p.shadowDistance = shadowDistance;
        return eng::Culling::Cull(p);
    }
    vantrel::RenderSettings Settings() { return vantrel::RenderSettings::Create(&pipeline, camera, nullptr); }

    eng::Camera* camera = nullptr;
    vantrel::PipelineRenderSettings pipeline;
    LightingPass pass;
};

// Suns 0 to 3 take the four slots and sun 4 is dropped. The point light still gets slot 0, since
// the two kinds are counted apart.
TEST_F(LightingPassTest, OnlyTheFirstFourDirectionalLightsAreUsedAndNoneIsInTheIndexMap) {
    std::vector<eng::Light*> suns;
    for (int i = 0; i < 5; ++i) {
        suns.push_back(MakeLight(LightType::Directional, {0, 10, 0}));
        suns.back()->intensity = 0.1f * static_cast<float>(i + 1);
    }
    MakeLight(LightType::Point, {0, 0, 0});
    vantrel::RenderSettings settings = Settings();
    settings.useLightsPerObject = true;
    // Kept in a variable because Setup also writes the index map back into the culling results,
    // which is checked at the end.
    const eng::CullingResults culling = Cull();
    pass.Setup(culling, settings);
    EXPECT_EQ(pass.dirLightCount(), 4);
    EXPECT_EQ(pass.otherLightCount(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(LightingPass::_DirLightColors[static_cast<std::size_t>(i)].x,
                        suns[static_cast<std::size_t>(i)]->finalColor().r);
    // Directional lights first (all -1), then the point light in slot 0.
    const std::vector<int> expected{-1, -1, -1, -1, -1, 0};
    EXPECT_EQ(pass.lastLightIndexMap(), expected);
    EXPECT_EQ(culling.GetLightIndexMap(), expected);
}

// The map has an entry for each of the 70 visible lights, not just for the 64 used ones: entries 0
// to 63 hold their own index, 64 to 69 hold -1.
TEST_F(LightingPassTest, AtMostSixtyFourOtherLightsAndTheRestMapToNoSlot) {
    for (int i = 0; i < 70; ++i)
        MakeLight(i % 2 == 0 ? LightType::Point : LightType::Spot, {static_cast<float>(i % 10), 0, 0});
    vantrel::RenderSettings settings = Settings();
    settings.useLightsPerObject = true;
    pass.Setup(Cull(), settings);
    EXPECT_EQ(pass.otherLightCount(), 64);
    const std::vector<int>& map = pass.lastLightIndexMap();
    ASSERT_EQ(map.size(), 70u);
    for (int i = 0; i < 70; ++i) EXPECT_EQ(map[static_cast<std::size_t>(i)], i < 64 ? i : -1) << i;
}

struct MaskCase {
    const char* name;
    bool maskLights;
    LightType type;
    uint32_t lightMask;
    uint32_t expectedWord;
};

// LightingPassTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class MaskWordTest : public LightingPassTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskWordTest, TheMaskWordIsTheLayerMaskOrTheUnmaskedWord) {
    const MaskCase& c = GetParam();
    eng::Light* light = MakeLight(c.type, {0, 0, 0});
    light->renderingLayerMask = c.lightMask;
    vantrel::RenderSettings settings = Settings();
    settings.maskLights = c.maskLights;
    pass.Setup(Cull(), settings);
    const float w = c.type == LightType::Directional ? LightingPass::_DirLightDirectionsAndMasks[0].w
                                                     : LightingPass::_OtherLightDirectionsAndMasks[0].w;
    EXPECT_EQ(Bits(w), c.expectedWord);
}

// The unmasked rows give the light mask 5 and must not show it: the word then depends on the kind
// of light alone. The masked rows must pass the mask through unchanged, with 0x80000003 proving
// that the top bit survives the trip through a float.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskWordTest,
    ::testing::Values(MaskCase{"UnmaskedSun", false, LightType::Directional, 5u, 0x7FFFFFFFu},
                      MaskCase{"UnmaskedPoint", false, LightType::Point, 5u, 0x80000001u},
                      MaskCase{"UnmaskedSpot", false, LightType::Spot, 5u, 0x80000001u},
                      MaskCase{"MaskedSun", true, LightType::Directional, 5u, 5u},
                      MaskCase{"MaskedPoint", true, LightType::Point, 0x80000003u, 0x80000003u},
                      MaskCase{"MaskedSpot", true, LightType::Spot, 1u, 1u}),
    [](const auto& info) { return std::string(info.param.name); });

// Camera mask 1 shares no bit with the lights' masks 2 and 4. Both lights ask for shadows with a
// caster in reach, so the zero counts show that the layer check comes before any reservation.
TEST_F(LightingPassTest, ALightOnNoLayerOfTheCameraIsNotUsedAtAllEvenForItsShadows) {
    MakeCaster({0, 0, 0});
    eng::Light* sun = MakeLight(LightType::Directional, {0, 10, 0}, true);
    sun->renderingLayerMask = 2u;
    // With Mixed and Shadowmask baking this sun would switch the shadow mask on if it were
    // reserved, so useShadowMask() staying false is a real check.
    sun->bakingOutput.lightmapBakeType = eng::LightmapBakeType::Mixed;
    sun->bakingOutput.mixedLightingMode = eng::MixedLightingMode::Shadowmask;
    sun->bakingOutput.occlusionMaskChannel = 1;
    eng::Light* lamp = MakeLight(LightType::Point, {0, 1, 0}, true);
    lamp->renderingLayerMask = 4u;
    vantrel::RenderSettings settings = Settings();
    settings.renderingLayerMask = 1;
    settings.useLightsPerObject = true;
    pass.Setup(Cull(), settings);
    EXPECT_EQ(pass.dirLightCount(), 0);
    EXPECT_EQ(pass.otherLightCount(), 0);
    EXPECT_EQ(pass.shadows().shadowedDirLightCount(), 0);
    EXPECT_FALSE(pass.shadows().useShadowMask());
    EXPECT_EQ(pass.lastLightIndexMap(), (std::vector<int>{-1, -1}));
}

TEST_F(LightingPassTest, SpotFalloffAndPixelArtDataFollowTheLightAndItsLightData) {
    eng::Light* spot = MakeLight(LightType::Spot, {0, 2, 0});
    spot->spotAngle = 60.0f;
    spot->innerSpotAngle = 40.0f;
    eng::Light* point = MakeLight(LightType::Point, {1, 2, 0});
    auto* data = point->gameObject()->AddComponent<vantrel::VantrelAdditionalLightData>();
    // Different values, so that a mix-up of components shows: the vector expected below is pre
    // power 2, post power 3, quantization 5 and 1 for fixed.
    data->quantization = 5;
    data->fixedQuantization = true;
    data->preQuantizationAttenuationPower = 2;
    data->postQuantizationAttenuationPower = 3;
    eng::Light* sun = MakeLight(LightType::Directional, {0, 10, 0});
    eng::Light* cloudless = MakeLight(LightType::Directional, {0, 10, 0});
    cloudless->gameObject()->AddComponent<vantrel::VantrelAdditionalLightData>()->ignoreClouds = true;
    (void)sun;
    pass.Setup(Cull(), Settings());
    // Half angles 30° and 20°: a = 1 / (cos 20° - cos 30°), b = -cos 30° × a.
    const float a = 1.0f / (std::cos(20.0f * 0.017453292f) - std::cos(30.0f * 0.017453292f));
    // In numbers a = 1 / (0.9397 - 0.8660) = 13.57 and b = -11.76. The line cos × a + b is then 0
    // at the outer half angle and 1 at the inner one. The tolerance grows with a because the small
    // difference of cosines magnifies rounding errors.
    EXPECT_NEAR(LightingPass::_OtherLightSpotAngles[0].x, a, a * 1e-5f);
    EXPECT_NEAR(LightingPass::_OtherLightSpotAngles[0].y, -std::cos(30.0f * 0.017453292f) * a, a * 1e-5f);
    // The spot points along its forward axis; the shader gets the direction towards the light.
    const Vector3 forward = spot->transform()->forward();
    EXPECT_NEAR(LightingPass::_OtherLightDirectionsAndMasks[0].x, -forward.x, 1e-5f);
    EXPECT_NEAR(LightingPass::_OtherLightDirectionsAndMasks[0].y, -forward.y, 1e-5f);
    EXPECT_EQ(LightingPass::_OtherLightQuantizationData[0], Vector4(1, 1, 0, 0));  // no light data
    // The same line with a = 0 and b = 1 gives 1 at any angle, so there is no cone falloff.
    EXPECT_EQ(LightingPass::_OtherLightSpotAngles[1], Vector4(0, 1, 0, 0));        // a point light
    EXPECT_EQ(LightingPass::_OtherLightQuantizationData[1], Vector4(2, 3, 5, 1));
    EXPECT_EQ(LightingPass::_OtherLightPositions[1], Vector4(1, 2, 0, 30));
    EXPECT_EQ(LightingPass::_DirLightPixelArtData[0], Vector4(1, 0, 3, 0));  // no light data
    EXPECT_EQ(LightingPass::_DirLightPixelArtData[1], Vector4(1, 0, 0, 0));  // ignores clouds
}

// Tiles are handed out in light order from a pool of 16. The first two points take 0-5 and 6-11,
// the third would reach 17 and is refused, and the spot after it still fits into tile 12: a
// refusal does not end the reservation.
TEST_F(LightingPassTest, OtherShadowsTakeSixTilesPerPointAndOnePerSpotAndOverflowToBakedOnly) {
    MakeCaster({0, 0, 0});
    MakeLight(LightType::Point, {0, 1, 0}, true);
    MakeLight(LightType::Point, {1, 1, 0}, true);
    MakeLight(LightType::Point, {2, 1, 0}, true);  // would need tiles 12-17
    MakeLight(LightType::Spot, {0, 3, 0}, true);
    MakeLight(LightType::Point, {0, 1, 1}, false);
    // About 85 units from the caster with a range of 5, so it gets no tile, yet it is still
    // counted as the sixth light.
    eng::Light* far = MakeLight(LightType::Spot, {60, 1, 60}, true, 5.0f);  // no caster in its range
    (void)far;
    pass.Setup(Cull(), Settings());
    ASSERT_EQ(pass.otherLightCount(), 6);
    // x is the strength, y the first tile, z is 1 for a point light with tiles and w is the shadow
    // mask channel, -1 for none. A negative strength, as in entries 2 and 5, marks baked shadows
    // only; 0, as in entry 4, means no shadows.
    EXPECT_EQ(LightingPass::_OtherLightShadowData[0], Vector4(0.8f, 0, 1, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[1], Vector4(0.8f, 6, 1, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[2], Vector4(-0.8f, 0, 0, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[3], Vector4(0.8f, 12, 0, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[4], Vector4(0, 0, 0, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[5], Vector4(-0.8f, 0, 0, -1));
    // The count is in tiles, not lights: 6 + 6 + 1 = 13. The list is indexed by tile too, so entry
    // 12 is the spot.
    EXPECT_EQ(pass.shadows().shadowedOtherLightCount(), 13);
    EXPECT_TRUE(pass.shadows().shadowedOtherLights()[0].isPoint);
    EXPECT_FALSE(pass.shadows().shadowedOtherLights()[12].isPoint);
}

// With one tile per cascade the first sun takes tiles 0 to 2 and the second starts at 3. The third
// asks for shadows with strength 0, so it gets none and is not counted.
TEST_F(LightingPassTest, DirectionalShadowsReserveCascadeTilesAndTheShadowMaskChannel) {
    MakeCaster({0, 0, 0});
    pipeline.defaultShadowSettings->directional.cascadeCount = 3;
    eng::Light* first = MakeLight(LightType::Directional, {0, 10, 0}, true);
    first->bakingOutput.lightmapBakeType = eng::LightmapBakeType::Mixed;
    first->bakingOutput.mixedLightingMode = eng::MixedLightingMode::Shadowmask;
    first->bakingOutput.occlusionMaskChannel = 2;
    eng::Light* second = MakeLight(LightType::Directional, {0, 10, 0}, true);
    second->shadowNormalBias = 0.25f;
    eng::Light* weak = MakeLight(LightType::Directional, {0, 10, 0}, true);
    weak->shadowStrength = 0.0f;
    pass.Setup(Cull(), Settings());
    // z is the normal bias: 0.4 is what a light has when the test sets none, 0.25 the value set
    // above. w is the occlusion channel 2 of the first sun, and -1 for the second, which has no
    // baked shadow mask.
    EXPECT_EQ(LightingPass::_DirLightShadowData[0], Vector4(0.8f, 0, 0.4f, 2));
    EXPECT_EQ(LightingPass::_DirLightShadowData[1], Vector4(0.8f, 3, 0.25f, -1));
    EXPECT_EQ(LightingPass::_DirLightShadowData[2], Vector4(0, 0, 0, -1));
    EXPECT_EQ(pass.shadows().shadowedDirLightCount(), 2);
    EXPECT_TRUE(pass.shadows().useShadowMask());
}

TEST_F(LightingPassTest, WithShadowsOffNothingIsReservedAndNoAtlasIsMade) {
    MakeCaster({0, 0, 0});
    MakeLight(LightType::Directional, {0, 10, 0}, true);
    MakeLight(LightType::Point, {0, 1, 0}, true);
    pipeline.defaultShadowSettings->enable = false;
    pass.Setup(Cull(), Settings());
    EXPECT_EQ(LightingPass::_DirLightShadowData[0], Vector4(0, 0, 0, -1));
    EXPECT_EQ(LightingPass::_OtherLightShadowData[0], Vector4(0, 0, 0, -1));
    EXPECT_EQ(pass.shadows().shadowedDirLightCount(), 0);
    EXPECT_EQ(pass.shadows().shadowedOtherLightCount(), 0);
}

TEST_F(LightingPassTest, AbsentShadowSettingsStandForDisabledOnes) {
    MakeCaster({0, 0, 0});
    MakeLight(LightType::Directional, {0, 10, 0}, true);
    pipeline.defaultShadowSettings = nullptr;
    pass.Setup(Cull(), Settings());
    EXPECT_FALSE(pass.shadows().enabled());
    // A null pointer must still leave settings() readable: it gives settings with enable off, so
    // code that reads them needs no null check.
    EXPECT_FALSE(pass.shadows().settings().enable);
    EXPECT_EQ(LightingPass::_DirLightShadowData[0], Vector4(0, 0, 0, -1));
}

TEST_F(LightingPassTest, AnUnsupportedLightTypeIsLoggedAndIgnored) {
    MakeLight(LightType::Rectangle, {0, 1, 0});
    MakeLight(LightType::Point, {0, 1, 0});
    pass.Setup(Cull(), Settings());
    EXPECT_EQ(pass.otherLightCount(), 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Lights of type Rectangle are not supported.");
}

// --- the atlas arithmetic ---

TEST(ShadowAtlasTest, SplitsAndTileOffsets) {
    // The split is the number of tiles along one side. Five tiles no longer fit into 2 x 2, so
    // they go straight to 4 x 4; no tiles at all still give 1, which keeps a division by the split
    // defined.
    struct Case {
        int tiles, split;
    };
    for (const Case c :
         {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{4, 2}, Case{5, 4}, Case{8, 4}, Case{15, 4}, Case{16, 4}})
        EXPECT_EQ(Shadows::SplitFor(c.tiles), c.split) << c.tiles;
    // Tiles run along x first: the offset is (index % split, index / split), so tile 6 of a
    // 4-split is (2, 1).
    EXPECT_EQ(Shadows::TileOffset(0, 2), eng::Vector2(0, 0));
    EXPECT_EQ(Shadows::TileOffset(3, 2), eng::Vector2(1, 1));
    EXPECT_EQ(Shadows::TileOffset(6, 4), eng::Vector2(2, 1));
    EXPECT_EQ(Shadows::TileOffset(13, 4), eng::Vector2(1, 3));
}

TEST(ShadowAtlasTest, TheAtlasMatrixMapsClipSpaceOntoItsTile) {
    // Identity clip space, tile (1, 0) of a 2 x 2 split: rows by hand.
    const eng::Matrix4x4 m = Shadows::ConvertToAtlasMatrix(eng::Matrix4x4::identity(), {1, 0}, 0.5f);
    // Clip x goes from -1..1 to 0..1, moves by the tile and shrinks by the scale: ((x × 0.5 + 0.5)
    // + 1) × 0.5 = 0.25x + 0.75. In y the tile is 0, giving 0.25y + 0.25. Depth is remapped but
    // not scaled by the tile.
    EXPECT_EQ(m.GetRow(0), Vector4(0.25f, 0, 0, 0.75f));
    EXPECT_EQ(m.GetRow(1), Vector4(0, 0.25f, 0, 0.25f));
    EXPECT_EQ(m.GetRow(2), Vector4(0, 0, 0.5f, 0.5f));
    EXPECT_EQ(m.GetRow(3), Vector4(0, 0, 0, 1));
    // A general matrix: clip corners land on the tile's corners, depth -1..1 on 0..1.
    const eng::Matrix4x4 projection = eng::Matrix4x4::Ortho(-2, 2, -3, 3, 0.5f, 10.0f);
    // Tile (1, 3) at scale 0.25 covers 0.25..0.5 in x and 0.75..1 in y. View space looks down -z,
    // so the near plane is at z = -0.5 and the far one at -10.
    const eng::Matrix4x4 atlas = Shadows::ConvertToAtlasMatrix(projection, {1, 3}, 0.25f);
    const Vector4 nearCorner = atlas * Vector4(-2, -3, -0.5f, 1);
    EXPECT_NEAR(nearCorner.x, 0.25f, 1e-6f);
    EXPECT_NEAR(nearCorner.y, 0.75f, 1e-6f);
    EXPECT_NEAR(nearCorner.z, 0.0f, 1e-6f);
    const Vector4 farCorner = atlas * Vector4(2, 3, -10.0f, 1);
    EXPECT_NEAR(farCorner.x, 0.5f, 1e-6f);
    EXPECT_NEAR(farCorner.y, 1.0f, 1e-6f);
    EXPECT_NEAR(farCorner.z, 1.0f, 1e-6f);
}

TEST(ShadowAtlasTest, CascadeDataShrinksTheSphereByTheFilterAndOtherTilesKeepAHalfTexelBorder) {
    Shadows shadows;
    ShadowSettings settings;
    settings.directional.filter = ShadowSettings::FilterMode::PCF5x5;
    eng::CullingResults none;
    // SetCascadeData takes the filter mode from the settings given here, so Setup has to come
    // first. Empty culling results are enough, since no light is reserved.
    shadows.Setup(none, &settings, true);
    shadows.SetCascadeData(1, {1, 2, 3, 10}, 1024.0f);
    // texel = 2 × 10 / 1024; filter = texel × 3; radius = 10 − filter.
    const float filter = 20.0f / 1024.0f * 3.0f;
    const float radius = 10.0f - filter;
    // The filter is 0.0586 and the radius 9.9414, so w is 98.83. The radius is stored squared,
    // which lets a distance test do without a square root, and is reduced to leave room for the
    // filter.
    EXPECT_EQ(Shadows::cascadeCullingSpheres[1], Vector4(1, 2, 3, radius * radius));
    EXPECT_FLOAT_EQ(Shadows::cascadeData[1].x, 1.0f / (radius * radius));
    EXPECT_FLOAT_EQ(Shadows::cascadeData[1].y, filter * 1.4142136f);

    // No atlas is rendered here, so the sizes are put in by hand. As the two differ, a border
    // taken from the wrong one would show: it must come from the 1024, not the 2048.
    Shadows::atlasSizes = {2048, 1.0f / 2048, 1024, 1.0f / 1024};
    shadows.SetOtherTileData(5, {1, 2}, 0.25f, 0.125f);
    const float border = 0.5f / 1024.0f;
    // Tile (1, 2) at scale 0.25 starts at (0.25, 0.5). Each edge moves inward by half a texel, so
    // the size loses two borders, and a bilinear sample clamped to it does not blend with the next
    // tile. The last argument goes into w as it is.
    EXPECT_EQ(Shadows::otherShadowTiles[5],
              Vector4(0.25f + border, 0.5f + border, 0.25f - 2 * border, 0.125f));
}

struct ClampCase {
    const char* name;
    float maxDistance, distanceFade, cascadeFade;
    int cascades;
    float expectedDistance, expectedDistanceFade, expectedCascadeFade;
    int expectedCascades;
};

class ShadowClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ShadowClampTest, UnrangedFieldsAreClampedBeforeTheyDivideOrIndex) {
    const ClampCase& c = GetParam();
    ShadowSettings in;
    in.maxDistance = c.maxDistance;
    in.distanceFade = c.distanceFade;
    in.directional.cascadeFade = c.cascadeFade;
    in.directional.cascadeCount = c.cascades;
    const ShadowSettings out = Shadows::Sanitized(in);
    EXPECT_FLOAT_EQ(out.maxDistance, c.expectedDistance);
    EXPECT_FLOAT_EQ(out.distanceFade, c.expectedDistanceFade);
    EXPECT_FLOAT_EQ(out.directional.cascadeFade, c.expectedCascadeFade);
    EXPECT_EQ(out.directional.cascadeCount, c.expectedCascades);
    const Vector4 fade = Shadows::DistanceFade(out);
    for (float v : {fade.x, fade.y, fade.z}) EXPECT_TRUE(std::isfinite(v)) << c.name;
}

// Comparisons with NaN are false, so a clamp built on < and > can let it through. The NotANumber
// row expects the lower bound instead.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The rows fix the ranges: the distance is at least 0.001 and passes 1e6 uncapped, the fades lie
// in 0.001..1 and the cascade count in 1..4. The count of 2 in the NaN row must survive, as it was
// valid.
INSTANTIATE_TEST_SUITE_P(Cases, ShadowClampTest,
                         ::testing::Values(ClampCase{"InRange", 80, 0.2f, 0.3f, 3, 80, 0.2f, 0.3f, 3},
                                           ClampCase{"Zeros", 0, 0, 0, 0, 0.001f, 0.001f, 0.001f, 1},
                                           ClampCase{"Negatives", -5, -1, -2, -3, 0.001f, 0.001f, 0.001f, 1},
                                           ClampCase{"TooLarge", 1e6f, 4, 9, 9, 1e6f, 1, 1, 4},
                                           ClampCase{"NotANumber", kNaN, kNaN, kNaN, 2, 0.001f, 0.001f,
                                                     0.001f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- whole frames through the pipeline (no device: the commands still set every global and keyword) ---

class LightingFrameTest : public LightingPassTest {
protected:
    // Frames take their settings from the installed asset, not from the fixture's pipeline member,
    // so shadow settings are set up again here. The report has to be on before a frame is
    // rendered, since the tests read what it recorded.
    void SetUp() override {
        LightingPassTest::SetUp();
        camera->gameObject()->tag = "MainCamera";
        asset = vantrel::InstallPipeline();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        asset->renderSettings.defaultShadowSettings = std::make_shared<ShadowSettings>();
        asset->renderSettings.defaultShadowSettings->directional.atlasSize =
            ShadowSettings::TextureSize::_1024;
        eng::FrameReport::Enable((testsupport::OwnTestFolder() / "lighting-report.json").string());
    }
    void TearDown() override {
        eng::FrameReport::Disable();
        vantrel::ShutdownPipeline();
        LightingPassTest::TearDown();
    }
    std::vector<std::string> TextureNames() {
        std::vector<std::string> names;
        for (const auto& t : eng::FrameReport::last()["cameras"][0]["textures"]) names.push_back(t["name"]);
        return names;
    }
    bool HasTexture(const std::string& name) {
        for (const std::string& n : TextureNames())
            if (n == name) return true;
        return false;
    }
    int Global(const char* name) { return eng::Shader::GetGlobalInt(eng::Shader::PropertyToID(name)); }
    int SampleCount(const std::string& name) {
        int n = 0;
        for (const auto& sample : eng::FrameReport::last()["cameras"][0]["samples"]) n += sample == name;
        return n;
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
};

TEST_F(LightingFrameTest, ShadowedLightsGetTheirAtlasesAndCascadeCount) {
    MakeCaster({0, 0, 0});
    MakeLight(LightType::Directional, {0, 10, 0}, true);
    MakeLight(LightType::Spot, {0, 3, 0}, true);
    eng::RenderPipelineManager::RenderFrame();
    EXPECT_EQ(eng::FrameReport::last()["cameras"][0]["passes"][0]["name"], "Lighting");
    EXPECT_TRUE(HasTexture("Directional Shadow Atlas"));
    EXPECT_TRUE(HasTexture("Other Shadow Atlas"));
    EXPECT_EQ(Global("_CascadeCount"), 4);
    EXPECT_EQ(Global("_DirectionalLightCount"), 1);
    EXPECT_EQ(Global("_OtherLightCount"), 1);
    const auto& textures = eng::FrameReport::last()["cameras"][0]["textures"];
    EXPECT_EQ(textures[0]["width"], 1024);
    EXPECT_EQ(textures[0]["format"], "D32F");
    // The shadow maps are drawn inside the lighting pass, under their own samples.
    EXPECT_EQ(SampleCount("Directional Shadows"), 1);
    EXPECT_EQ(SampleCount("Other Shadows"), 1);
}

TEST_F(LightingFrameTest, ShadowsOffAndAbsentSettingsCostNoAtlasAndUploadNoCascades) {
    struct Case {
        const char* name;
        bool disable;
        bool remove;
    };
    // The order of the cases matters: the first writes through the settings pointer, which the
    // second sets to null. Objects of the first round stay in the scene, and the array checks look
    // at slot 0.
    for (const Case c : {Case{"switched off", true, false}, Case{"no settings", false, true}}) {
        MakeCaster({0, 0, 0});
        MakeLight(LightType::Directional, {0, 10, 0}, true);
        MakeLight(LightType::Point, {0, 1, 0}, true);
        if (c.disable) asset->renderSettings.defaultShadowSettings->enable = false;
        if (c.remove) asset->renderSettings.defaultShadowSettings = nullptr;
        eng::RenderPipelineManager::RenderFrame();
        EXPECT_FALSE(HasTexture("Directional Shadow Atlas")) << c.name;
        EXPECT_FALSE(HasTexture("Other Shadow Atlas")) << c.name;
        // Globals outlast a frame, so 0 has to be written even without shadows; otherwise shaders
        // would keep the count of an earlier shadowed frame.
        EXPECT_EQ(Global("_CascadeCount"), 0) << c.name;
        EXPECT_EQ(SampleCount("Directional Shadows"), 0) << c.name;
        EXPECT_EQ(SampleCount("Other Shadows"), 0) << c.name;
        // The shaders see no shadow strength, and the atlases are the far-depth default shadow map.
        const auto& globals = eng::FrameReport::last()["cameras"][0]["globals"];
        EXPECT_EQ(globals["_DirectionalLightShadowData"][0][0], 0.0f) << c.name;
        EXPECT_EQ(globals["_OtherLightShadowData"][0][3], -1.0f) << c.name;
        EXPECT_TRUE(errors.empty()) << c.name;
    }
}

TEST_F(LightingFrameTest, TheFilterModeSelectsOneKeywordAndPCF2x2None) {
    MakeCaster({0, 0, 0});
    MakeLight(LightType::Directional, {0, 10, 0}, true);
    MakeLight(LightType::Spot, {0, 3, 0}, true);
    using F = ShadowSettings::FilterMode;
    struct Case {
        F filter;
        int enabledIndex;
    };
    // Index -1 equals no k, so PCF2x2 expects the three keywords off. Keywords are global state,
    // so each later case also proves that the keyword of the mode before it was switched off.
    for (const Case c : {Case{F::PCF2x2, -1}, Case{F::PCF3x3, 0}, Case{F::PCF5x5, 1}, Case{F::PCF7x7, 2}}) {
        asset->renderSettings.defaultShadowSettings->directional.filter = c.filter;
        asset->renderSettings.defaultShadowSettings->other.filter = c.filter;
        eng::RenderPipelineManager::RenderFrame();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(eng::Shader::IsKeywordEnabled(std::string(Shadows::directionalFilterKeywords[k])),
                      k == c.enabledIndex);
            EXPECT_EQ(eng::Shader::IsKeywordEnabled(std::string(Shadows::otherFilterKeywords[k])),
                      k == c.enabledIndex);
        }
    }
}

TEST_F(LightingFrameTest, EachCascadeMatrixMapsItsSphereCentreToTheMiddleOfItsTile) {
    MakeCaster({0, 0, 0});
    MakeCaster({3, 0, 10});
    // Something visible all around, so that no cascade is trimmed to what stands in its slice.
    MakeCaster({0, 0, 0})->transform()->SetLocalScale({300.0f, 300.0f, 300.0f});
    MakeLight(LightType::Directional, {0, 10, 0}, true);
    asset->renderSettings.defaultShadowSettings->maxDistance = 60.0f;
    eng::RenderPipelineManager::RenderFrame();
    ASSERT_EQ(Global("_CascadeCount"), 4);
    float previousRadius = 0.0f;
    for (int c = 0; c < 4; ++c) {
        const Vector4 sphere = Shadows::cascadeCullingSpheres[static_cast<std::size_t>(c)];
        // A directional light's projection is orthographic, so w stays 1 and the result can be
        // read as atlas coordinates without a divide.
        const Vector4 p = Shadows::dirShadowMatrices[static_cast<std::size_t>(c)] *
                          Vector4(sphere.x, sphere.y, sphere.z, 1.0f);
        // One light, four cascades: a 2 x 2 split.
        EXPECT_NEAR(p.x, (static_cast<float>(c % 2) + 0.5f) * 0.5f, 1e-3f) << c;
        // Cascade 3 lies in tile (1, 1), so its centre is at (1 + 0.5) × 0.5 = 0.75 on both axes;
        // cascade 1 is at (0.75, 0.25).
        EXPECT_NEAR(p.y, (static_cast<float>(c / 2) + 0.5f) * 0.5f, 1e-3f) << c;
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z, 1.0f);
        // Later cascades cover more of the view.
        EXPECT_GT(sphere.w, previousRadius) << c;
        previousRadius = sphere.w;
    }
}

}  // namespace
