// Pixel-grid snapping: grid arithmetic, rotation snapping, the snap and unsnap round, and snapper conflicts.

#include "render/pipeline/Snapping.h"

#include "engine/core/Reflection.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::Quaternion;
using eng::Vector3;
using rendertest::RenderTest;
using vantrel::CameraSnapInput;
using vantrel::PixelArtSnapSettings;
using vantrel::Snapper;
using vantrel::Snapping;
using vantrel::VantrelAdditionalCameraData;

// Tests snapping on two levels: the grid functions alone, fed by a hand-built CameraSnapInput, and
// Snapper components moved in a live scene. In the scene tests SnapAllSnappers stores each pose
// and moves the object, and UnsnapAllSnappers puts the stored pose back, so the two are called as
// a pair around what would be a render. Positions are written as multiples of this step so that
// the expected values read as step counts. The scene tests also rely on the default camera data
// giving the same step of 1/16.
constexpr float kUpp = 1.0f / 16.0f;  // exactly representable, so grid steps are exact

// Both matrices and the angles come from one quaternion, so they cannot disagree. A caller that
// changes one of them alone would describe a camera that does not exist.
CameraSnapInput InputFor(const Quaternion& rotation, float upp = kUpp) {
    CameraSnapInput input;
    input.unitsPerPixel = upp;
    input.rotationMatrix = eng::Matrix4x4::Rotate(rotation);
    input.rotationMatrixInverted = eng::Matrix4x4::Rotate(Quaternion::Inverse(rotation));
    input.eulerAngles = rotation.eulerAngles();
    return input;
}

TEST(SnapTest, HalvesGoToTheEvenStep) {
    struct Case {
        float steps;
        float expected;
    };
    // Ties separate this rule from rounding half up: 2.5 goes down to 2 and 3.5 goes up to 4. The
    // step is a power of two, so 2.5 steps is exactly 0.15625 and a real tie; 2.4 and 2.6 are
    // ordinary rounding.
    const Case cases[] = {{2.5f, 2.0f}, {3.5f, 4.0f}, {-2.5f, -2.0f},
                          {2.4f, 2.0f}, {2.6f, 3.0f}, {0.5f, 0.0f}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(Snapping::Snap(c.steps * kUpp, kUpp), c.expected * kUpp) << c.steps << " steps";
        // The sign of the step must not matter: a grid of -1/16 has the same points as one of
        // 1/16.
        EXPECT_FLOAT_EQ(Snapping::Snap(c.steps * kUpp, -kUpp), c.expected * kUpp) << "negative step";
    }
    // A step of zero means no grid, so the value comes back unchanged instead of being divided by
    // zero.
    EXPECT_FLOAT_EQ(Snapping::Snap(0.123f, 0.0f), 0.123f);
}

TEST(SnapTest, CameraAlignedGridOfAnUnrotatedCamera) {
    // With no rotation the camera axes are the world axes, so each coordinate snaps by itself:
    // 2.5, 3.5 and 0.3 steps become 2, 4 and 0. Depth is snapped as well.
    const CameraSnapInput input = InputFor(Quaternion::identity());
    const Vector3 snapped =
        Snapping::SnapPositionCameraAligned3dGrid(input, {2.5f * kUpp, 3.5f * kUpp, 0.3f * kUpp});
    EXPECT_FLOAT_EQ(snapped.x, 2.0f * kUpp);
    EXPECT_FLOAT_EQ(snapped.y, 4.0f * kUpp);
    EXPECT_FLOAT_EQ(snapped.z, 0.0f);
}

