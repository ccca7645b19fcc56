// Resolution of one camera's render settings from the pipeline settings, the camera and its camera data.

#include "render/pipeline/RenderSettings.h"

#include "engine/gfx/Material.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using rendertest::RenderTest;
using vantrel::CameraRenderer;
using vantrel::PipelineRenderSettings;
using vantrel::RenderSettings;
using vantrel::VantrelAdditionalCameraData;

// Checks how RenderSettings::Create merges three sources: the pipeline settings, the camera, and
// its optional camera data. Most tests set a few switches, call Resolve and compare the result's
// fields; as each Resolve builds a new object, a test can change one input and resolve again.
// Without camera data the wishes come from the static DefaultCameraRenderSettings, and the debug
// draw mode is static too, so SetUp restores both before every test.
class RenderSettingsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        camera = MakeCamera(1920, 1080);
        // A test below edits this static to reach the no-data path; a fresh value here keeps that
        // edit out of the tests that follow it.
        RenderSettings::DefaultCameraRenderSettings = vantrel::CameraRenderSettings{};
        CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::Shaded;
    }
    void TearDown() override {
        // Also restored on the way out, so tests with another fixture do not inherit a debug draw
        // mode.
        CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::Shaded;
        RenderTest::TearDown();
    }
    VantrelAdditionalCameraData* AddData() {
        auto* data = camera->gameObject()->AddComponent<VantrelAdditionalCameraData>();
        // Brings the viewport figures in line with the camera's 1920 × 1080 target before Create
        // takes the buffer size from the data.
        data->UpdateViewportData();
        return data;
    }
    RenderSettings Resolve(VantrelAdditionalCameraData* data = nullptr) {
        return RenderSettings::Create(&pipeline, camera, data);
    }

    PipelineRenderSettings pipeline;
    eng::Camera* camera = nullptr;
};

TEST_F(RenderSettingsTest, MissingInputsAreArgumentErrors) {
    // Caught by hand because the message text is checked as well as the type. FAIL is reached only
    // if Create returns normally; an exception of another type leaves the test and is reported by
    // the framework.
    try {
        RenderSettings::Create(nullptr, nullptr, nullptr);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("pipelineSettings"), std::string::npos);  // tested first
    }
    try {
        RenderSettings::Create(&pipeline, nullptr, nullptr);
        FAIL() << "expected an error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("camera"), std::string::npos);
    }
}

TEST_F(RenderSettingsTest, PrePassesNeedPermissionAndWish) {
    struct Case {
        bool allowLine, wishLine, allowOpaque, wishOpaque, allowDecals, wishDecals;
        bool line, opaque, decals;
    };
    // Columns are permission then wish for line, opaque and decals, followed by the three expected
    // results. The first row has all six on and every later row turns exactly one off: the second
    // drops only the line permission, so only the line pass is lost.
    const Case cases[] = {
        {true, true, true, true, true, true, true, true, true},
        {false, true, true, true, true, true, false, true, true},
        {true, false, true, true, true, true, false, true, true},
        // Decals need the opaque pre-pass, even with both decal switches on.
        {true, true, false, true, true, true, true, false, false},
        {true, true, true, false, true, true, true, false, false},
        {true, true, true, true, false, true, true, true, false},
        {true, true, true, true, true, false, true, true, false},
    };
    VantrelAdditionalCameraData* data = AddData();
    for (const Case& c : cases) {
        // Each row writes all six switches, so nothing carries over from the row before, although
        // the pipeline and the data are shared.
        pipeline.allowLinePrePass = c.allowLine;
        pipeline.allowOpaquePrePass = c.allowOpaque;
        pipeline.allowDecals = c.allowDecals;
        data->renderSettings.renderLinePrePass = c.wishLine;
        data->renderSettings.renderOpaquePrePass = c.wishOpaque;
        data->renderSettings.renderDecals = c.wishDecals;
        const RenderSettings s = Resolve(data);
        EXPECT_EQ(s.renderLinePrePass, c.line);
        EXPECT_EQ(s.renderOpaquePrePass, c.opaque);
        EXPECT_EQ(s.renderDecals, c.decals);
    }
}

