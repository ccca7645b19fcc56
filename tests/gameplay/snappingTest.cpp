/*
 * Checks that snapping holds a pixel camera on a grid turned with the camera, while the displayed
 * picture shifts by the rounding remainder. Build wires camera, mount and picture together and
 * runs one frame, after which the tests either call the grid functions directly or move the mount
 * and run another frame. The fixture's pointers are valid only after Build.
 */
#include "gameplay/snapping.h"

#include "AreasTestSupport.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

namespace {

class SnappingTest : public oiltest::WorldTest {
protected:
    void Build(const eng::Vector3& cameraEuler) {
        eng::GameObject* cameraObject = eng::GameObject::Create("PixelCamera");
        cameraObject->transform()->SetEulerAngles(cameraEuler);
        camera = cameraObject->AddComponent<eng::Camera>();
        camera->orthographic = true;
        // An orthographic size is half the view height, so 12 units over 240 pixels give 0.05.
        camera->orthographicSize = 6.0f;  // 0.05 units per pixel
        mountObject = eng::GameObject::Create("Mount");
        picture = eng::GameObject::Create("Picture")->AddComponent<eng::RectTransform>();
        snap = cameraObject->AddComponent<snapping>();
        snap->pixelCamera = camera;
        snap->mount = mountObject->transform();
        snap->rawImage = picture;
        eng::PlayerLoop::RunFrame();
    }
    eng::Camera* camera = nullptr;
    eng::GameObject* mountObject = nullptr;
    eng::RectTransform* picture = nullptr;
    snapping* snap = nullptr;
};

TEST_F(SnappingTest, ThePictureIs240PixelsHighAndClearsToTransparentBlack) {
    Build({0.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(snap->unitsPerPixel, 0.05f);
    EXPECT_EQ(camera->clearFlags, eng::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera->backgroundColor, eng::Color(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(SnappingTest, GridSnappingRoundsHalvesToEven) {
    Build({0.0f, 0.0f, 0.0f});
    // No frame runs after this, so the direct calls below work with whole-number grid steps.
    snap->unitsPerPixel = 1.0f;
    EXPECT_EQ(snap->SnapPositionInGridSpace({2.5f, 3.5f, -0.5f}), eng::Vector3(2.0f, 4.0f, -0.0f));
    EXPECT_EQ(snap->SnapPositionInGridSpace({2.51f, 3.49f, 7.0f}), eng::Vector3(3.0f, 3.0f, 7.0f));
    // A zero pixel size leaves no grid to divide by: positions pass through unchanged and the
    // offset is zero, not infinite or NaN.
    snap->unitsPerPixel = 0.0f;
    EXPECT_EQ(snap->SnapPositionInGridSpace({2.51f, 3.49f, 7.0f}), eng::Vector3(2.51f, 3.49f, 7.0f));
    EXPECT_EQ(snap->GetPixelOffset({0, 0, 0}, {1, 1, 1}), eng::Vector2(0.0f, 0.0f));
}

TEST_F(SnappingTest, TheCameraFollowsTheMountOnItsOwnGridAndThePictureTakesTheRemainder) {
    Build({30.0f, 0.0f, 0.0f});
    // The pitch leaves x alone, so x is easy to follow: 1.0126 / 0.05 = 20.252 rounds to 20, the
    // camera goes to 1.0, and the picture's x offset is about -0.252 pixels.
    mountObject->transform()->SetPosition({1.0126f, 10.0f, -16.5f});
    eng::PlayerLoop::RunFrame();
    const eng::Vector3 snapped = camera->transform()->position();
    const eng::Vector3 grid = snap->WorldToGridSpace(snapped);
    for (float v : {grid.x, grid.y, grid.z}) EXPECT_NEAR(v / 0.05f, std::nearbyint(v / 0.05f), 1e-3f);
    // Rounding moves each axis by at most 0.025, so the distance is at most 0.025 times the root
    // of 3, about 0.043.
    EXPECT_LT(eng::Vector3::Distance(snapped, mountObject->transform()->position()), 0.05f);
    // The picture moves by what snapping left out, in render pixels.
    const eng::Vector2 offset = picture->anchoredPosition;
    const eng::Vector3 a = snap->WorldToGridSpace(mountObject->transform()->position());
    EXPECT_NEAR(offset.x, (grid.x - a.x) / 0.05f, 1e-3f);
    EXPECT_NEAR(offset.y, (grid.y - a.y) / 0.05f, 1e-3f);
    EXPECT_LE(std::abs(offset.x), 0.5f + 1e-3f);
    // Round trip through grid space.
    const eng::Vector3 p{3.0f, -2.0f, 7.0f};
    const eng::Vector3 back = snap->GridToWorldSpace(snap->WorldToGridSpace(p));
    EXPECT_NEAR(back.x, p.x, 1e-5f);
    EXPECT_NEAR(back.z, p.z, 1e-5f);
}

}  // namespace
