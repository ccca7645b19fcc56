// The camera's passes as the frame report sees them: their order for the default settings and with parts
// switched off, the camera textures (names, sizes, formats, clears), and the globals the setup publishes.
// No device is needed: the graph records and executes, draws are skipped.

#include "render/pipeline/CameraRenderer.h"

#include "engine/gfx/Material.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/SceneEnvironment.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/passes/GeometryPass.h"
#include "render/pipeline/passes/SkyboxPass.h"
#include "render/pipeline/ShadowTextures.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using eng::RenderPipelineManager;
using vantrel::CameraRenderer;

// Renders whole frames through the pipeline manager and checks what the camera recorded, mostly by
// reading the frame report back and otherwise through shader globals or a hook that runs while the
// graph is being recorded. SetUp installs a new asset with snap settings and a palette and
// switches the report on. A test then changes the asset or camera, calls RenderFrame and only
// afterwards reads the report, which describes the last frame. Asset, hook, sky and report are
// process-wide, so TearDown undoes them for the next test.
class CameraPassesTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // These statics outlive a test, so they are reset on both sides: here against what ran
        // earlier, in TearDown against what this test leaves.
        vantrel::PixelArt::ResetStaticsForTests();
        asset = std::make_shared<vantrel::PixelArtRenderPipelineAsset>();
        asset->renderSettings.defaultSnapSettings = std::make_shared<vantrel::PixelArtSnapSettings>();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        RenderPipelineManager::SetRenderPipelineAsset(asset);
        eng::FrameReport::Enable((testsupport::OwnTestFolder() / "camera-passes-report.json").string());
    }
    void TearDown() override {
        // The hooks set by tests capture their local variables by reference. Those are gone by
        // now, so the hook must not survive into another frame.
        CameraRenderer::recordHookForTests = nullptr;
        eng::SceneEnvironment::skybox().reset();
        eng::FrameReport::Disable();
        RenderPipelineManager::Shutdown();
        vantrel::PixelArt::ResetStaticsForTests();
        RenderTest::TearDown();
    }

    // Names come in recorded order and include skipped passes. A frame with at least one camera
    // must have been rendered first, as the first camera is read without a check.
    std::vector<std::string> PassNames() {
        std::vector<std::string> names;
        for (const auto& p : eng::FrameReport::last()["cameras"][0]["passes"]) names.push_back(p["name"]);
        return names;
    }

    // Shared with the pipeline manager, so a change a test makes to renderSettings after SetUp
    // takes effect in the next frame.
    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
};

TEST_F(CameraPassesTest, DefaultSettingsRecordEveryScenePassInOrder) {
    // A solid clear keeps the Skybox pass out of the list.
    MakeCamera(1920, 1080)->clearFlags = eng::CameraClearFlags::SolidColor;
    RenderPipelineManager::RenderFrame();
    // Lighting first; bloom is off (no intensity) while the colour LUT is made every frame.
    const std::vector<std::string> expected{"Lighting",
                                            "Setup",
                                            "Opaque Pre-Pass",
                                            "Water Pre-Pass",
                                            "Decal Segment Pre-Pass",
                                            "Decal Pre-Pass",
                                            "Line Pre-Pass",
                                            "Opaque Geometry",
                                            "Transparent Geometry",
                                            "Particles",
                                            "Color LUT",
                                            "Final Post FX"};
    EXPECT_EQ(PassNames(), expected);
    // Nothing in the scene: every pass with a renderer list is skipped, the others run (lighting is never
    // culled).
    const auto& passes = eng::FrameReport::last()["cameras"][0]["passes"];
    for (const auto& p : passes) {
        // These five passes have no renderer list and so run even in an empty scene; the other
        // seven of the twelve must be reported as skipped.
        const bool listless = p["name"] == "Lighting" || p["name"] == "Setup" || p["name"] == "Particles" ||
                              p["name"] == "Color LUT" || p["name"] == "Final Post FX";
        EXPECT_EQ(p["skipped"], !listless) << p["name"];
    }
    // Empty pre-passes leave their keywords off for the camera.
    EXPECT_FALSE(eng::Shader::IsKeywordEnabled("_OPAQUE_TEXTURE"));
    EXPECT_EQ(eng::Shader::GetGlobalInt(eng::Shader::PropertyToID("_CameraWaterDepthTextureValid")), 0);
}

