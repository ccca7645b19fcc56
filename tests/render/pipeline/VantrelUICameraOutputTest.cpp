#include "render/pipeline/VantrelUICameraOutput.h"

#include "RenderTestSupport.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

namespace {

class VantrelUICameraOutputTest : public rendertest::RenderTest {
protected:
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

// The texture is the rectangle's size in pixels, halves rounded to even; the render camera draws into it and
// the raw image shows it; a size change makes a new texture; zero size leaves the camera on the screen; the
// zoom follows the sync camera; disabling gives the texture back and switches the render camera off.
TEST_F(VantrelUICameraOutputTest, TheOutputTextureFollowsTheRectangleInPixels) {
    eng::GameObject* ui = eng::GameObject::Create("Canvas");
    auto* canvas = ui->AddComponent<eng::Canvas>();
    canvas->pixelSizeOverride = {1920, 1080};
    auto* scaler = ui->AddComponent<eng::CanvasScaler>();
    scaler->SetScaleFactor(3.0f);
    eng::GameObject* imageObject = eng::GameObject::Create("Credits View", ui->transform());
    auto* rect = imageObject->AddComponent<eng::RectTransform>();
    rect->sizeDelta = {213.5f, 100.5f};  // 640.5 x 301.5 pixels
    auto* image = imageObject->AddComponent<eng::RawImage>();

    eng::Camera* renderCam = MakeCamera(64, 64, "Credits Camera");
    renderCam->targetTexture = nullptr;
    auto* render = renderCam->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    eng::Camera* gameCam = MakeCamera(1920, 1080, "Game Camera");
    auto* sync = gameCam->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    sync->pixelsPerUnit = 24;
    sync->imageZoom = 2.0f;

    auto* output = imageObject->AddComponent<vantrel::VantrelUICameraOutput>();
    output->renderCamera = render;
    output->canvasScaler = scaler;
    output->syncCamera = sync;
    output->setRenderZoomToSyncPixelRatio = true;
    Frame();
    EXPECT_EQ(output->rectSize(), eng::Vector2Int(640, 302));
    ASSERT_NE(output->texture(), nullptr);
    EXPECT_EQ(output->texture()->graphicsFormat(), eng::GraphicsFormat::R16G16B16A16_SFloat);
    EXPECT_EQ(renderCam->targetTexture, output->texture());
    EXPECT_EQ(image->texture, output->texture());
    EXPECT_EQ(render->pixelsPerUnit, 24);
    EXPECT_FLOAT_EQ(render->renderZoom, 2.0f * sync->pixelRatio());

    const auto first = output->texture();
    Frame();
    EXPECT_EQ(output->texture(), first);  // same size: kept
    rect->sizeDelta = {100.0f, 50.0f};
    Frame();
    EXPECT_NE(output->texture(), first);
    EXPECT_EQ(output->texture()->width(), 300);

    rect->sizeDelta = {0.0f, 50.0f};
    Frame();
    EXPECT_EQ(output->texture(), nullptr);
    EXPECT_EQ(renderCam->targetTexture, nullptr);
    EXPECT_EQ(image->texture, nullptr);

    rect->sizeDelta = {10.0f, 10.0f};
    Frame();
    output->SetEnabled(false);
    EXPECT_EQ(output->texture(), nullptr);
    EXPECT_FALSE(renderCam->gameObject()->activeSelf());
    output->SetEnabled(true);
    EXPECT_TRUE(renderCam->gameObject()->activeSelf());
}

}  // namespace
