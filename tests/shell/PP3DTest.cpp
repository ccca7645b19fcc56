// The pixel-perfect camera kit: pixel ratios, visible and render resolutions and orthographic sizes per
// container and mode (a table), the grid's snapping and offsets, the camera following its mount, the
// snapper's position and rate-limited rotation, the container wiring, and that a thousand viewport updates
// leave one live render texture.

#include "shell/PP3DCamera.h"
#include "shell/PP3DSnapper.h"
#include "shell/PP3DViewportContainer.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using eng::Vector2;
using eng::Vector3;

// Gives each test a main camera with the pixel-perfect component and a fixed frame of 0.01 s, so
// 100 frames make one second. The raw pointers refer to objects of the scene and are set anew in
// SetUp.
class PP3DTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.01);
        // The default grid is static and would otherwise carry over from one test to the next.
        PP3DGrid::defaultGrid.reset();
        cameraObject = eng::GameObject::Create("PP3D Camera");
        // The tag matters: the camera publishes its grid as the default while it is the main
        // camera.
        cameraObject->tag = "MainCamera";
        camera = cameraObject->AddComponent<eng::Camera>();
        camera->orthographic = true;
        pp = cameraObject->AddComponent<PP3DCamera>();
    }
    void TearDown() override {
        PP3DGrid::defaultGrid.reset();
        eng::PlayerLoop::ResetForTests();
    }

    eng::GameObject* cameraObject = nullptr;
    eng::Camera* camera = nullptr;
    PP3DCamera* pp = nullptr;
};

TEST_F(PP3DTest, RatiosResolutionsAndOrthographicSize) {
    using S = PP3DCamera::ScaleMode;
    using F = PP3DCamera::FillMode;
    // One row of inputs (container to reference) and the results expected from them. The render
    // size is the visible size plus 2 in both directions when sub-pixel panning is on, and equal
    // to it when off.
    struct Case {
        Vector2 container;
        S scale;
        F fill;
        bool subpixel;
        eng::Vector2Int reference;
        float ratio;
        eng::Vector2Int visible, render;
        float ortho;
    };
    // The ratio is the smaller of container / reference over the two axes, at least 1, and rounded
    // down for PixelPerfect. For 1000x560 that is min(3.125, 3.111), so 3.111 or 3. A filled axis
    // shows container / ratio pixels, raised to an even number: 2000 / 6 = 333.3 becomes 334. The
    // orthographic size is half the render height at 16 pixels per unit, so 182 / 32 = 5.6875.
    const Case cases[] = {
        {{1920, 1080}, S::Continuous, F::None, true, {320, 180}, 6.0f, {320, 180}, {322, 182}, 5.6875f},
        {{1000, 560}, S::PixelPerfect, F::None, true, {320, 180}, 3.0f, {320, 180}, {322, 182}, 5.6875f},
        {{1000, 560},
         S::Continuous,
         F::None,
         true,
         {320, 180},
         560.0f / 180.0f,
         {320, 180},
         {322, 182},
         5.6875f},
        {{200, 100}, S::Continuous, F::None, true, {320, 180}, 1.0f, {320, 180}, {322, 182}, 5.6875f},
        {{1920, 1080}, S::Disabled, F::None, false, {320, 180}, 1.0f, {320, 180}, {320, 180}, 5.625f},
        {{2000, 1080}, S::Continuous, F::Width, true, {320, 180}, 6.0f, {334, 180}, {336, 182}, 5.6875f},
        {{1920, 1200}, S::PixelPerfect, F::Height, true, {320, 180}, 6.0f, {320, 200}, {322, 202}, 6.3125f},
        {{800, 600}, S::PixelPerfect, F::Both, false, {320, 180}, 2.0f, {400, 300}, {400, 300}, 9.375f},
        // Odd and tiny references are raised to even numbers of at least 2.
        {{1920, 1080}, S::PixelPerfect, F::None, true, {319, 1}, 6.0f, {320, 2}, {322, 4}, 0.125f},
    };
    for (const Case& c : cases) {
        // The same camera serves all rows, so each row sets all five inputs; one left out would
        // keep the value of the row before.
        pp->referenceResolution = c.reference;
        pp->scaleMode = c.scale;
        pp->fillMode = c.fill;
        pp->subpixelPanning = c.subpixel;
        pp->viewportContainerSize = c.container;
        pp->UpdateViewportData();
        SCOPED_TRACE(::testing::Message()
                     << c.container.x << "x" << c.container.y << " mode " << int(c.scale));
        EXPECT_NEAR(pp->pixelRatio, c.ratio, 1e-5f);
        EXPECT_EQ(pp->visibleResolution().x, c.visible.x);
        EXPECT_EQ(pp->visibleResolution().y, c.visible.y);
        EXPECT_EQ(pp->renderResolution().x, c.render.x);
        EXPECT_EQ(pp->renderResolution().y, c.render.y);
        ASSERT_TRUE(camera->targetTexture);
        EXPECT_EQ(camera->targetTexture->width(), c.render.x);
        EXPECT_EQ(camera->targetTexture->height(), c.render.y);
        EXPECT_GE(camera->targetTexture->depthBufferBits(), 24);
        EXPECT_EQ(camera->targetTexture->filterMode, eng::FilterMode::Point);
        EXPECT_FLOAT_EQ(camera->orthographicSize, c.ortho);
    }
}