TEST(SnapTest, CameraAlignedGridFollowsTheCameraRotation) {
    const Quaternion rotation = Quaternion::Euler(30.0f, 45.0f, 0.0f);
    const CameraSnapInput input = InputFor(rotation);
    // The point is chosen in camera space, turned into world space for the call, and the result is
    // turned back, so the steps can be read directly. Its depth of 10 steps is already on the grid
    // and must stay there.
    const Vector3 cameraSpace{2.5f * kUpp, 3.5f * kUpp, 10.0f * kUpp};
    const Vector3 snapped = Snapping::SnapPositionCameraAligned3dGrid(input, rotation * cameraSpace);
    const Vector3 back = Quaternion::Inverse(rotation) * snapped;
    EXPECT_NEAR(back.x, 2.0f * kUpp, 1e-5f);
    EXPECT_NEAR(back.y, 4.0f * kUpp, 1e-5f);
    EXPECT_NEAR(back.z, 10.0f * kUpp, 1e-5f);
}

TEST(SnapTest, YawAlignedScaledGridAtThirtyDegreesPitch) {
    const Quaternion rotation = Quaternion::Euler(30.0f, 90.0f, 0.0f);
    const CameraSnapInput input = InputFor(rotation);
    const float cosPitch = std::cos(30.0f * eng::Mathf::Deg2Rad);
    const float sinPitch = std::sin(30.0f * eng::Mathf::Deg2Rad);
    // Seen from a camera pitched by p, a vertical length shrinks by cos p on screen and a length
    // along the ground heading by sin p. Dividing the step by these makes one grid step cover one
    // pixel: 0.0722 × 0.866 is 0.0625 again.
    const float vertical = kUpp / cosPitch;  // about 0.0722
    const float depth = kUpp / sinPitch;     // 0.125
    // In the yaw-aligned frame: x right, y up, z along the camera's ground heading.
    const Vector3 aligned{2.6f * kUpp, 1.4f * vertical, 2.5f * depth};
    // Only the yaw is applied, since this grid stays upright and the pitch enters through the step
    // sizes alone.
    const Vector3 world = Quaternion::Euler(0.0f, 90.0f, 0.0f) * aligned;
    const Vector3 snapped = Snapping::SnapPositionCameraYAlignedScaled3dGrid(input, world);
    const Vector3 back = Quaternion::Euler(0.0f, -90.0f, 0.0f) * snapped;
    // 2.6, 1.4 and 2.5 steps become 3, 1 and 2, each counted in its own step size.
    EXPECT_NEAR(back.x, 3.0f * kUpp, 1e-5f);
    EXPECT_NEAR(back.y, 1.0f * vertical, 1e-5f);
    EXPECT_NEAR(back.z, 2.0f * depth, 1e-4f);
}

// Adds a camera with up-to-date viewport data and default snap settings to the fresh world. The
// settings are passed to SnapAllSnappers as the camera-wide choice, which a snapper can replace
// with its own. The camera and data pointers belong to the scene and are not freed here.
class SnapperTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        camera = MakeCamera(1920, 1080);
        data = camera->gameObject()->AddComponent<VantrelAdditionalCameraData>();
        data->UpdateViewportData();
        settings = std::make_shared<PixelArtSnapSettings>();
    }

    Snapper* MakeSnapper(const Vector3& position, eng::Transform* parent = nullptr) {
        auto* go = eng::GameObject::Create("Snapped", parent);
        // Placed before the Snapper is added, so the component is enabled on an object that
        // already has its final position. The position is a world position even when there is a
        // parent.
        go->transform()->SetPosition(position);
        return go->AddComponent<Snapper>();
    }

    eng::Camera* camera = nullptr;
    VantrelAdditionalCameraData* data = nullptr;
    std::shared_ptr<PixelArtSnapSettings> settings;
};

