/*
 * Checks how the camera mount follows the boat, and the two sequences that take it over: the shot
 * of an opening gate and the flight to the end screen. Both raise isMoving, which suspends the
 * follow, and both take control from the boat; the gate shot gives both back, whereas the flight
 * keeps isMoving set. The fixture records volume and lock events with their game time, so the
 * tests can check the order and spacing of the phases. Frames last 0.02 s.
 */
#include "gameplay/CameraController.h"

#include "AreasTestSupport.h"
#include "common/ChangeMusicVolumeEvent.h"
#include "common/LockVolumeEvent.h"
#include "content/WorldLayout.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/EventBus.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using areastest::AreasTest;
using eng::Vector3;

// The recorded lists start empty for each test, since gtest builds a new fixture object every
// time. The volume handler also checks each event's transition time and Force flag as it arrives,
// so every test that ducks the music covers them.
class CameraControllerTest : public AreasTest {
protected:
    void SetUp() override {
        AreasTest::SetUp();
        lockToken_ = eng::EventBus::Subscribe<LockVolumeEvent>(
            [this](const LockVolumeEvent& e) { locks.emplace_back(eng::Time::time(), e.Lock); });
        volumeToken_ =
            eng::EventBus::Subscribe<ChangeMusicVolumeEvent>([this](const ChangeMusicVolumeEvent& e) {
                volumes.emplace_back(eng::Time::time(), e.Volume);
                EXPECT_FLOAT_EQ(e.TransitionDuration, 0.5f);
                EXPECT_TRUE(e.Force);
            });
    }
    void TearDown() override {
        // The handlers capture this fixture, so they must be gone before it is destroyed.
        eng::EventBus::Unsubscribe<LockVolumeEvent>(lockToken_);
        eng::EventBus::Unsubscribe<ChangeMusicVolumeEvent>(volumeToken_);
        AreasTest::TearDown();
    }

    std::vector<std::pair<float, bool>> locks;
    std::vector<std::pair<float, float>> volumes;

private:
    eng::EventToken lockToken_{};
    eng::EventToken volumeToken_{};
};

TEST_F(CameraControllerTest, TheFirstFollowStepJumpsThenTheMountGlides) {
    Build();
    boatObject->transform()->SetPosition({5.0f, 0.7f, 20.0f});
    Frames(1);
    EXPECT_FALSE(rig->isTeleporting);
    // The mount sits at the boat's position plus 0.4 in x and minus 16.5 in z: 5 becomes 5.4 and
    // 20 becomes 3.5. The 0.7 of the boat's height is not added.
    EXPECT_EQ(mountObject->transform()->position(), Vector3(5.4f, 10.0f, 3.5f));  // height 10, not the boat's

    boatObject->transform()->SetPosition({9.0f, 0.0f, 24.0f});
    // Repeats the expected glide next to the real one, with a 0.5 s smooth time. It starts from
    // zero velocity because the jump before it leaves none behind. After ten frames, 0.2 s, the
    // mount must still be short of 9.4.
    Vector3 velocity = Vector3::zero();
    Vector3 expected = mountObject->transform()->position();
    for (int i = 0; i < 10; ++i) {
        expected =
            Vector3::SmoothDamp(expected, {9.4f, 10.0f, 7.5f}, velocity, 0.5f, eng::Mathf::Infinity, 0.02f);
        Frames(1);
    }
    const Vector3 mount = mountObject->transform()->position();
    EXPECT_NEAR(mount.x, expected.x, 1e-4f);
    EXPECT_NEAR(mount.z, expected.z, 1e-4f);
    EXPECT_LT(mount.x, 9.4f);

    // A teleport consumes the flag in one step.
    rig->isTeleporting = true;
    Frames(1);
    EXPECT_EQ(mountObject->transform()->position(), Vector3(9.4f, 10.0f, 7.5f));
    EXPECT_FALSE(rig->isTeleporting);
}

TEST_F(CameraControllerTest, WithoutTheOffsetTheMountFollowsAtHeightZeroAndIsMovingStopsTheFollow) {
    Build();
    rig->targetOffset = false;
    boatObject->transform()->SetPosition({2.0f, 3.0f, 4.0f});
    Frames(1);
    EXPECT_EQ(mountObject->transform()->position(), Vector3(2.0f, 0.0f, 4.0f));
    // The boat moves on, but the mount has to stay where the last follow step left it.
    rig->isMoving = true;
    boatObject->transform()->SetPosition({20.0f, 0.0f, 40.0f});
    Frames(5);
    EXPECT_EQ(mountObject->transform()->position(), Vector3(2.0f, 0.0f, 4.0f));
}

