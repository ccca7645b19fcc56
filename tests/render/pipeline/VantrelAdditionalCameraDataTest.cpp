// The pixel-art camera's numbers: pixel ratio, visible and render resolution, units per pixel, the blended
// projection and the offsets.

#include "render/pipeline/VantrelAdditionalCameraData.h"

#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/Snapper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using rendertest::RenderTest;
using vantrel::FillMode;
using vantrel::ScaleMode;
using vantrel::VantrelAdditionalCameraData;

// The usual course here is to build the camera and its component, set public fields, run
// UpdateViewportData and read the results from the getters or the camera. A field changed after
// MakeData needs another update before its effect is checked.
class CameraDataTest : public RenderTest {
protected:
    // The camera gets its screen size before the component is added, and is kept in the fixture so
    // that a test can alter its planes, position or projection mode afterwards.
    VantrelAdditionalCameraData* MakeData(int width, int height) {
        camera = MakeCamera(width, height);
        return camera->gameObject()->AddComponent<VantrelAdditionalCameraData>();
    }
    eng::Camera* camera = nullptr;
};

// The ratio is the smaller of 1920 / 320 and 1080 / 180, both 6. The render resolution is the
// visible 320 x 180 plus two pixels on each axis, and 16 pixels per unit give 1/16 unit per pixel.
TEST_F(CameraDataTest, DefaultsGive322By182) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    data->UpdateViewportData();
    EXPECT_FLOAT_EQ(data->pixelRatio(), 6.0f);
    EXPECT_EQ(data->visibleResolution(), eng::Vector2Int(320, 180));
    EXPECT_EQ(data->renderResolution(), eng::Vector2Int(322, 182));
    EXPECT_FLOAT_EQ(data->unitsPerPixel(), 1.0f / 16.0f);
}

// The getter adds the component when the camera has none, and its numbers must be ready without a
// call to UpdateViewportData. The second call must return the same component instead of adding
// another.
TEST_F(CameraDataTest, DataAddedToACameraHasItsNumbersAtOnce) {
    camera = MakeCamera(1920, 1080);
    VantrelAdditionalCameraData* data = vantrel::CameraExtensions::GetVantrelAdditionalCameraData(*camera);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->renderResolution(), eng::Vector2Int(322, 182));
    EXPECT_EQ(vantrel::CameraExtensions::GetVantrelAdditionalCameraData(*camera), data);
}

// One screen with its expected numbers. The reference resolution is not part of the case, so each
// row relies on the default 320 x 180.
struct RatioCase {
    int width;
    int height;
    ScaleMode scale;
    FillMode fill;
    float ratio;
    int visibleX;
    int visibleY;
};

class CameraDataRatioTest : public CameraDataTest, public ::testing::WithParamInterface<RatioCase> {};

TEST_P(CameraDataRatioTest, RatioAndResolutions) {
    const RatioCase& c = GetParam();
    VantrelAdditionalCameraData* data = MakeData(c.width, c.height);
    data->scaleMode = c.scale;
    data->fillMode = c.fill;
    // The modes were set after the component was added, so the numbers have to be computed again
    // with them.
    data->UpdateViewportData();
    EXPECT_NEAR(data->pixelRatio(), c.ratio, 1e-5f);
    EXPECT_EQ(data->visibleResolution(), eng::Vector2Int(c.visibleX, c.visibleY));
    // The two extra pixels are added after filling, whatever the modes: 400 x 180 visible is
    // rendered at 402 x 182.
    EXPECT_EQ(data->renderResolution(), eng::Vector2Int(c.visibleX + 2, c.visibleY + 2));
}

// The ratio starts as the smaller of width / 320 and height / 180; PixelPerfect rounds it down and
// Disabled uses 1. A filled axis then shows screen size / ratio pixels, while an unfilled one
// keeps its reference size. For 800 x 600 the ratio is min(2.5, 3.33) = 2.5, so filling the height
// shows 600 / 2.5 = 240 rows; PixelPerfect lowers the ratio to 2 and shows 300.
INSTANTIATE_TEST_SUITE_P(
    Screens, CameraDataRatioTest,
    ::testing::Values(RatioCase{1920, 1080, ScaleMode::Continuous, FillMode::Both, 6.0f, 320, 180},
                      RatioCase{2400, 1080, ScaleMode::Continuous, FillMode::None, 6.0f, 320, 180},
                      RatioCase{2400, 1080, ScaleMode::PixelPerfect, FillMode::None, 6.0f, 320, 180},
                      RatioCase{2400, 1080, ScaleMode::Continuous, FillMode::Width, 6.0f, 400, 180},
                      RatioCase{2400, 1080, ScaleMode::Continuous, FillMode::Height, 6.0f, 320, 180},
                      RatioCase{2400, 1080, ScaleMode::Continuous, FillMode::Both, 6.0f, 400, 180},
                      RatioCase{1000, 600, ScaleMode::PixelPerfect, FillMode::None, 3.0f, 320, 180},
                      RatioCase{1000, 600, ScaleMode::Continuous, FillMode::None, 3.125f, 320, 180},
                      // 1000 / (3 × 320) × 320 = 333.3 → 334; 600 / (3 × 180) × 180 = 200.
                      RatioCase{1000, 600, ScaleMode::PixelPerfect, FillMode::Both, 3.0f, 334, 200},
                      RatioCase{1000, 600, ScaleMode::Continuous, FillMode::Both, 3.125f, 320, 192},
                      RatioCase{800, 600, ScaleMode::PixelPerfect, FillMode::None, 2.0f, 320, 180},
                      RatioCase{800, 600, ScaleMode::Continuous, FillMode::None, 2.5f, 320, 180},
                      RatioCase{800, 600, ScaleMode::PixelPerfect, FillMode::Height, 2.0f, 320, 300},
                      RatioCase{800, 600, ScaleMode::Continuous, FillMode::Height, 2.5f, 320, 240},
                      RatioCase{800, 600, ScaleMode::Disabled, FillMode::None, 1.0f, 320, 180},
                      RatioCase{800, 600, ScaleMode::Disabled, FillMode::Both, 1.0f, 800, 600},
                      // A screen smaller than the reference: the ratio is raised to 1.
                      RatioCase{200, 100, ScaleMode::Continuous, FillMode::None, 1.0f, 320, 180}));