TEST_F(PP3DTest, NoContainerYetLeavesTheCameraAlone) {
    // No container size has been given, so the update makes no texture, yet the camera component
    // is still found.
    pp->UpdateViewportData();
    EXPECT_FALSE(camera->targetTexture);
    EXPECT_EQ(pp->cam(), camera);
}

TEST_F(PP3DTest, AThousandViewportUpdatesLeaveOneLiveTexture) {
    std::vector<std::weak_ptr<eng::RenderTexture>> made;
    for (int i = 0; i < 1000; ++i) {
        // The width cycles through 1280 to 1286, so the size keeps changing from one update to the
        // next.
        pp->viewportContainerSize = {1280.0f + static_cast<float>(i % 7), 720.0f};
        pp->UpdateViewportData();
        // Creating the texture here makes the later IsCreated checks meaningful: they tell
        // released memory from a texture that never had any.
        camera->targetTexture->Create();
        // Kept as weak pointers, so that this list does not itself hold the old textures alive.
        made.push_back(camera->targetTexture);
    }
    int alive = 0, created = 0;
    for (const auto& w : made) {
        if (auto t = w.lock()) {
            ++alive;
            created += t->IsCreated() ? 1 : 0;
        }
    }
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(created, 1);
    // A texture someone else still shows is released (its memory goes) even while it is referenced.
    auto shown = camera->targetTexture;
    // The size is unchanged here, but a direct call still replaces the texture; skipping an
    // unchanged size belongs to the per-frame path.
    pp->UpdateViewportData();
    EXPECT_FALSE(shown->IsCreated());
    EXPECT_NE(camera->targetTexture, shown);
}