TEST_F(SnapperTest, ScaledModeUsesTheAlignedGridNearRightAngles) {
    settings->pixelSnapMode = vantrel::PixelSnapMode::CameraYAlignedScaled3dGrid;
    Snapper* snapper = MakeSnapper({0.7f * kUpp, 0.3f * kUpp, 0.4f * kUpp});
    struct Case {
        float pitch;
        bool scaled;
    };
    // The scaled grid divides by the sine and cosine of the pitch, so its steps grow without limit
    // near 0 and 90 degrees; at 3 degrees a depth step is already about 19 pixels. The aligned
    // grid takes over there. The range is not symmetric: 92 falls back, while 88, just as near to
    // 90, stays scaled.
    const Case cases[] = {{3.0f, false}, {5.0f, false}, {92.0f, false}, {30.0f, true}, {88.0f, true}};
    for (const Case& c : cases) {
        const CameraSnapInput input = InputFor(Quaternion::Euler(c.pitch, 0.0f, 0.0f));
        const Vector3 p = snapper->transform()->position();
        // The expected value comes from the grid functions themselves, so this test covers only
        // the choice between them; their arithmetic is tested above.
        const Vector3 expected = c.scaled ? Snapping::SnapPositionCameraYAlignedScaled3dGrid(input, p)
                                          : Snapping::SnapPositionCameraAligned3dGrid(input, p);
        const Vector3 got = Snapping::GetSnappedPosition(*snapper, *settings, input);
        EXPECT_NEAR(got.x, expected.x, 1e-6f) << "pitch " << c.pitch;
        EXPECT_NEAR(got.y, expected.y, 1e-6f) << "pitch " << c.pitch;
        EXPECT_NEAR(got.z, expected.z, 1e-6f) << "pitch " << c.pitch;
    }
}

TEST_F(SnapperTest, RotationSnapsOnlyAxesWithAnIncrement) {
    // Increments of zero and below switch an axis off, so x and z come back as given.
    const Vector3 snapped = Snapping::SnapRotationEuler({10.0f, 22.5f, 33.0f}, {0.0f, 45.0f, -5.0f});
    EXPECT_FLOAT_EQ(snapped.x, 10.0f);
    EXPECT_FLOAT_EQ(snapped.y, 0.0f);  // 22.5 is half of 45: to the even multiple, 0
    EXPECT_FLOAT_EQ(snapped.z, 33.0f);
    // 67.5 is 1.5 times 45, again a tie, and the even multiple is 2, giving 90.
    EXPECT_FLOAT_EQ(Snapping::SnapRotationEuler({0.0f, 67.5f, 0.0f}, {0.0f, 45.0f, 0.0f}).y, 90.0f);
}

TEST_F(SnapperTest, SnapMovesByTheBlendAndUnsnapRestores) {
    Snapper* snapper = MakeSnapper({2.5f * kUpp, 3.5f * kUpp, 0.0f});
    const Vector3 original = snapper->transform()->position();
    struct Case {
        float blend;
        float x;
        float y;
    };
    // The blend runs from the original to the snapped position: x goes from 2.5 to 2, so half way
    // is 2.25, and y from 3.5 to 4 gives 3.75. A blend of 3 acts like 1, so values above the range
    // do not overshoot.
    const Case cases[] = {{1.0f, 2.0f, 4.0f}, {0.5f, 2.25f, 3.75f}, {0.0f, 2.5f, 3.5f}, {3.0f, 2.0f, 4.0f}};
    for (const Case& c : cases) {
        data->pixelSnapBlendT = c.blend;
        Snapping::SnapAllSnappers(settings, *data, *camera);
        EXPECT_FLOAT_EQ(snapper->transform()->position().x, c.x * kUpp) << "blend " << c.blend;
        EXPECT_FLOAT_EQ(snapper->transform()->position().y, c.y * kUpp) << "blend " << c.blend;
        // The stored pose is the original one whatever the blend, which lets the unsnap below
        // restore it exactly and start the next round from the same place.
        EXPECT_EQ(snapper->unsnappedPosition, original);
        Snapping::UnsnapAllSnappers(settings, *data);
        EXPECT_EQ(snapper->transform()->position(), original);
    }
}

