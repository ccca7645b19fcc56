// A whole pipeline frame without a device: notifications, overlay cameras, camera data added on the fly, the
// passes recorded, snapping around the frame, the after-render steps on errors, and the frame report.

#include "render/pipeline/PixelArtRenderPipeline.h"

#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "render/pipeline/CameraRenderer.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelPipeline.h"
#include "engine/platform/Display.h"
#include "engine/platform/GlDebug.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/graph/DepthTexture.h"

#include "TestFolder.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using eng::RenderPipelineManager;
using rendertest::RenderTest;
using vantrel::CameraRenderer;
using vantrel::VantrelAdditionalCameraData;

// Renders frames through RenderPipelineManager and observes them from three sides: the begin and
// end events, collected as strings; a record hook that looks at settings and shader state while
// the render graph is being recorded; and the frame report, read afterwards. The hook, the draw
// mode, the events and the installed asset are static, so TearDown resets them for the next test.
// A second fixture runs frames on a headless GL display shared by its suite, where GL errors and
// live objects can be counted.
class PipelineFrameTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        std::filesystem::create_directories(SKIMMER_TEST_TMP);
        asset = std::make_shared<vantrel::PixelArtRenderPipelineAsset>();
        asset->renderSettings.defaultSnapSettings = std::make_shared<vantrel::PixelArtSnapSettings>();
        RenderPipelineManager::SetRenderPipelineAsset(asset);
        tokens.push_back(RenderPipelineManager::beginFrameRendering +=
                         [this](eng::ScriptableRenderContext&, std::span<eng::Camera* const> c) {
                             events.push_back("BeginFrame " + std::to_string(c.size()));
                         });
        tokens.push_back(RenderPipelineManager::beginCameraRendering +=
                         [this](eng::ScriptableRenderContext&, eng::Camera& c) {
                             events.push_back("BeginCamera " + c.gameObject()->name);
                         });
        tokens.push_back(RenderPipelineManager::endCameraRendering +=
                         [this](eng::ScriptableRenderContext&, eng::Camera& c) {
                             events.push_back("EndCamera " + c.gameObject()->name);
                         });
        tokens.push_back(RenderPipelineManager::endFrameRendering +=
                         [this](eng::ScriptableRenderContext&, std::span<eng::Camera* const>) {
                             events.push_back("EndFrame");
                         });
    }
    void TearDown() override {
        // Hooks capture locals of the test body by reference and the event handlers capture this,
        // so both have to go before another test renders a frame.
        CameraRenderer::recordHookForTests = nullptr;
        CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::Shaded;
        RenderPipelineManager::beginFrameRendering.Clear();
        RenderPipelineManager::beginCameraRendering.Clear();
        RenderPipelineManager::endCameraRendering.Clear();
        RenderPipelineManager::endFrameRendering.Clear();
        eng::FrameReport::Disable();
        RenderPipelineManager::Shutdown();
        RenderTest::TearDown();
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
    std::vector<std::string> events;
    std::vector<eng::EventToken> tokens;
};

TEST_F(PipelineFrameTest, OverlayCameraGetsBeginButNoEndAndIsNotDrawn) {
    eng::Camera* base = MakeCamera(1920, 1080, "Base");
    eng::Camera* overlay = MakeCamera(1920, 1080, "Overlay");
    // Cameras are handled in order of depth, so 1 puts the overlay after the base.
    overlay->depth = 1.0f;
    overlay->gameObject()->AddComponent<VantrelAdditionalCameraData>()->cameraType =
        vantrel::CameraRenderType::Overlay;
    (void)base;
    RenderPipelineManager::RenderFrame();
    EXPECT_EQ(events, (std::vector<std::string>{"BeginFrame 2", "BeginCamera Base", "EndCamera Base",
                                                "BeginCamera Overlay", "EndFrame"}));
    EXPECT_EQ(vantrel::PixelArtRenderPipeline::asset.get(), asset.get());
}