TEST_F(PP3DTest, GridSnapsToWholeRenderPixelsInItsFrame) {
    PP3DGrid grid;
    EXPECT_THROW(
        {
            try {
                grid.SnapPosition({1, 2, 3});
            } catch (const std::logic_error& e) {
                // The inner catch checks the message, then rethrows so that EXPECT_THROW can still
                // check the type.
                EXPECT_STREQ(
                    e.what(),
                    "Tried to call SnapPositionToPixelGrid() without ever having used SetGrid() before.");
                throw;
            }
        },
        std::logic_error);
    grid.SetGrid(0.25f, eng::Quaternion::identity());
    struct Case {
        Vector3 in, out;
    };
    // Each coordinate is divided by 0.25, rounded and multiplied back: -0.3 is -1.2 steps, so
    // -0.25. The ties 0.5 and 1.5 go to 0 and 2, giving 0 and 0.5.
    const Case cases[] = {
        {{0.1f, 0.2f, -0.3f}, {0.0f, 0.25f, -0.25f}},
        {{0.125f, 0.375f, 0.0f}, {0.0f, 0.5f, 0.0f}},  // halves go to the even multiple
        {{-0.125f, 1.0f, 2.6f}, {0.0f, 1.0f, 2.5f}},
    };
    for (const Case& c : cases) EXPECT_TRUE(grid.SnapPosition(c.in) == c.out) << c.in.x << "," << c.in.y;
    // Two points within half a pixel of each other land on the same grid point.
    EXPECT_TRUE(grid.SnapPosition({1.01f, 2.0f, 0.0f}) == grid.SnapPosition({1.11f, 2.09f, 0.0f}));
    // In a turned frame the snap happens along the turned axes.
    grid.SetGrid(0.5f, eng::Quaternion::Euler(0, 90, 0));
    const Vector3 snapped = grid.SnapPosition({0.3f, 0.0f, 0.7f});
    // Undoing the rotation brings the point back into the grid's own axes, where its coordinates
    // must be multiples of 0.5. std::remainder measures to the nearest multiple, so a value just
    // below one also reads as near 0.
    const Vector3 local = eng::Quaternion::Inverse(grid.rotation) * snapped;
    EXPECT_NEAR(std::remainder(local.x, 0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(std::remainder(local.z, 0.5f), 0.0f, 1e-5f);
    // Offsets in pixels along the frame's x and y.
    grid.SetGrid(0.25f, eng::Quaternion::identity());
    // The difference is divided by the pixel size: 0.1 / 0.25 = 0.4 and -0.05 / 0.25 = -0.2. The
    // depth difference of 3 plays no part.
    EXPECT_TRUE(grid.GetPixelOffset({0, 0, 0}, {0.1f, -0.05f, 3.0f}) == Vector2(0.4f, -0.2f));
    EXPECT_EQ(PP3DGrid::CeilToEven(319.0f), 320);
    EXPECT_EQ(PP3DGrid::CeilToEven(333.4f), 334);
    // A step of 0 means no snapping: the value comes back unchanged.
    EXPECT_FLOAT_EQ(PP3DGrid::Snap(7.3f, 0.0f), 7.3f);
}

TEST_F(PP3DTest, CameraFollowsItsMountOnTheGridAndPublishesIt) {
    auto* mount = eng::GameObject::Create("Mount")->transform();
    // At 16 pixels per unit, 1.03 is 16.48 pixels. The camera snaps to pixel 16, which is x = 1,
    // and the remaining 0.48 becomes the pixel offset. The other two coordinates are already on
    // the grid.
    mount->SetPosition({1.03f, 2.0f, -3.0f});
    pp->cameraMount = mount;
    pp->viewportContainerSize = {1920, 1080};
    pp->UpdateViewportData();
    eng::PlayerLoop::RunFrame();
    // The static grid is a weak pointer, so it has to be locked before use.
    const auto grid = PP3DGrid::defaultGrid.lock();
    ASSERT_EQ(grid, pp->pixelGrid);
    EXPECT_FLOAT_EQ(grid->unitsPerPixel, 1.0f / 16.0f);
    EXPECT_TRUE(cameraObject->transform()->position() == Vector3(1.0f, 2.0f, -3.0f));
    EXPECT_NEAR(pp->pixelOffset().x, 0.48f, 1e-4f);
    // Without sub-pixel panning no offset; without snapping the camera sits on the mount.
    pp->subpixelPanning = false;
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(pp->pixelOffset() == Vector2());
    pp->pixelSnap = false;
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(cameraObject->transform()->position() == mount->position());
    // No longer the main camera: the default grid goes.
    cameraObject->tag = "Untagged";
    // The default grid disappears although the camera component still exists, so the tag counts
    // while frames run and not just at the start.
    eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(PP3DGrid::defaultGrid.lock());
}

TEST_F(PP3DTest, SnapperKeepsObjectsOnTheGridAndTurnsInStepsAtTheRateLimit) {
    pp->viewportContainerSize = {1920, 1080};
    pp->UpdateViewportData();
    auto* mount = eng::GameObject::Create("Vane Mount")->transform();
    auto* reference = eng::GameObject::Create("Reference")->transform();
    auto* vane = eng::GameObject::Create("Vane");
    auto* snapper = vane->AddComponent<PP3DSnapper>();
    snapper->mount = mount;
    auto settings = std::make_shared<PP3DSnapSettings>();
    settings->limitRotationUpdateRate = true;
    snapper->snapSettings = settings;
    // In pixels these are 8.16 and 3.2, which snap to 8 and 3, giving 0.5 and 0.1875.
    mount->SetPosition({0.51f, 0.0f, 0.2f});
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(vane->transform()->position() == Vector3(0.5f, 0.0f, 0.1875f));
    // With a reference the reference is snapped and the offset to it kept.
    reference->SetPosition({0.03f, 0.0f, 0.0f});
    snapper->optionalReferenceMount = reference;
    eng::PlayerLoop::RunFrame();
    // The reference's 0.48 pixels snap to 0, and the mount's offset of 0.51 - 0.03 is added
    // unsnapped. The vane itself may therefore sit off the grid, as its z of 0.2 shows.
    EXPECT_TRUE(vane->transform()->position() == Vector3(0.51f - 0.03f + 0.0f, 0.0f, 0.2f));
    snapper->optionalReferenceMount = nullptr;

    // A mount turning steadily for one second at 100 frames per second: the vane turns in 15-degree steps,
    // changing at most 15 times.
    int changes = 0;
    eng::Quaternion last = vane->transform()->rotation();
    for (int frame = 0; frame < 100; ++frame) {
        // 3.6 degrees a frame add up to 356.4, which passes through 24 steps of 15 degrees.
        // Without the limit the vane would change 24 times, so the bound of 15 below does test the
        // limiter.
        mount->SetRotation(eng::Quaternion::Euler(0.0f, 3.6f * static_cast<float>(frame), 0.0f));
        eng::PlayerLoop::RunFrame();
        const eng::Quaternion now = vane->transform()->rotation();
        // The small threshold keeps rounding noise in the quaternions from counting as a turn.
        if (eng::Quaternion::Angle(now, last) > 0.01f) ++changes;
        last = now;
        const float yaw = vane->transform()->eulerAngles().y;
        EXPECT_NEAR(std::remainder(yaw, 15.0f), 0.0f, 1e-3f) << frame;
    }
    EXPECT_LE(changes, 15);
    // The lower bound catches a vane that stands still or turns too rarely, which the upper bound
    // alone would accept.
    EXPECT_GE(changes, 10);
    // Without the limit the vane follows every frame's snapped angle.
    settings->limitRotationUpdateRate = false;
    // 52 / 15 = 3.47 rounds to 3 steps, so 45 degrees, and it must be reached within a single
    // frame. The snapper sees the changed flag because it shares the settings object.
    mount->SetRotation(eng::Quaternion::Euler(0.0f, 52.0f, 0.0f));
    eng::PlayerLoop::RunFrame();
    EXPECT_NEAR(vane->transform()->eulerAngles().y, 45.0f, 1e-3f);
}

TEST_F(PP3DTest, ContainerSizesTheCameraAndShowsItsPicture) {
    auto* canvasObject = eng::GameObject::Create("Canvas");
    auto* canvas = canvasObject->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvasObject->AddComponent<eng::RectTransform>();
    auto* containerObject = eng::GameObject::Create("Container", canvasObject->transform());
    auto* rect = containerObject->AddComponent<eng::RectTransform>();
    rect->sizeDelta = {1000, 560};
    auto* container = containerObject->AddComponent<PP3DViewportContainer>();
    container->pixelPerfectCamera = pp;
    container->SetupChildObjects();
    ASSERT_TRUE(container->viewportObject && container->renderObject);
    EXPECT_EQ(container->viewportObject->name, "PP3D Viewport");
    EXPECT_EQ(container->renderObject->name, "PP3D Render");
    EXPECT_EQ(container->renderObject->transform()->parent(), container->viewportObject->transform());
    EXPECT_FLOAT_EQ(container->viewportMaskImage->color.a, 0.003f);
    // Building again repairs rather than duplicates.
    container->SetupChildObjects();
    // One child is right, since the render object hangs under the viewport object and not under
    // the container.
    EXPECT_EQ(containerObject->transform()->childCount(), 1);

    pp->scaleMode = PP3DCamera::ScaleMode::PixelPerfect;
    pp->imageZoom = 2.0f;
    auto* mount = eng::GameObject::Create("Mount")->transform();
    mount->SetPosition({0.02f, 0.0f, 0.0f});
    pp->cameraMount = mount;
    // The frame carries the container's size to the camera and the camera's results back to the
    // container's rectangles, so no direct update call is needed.
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(pp->viewportContainerSize == Vector2(1000, 560));
    EXPECT_FLOAT_EQ(pp->pixelRatio, 3.0f);
    auto* maskRect = container->viewportObject->GetComponent<eng::RectTransform>();
    // The mask has the visible resolution and is scaled by the ratio: 320x180 at 3 covers 960x540
    // of the 1000x560 container.
    EXPECT_TRUE(maskRect->sizeDelta == Vector2(320, 180));
    EXPECT_TRUE(maskRect->transform()->localScale() == Vector3(3, 3, 3));
    auto* imageRect = container->renderObject->GetComponent<eng::RectTransform>();
    // The image takes the render size times the zoom: 322 x 2 = 644 and 182 x 2 = 364. It is
    // larger than the mask, which leaves room to shift it.
    EXPECT_TRUE(imageRect->sizeDelta == Vector2(644, 364));
    // The mount is 0.02 x 16 = 0.32 pixels off the grid. The image moves the opposite way, scaled
    // by the zoom, to -0.64.
    EXPECT_NEAR(imageRect->anchoredPosition.x, -2.0f * 0.02f * 16.0f, 1e-4f);
    EXPECT_EQ(container->renderImage->texture, camera->targetTexture);
    // A resize reaches the camera on the next frame; an unchanged size does not rebuild the texture.
    const auto texture = camera->targetTexture;
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(camera->targetTexture, texture);
    rect->sizeDelta = {1920, 1080};
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(pp->pixelRatio, 6.0f);
    // The render size is still 322x182 here; the changed container size alone brings a new
    // texture, so the image must be given it again.
    EXPECT_NE(camera->targetTexture, texture);
    EXPECT_EQ(container->renderImage->texture, camera->targetTexture);
}

}  // namespace
