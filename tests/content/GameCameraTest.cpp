// The default world's game camera: it picks a whole-number pixel ratio and a picture that covers the window
// whatever its shape, it snaps itself, and it stands far enough back along its view axis that a tall object
// at the bottom edge of the view is drawn whole instead of being cut by the near plane.

#include "content/GameCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Display.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelPipeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Vector3;

// Where the rig holds the mount over a boat at the origin, and how it looks down.
constexpr Vector3 kMountPosition{0.4f, 10.0f, -16.5f};
constexpr float kMountPitch = 30.0f;

class GameCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Shader::ResetGlobals();
        mount = eng::GameObject::Create("CameraMount");
        mount->transform()->SetPosition(kMountPosition);
        mount->transform()->SetRotation(eng::Quaternion::Euler(kMountPitch, 0.0f, 0.0f));
    }
    void TearDown() override {
        vantrel::ShutdownPipeline();
        vantrel::PixelArt::ResetStaticsForTests();
        eng::PlayerLoop::ResetForTests();
        delete display;
        display = nullptr;
    }

    // The game camera drawing into a width × height texture.
    eng::Camera* GameCamera(int width, int height) {
        eng::GameObject* go = content::BuildGameCamera(mount->transform());
        auto* camera = go->GetComponent<eng::Camera>();
        camera->targetTexture =
            std::make_shared<eng::RenderTexture>(width, height, 0, eng::GraphicsFormat::R8G8B8A8_SRGB);
        go->GetComponent<vantrel::VantrelAdditionalCameraData>()->UpdateViewportData();
        return camera;
    }

    eng::GameObject* mount = nullptr;
    eng::Display* display = nullptr;
};

TEST_F(GameCameraTest, ChoosesAWholeRatioAndAPictureThatCoversEveryWindowShape) {
    struct Case {
        int width, height;
        int ratio;
        int visibleX, visibleY;
    };
    const Case cases[] = {
        {1280, 720, 4, 320, 180}, {1920, 1080, 6, 320, 180}, {1288, 728, 4, 322, 182},
        {800, 1280, 4, 200, 320}, {1000, 1000, 5, 200, 200}, {2400, 1080, 6, 400, 180},
    };
    for (const Case& c : cases) {
        eng::Camera* camera = GameCamera(c.width, c.height);
        const auto* data = camera->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>();
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(data->pixelRatio(), static_cast<float>(c.ratio)) << size;
        EXPECT_EQ(data->visibleResolution().x, c.visibleX) << size;
        EXPECT_EQ(data->visibleResolution().y, c.visibleY) << size;
        EXPECT_GE(data->visibleResolution().x * c.ratio, c.width) << size;
        EXPECT_GE(data->visibleResolution().y * c.ratio, c.height) << size;
        // The camera snaps itself: its snapper is the one the sub-pixel pan is predicted from.
        ASSERT_TRUE(data->snapper) << size;
        EXPECT_EQ(data->snapper->gameObject(), camera->gameObject()) << size;
        // It stands back along its view axis; the projection is the size actually drawn.
        EXPECT_FLOAT_EQ(camera->transform()->localPosition().z, -content::GameCameraLook::kStandBack) << size;
        EXPECT_FLOAT_EQ(camera->orthographicSize, static_cast<float>(data->renderResolution().y) /
                                                      content::GameCameraLook::kPixelsPerUnit * 0.5f)
            << size;
        eng::Object::DestroyImmediate(camera->gameObject());
    }
}

// A 12-unit pillar whose foot stands just inside the bottom edge of a 1280 × 720 view: from its foot up to
// its top it spans about 10.4 units of the view's height (12 × cos 30°), 104 art pixels, 416 screen rows at
// the ratio of 4. Cut by the near plane it would show only its lowest few units.
TEST_F(GameCameraTest, ATallObjectAtTheBottomEdgeIsDrawnWhole) {
    std::string error;
    display = eng::Display::Create({eng::DisplayMode::Headless, 1280, 720}, &error).release();
    ASSERT_NE(display, nullptr) << error;
    ASSERT_TRUE(eng::GraphicsDevice::Available()) << "the headless display has no GL device";
    vantrel::PixelArt::ResetStaticsForTests();
    auto asset = vantrel::InstallPipeline();
    asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
    eng::Camera* camera = GameCamera(1280, 720);
    const auto* data = camera->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>();

    // The foot's front edge 0.3 units above the visible bottom edge, in the view's centre column.
    const eng::Quaternion rotation = mount->transform()->rotation();
    const Vector3 forward = rotation * Vector3::forward();
    const Vector3 up = rotation * Vector3::up();
    const float halfVisible = static_cast<float>(data->visibleResolution().y) * 0.5f * data->unitsPerPixel();
    const float b = -halfVisible + 0.3f;
    const float a = -(kMountPosition.y + up.y * b) / forward.y;
    const Vector3 foot = kMountPosition + forward * a + up * b;

    auto mesh = std::make_shared<eng::Mesh>("Pillar");
    const float w = 0.75f, h = 12.0f, d = 1.5f;
    const std::vector<Vector3> corners = {{-w, 0, 0}, {w, 0, 0}, {w, h, 0}, {-w, h, 0},
                                          {-w, 0, d}, {w, 0, d}, {w, h, d}, {-w, h, d}};
    mesh->SetVertices(corners);
    mesh->SetColors(std::vector<eng::Color>(corners.size(), eng::Color(1, 0, 0, 1)));
    mesh->SetTriangles(std::vector<int>{0, 3, 2, 0, 2, 1, 4, 5, 6, 4, 6, 7, 0, 4, 7, 0, 7, 3,
                                        1, 2, 6, 1, 6, 5, 3, 7, 6, 3, 6, 2, 0, 1, 5, 0, 5, 4},
                       0);
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Unlit"));
    material->SetVector("_Tint", {1, 1, 1, 1});
    auto* pillar = eng::GameObject::Create("Pillar");
    pillar->transform()->SetPosition(foot);
    pillar->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
    auto* renderer = pillar->AddComponent<eng::MeshRenderer>();
    renderer->SetSharedMaterial(material);

    eng::RenderPipelineManager::RenderFrame();
    eng::RenderPipelineManager::RenderFrame();
    std::vector<eng::Color32> texels(1280u * 720u);
    ASSERT_TRUE(camera->targetTexture->ReadPixels(texels));
    // Rows holding the pillar's red, counted from the first row the texture hands back.
    int first = -1, last = -1;
    for (int y = 0; y < 720; ++y) {
        for (int x = 560; x < 720; ++x) {
            const eng::Color32 t = texels[static_cast<std::size_t>(y * 1280 + x)];
            if (t.r > 200 && t.g < 60 && t.b < 60) {
                if (first < 0) first = y;
                last = y;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "the pillar is not drawn at all";
    EXPECT_TRUE(first <= 8 || last >= 711)
        << "the pillar's foot is not at an edge: rows " << first << " to " << last;
    EXPECT_GE(last - first + 1, 400) << "the pillar is cut: it spans rows " << first << " to " << last;
}

}  // namespace