TEST_F(PipelineFrameTest, GameCameraWithoutDataGetsItBeforeItsFirstFrame) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    eng::Vector2Int bufferSize;
    // The hook runs while the frame is being recorded. It copies the value it needs, because the
    // settings it is handed belong to that call.
    CameraRenderer::recordHookForTests = [&](eng::RenderGraph&, eng::Camera&, const eng::CullingResults&,
                                             const vantrel::RenderSettings& settings,
                                             const vantrel::CameraRendererTextures&) {
        bufferSize = settings.cameraBufferSize;
    };
    RenderPipelineManager::RenderFrame();
    ASSERT_NE(camera->GetComponent<VantrelAdditionalCameraData>(), nullptr);
    // 1920 x 1080 divided by 6 gives 320 x 180, and two extra pixels in each direction make 322 x
    // 182.
    EXPECT_EQ(bufferSize, eng::Vector2Int(322, 182));
}

TEST_F(PipelineFrameTest, SceneViewCameraKeepsItsPixelSizeAndDebugMode) {
    eng::Camera* scene = MakeCamera(800, 600, "Scene View");
    scene->cameraType = eng::CameraType::SceneView;
    CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::SurfaceNormals;
    bool debugDuringFrame = false;
    // Starts at a value the check does not expect, so a hook that was not called fails the test as
    // well.
    int drawMode = -1;
    eng::Vector2Int bufferSize;
    CameraRenderer::recordHookForTests = [&](eng::RenderGraph&, eng::Camera&, const eng::CullingResults&,
                                             const vantrel::RenderSettings& settings,
                                             const vantrel::CameraRendererTextures&) {
        // Read inside the frame, because the keyword is switched off again by the time RenderFrame
        // returns.
        debugDuringFrame = eng::Shader::IsKeywordEnabled("_DEBUG");
        drawMode = eng::Shader::GetGlobalInt(eng::Shader::PropertyToID("_DrawMode"));
        bufferSize = settings.cameraBufferSize;
    };
    RenderPipelineManager::RenderFrame();
    // Unlike a game camera, a scene view gets no data component added, and its buffer is not
    // reduced to the pixel-art size.
    EXPECT_EQ(scene->GetComponent<VantrelAdditionalCameraData>(), nullptr);
    EXPECT_EQ(bufferSize, eng::Vector2Int(800, 600));
    EXPECT_TRUE(debugDuringFrame);
    EXPECT_EQ(drawMode, 1);
    EXPECT_FALSE(eng::Shader::IsKeywordEnabled("_DEBUG"));  // off again after the frame
}

TEST_F(PipelineFrameTest, SnappersSitOnTheGridDuringTheFrameAndAreRestoredAfterIt) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    camera->gameObject()->AddComponent<VantrelAdditionalCameraData>();
    auto* snapped = eng::GameObject::Create("Snapped");
    const float upp = 1.0f / 16.0f;
    // Both coordinates lie exactly halfway between grid lines, and sixteenths are exact in binary,
    // so the result depends on the rounding rule alone.
    snapped->transform()->SetPosition({2.5f * upp, 3.5f * upp, 0.0f});
    snapped->AddComponent<vantrel::Snapper>();
    eng::Vector3 during;
    CameraRenderer::recordHookForTests =
        [&](eng::RenderGraph&, eng::Camera&, const eng::CullingResults&, const vantrel::RenderSettings&,
            const vantrel::CameraRendererTextures&) { during = snapped->transform()->position(); };
    RenderPipelineManager::RenderFrame();
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4. Rounding half up would
    // give 3 for x.
    EXPECT_FLOAT_EQ(during.x, 2.0f * upp);
    EXPECT_FLOAT_EQ(during.y, 4.0f * upp);
    EXPECT_FLOAT_EQ(snapped->transform()->position().x, 2.5f * upp);
    EXPECT_FLOAT_EQ(snapped->transform()->position().y, 3.5f * upp);
    // The vector holds two pairs of a value and its inverse: 16 and 1/16, then 1/6 and 6, the
    // factor between 1920 and 320.
    EXPECT_EQ(eng::Shader::GetGlobalVector(eng::Shader::PropertyToID("_PixelSize")),
              eng::Vector4(16, upp, 1.0f / 6, 6));
}