// The rounded value is written back into the public field, so 321 x 181 reads as 322 x 182
// afterwards. The two extra pixels come on top of that, which keeps the render resolution even
// too.
TEST_F(CameraDataTest, ReferenceResolutionIsRoundedUpToEven) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    data->referenceResolution = {321, 181};
    data->UpdateViewportData();
    EXPECT_EQ(data->referenceResolution, eng::Vector2Int(322, 182));
    EXPECT_EQ(data->renderResolution(), eng::Vector2Int(324, 184));
}

// Zero or negative sizes would make the ratio's divisions meaningless. With 2 x 2 the ratio is
// min(640 / 2, 360 / 2) = 180.
TEST_F(CameraDataTest, ReferenceResolutionBelowTwoIsClampedToTwo) {
    VantrelAdditionalCameraData* data = MakeData(640, 360);
    data->referenceResolution = {0, -5};
    data->UpdateViewportData();
    EXPECT_EQ(data->referenceResolution, eng::Vector2Int(2, 2));
    EXPECT_TRUE(std::isfinite(data->pixelRatio()));
    EXPECT_FLOAT_EQ(data->pixelRatio(), 180.0f);
}

// An even whole number stays as it is, an odd one goes up by one, and a fraction is rounded up
// first: 333.3 becomes 334, which is already even.
TEST_F(CameraDataTest, CeilToEven) {
    EXPECT_EQ(VantrelAdditionalCameraData::CeilToEven(320.0f), 320);
    EXPECT_EQ(VantrelAdditionalCameraData::CeilToEven(321.0f), 322);
    EXPECT_EQ(VantrelAdditionalCameraData::CeilToEven(179.0f), 180);
    EXPECT_EQ(VantrelAdditionalCameraData::CeilToEven(333.3f), 334);
}

// Units per pixel is 1 / (pixelsPerUnit × renderZoom): 16 × 2 gives 1/32. The zoom goes back to 1
// before the second half so that 24 pixels per unit is tested alone.
TEST_F(CameraDataTest, RenderZoomScalesUnitsPerPixel) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    data->renderZoom = 2.0f;
    data->UpdateViewportData();
    EXPECT_FLOAT_EQ(data->unitsPerPixel(), 1.0f / 32.0f);
    data->renderZoom = 1.0f;
    data->pixelsPerUnit = 24;
    data->UpdateViewportData();
    EXPECT_FLOAT_EQ(data->unitsPerPixel(), 1.0f / 24.0f);
}

TEST_F(CameraDataTest, BlendZeroIsAPureOrthographicProjection) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 1000.0f;
    data->UpdateViewportData();
    EXPECT_TRUE(camera->orthographic);
    // Half the view height in units, taken from the 182 rendered rows and not the 180 visible
    // ones, so the projection covers the extra pixels as well.
    const float h = 182.0f / 16.0f * 0.5f;  // 5.6875
    const eng::Matrix4x4 expected =
        eng::Matrix4x4::Ortho(-h * 322.0f / 182.0f, h * 322.0f / 182.0f, -h, h, 0.3f, 1000.0f);
    const eng::Matrix4x4 projection = camera->projectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(projection.m[i], expected.m[i]) << "element " << i;
    EXPECT_FLOAT_EQ(projection(1, 1), 1.0f / h);
    EXPECT_FLOAT_EQ(projection(3, 3), 1.0f);
}