TEST_F(SnapperTest, UnsnapGivesBackTheExactPoseOfAChild) {
    auto* parent = eng::GameObject::Create("Parent");
    parent->transform()->SetPosition({0.3f, 1.7f, -2.9f});
    parent->transform()->SetRotation(Quaternion::Euler(13.0f, 37.0f, 5.0f));
    // A rotated parent with uneven scale makes any trip from world to local space round off. If
    // unsnapping worked the local position out again from the world one, the child would drift a
    // little with each frame, so the checks use exact equality.
    parent->transform()->SetLocalScale({1.3f, 0.7f, 2.1f});
    Snapper* child = MakeSnapper({0.0f, 0.0f, 0.0f}, parent->transform());
    child->transform()->SetLocalPosition({0.123f, 0.456f, 0.789f});
    const Vector3 world = child->transform()->position();
    const Vector3 local = child->transform()->localPosition();
    Snapping::SnapAllSnappers(settings, *data, *camera);
    Snapping::UnsnapAllSnappers(settings, *data);
    EXPECT_EQ(child->transform()->localPosition().x, local.x);  // bit for bit
    EXPECT_EQ(child->transform()->localPosition().y, local.y);
    EXPECT_EQ(child->transform()->localPosition().z, local.z);
    EXPECT_EQ(child->transform()->position().x, world.x);
}

TEST_F(SnapperTest, RotationSnapHonoursTheCameraSwitch) {
    settings->enableRotationSnap = true;
    settings->rotationSnapIncrements = {0.0f, 45.0f, 0.0f};
    Snapper* snapper = MakeSnapper(Vector3::zero());
    snapper->transform()->SetRotation(Quaternion::Euler(0.0f, 50.0f, 0.0f));
    data->pixelSnapBlendT = 0.0f;  // rotations still snap
    Snapping::SnapAllSnappers(settings, *data, *camera);
    // 50 / 45 is about 1.11, so the nearest multiple is 45.
    EXPECT_NEAR(snapper->transform()->eulerAngles().y, 45.0f, 1e-3f);
    Snapping::UnsnapAllSnappers(settings, *data);
    EXPECT_NEAR(snapper->transform()->eulerAngles().y, 50.0f, 1e-3f);
    // The settings still enable rotation snapping, so the camera's switch alone must be able to
    // stop it. The unsnap above has already put the angle back to 50.
    data->allowRotationSnap = false;
    Snapping::SnapAllSnappers(settings, *data, *camera);
    EXPECT_NEAR(snapper->transform()->eulerAngles().y, 50.0f, 1e-3f);
}

TEST_F(SnapperTest, DisabledSnapperKeepsItsPoseButHasItStored) {
    Snapper* snapper = MakeSnapper({2.5f * kUpp, 0.0f, 0.0f});
    snapper->SetEnabled(false);
    // Moved after being disabled, so finding 3.5 steps in the stored position shows that
    // SnapAllSnappers wrote it and that it is not left over from the 2.5 at creation.
    snapper->transform()->SetPosition({3.5f * kUpp, 0.0f, 0.0f});
    Snapping::SnapAllSnappers(settings, *data, *camera);
    EXPECT_FLOAT_EQ(snapper->transform()->position().x, 3.5f * kUpp);
    EXPECT_FLOAT_EQ(snapper->unsnappedPosition.x, 3.5f * kUpp);
}

TEST_F(SnapperTest, SnapperWithoutSettingsIsLeftAlone) {
    Snapper* snapper = MakeSnapper({2.5f * kUpp, 0.0f, 0.0f});
    Snapping::SnapAllSnappers(nullptr, *data, *camera);
    EXPECT_FLOAT_EQ(snapper->transform()->position().x, 2.5f * kUpp);
    // The snapper's own settings are enough to snap it, even though the camera-wide ones passed
    // below are still null.
    snapper->snapSettingsOverride = settings;
    Snapping::SnapAllSnappers(nullptr, *data, *camera);
    EXPECT_FLOAT_EQ(snapper->transform()->position().x, 2.0f * kUpp);
}