TEST_F(PipelineFrameTest, AnErrorWhileRecordingStillRestoresSnappersAndTheDebugKeyword) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    auto* data = camera->gameObject()->AddComponent<VantrelAdditionalCameraData>();
    // Lets a game camera use the scene's debug draw mode, so the keyword is on when the error
    // strikes.
    data->renderSettings.useSceneDebugDrawMode = true;
    CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::Whitebox;
    auto* snapped = eng::GameObject::Create("Snapped");
    const float upp = 1.0f / 16.0f;
    snapped->transform()->SetPosition({2.5f * upp, 0.0f, 0.0f});
    snapped->AddComponent<vantrel::Snapper>();
    // Taken before the frame, so a command buffer that the failed frame did not give back shows as
    // a difference.
    const int buffersBefore = eng::CommandBufferPool::activeCount();
    CameraRenderer::recordHookForTests = [&](eng::RenderGraph&, eng::Camera&, const eng::CullingResults&,
                                             const vantrel::RenderSettings&,
                                             const vantrel::CameraRendererTextures&) {
        // Without this check the test could pass with a keyword that had not been switched on in
        // the first place.
        EXPECT_TRUE(eng::Shader::IsKeywordEnabled("_DEBUG"));
        throw std::runtime_error("a pass failed to record");
    };
    EXPECT_THROW(RenderPipelineManager::RenderFrame(), std::runtime_error);
    EXPECT_FLOAT_EQ(snapped->transform()->position().x, 2.5f * upp);
    EXPECT_FALSE(eng::Shader::IsKeywordEnabled("_DEBUG"));
    EXPECT_EQ(eng::CommandBufferPool::activeCount(), buffersBefore);
    auto* pipeline = static_cast<vantrel::PixelArtRenderPipeline*>(RenderPipelineManager::currentPipeline());
    // A graph left in its recording state would spoil the next frame, so the error path has to end
    // the recording too.
    EXPECT_FALSE(pipeline->renderGraph().isRecording());
    // The next frame renders normally.
    CameraRenderer::recordHookForTests = nullptr;
    EXPECT_NO_THROW(RenderPipelineManager::RenderFrame());
}

TEST_F(PipelineFrameTest, FrameReportListsThePassesTexturesKeywordsAndGlobals) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    eng::FrameReport::Enable((testsupport::OwnTestFolder() / "pipeline-frame-report.json").string());
    RenderPipelineManager::RenderFrame();
    const nlohmann::ordered_json& report = eng::FrameReport::last();
    ASSERT_EQ(report["cameras"].size(), 1u);
    const auto& entry = report["cameras"][0];
    EXPECT_EQ(entry["name"], "Main Camera");
    ASSERT_EQ(entry["passes"].size(), 12u);  // no depth write: the target texture has no depth buffer
    EXPECT_EQ(entry["passes"][0]["name"], "Lighting");
    EXPECT_EQ(entry["passes"][0]["skipped"], false);
    EXPECT_EQ(entry["passes"][1]["name"], "Setup");
    EXPECT_EQ(entry["passes"][1]["skipped"], false);
    EXPECT_EQ(entry["passes"][9]["name"], "Particles");
    EXPECT_EQ(entry["passes"][10]["name"], "Color LUT");
    EXPECT_EQ(entry["passes"][11]["name"], "Final Post FX");
    // The twelve camera textures, then the post effects' LUT and grading result.
    ASSERT_EQ(entry["textures"].size(), 14u);
    EXPECT_EQ(entry["textures"][12]["name"], "Color LUT");
    EXPECT_EQ(entry["textures"][13]["name"], "Color Grading Result");
    EXPECT_EQ(entry["textures"][0]["name"], "Color Buffer");
    EXPECT_EQ(entry["textures"][0]["width"], 322);
    EXPECT_EQ(entry["textures"][0]["height"], 182);
    EXPECT_EQ(entry["textures"][0]["format"], "RGBA16F");
    EXPECT_EQ(entry["textures"][1]["format"], "D32F");
    EXPECT_EQ(entry["textures"][4]["name"], "Water Color Buffer");
    EXPECT_EQ(entry["textures"][6]["name"], "Pre Pass Depth Buffer");
    const auto& size = entry["globals"]["_CameraBufferSize"];
    ASSERT_EQ(size.size(), 4u);
    // The width comes in twice: its inverse 1/322 = 0.0031 in x and 322 itself in z.
    EXPECT_NEAR(size[0].get<float>(), 1.0f / 322.0f, 1e-6f);
    EXPECT_EQ(size[2].get<float>(), 322.0f);
    EXPECT_EQ(entry["globals"]["_CameraWaterDepthTextureValid"], 0);
    EXPECT_TRUE(entry["keywords"].is_array());
    EXPECT_TRUE(eng::FrameReport::Write());
}