// Each of the four parameterised pre-passes, given one renderer with its pass tag in front of the camera:
// it runs, and publishes what it drew under its global names, with its keyword or the water-depth flag.
struct PrePassCase {
    // The LightMode tag given to the test shader, by which the pass finds its renderer.
    const char* tag;
    // Puts the shader in the Transparent queue; only the water case does so.
    bool transparent;
    const char* pass;
    std::vector<std::pair<const char*, const char*>> globals;  // global -> graph texture it names
    const char* keyword;                                       // null: none
    // The expected value of _CameraWaterDepthTextureValid, which is 1 only when the water pre-pass
    // has drawn.
    int waterDepthValid;
};

TEST_F(CameraPassesTest, EachPrePassKindDrawsItsTagAndPublishesItsBuffers) {
    const std::vector<PrePassCase> cases = {
        {"VantrelWaterPrePass",
         true,
         "Water Pre-Pass",
         {{"_CameraWaterColorTexture", "Water Color Buffer"},
          {"_CameraWaterDepthTexture", "Water Depth Buffer"}},
         nullptr,
         1},
        {"VantrelDecalSegmentPrePass",
         false,
         "Decal Segment Pre-Pass",
         {{"_CameraNormalSegmentTexture", "Normal Segment Buffer"}},
         "_DECAL_TEXTURE",
         0},
        {"VantrelDecalPrePass",
         false,
         "Decal Pre-Pass",
         {{"_CameraDecalTexture", "Decal Buffer"}},
         "_DECAL_TEXTURE",
         0},
        {"VantrelLinePrePass",
         false,
         "Line Pre-Pass",
         {{"_CameraLineTexture", "Line Buffer"}},
         "_LINE_TEXTURE",
         0},
    };
    // One mesh serves all cases; only the shader's tags differ between them.
    auto mesh = std::make_shared<eng::Mesh>("Tri");
    const eng::Vector3 v[] = {{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}};
    mesh->SetVertices(v);
    const int t[] = {0, 1, 2};
    mesh->SetTriangles(t, 0);
    for (const PrePassCase& c : cases) {
        SCOPED_TRACE(c.pass);
        // Each case starts clean, because leftovers could make it pass wrongly: both decal cases
        // expect _DECAL_TEXTURE, so the second could be satisfied by the keyword of the first. The
        // camera is created after the reset for the same reason.
        eng::PlayerLoop::ResetForTests();
        eng::Shader::ResetGlobals();
        MakeCamera(640, 360)->clearFlags = eng::CameraClearFlags::SolidColor;
        std::string error;
        // The shader has a single pass carrying the tag under test, so no other pre-pass can pick
        // the renderer up. Its stages write constants, since the test looks at what is recorded
        // and not at pixels.
        const std::string source =
            std::string("shader Test/PrePass\npass\ntag LightMode ") + c.tag + "\n" +
            (c.transparent ? "tag Queue Transparent\n" : "") +
            "glsl vertex\nvoid main() { gl_Position = vec4(0.0); }\nendglsl\n"
            "glsl fragment\nout vec4 o;\nvoid main() { o = vec4(1.0); }\nendglsl\nend\n";
        auto shader = eng::Shader::FromSource(source, "test", &error);
        // Stops with the parser's message, as a material without its shader would only show up
        // later as a pass that did not run.
        ASSERT_TRUE(shader) << error;
        auto* go = eng::GameObject::Create("Drawn");
        // Ahead of the camera, so that culling keeps the renderer and the pass has something to
        // draw.
        go->transform()->SetPosition({0.0f, 0.0f, 5.0f});
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::make_shared<eng::Material>(shader));
        RenderPipelineManager::RenderFrame();

        const auto& camera = eng::FrameReport::last()["cameras"][0];
        // Starts as false so that a pass missing from the report fails in the same way as one that
        // was skipped.
        bool ran = false;
        for (const auto& p : camera["passes"]) {
            if (p["name"] == c.pass) ran = p["skipped"] == false;
        }
        EXPECT_TRUE(ran);
        // The report gives a texture global as the name of the graph texture bound to it, so a
        // global pointing at the wrong buffer is caught as well.
        for (const auto& [global, texture] : c.globals)
            EXPECT_EQ(camera["globals"][global], texture) << global;
        const auto& keywords = camera["keywords"];
        // The water case announces itself through the depth flag and has no keyword, and the null
        // pointer must not reach the comparison.
        if (c.keyword) {
            EXPECT_NE(std::find(keywords.begin(), keywords.end(), c.keyword), keywords.end());
        }
        EXPECT_EQ(camera["globals"]["_CameraWaterDepthTextureValid"], c.waterDepthValid);
    }
}