TEST_F(CameraControllerTest, FindsTheCameraDataOnTheFirstChildOfItsParent) {
    Build();
    // The component is added before the first frame, since that frame is when the rig looks it up
    // and stores its start rotation.
    auto* data = mountObject->transform()
                     ->GetChild(0)
                     ->gameObject()
                     ->AddComponent<vantrel::VantrelAdditionalCameraData>();
    Frames(1);
    EXPECT_EQ(rig->vantrelAdditionalCameraData.get(), data);
    EXPECT_EQ(rig->eulerStartRotation, Vector3(30.0f, 0.0f, 0.0f));
}

// The shot: approach (at most 3 s), 0.25 s, the gate sinks, a 2 s hold, release; 1 s later the music comes
// back and 1 s after that the volume is unlocked and the game saved.
TEST_F(CameraControllerTest, TheUnlockShotPhases) {
    Build();
    rig->mainMixer = eng::AudioMixer::CreateDefault();
    rig->mainMixer->SetFloat("MusicVolume", -4.0f);
    Frames(2);
    SetProgress(0, 120.0f);
    const float start = eng::Time::time();
    levels->UnlockNextArea();
    ASSERT_TRUE(rig->isMoving);
    EXPECT_FALSE(boat->canDrive());
    // Where the mount should come to rest for the first gate. It is checked when the gate starts
    // to sink and again at release, so the camera may not drift during the hold.
    const Vector3 end{0.0f, 10.0f, 16.0f};

    // Approach, then the gate starts sinking.
    const eng::Vector3 gateStart = levels->barriers[0]->transform()->position();
    // The second condition ends the wait at release if the gate never sinks, instead of running on
    // to the frame limit.
    RunUntil([&] { return levels->barriers[0]->transform()->position().y < gateStart.y || !rig->isMoving; });
    const float sinkStart = eng::Time::time();
    EXPECT_LT(Vector3::Distance(mountObject->transform()->position(), end), 0.011f);
    // 3 s of approach at most plus the 0.25 s pause, with 0.06 s, three frames, of tolerance. The
    // approach may end sooner, so only an upper bound is possible.
    EXPECT_LE(sinkStart - start, 3.25f + 0.06f);
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_TRUE(locks[0].second);
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_FLOAT_EQ(volumes[0].second, -20.0f);  // ducked to -20 from -4

    // Hold on the gate, then release.
    RunUntil([&] { return !rig->isMoving; });
    const float release = eng::Time::time();
    EXPECT_NEAR(release - sinkStart, 2.0f, 0.05f);
    EXPECT_LE(release - start, 0.25f + 3.0f + 2.0f + 0.06f);
    EXPECT_LT(Vector3::Distance(mountObject->transform()->position(), end), 0.011f);
    EXPECT_FALSE(levels->barriers[0]->activeSelf());
    EXPECT_TRUE(boat->canDrive());

    // Music back 1 s after the release; unlock (and save) 2 s after it.
    RunUntil([&] { return locks.size() >= 2; }, 200);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[1].second, -4.0f);
    EXPECT_NEAR(volumes[1].first - release, 1.0f, 0.03f);
    ASSERT_EQ(locks.size(), 2u);
    EXPECT_FALSE(locks[1].second);
    EXPECT_NEAR(locks[1].first - release, 2.0f, 0.05f);

    // The follow brings the camera back towards the boat.
    const float zBefore = mountObject->transform()->position().z;
    Frames(10);
    EXPECT_LT(mountObject->transform()->position().z, zBefore);
}

TEST_F(CameraControllerTest, AQuietMusicVolumeIsLeftWhereItIs) {
    Build();
    rig->mainMixer = eng::AudioMixer::CreateDefault();
    rig->mainMixer->SetFloat("MusicVolume", -35.0f);
    Frames(1);
    // The shot now takes 0.25 + 2 + 2 = 4.25 s, about 213 frames, well inside the limit of 400.
    // Ducking goes to the lower of -20 and the current volume, so -35 is kept, and the same value
    // is sent again at the end.
    rig->ShowUnlock(Vector3::zero(), mountObject->transform()->position());  // already there: no approach
    RunUntil([&] { return locks.size() >= 2; }, 400);
    ASSERT_EQ(volumes.size(), 2u);
    EXPECT_FLOAT_EQ(volumes[0].second, -35.0f);
    EXPECT_FLOAT_EQ(volumes[1].second, -35.0f);
}