TEST_F(PipelineFrameTest, WithoutTheOpaquePrePassItsDepthTexturesAreNotCreated) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    camera->gameObject()->AddComponent<VantrelAdditionalCameraData>()->renderSettings.renderOpaquePrePass =
        false;
    eng::FrameReport::Enable((testsupport::OwnTestFolder() / "pipeline-frame-report.json").string());
    RenderPipelineManager::RenderFrame();
    const auto& textures = eng::FrameReport::last()["cameras"][0]["textures"];
    // The pre-pass takes two textures with it, as the count falls from the 14 of the report test
    // above to 12.
    EXPECT_EQ(textures.size(), 12u);  // ten camera textures, the LUT and the grading result
    for (const auto& t : textures) EXPECT_NE(t["name"], "Pre Pass Depth Buffer");
}

TEST_F(PipelineFrameTest, MissingAssetMeansNothingIsDrawn) {
    MakeCamera(640, 360);
    RenderPipelineManager::SetRenderPipelineAsset(nullptr);
    RenderPipelineManager::RenderFrame();
    // The handlers are still registered, so an empty list means that without an asset not even the
    // begin of the frame is announced.
    EXPECT_TRUE(events.empty());
}

TEST_F(PipelineFrameTest, AssetReplacementDisposesThePipeline) {
    MakeCamera(640, 360);
    RenderPipelineManager::RenderFrame();
    // Used for the null check alone: the pipeline is disposed of when the asset is replaced, so
    // the pointer must not be followed after that.
    eng::RenderPipeline* first = RenderPipelineManager::currentPipeline();
    ASSERT_NE(first, nullptr);
    RenderPipelineManager::SetRenderPipelineAsset(std::make_shared<vantrel::PixelArtRenderPipelineAsset>());
    // The old pipeline goes at once, but the new one is made by the next RenderFrame and not by
    // the setter.
    EXPECT_EQ(RenderPipelineManager::currentPipeline(), nullptr);
    asset.reset();  // the old asset is gone: the static reads null until the next pipeline is made
    RenderPipelineManager::RenderFrame();
    EXPECT_NE(vantrel::PixelArtRenderPipeline::asset.get(), nullptr);
}

// A whole frame on a headless device, through the program's entry point.
class HeadlessPipelineFrameTest : public RenderTest {
protected:
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        // release() hands ownership to display_, which TearDownTestSuite deletes. If creation
        // fails, display_ stays null and SetUp reports it.
        display_ = eng::Display::Create({eng::DisplayMode::Headless, 640, 360}, &error).release();
    }
    // The order counts: the pipeline has to let go of its GL objects while the display's context
    // still exists. Deleting a null display does nothing.
    static void TearDownTestSuite() {
        vantrel::ShutdownPipeline();
        eng::PlayerLoop::ResetForTests();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        RenderTest::SetUp();
        // A failed ASSERT in SetUp makes googletest skip the test body, though TearDown still
        // runs, so the bodies can rely on a device.
        ASSERT_TRUE(display_ && eng::GraphicsDevice::Available()) << "no headless GL device";
        std::filesystem::create_directories(SKIMMER_TEST_TMP);
    }
    void TearDown() override {
        eng::FrameReport::Disable();
        vantrel::ShutdownPipeline();
        RenderTest::TearDown();
    }
    static eng::Display* display_;
};

eng::Display* HeadlessPipelineFrameTest::display_ = nullptr;