// The scene depth goes to the camera target only when the target can keep it: a texture with a depth buffer.
TEST_F(CameraPassesTest, TheTargetDepthWriteRunsLastForATargetWithDepth) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    // The last argument gives the texture its depth buffer, which is what gets the extra pass
    // recorded. With default settings and no such target the list ends at Final Post FX.
    camera->targetTexture = std::make_shared<eng::RenderTexture>(1920, 1080, 24);
    RenderPipelineManager::RenderFrame();
    const std::vector<std::string> names = PassNames();
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "Camera Target Depth Write");
    EXPECT_EQ(eng::FrameReport::last()["cameras"][0]["passes"].back()["skipped"], false);
}

TEST_F(CameraPassesTest, OpaquePrePassOffDropsItsPassAndDepthTextures) {
    // Compared with the default list three passes disappear, the opaque pre-pass and the two decal
    // ones, which takes 12 down to 9.
    asset->renderSettings.allowOpaquePrePass = false;
    MakeCamera(1920, 1080)->clearFlags = eng::CameraClearFlags::SolidColor;
    RenderPipelineManager::RenderFrame();
    // Decals need the pre-pass depth, so they go too.
    const std::vector<std::string> expected{"Lighting",      "Setup",           "Water Pre-Pass",
                                            "Line Pre-Pass", "Opaque Geometry", "Transparent Geometry",
                                            "Particles",     "Color LUT",       "Final Post FX"};
    EXPECT_EQ(PassNames(), expected);
    // The depth textures must not even be created, so the report's texture list is checked besides
    // the passes.
    for (const auto& t : eng::FrameReport::last()["cameras"][0]["textures"]) {
        EXPECT_NE(t["name"], "Pre Pass Depth Buffer");
        EXPECT_NE(t["name"], "Pre Pass Depth Copy");
    }
}

TEST_F(CameraPassesTest, OcclusionSplitsTheOpaqueGeometryAndSkyComesBeforeTransparent) {
    // The layer settings are bit masks: layer 3 occludes and layer 4 is occluded. Together with
    // the material below they split the opaque pass in three.
    asset->renderSettings.occludingLayers = 1u << 3;
    asset->renderSettings.occludedLayers = 1u << 4;
    // Materials without a shader are enough here, because the test depends only on which passes
    // are recorded.
    asset->renderSettings.occludedObjectsMaterial = std::make_shared<eng::Material>(nullptr);
    auto sky = std::make_shared<eng::Material>(nullptr);
    eng::SceneEnvironment::skybox() = sky;
    asset->renderSettings.skyboxMesh = std::make_shared<eng::Mesh>("Sky");
    // Set alongside the environment sky so that the last check can tell the two apart: the
    // environment's material has to win.
    asset->renderSettings.proceduralSkyboxMaterial = std::make_shared<eng::Material>(nullptr);
    MakeCamera(1920, 1080)->clearFlags = eng::CameraClearFlags::Skybox;
    RenderPipelineManager::RenderFrame();
    std::vector<std::string> names = PassNames();
    // Only the end of the list is compared, since the passes before the geometry are covered by
    // other tests.
    const std::vector<std::string> tail{"Opaque Geometry (Occluding)",
                                        "Occluded Geometry",
                                        "Opaque Geometry (Non-Occluding)",
                                        "Skybox",
                                        "Transparent Geometry",
                                        "Particles",
                                        "Color LUT",
                                        "Final Post FX"};
    // Keeps the iterator arithmetic below inside the vector; stepping back 8 entries from the end
    // of a shorter list would be undefined.
    ASSERT_GE(names.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(names.end() - static_cast<long>(tail.size()), names.end()), tail);
    EXPECT_EQ(vantrel::PixelArt::skyboxMaterial, sky);  // no sky override: the environment sky
}

