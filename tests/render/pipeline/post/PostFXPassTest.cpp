// The final post effects and the upscale on a headless device: the solid clear reaches the target as the
// colour it was authored in, art pixels land as uniform N x N blocks, and a quarter art-pixel pan moves the
// picture by a quarter block. Also, without a device, the upscale globals.

#include "render/pipeline/post/PostFXPass.h"

#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/platform/Display.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelPipeline.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using eng::RenderPipelineManager;

// A quad of coloured vertices in the XY plane (both windings, so culling never hides it).
std::shared_ptr<eng::Mesh> GradientQuad(float half) {
    // The four corners run counter-clockwise from the lower left at z = 10, and each has its own
    // colour, so the interpolated picture varies both across and up. Tests that compare
    // neighbouring pixels or blocks depend on that variation.
    auto mesh = std::make_shared<eng::Mesh>("Gradient");
    const std::vector<eng::Vector3> v{
        {-half, -half, 10}, {half, -half, 10}, {half, half, 10}, {-half, half, 10}};
    const std::vector<eng::Color> c{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    mesh->SetVertices(v);
    mesh->SetColors(c);
    const std::vector<int> t{0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(t, 0);
    mesh->RecalculateBounds();
    return mesh;
}

class UpscaleTest : public rendertest::RenderTest {
protected:
    // A display that is already current is reused and display_ stays null, so the teardown deletes
    // only a display this suite made itself. Where one is created, release() hands its ownership
    // to the static pointer.
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        display_ = eng::Display::Create({eng::DisplayMode::Headless, 640, 360}, &error).release();
    }
    // The pipeline goes first, while the display is still there, and the display is deleted after
    // it. Deleting a null display_ is harmless when the display was borrowed.
    static void TearDownTestSuite() {
        vantrel::ShutdownPipeline();
        delete display_;
        display_ = nullptr;
    }
    // The device check comes before any pipeline or texture work. A fatal failure here skips the
    // test body, but GoogleTest still runs TearDown, so that method must cope with a setup that
    // stopped halfway.
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(eng::GraphicsDevice::Available()) << "no headless GL device";
        vantrel::PixelArt::ResetStaticsForTests();
        asset = vantrel::InstallPipeline();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        camera = MakeCamera(1, 1);
        // At the pixel ratio of 4 that the tests assert, 1280 x 720 divides evenly into 320 x 180
        // art pixels, so no partial block appears at an edge.
        camera->targetTexture =
            std::make_shared<eng::RenderTexture>(1280, 720, 0, eng::GraphicsFormat::R8G8B8A8_SRGB);
        camera->orthographic = true;
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        camera->backgroundColor = eng::Color(0.5f, 0.5f, 0.5f, 1.0f);
        data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
        // Runs after the target and the projection are set, because tests read pixelRatio() before
        // they render their first frame.
        data->UpdateViewportData();
        eng::FrameReport::Enable((testsupport::OwnTestFolder() / "upscale-report.json").string());
    }
    void TearDown() override {
        eng::FrameReport::Disable();
        vantrel::ShutdownPipeline();
        vantrel::PixelArt::ResetStaticsForTests();
        RenderTest::TearDown();
    }

    // Renders one frame and returns its pixels. The pixel offset is refreshed first so that a
    // camera move made since the last call counts in this frame. A fatal ASSERT cannot be used in
    // a function that returns a value, so callers check the size of the result before they index
    // it.
    std::vector<eng::Color32> Frame() {
        data->UpdatePixelOffset();
        RenderPipelineManager::RenderFrame();
        std::vector<eng::Color32> texels;
        EXPECT_TRUE(camera->targetTexture->ReadPixels(texels));
        return texels;
    }
    void AddQuad() {
        auto* go = eng::GameObject::Create("Quad");
        go->AddComponent<eng::MeshFilter>()->sharedMesh = GradientQuad(4.0f);
        auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Unlit"));
        ASSERT_NE(material->shader(), nullptr);
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
    eng::Camera* camera = nullptr;
    vantrel::VantrelAdditionalCameraData* data = nullptr;
    static eng::Display* display_;
};

eng::Display* UpscaleTest::display_ = nullptr;

TEST_F(UpscaleTest, SolidClearOfHalfGreyReachesTheTargetAsHalfGrey) {
    const std::vector<eng::Color32> texels = Frame();
    ASSERT_EQ(texels.size(), 1280u * 720u);
    // The first, middle and last texels stand for the whole flat image: indices 0, 460800 (the
    // start of row 360) and 921599.
    for (std::size_t i : {std::size_t{0}, texels.size() / 2, texels.size() - 1}) {
        // 0.5 * 255 is 127.5, hence 128 with one step of tolerance. One sRGB encoding too many
        // would give about 188 and one decoding too many about 55, so either mistake falls far
        // outside the range.
        EXPECT_NEAR(texels[i].r, 128, 1);
        EXPECT_NEAR(texels[i].g, 128, 1);
        EXPECT_NEAR(texels[i].b, 128, 1);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(UpscaleTest, ArtPixelsAreUniformBlocksOfThePixelRatio) {
    AddQuad();
    const int n = static_cast<int>(data->pixelRatio());
    ASSERT_EQ(n, 4);
    const std::vector<eng::Color32> texels = Frame();
    ASSERT_EQ(texels.size(), 1280u * 720u);
    int distinct = 0;
    // Walks the 180 x 320 blocks and compares each pixel with the first pixel of its block. Only
    // the colour channels are compared, not alpha.
    for (int by = 0; by < 720 / n; ++by) {
        for (int bx = 0; bx < 1280 / n; ++bx) {
            // Texels are stored row by row. Block (2, 1) with n = 4 starts at 1 * 4 * 1280 + 2 * 4
            // = 5128.
            const eng::Color32 first = texels[static_cast<std::size_t>(by * n * 1280 + bx * n)];
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const eng::Color32 t = texels[static_cast<std::size_t>((by * n + y) * 1280 + bx * n + x)];
                    ASSERT_TRUE(t.r == first.r && t.g == first.g && t.b == first.b)
                        << "block " << bx << "," << by << " pixel " << x << "," << y;
                }
            // The first block of a row has no left neighbour. Counting the blocks that differ from
            // theirs keeps an empty or single-coloured image from passing, since such an image
            // would also be uniform within every block.
            if (bx > 0) {
                const eng::Color32 left = texels[static_cast<std::size_t>(by * n * 1280 + (bx - 1) * n)];
                distinct += left.r != first.r || left.g != first.g || left.b != first.b;
            }
        }
    }
    EXPECT_GT(distinct, 100);  // the gradient shows
}

TEST_F(UpscaleTest, AQuarterArtPixelPanShiftsThePictureByAQuarterBlock) {
    AddQuad();
    auto* snapper = camera->gameObject()->AddComponent<vantrel::Snapper>();
    data->snapper = eng::Ref<vantrel::Snapper>(snapper);
    const std::vector<eng::Color32> still = Frame();
    // The camera moves right by a quarter of an art pixel, less than one snapping step, so the
    // move has to show up in pixelOffset as 0.25 instead of as a jump of a whole block.
    camera->transform()->SetPosition({0.25f * data->unitsPerPixel(), 0, 0});
    const std::vector<eng::Color32> panned = Frame();
    EXPECT_NEAR(data->pixelOffset().x, 0.25f, 1e-3f);
    ASSERT_EQ(still.size(), panned.size());
    int mismatches = 0;
    // A quarter of a 4-pixel block is one screen pixel. As the camera goes right the picture goes
    // left, so panned pixel x must equal still pixel x + 1. The 8-pixel margin leaves out two
    // blocks at each edge, where new content can enter, and keeps x + 1 inside the row.
    for (int y = 8; y < 712; ++y)
        for (int x = 8; x < 1272; ++x) {
            const eng::Color32 a = still[static_cast<std::size_t>(y * 1280 + x + 1)];
            const eng::Color32 b = panned[static_cast<std::size_t>(y * 1280 + x)];
            mismatches += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_EQ(mismatches, 0);
}

// The four-tap blend is its own shader variant: a smoothness above zero switches it in (art-pixel edges get
// in-between colours), and back at zero the plain point-sampled variant draws whole blocks again.
TEST_F(UpscaleTest, SmoothnessSwitchesTheBlendingVariantOnAndOff) {
    AddQuad();
    const int n = static_cast<int>(data->pixelRatio());
    ASSERT_EQ(n, 4);
    // Counts blocks whose first and last pixels differ, looking at the first row of each block
    // row. It starts at x = n, so the leftmost column is left out; the last block compares x =
    // 1276 with 1279, still inside the row.
    auto blockSplits = [&](const std::vector<eng::Color32>& texels) {
        int splits = 0;
        for (int y = 0; y < 720; y += n)
            for (int x = n; x < 1280; x += n) {
                const eng::Color32 a = texels[static_cast<std::size_t>(y * 1280 + x)];
                const eng::Color32 b = texels[static_cast<std::size_t>(y * 1280 + x + n - 1)];
                splits += a.r != b.r || a.g != b.g || a.b != b.b;
            }
        return splits;
    };
    // The setting is changed on the installed asset and takes effect in the next Frame(), so the
    // keyword is checked after rendering and not right after the assignment.
    asset->renderSettings.upscaleSmoothness = 2.0f;
    const std::vector<eng::Color32> smooth = Frame();
    ASSERT_EQ(smooth.size(), 1280u * 720u);
    EXPECT_TRUE(eng::Shader::IsKeywordEnabled(vantrel::ShaderKeywords::PixelArtUpscaleSmooth));
    EXPECT_GT(blockSplits(smooth), 100);

    // The same pipeline goes back to zero here, which shows that the keyword is cleared again and
    // does not stay on from the smooth frame.
    asset->renderSettings.upscaleSmoothness = 0.0f;
    const std::vector<eng::Color32> sharp = Frame();
    ASSERT_EQ(sharp.size(), 1280u * 720u);
    EXPECT_FALSE(eng::Shader::IsKeywordEnabled(vantrel::ShaderKeywords::PixelArtUpscaleSmooth));
    EXPECT_EQ(blockSplits(sharp), 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