TEST_F(RenderSettingsTest, ReflectionCameraKeepsOnlyTheWaterPrePass) {
    camera->cameraType = eng::CameraType::Reflection;
    const RenderSettings s = Resolve();
    EXPECT_FALSE(s.renderOpaquePrePass);
    EXPECT_FALSE(s.renderDecals);
    EXPECT_FALSE(s.renderLinePrePass);
    EXPECT_TRUE(s.renderWater);
    // No camera data is passed, so the wish is read from the static defaults. Turning it off there
    // shows that water on a reflection camera still follows the wish and is not forced on.
    RenderSettings::DefaultCameraRenderSettings.renderWaterPrePass = false;
    EXPECT_FALSE(Resolve().renderWater);
}

TEST_F(RenderSettingsTest, HdrAndSnappingNeedBothSides) {
    camera->allowHDR = false;
    EXPECT_FALSE(Resolve().allowHDR);
    camera->allowHDR = true;
    EXPECT_TRUE(Resolve().allowHDR);
    // The camera still allows HDR at this point, so the pipeline switch alone must turn it off.
    pipeline.allowHDR = false;
    EXPECT_FALSE(Resolve().allowHDR);

    EXPECT_FALSE(Resolve().allowSnapping);  // no camera data
    VantrelAdditionalCameraData* data = AddData();
    EXPECT_TRUE(Resolve(data).allowSnapping);
    data->allowSnapping = false;
    EXPECT_FALSE(Resolve(data).allowSnapping);
    // Put back to true so that the last check fails snapping through the pipeline switch and not
    // through the camera's.
    data->allowSnapping = true;
    pipeline.allowSnapping = false;
    EXPECT_FALSE(Resolve(data).allowSnapping);
}

TEST_F(RenderSettingsTest, ShadowSettingsOverrideTheDefault) {
    EXPECT_EQ(Resolve().shadowSettings, nullptr);
    EXPECT_FALSE(Resolve().renderShadows);
    // The enable flag is left at its default, and shadows are expected to render with it.
    auto defaults = std::make_shared<vantrel::ShadowSettings>();
    auto off = std::make_shared<vantrel::ShadowSettings>();
    off->enable = false;
    pipeline.defaultShadowSettings = defaults;
    VantrelAdditionalCameraData* data = AddData();
    EXPECT_EQ(Resolve(data).shadowSettings, defaults);
    EXPECT_TRUE(Resolve(data).renderShadows);
    // The override replaces the default object as a whole: the default is still enabled, yet
    // shadows go off because the override is disabled.
    data->renderSettings.shadowSettingsOverride = off;
    EXPECT_EQ(Resolve(data).shadowSettings, off);
    EXPECT_FALSE(Resolve(data).renderShadows);
}

TEST_F(RenderSettingsTest, DebugDrawModeAndPostProcessing) {
    // The static mode is set while the camera is not a scene view, so the first result must stay
    // Shaded.
    CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::BufferDecal;
    RenderSettings s = Resolve();
    EXPECT_EQ(s.drawMode, CameraRenderer::DrawMode::Shaded);
    EXPECT_TRUE(s.doPostProcessing);
    camera->cameraType = eng::CameraType::SceneView;
    s = Resolve();
    EXPECT_EQ(s.drawMode, CameraRenderer::DrawMode::BufferDecal);
    EXPECT_FALSE(s.doPostProcessing);
    // Back to a game camera, so that the flag in the camera data is the only reason left to pick
    // up the debug mode.
    camera->cameraType = eng::CameraType::Game;
    VantrelAdditionalCameraData* data = AddData();
    data->renderSettings.useSceneDebugDrawMode = true;
    EXPECT_EQ(Resolve(data).drawMode, CameraRenderer::DrawMode::BufferDecal);
}