// The matrix is mixed by blend⁴, which stays near orthographic for small blends, whereas the z
// offset uses 1 − (1 − blend)⁴ and covers most of its way early. The expected matrices use near
// 0.3 and far 1000, which the camera must have without being told here.
TEST_F(CameraDataTest, BlendHalfMixesTheMatricesByTheQuarticCurve) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    data->orthoZOffset = -10.0f;
    data->perspectiveZOffset = -20.0f;
    data->orthoToPerspectiveBlend = 0.5f;
    data->UpdateViewportData();
    EXPECT_FALSE(camera->orthographic);
    const float h = 5.6875f;
    const float aspect = 322.0f / 182.0f;
    const eng::Matrix4x4 ortho = eng::Matrix4x4::Ortho(-h * aspect, h * aspect, -h, h, 0.3f, 1000.0f);
    const eng::Matrix4x4 perspective = eng::Matrix4x4::Perspective(90.0f, aspect, 0.3f, 1000.0f);
    const float t = 0.0625f;  // 0.5⁴
    const eng::Matrix4x4 projection = camera->projectionMatrix();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(projection.m[i], ortho.m[i] + t * (perspective.m[i] - ortho.m[i]), 1e-6f)
            << "element " << i;
    }
    // The perspective part shows in the w row: -t (from the perspective's -1) and 1 - t.
    EXPECT_NEAR(projection(3, 2), -t, 1e-6f);
    EXPECT_NEAR(projection(3, 3), 1.0f - t, 1e-6f);
    // z = ortho + s × (persp − ortho), s = 1 − 0.5⁴ = 0.9375.
    EXPECT_NEAR(camera->transform()->localPosition().z, -10.0f + 0.9375f * -10.0f, 1e-5f);
}

// The blend has to be limited to 1 before the curves are applied. Unlimited, 2 would weight the
// matrix by 2⁴ = 16, and 1 − (1 − 2)⁴ = 0 would put the camera at the orthographic offset of 1
// instead of 5.
TEST_F(CameraDataTest, BlendAboveOneIsThePerspectiveEnd) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    data->orthoZOffset = 1.0f;
    data->perspectiveZOffset = 5.0f;
    data->orthoToPerspectiveBlend = 2.0f;
    data->UpdateViewportData();
    const eng::Matrix4x4 perspective = eng::Matrix4x4::Perspective(90.0f, 322.0f / 182.0f, 0.3f, 1000.0f);
    const eng::Matrix4x4 projection = camera->projectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(projection.m[i], perspective.m[i], 1e-6f);
    EXPECT_FLOAT_EQ(camera->transform()->localPosition().z, 5.0f);
}

TEST_F(CameraDataTest, PhysicalPerspectiveCameraKeepsItsProjection) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    camera->orthographic = false;
    camera->usePhysicalProperties = true;
    // Clears any custom matrix set before this point, so one found below can only come from the
    // update that follows.
    camera->ResetProjectionMatrix();
    data->UpdateViewportData();
    EXPECT_FALSE(camera->hasCustomProjection());
    EXPECT_FALSE(camera->orthographic);
    EXPECT_FLOAT_EQ(data->unitsPerPixel(), 1.0f / 16.0f);
}

TEST_F(CameraDataTest, OffsetsAreZeroWithoutSnapperOrInPerspective) {
    VantrelAdditionalCameraData* data = MakeData(1920, 1080);
    // Both offsets are less than one pixel (1/16 = 0.0625 unit), so the position is off the pixel
    // grid and a zero result is not merely the remainder of an aligned camera.
    camera->transform()->SetPosition({0.01f, 0.02f, 0.0f});
    data->UpdateViewportData();
    EXPECT_EQ(data->pixelOffset(), eng::Vector2::zero());
    data->snapper = camera->gameObject()->AddComponent<vantrel::Snapper>();
    // With a snapper present, a blend above zero alone must keep both offsets at zero.
    data->orthoToPerspectiveBlend = 0.25f;
    data->UpdateViewportData();
    EXPECT_EQ(data->pixelOffset(), eng::Vector2::zero());
    EXPECT_EQ(data->pixelOffsetFromWorldOrigin(), eng::Vector2::zero());
}

// DestroyVolumeStack puts the stack into a pool shared by all cameras rather than freeing it. The
// count of before + 1 relies on the first UpdateVolumeStack creating a stack; one taken from the
// pool would only bring the count back to before.
TEST_F(CameraDataTest, OwnVolumeStacksComeFromAndGoBackToThePool) {
    VantrelAdditionalCameraData* data = MakeData(640, 360);
    const std::size_t before = VantrelAdditionalCameraData::cachedVolumeStackCount();
    vantrel::CameraExtensions::UpdateVolumeStack(*camera, data);
    ASSERT_NE(data->volumeStack(), nullptr);
    eng::VolumeStack* stack = data->volumeStack();
    vantrel::CameraExtensions::DestroyVolumeStack(*camera, data);
    EXPECT_EQ(data->volumeStack(), nullptr);
    EXPECT_EQ(VantrelAdditionalCameraData::cachedVolumeStackCount(), before + 1);
    vantrel::CameraExtensions::UpdateVolumeStack(*camera, data);
    EXPECT_EQ(data->volumeStack(), stack);  // the pooled one is reused
    // Rendering gives the own stack back before evaluating the main stack.
    vantrel::CameraExtensions::UpdateVolumeFramework(*camera, data);
    EXPECT_EQ(data->volumeStack(), nullptr);
}

}  // namespace