struct SkyCase {
    const char* name;
    eng::CameraClearFlags clear;
    eng::CameraType type;
    bool mesh;
    bool material;
    bool recorded;
};

TEST_F(CameraPassesTest, SkyboxIsRecordedOnlyForSkyClearingGameCamerasWithMeshAndMaterial) {
    // The first row is the one that records the sky. Every other row changes a single input of it,
    // so a failure points at the condition that broke.
    const SkyCase cases[] = {
        {"sky", eng::CameraClearFlags::Skybox, eng::CameraType::Game, true, true, true},
        {"solid", eng::CameraClearFlags::SolidColor, eng::CameraType::Game, true, true, false},
        {"depth", eng::CameraClearFlags::Depth, eng::CameraType::Game, true, true, false},
        {"preview", eng::CameraClearFlags::Skybox, eng::CameraType::Preview, true, true, false},
        {"no mesh", eng::CameraClearFlags::Skybox, eng::CameraType::Game, false, true, false},
        {"no material", eng::CameraClearFlags::Skybox, eng::CameraType::Game, true, false, false},
    };
    eng::Camera* camera = MakeCamera(640, 360);
    for (const SkyCase& c : cases) {
        // Clear flags and type are written again for every row because the camera is shared and
        // rendering changes it: the preview row leaves it on a solid clear, which would hide the
        // sky in the rows after it for the wrong reason.
        camera->clearFlags = c.clear;
        camera->cameraType = c.type;
        asset->renderSettings.skyboxMesh = c.mesh ? std::make_shared<eng::Mesh>("Sky") : nullptr;
        eng::SceneEnvironment::skybox() = c.material ? std::make_shared<eng::Material>(nullptr) : nullptr;
        RenderPipelineManager::RenderFrame();
        const std::vector<std::string> names = PassNames();
        EXPECT_EQ(std::find(names.begin(), names.end(), "Skybox") != names.end(), c.recorded) << c.name;
        // A preview camera is forced to a solid-colour clear.
        if (c.type == eng::CameraType::Preview) {
            EXPECT_EQ(camera->clearFlags, eng::CameraClearFlags::SolidColor);
        }
    }
}