TEST_F(RenderSettingsTest, TheTargetDepthIsWrittenOnlyWhereItCanBeRead) {
    EXPECT_FALSE(Resolve().renderCameraTargetDepth);  // a target texture without depth
    // The third argument asks for a 24-bit depth buffer. The texture made by MakeCamera leaves it
    // out, which is why the first check expects false.
    camera->targetTexture = std::make_shared<eng::RenderTexture>(1920, 1080, 24);
    EXPECT_TRUE(Resolve().renderCameraTargetDepth);
    camera->targetTexture = nullptr;  // the screen: nothing reads its depth after the pipeline
    EXPECT_FALSE(Resolve().renderCameraTargetDepth);
}

TEST_F(RenderSettingsTest, OccludedGeometryNeedsBothMasksAndTheMaterial) {
    auto material = std::make_shared<eng::Material>(nullptr);
    struct Case {
        uint32_t occluding, occluded;
        bool withMaterial;
        eng::CameraType type;
        bool expected;
    };
    // The first row meets every condition. The next three each take one away, the occluding mask,
    // the occluded mask and the material, and the last keeps all three but uses a preview camera.
    const Case cases[] = {
        {1u, 2u, true, eng::CameraType::Game, true},     {0u, 2u, true, eng::CameraType::Game, false},
        {1u, 0u, true, eng::CameraType::Game, false},    {1u, 2u, false, eng::CameraType::Game, false},
        {1u, 2u, true, eng::CameraType::Preview, false},
    };
    for (const Case& c : cases) {
        pipeline.occludingLayers = c.occluding;
        pipeline.occludedLayers = c.occluded;
        // Assigned in every round, so the row without a material really clears the one left by the
        // row before.
        pipeline.occludedObjectsMaterial = c.withMaterial ? material : nullptr;
        camera->cameraType = c.type;
        EXPECT_EQ(Resolve().renderOccludedGeometry, c.expected);
    }
}

TEST_F(RenderSettingsTest, BufferSizeComesFromTheCameraDataOrThePixelSize) {
    // Without camera data the buffer has the full size of the target. With data, the smaller size
    // worked out by UpdateViewportData is used instead.
    EXPECT_EQ(Resolve().cameraBufferSize, eng::Vector2Int(1920, 1080));
    VantrelAdditionalCameraData* data = AddData();
    EXPECT_EQ(Resolve(data).cameraBufferSize, eng::Vector2Int(322, 182));
}

TEST_F(RenderSettingsTest, CameraSwitchesComeFromTheCameraSettings) {
    VantrelAdditionalCameraData* data = AddData();
    // The values from here on are meant to pass through unchanged. The blend factors, the layer
    // mask and maskLights come from the camera data; the light, upscale and LUT settings come from
    // the pipeline.
    data->renderSettings.sourceBlend = eng::BlendFactor::SrcAlpha;
    data->renderSettings.destinationBlend = eng::BlendFactor::OneMinusSrcAlpha;
    data->renderSettings.renderingLayerMask = 6;
    data->renderSettings.maskLights = true;
    pipeline.useLightsPerObject = false;
    pipeline.upscaleSmoothness = 0.5f;
    pipeline.colorLUTResolution = vantrel::ColorLUTResolution::_32;
    const RenderSettings s = Resolve(data);
    EXPECT_EQ(s.sourceBlend, eng::BlendFactor::SrcAlpha);
    EXPECT_EQ(s.destinationBlend, eng::BlendFactor::OneMinusSrcAlpha);
    EXPECT_EQ(s.renderingLayerMask, 6);
    EXPECT_TRUE(s.maskLights);
    EXPECT_FALSE(s.useLightsPerObject);
    EXPECT_FLOAT_EQ(s.upscaleSmoothness, 0.5f);
    EXPECT_EQ(s.colorLUTResolution, vantrel::ColorLUTResolution::_32);
    EXPECT_EQ(s.camera(), camera);
    EXPECT_EQ(s.cameraData(), data);
    // Without camera data the mask is -1, which has every bit set, so no rendering layer is left
    // out.
    EXPECT_EQ(Resolve().renderingLayerMask, -1);
}

}  // namespace