TEST_F(SnapperTest, BoundsOriginModeBringsTheBoundsCentreOntoTheGrid) {
    settings->pixelPixelSnapPositionUsed = vantrel::PixelSnapPosition::RendererBoundsOrigin;
    Snapper* snapper = MakeSnapper({0.0f, 0.0f, 0.0f});
    auto mesh = std::make_shared<eng::Mesh>("Quad");
    // The vertices span 0.1 to 0.3 on x and y, so the bounds centre is at 0.2, away from the
    // object's origin at 0.
    const Vector3 vertices[] = {{0.1f, 0.1f, 0.0f}, {0.3f, 0.3f, 0.0f}, {0.3f, 0.1f, 0.0f}};
    mesh->SetVertices(vertices);
    const int triangle[] = {0, 1, 2};
    mesh->SetTriangles(triangle, 0);
    snapper->gameObject()->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
    // The renderer is added after the Snapper, so it is handed over by hand for the bounds to be
    // found.
    snapper->render = snapper->gameObject()->AddComponent<eng::MeshRenderer>();
    const CameraSnapInput input = InputFor(Quaternion::identity());
    const Vector3 snapped = Snapping::GetSnappedPosition(*snapper, *settings, input);
    // The object has no rotation or scale, so its new centre is the new position plus 0.2. The
    // centre goes from 0.2 to 3 steps, 0.1875, which moves the object to -0.0125: the origin
    // itself ends off the grid.
    const Vector3 centre = snapped + Vector3(0.2f, 0.2f, 0.0f);
    EXPECT_NEAR(centre.x, Snapping::Snap(0.2f, kUpp), 1e-6f);  // 3.2 steps → 3
    EXPECT_NEAR(centre.y, Snapping::Snap(0.2f, kUpp), 1e-6f);
}

TEST_F(SnapperTest, ConflictingSnappersDisableThemselvesWithBothWarnings) {
    Snapper* parent = MakeSnapper(Vector3::zero());
    // The parent had no child when it was enabled, so only the child can notice the conflict at
    // this point.
    Snapper* child = MakeSnapper(Vector3::zero(), parent->transform());
    EXPECT_FALSE(child->enabled());  // its parents check fails as it is enabled
    eng::PlayerLoop::RunFrame();     // the parent's start runs its children check
    EXPECT_FALSE(parent->enabled());
    EXPECT_FALSE(child->enabled());
    EXPECT_TRUE(parent->_conflictingSnappersDetected);
    EXPECT_TRUE(child->_conflictingSnappersDetected);
    const std::string childrenWarning =
        "The children of this Snapper also contain Snapper components. This behaviour is not supported. The "
        "affected Snapper will be disabled to prevent destructive transforms.";
    const std::string parentsWarning =
        "The parents of this Snapper also contain Snapper components. This behaviour is not supported. The "
        "affected Snapper will be disabled to prevent destructive transforms.";
    // Looks only for the presence of each text, so neither the order of the warnings nor repeats
    // matter.
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), childrenWarning), warnings.end());
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), parentsWarning), warnings.end());
    // Both snappers are disabled by now and the check still fails, so a disabled child counts as a
    // conflict too.
    EXPECT_FALSE(parent->ValidateNoConflictingSnappers());
}

TEST_F(SnapperTest, SingleSnapperRegistersAndDestroyedOnesLeave) {
    Snapper* snapper = MakeSnapper(Vector3::zero());
    EXPECT_TRUE(snapper->enabled());
    EXPECT_EQ(Snapping::snappers().count(snapper->GetInstanceID()), 1u);
    // Copied first, because the snapper pointer must not be used once its object is destroyed.
    const int id = snapper->GetInstanceID();
    eng::Object::DestroyImmediate(snapper->gameObject());
    // The registry is swept explicitly; the entry is certain to be gone only after this call.
    Snapping::RemoveNullSnappers();
    EXPECT_EQ(Snapping::snappers().count(id), 0u);
}

TEST_F(SnapperTest, PixelOffsetCountsRenderPixelsInCameraSpace) {
    const CameraSnapInput input = InputFor(Quaternion::identity());
    // The offset is the first position minus the second, divided by the step: 3 and -2 pixels. The
    // depth of 5 has no part in the two-component result.
    const eng::Vector2 offset =
        Snapping::GetPixelOffset(input, {3.0f * kUpp, -2.0f * kUpp, 5.0f}, Vector3::zero());
    EXPECT_FLOAT_EQ(offset.x, 3.0f);
    EXPECT_FLOAT_EQ(offset.y, -2.0f);
}

}  // namespace