TEST_F(CameraControllerTest, TheEndScreenFlightBlendsToPerspectiveByAThirdOfTheEase) {
    Build();
    auto* data = mountObject->transform()
                     ->GetChild(0)
                     ->gameObject()
                     ->AddComponent<vantrel::VantrelAdditionalCameraData>();
    Frames(1);
    rig->EndScreenTransition();
    EXPECT_TRUE(rig->isMoving);
    EXPECT_FLOAT_EQ(data->orthoToPerspectiveBlend, 0.0f);
    EXPECT_FALSE(boat->canDrive());
    // The blend is tied to the eased progress s and is complete once s reaches a third. At 5 s it
    // is still partial; at 6.2 s it is 1 and the mount already has its end rotation, although the
    // flight goes on.
    Frames(250);  // 5 s: s < 1/3
    EXPECT_GT(data->orthoToPerspectiveBlend, 0.0f);
    EXPECT_LT(data->orthoToPerspectiveBlend, 1.0f);
    Frames(60);  // 6.2 s
    EXPECT_FLOAT_EQ(data->orthoToPerspectiveBlend, 1.0f);
    const eng::Quaternion endRotation = eng::Quaternion::Euler(rig->eulerEndRotation);
    EXPECT_NEAR(eng::Quaternion::Angle(mountObject->transform()->rotation(), endRotation), 0.0f, 0.05f);
    Frames(500);  // past 15.5 s
    // The flag stays set after the flight; otherwise the follow would pull the mount back to the
    // boat.
    EXPECT_TRUE(rig->isMoving);
    const Vector3 at = mountObject->transform()->position();
    EXPECT_NEAR(at.x, CameraController::kEndScreenTarget.x, 0.01f);
    Frames(5);
    EXPECT_EQ(mountObject->transform()->position(), at);  // the flight is over; the mount stays
}

}  // namespace

// The scene places the flight's end over its own world: starting from the far end of the default world, the
// view's centre stays on that world's water the whole flight (it never turns to empty space), and the mount
// ends at the scene's target.
TEST_F(CameraControllerTest, TheEndScreenFlightEndsAtTheScenesTargetWithTheWorldInView) {
    Build();
    mountObject->transform()->GetChild(0)->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    boat->transform()->SetPosition(content::layout::kEndScreenTriggerPosition);
    // Makes the mount jump to the boat in one frame, so the flight really starts from the far end
    // of the world and not from somewhere along a glide.
    rig->isTeleporting = true;
    Frames(1);
    rig->endScreenTarget = content::layout::kEndScreenCameraTarget;
    rig->EndScreenTransition();
    // The view may pass the sea's edges by up to 24 units on each side.
    const float minX = content::layout::kSeaMinX - 24.0f, maxX = content::layout::kSeaMaxX + 24.0f;
    const float minZ = content::layout::kSeaMinZ - 24.0f, maxZ = content::layout::kSeaMaxZ + 24.0f;
    for (int frame = 0; frame < 800; ++frame) {
        Frames(1);
        const eng::Transform* mount = mountObject->transform();
        const Vector3 from = mount->position();
        const Vector3 forward = mount->rotation() * Vector3::forward();
        // Must come before the division below: a level view would divide by zero, and an upward
        // one would give a point behind the camera.
        ASSERT_LT(forward.y, 0.0f) << "frame " << frame << ": the view looks above the horizon";
        // Follows the view direction down to height 0. From height 10 with forward.y at -0.5 the
        // factor is 20, which lowers the point by exactly 10.
        const Vector3 hit = from + forward * (-from.y / forward.y);
        EXPECT_TRUE(hit.x >= minX && hit.x <= maxX && hit.z >= minZ && hit.z <= maxZ)
            << "frame " << frame << ": the view's centre meets the water at " << hit.x << ", " << hit.z;
    }
    EXPECT_EQ(mountObject->transform()->position(), content::layout::kEndScreenCameraTarget);
}