TEST_F(CameraPassesTest, CameraTexturesHaveTheirNamesSizesFormatsAndClears) {
    eng::Camera* camera = MakeCamera(1920, 1080);
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->backgroundColor = eng::Color(0.5f, 0.5f, 0.5f, 0.5f);
    eng::TextureDesc color;
    eng::TextureDesc depth;
    // The texture handles are resolved through the graph while it is recording. The descriptions
    // are copied into the locals above so that they can be checked once the frame is over.
    CameraRenderer::recordHookForTests = [&](eng::RenderGraph& graph, eng::Camera&,
                                             const eng::CullingResults&, const vantrel::RenderSettings&,
                                             const vantrel::CameraRendererTextures& textures) {
        color = graph.GetTextureDesc(textures.colorBuffer);
        depth = graph.GetTextureDesc(textures.depthBuffer);
    };
    RenderPipelineManager::RenderFrame();
    // The gamma background 0.5 clears the buffer to its linear value; alpha stays.
    EXPECT_TRUE(color.clearBuffer);
    // The sRGB curve gives ((0.5 + 0.055) / 1.055) ^ 2.4, which is about 0.214.
    EXPECT_NEAR(color.clearColor.r, 0.214f, 0.001f);
    EXPECT_NEAR(color.clearColor.b, 0.214f, 0.001f);
    EXPECT_FLOAT_EQ(color.clearColor.a, 0.5f);
    EXPECT_TRUE(depth.clearBuffer);
    EXPECT_EQ(color.filterMode, eng::FilterMode::Point);
    EXPECT_EQ(color.wrapMode, eng::TextureWrapMode::Clamp);

    const std::vector<std::pair<std::string, std::string>> expected{
        {"Color Buffer", "RGBA16F"},
        {"Depth Buffer", "D32F"},
        {"Color Copy", "RGBA16F"},
        {"Depth Copy", "D32F"},
        {"Water Color Buffer", "RGBA16F"},
        {"Water Depth Buffer", "D32F"},
        {"Pre Pass Depth Buffer", "D32F"},
        {"Pre Pass Depth Copy", "D32F"},
        {"Normal Segment Buffer", "RGBA16F"},
        {"Rendering Layer Mask Buffer", "RGBA16F"},
        {"Decal Buffer", "RGBA16F"},
        {"Line Buffer", "RGBA16F"},
        {"Color LUT", "RGBA16F"},
        {"Color Grading Result", "RGBA8_SRGB"},
    };
    const auto& textures = eng::FrameReport::last()["cameras"][0]["textures"];
    // The loop indexes both lists in step, so the lengths must agree first. It also makes the
    // order of creation part of what is checked.
    ASSERT_EQ(textures.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The LUT is sized by its own resolution and not by the camera, so it cannot share the
        // size checks below. Its width is 64 slices times 64 texels, 4096.
        if (expected[i].first == "Color LUT") {
            // The default 64-texel LUT: a strip of 64 slices of 64 x 64.
            EXPECT_EQ(textures[i]["name"], "Color LUT");
            EXPECT_EQ(textures[i]["format"], "RGBA16F");
            EXPECT_EQ(textures[i]["width"], 4096);
            EXPECT_EQ(textures[i]["height"], 64);
            continue;
        }
        EXPECT_EQ(textures[i]["name"], expected[i].first);
        EXPECT_EQ(textures[i]["format"], expected[i].second) << expected[i].first;
        // The buffers follow the pixel-art render resolution and not the 1920 x 1080 camera: 322 x
        // 182 is a sixth of the camera's size, 320 x 180, plus two pixels on each axis.
        EXPECT_EQ(textures[i]["width"], 322);
        EXPECT_EQ(textures[i]["height"], 182);
    }
    // Holds one over the width and height in the first two components and the width and height
    // themselves in the last two, so shaders need not divide.
    const auto& size = eng::FrameReport::last()["cameras"][0]["globals"]["_CameraBufferSize"];
    EXPECT_NEAR(size[0].get<float>(), 1.0f / 322.0f, 1e-7f);
    EXPECT_NEAR(size[1].get<float>(), 1.0f / 182.0f, 1e-7f);
    EXPECT_EQ(size[2].get<float>(), 322.0f);
    EXPECT_EQ(size[3].get<float>(), 182.0f);
}

