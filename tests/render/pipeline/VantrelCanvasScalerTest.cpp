/*
 * Runs whole player-loop frames and checks how a canvas takes its scale from the main camera. One
 * scene is built up in stages: no camera, a tagged camera without the pixel-art component, then
 * the complete camera. The order matters because the warnings add up over the test and the canvas
 * must still have its initial scale when the component arrives.
 */
#include "render/pipeline/VantrelCanvasScaler.h"

#include "RenderTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class VantrelCanvasScalerTest : public rendertest::RenderTest {
protected:
    // Counts exact matches among the warnings collected so far, so the two messages are told
    // apart.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(warnings.begin(), warnings.end(), line));
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

// The canvas scale follows the main camera's pixel ratio; without a main camera, or with one lacking the
// pixel-art component, it warns every frame and changes nothing.
TEST_F(VantrelCanvasScalerTest, TheCanvasScaleIsTheMainCamerasPixelRatio) {
    eng::GameObject* ui = eng::GameObject::Create("Canvas");
    auto* canvas = ui->AddComponent<eng::Canvas>();
    auto* scaler = ui->AddComponent<eng::CanvasScaler>();
    ui->AddComponent<vantrel::VantrelCanvasScaler>();
    Frame(2);
    EXPECT_EQ(Count("Can't scale canvas because there is no main camera."), 2);

    eng::Camera* camera = MakeCamera(1000, 600);
    camera->gameObject()->tag = "MainCamera";
    Frame(3);
    EXPECT_EQ(Count("Can't scale canvas because main camera does not have a Pixel Art Camera component."), 3);
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 1.0f);

    auto* data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    data->scaleMode = vantrel::ScaleMode::PixelPerfect;
    Frame(2);
    EXPECT_FLOAT_EQ(data->pixelRatio(), 3.0f);  // floor(min(1000 / 320, 600 / 180))
    EXPECT_FLOAT_EQ(scaler->scaleFactor(), 3.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 3.0f);
    data->scaleMode = vantrel::ScaleMode::Continuous;
    // Computes the new ratio, min(1000 / 320, 600 / 180) = 3.125, before the frame, so a single
    // frame is enough for the canvas to follow.
    data->UpdateViewportData();
    Frame();
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 3.125f);
}

}  // namespace