TEST_F(HeadlessPipelineFrameTest, FrameOfATestSceneReportsItsPasses) {
    auto* go = eng::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->AddComponent<eng::Camera>()->clearFlags = eng::CameraClearFlags::SolidColor;
    auto asset = vantrel::InstallPipeline();
    ASSERT_NE(asset->coreReferences.cameraRenderer, nullptr);  // found in content/shaders
    asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
    const std::string path = (testsupport::OwnTestFolder() / "headless-frame-report.json").string();
    eng::FrameReport::Enable(path);
    // The counter may already be above zero from earlier work in this process, so the test
    // compares against this start value.
    const int glErrors = eng::GlDebug::ErrorCount();
    // The second frame runs on the textures and state that the first one left behind, and last()
    // then describes the second.
    eng::PlayerLoop::RunFrame();
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(eng::GlDebug::ErrorCount(), glErrors);
    // front() is evaluated only if the check fails, which means the list has an entry.
    EXPECT_TRUE(errors.empty()) << errors.front();
    const nlohmann::ordered_json& report = eng::FrameReport::last();
    ASSERT_EQ(report["cameras"].size(), 1u);
    const auto& passes = report["cameras"][0]["passes"];
    // What the frame sent to the GPU: at least the final rescale's full-screen triangle.
    EXPECT_GE(report["cameras"][0]["draws"].get<int>(), 1);
    EXPECT_GE(report["cameras"][0]["triangles"].get<int>(), 1);
    ASSERT_EQ(passes.size(), 12u);  // the screen's depth is read by nothing: no depth write
    EXPECT_EQ(passes[0]["name"], "Lighting");
    EXPECT_EQ(passes[1]["name"], "Setup");
    EXPECT_EQ(passes[9]["name"], "Particles");
    EXPECT_EQ(passes[10]["name"], "Color LUT");
    EXPECT_EQ(passes[11]["name"], "Final Post FX");
    EXPECT_EQ(passes[11]["skipped"], false);
    // The same 322 as with a 1920 wide target: 640 / 2 = 320, plus the extra 2, so the buffer
    // width does not grow with the screen.
    EXPECT_EQ(report["cameras"][0]["textures"][0]["width"], 322);
    // Called here so that the file exists for the check below. TearDown calls it once more, so a
    // second shutdown must do no harm.
    vantrel::ShutdownPipeline();  // writes the report
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Live GL objects of the context, counted by asking GL about every name up to a bound far above what a few
// thousand frames could hand out, so a leak anywhere (graph, pools, framebuffer cache) shows.
struct LiveGlObjects {
    int textures = 0;
    int framebuffers = 0;
    bool operator==(const LiveGlObjects&) const = default;
};
// Needs a current GL context. It first waits for pending GL work, then walks the names from 1,
// since 0 is not a name GL hands out.
LiveGlObjects CountLiveGlObjects() {
    glFinish();
    LiveGlObjects live;
    for (GLuint name = 1; name < 200000; ++name) {
        // GL answers true only for names that already stand for an object, so a name that was
        // generated but not yet bound is not counted.
        if (glIsTexture(name)) ++live.textures;
        if (glIsFramebuffer(name)) ++live.framebuffers;
    }
    return live;
}

TEST_F(HeadlessPipelineFrameTest, AThousandFramesKeepTheLiveTexturesAndFramebuffersFlat) {
    auto* go = eng::GameObject::Create("Main Camera");
    go->tag = "MainCamera";
    go->AddComponent<eng::Camera>()->clearFlags = eng::CameraClearFlags::SolidColor;
    auto asset = vantrel::InstallPipeline();
    asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
    for (int frame = 0; frame < 20; ++frame) eng::PlayerLoop::RunFrame();  // variants, pools, caches warm
    const LiveGlObjects before = CountLiveGlObjects();
    // Guards against a count that finds nothing, for which the comparisons below would hold
    // trivially.
    EXPECT_GT(before.textures, 0);
    // A leak of one texture per frame would add 1000 here, and even one in a hundred frames would
    // add 10.
    for (int frame = 0; frame < 1000; ++frame) eng::PlayerLoop::RunFrame();
    const LiveGlObjects after = CountLiveGlObjects();
    EXPECT_EQ(after.textures, before.textures);
    EXPECT_EQ(after.framebuffers, before.framebuffers);
    // Between frames every graph temporary is back in its pool.
    EXPECT_EQ(eng::DepthTexture::TemporariesInUse(), 0u);
    // A temporary held on to across frames would leave the totals flat, so the pools are asked
    // separately.
    EXPECT_EQ(eng::RenderTexture::TemporariesInUse(), 0u);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