TEST_F(CameraPassesTest, ClearSettingsDecideWhatIsCleared) {
    struct Case {
        eng::CameraClearFlags clear;
        bool color;
        bool depth;
    };
    // Depth is the row that separates the two buffers: it keeps the old colour but still clears
    // depth.
    const Case cases[] = {{eng::CameraClearFlags::Skybox, true, true},
                          {eng::CameraClearFlags::SolidColor, true, true},
                          {eng::CameraClearFlags::Depth, false, true},
                          {eng::CameraClearFlags::Nothing, false, false}};
    eng::Camera* camera = MakeCamera(640, 360);
    for (const Case& c : cases) {
        camera->clearFlags = c.clear;
        // Declared inside the loop so that a hook that did not run leaves default descriptions and
        // not the previous row's.
        eng::TextureDesc color, depth;
        // Replaced for each row because it refers to that row's locals. The last one is left
        // dangling after the loop, which holds only as long as no frame is rendered before
        // TearDown clears it.
        CameraRenderer::recordHookForTests = [&](eng::RenderGraph& graph, eng::Camera&,
                                                 const eng::CullingResults&, const vantrel::RenderSettings&,
                                                 const vantrel::CameraRendererTextures& textures) {
            color = graph.GetTextureDesc(textures.colorBuffer);
            depth = graph.GetTextureDesc(textures.depthBuffer);
        };
        RenderPipelineManager::RenderFrame();
        EXPECT_EQ(color.clearBuffer, c.color) << static_cast<int>(c.clear);
        EXPECT_EQ(depth.clearBuffer, c.depth) << static_cast<int>(c.clear);
        if (c.clear == eng::CameraClearFlags::Skybox) {
            // A sky clear starts from alpha 0, whereas a solid clear takes the alpha of the
            // background colour.
            EXPECT_EQ(color.clearColor.a, 0.0f);
        }
    }
}

TEST_F(CameraPassesTest, AGeometryPassTypeOutOfRangeNamesTypeAndRecordsNothing) {
    MakeCamera(640, 360)->clearFlags = eng::CameraClearFlags::SolidColor;
    std::string message;
    // The call is made from the hook because it needs a graph that is recording and the frame's
    // real culling results and textures.
    CameraRenderer::recordHookForTests =
        [&](eng::RenderGraph& graph, eng::Camera& camera, const eng::CullingResults& culling,
            const vantrel::RenderSettings& settings, const vantrel::CameraRendererTextures& textures) {
            // Caught inside the hook so that the exception does not unwind through RenderFrame;
            // the frame still completes and its pass list can be counted.
            try {
                vantrel::GeometryPass::Record(graph, camera, culling, settings, textures,
                                              vantrel::ShadowTextures(),
                                              static_cast<vantrel::GeometryPass::PassType>(7));
            } catch (const std::out_of_range& e) {
                message = e.what();
            }
        };
    RenderPipelineManager::RenderFrame();
    // The exception carries the name of the bad parameter. An empty string here would mean that
    // nothing was thrown.
    EXPECT_EQ(message, "type");
    // Twelve is the count of the default list with a solid clear, so the check happens before
    // anything is added to the graph.
    EXPECT_EQ(PassNames().size(), 12u);  // the bad call added no pass
}

}  // namespace

namespace {

// "_OrthoParams" is the projection actually drawn: a pixel-art camera sizes its own orthographic matrix from
// its render resolution, whatever orthographic size the camera held before.
TEST_F(CameraPassesTest, OrthoParamsAreThoseOfTheProjectionDrawn) {
    eng::Camera* camera = MakeCamera(1280, 720);
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->orthographic = true;
    // Deliberately different from the 9.1 worked out below, so that a renderer publishing the old
    // size would fail.
    camera->orthographicSize = 5.0f;
    auto* data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    data->pixelsPerUnit = 10;
    // Called after pixelsPerUnit is set, so that the render resolution read below belongs to the
    // new value.
    data->UpdateViewportData();
    RenderPipelineManager::RenderFrame();
    const eng::Vector4 ortho = eng::Shader::GetGlobalVector(eng::Shader::PropertyToID("_OrthoParams"));
    // Half the render height in world units: 182 pixels at 10 per unit are 18.2 units, half of
    // which is 9.1.
    const float halfHeight = static_cast<float>(data->renderResolution().y) / 10.0f * 0.5f;  // 9.1
    const float aspect =
        static_cast<float>(data->renderResolution().x) / static_cast<float>(data->renderResolution().y);
    EXPECT_NEAR(ortho.y, halfHeight, 1e-4f);
    EXPECT_NEAR(ortho.x, halfHeight * aspect, 1e-4f);
    // x and y hold the half width and half height; w is 1 for an orthographic camera.
    EXPECT_EQ(ortho.w, 1.0f);
    // The camera's own size is overwritten too, from 5 to the size drawn.
    EXPECT_FLOAT_EQ(camera->orthographicSize, halfHeight);
}

}  // namespace
