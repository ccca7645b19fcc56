/*
 * Checks a patch of land oil that waits on the shore, slides backwards along its own axis once it
 * is hit, and then comes to rest. The tests set the hit flag directly and step the player loop
 * frame by frame, reading the flags, speed and position in between. A separate test covers how the
 * patch levels itself at low height.
 */
#include "gameplay/landOilSlideScript.h"

#include "OilGridTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

namespace {

class landOilSlideScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        patchObject = eng::GameObject::Create("LandOil");
        patchObject->transform()->SetPosition({5.0f, 0.0f, 2.0f});
        // Heading +x: the slide goes towards -x.
        patchObject->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
        patch = patchObject->AddComponent<landOilSlideScript>();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    eng::Vector3 Position() const { return patchObject->transform()->position(); }

    eng::GameObject* patchObject = nullptr;
    landOilSlideScript* patch = nullptr;
};

TEST_F(landOilSlideScriptTest, WaitsOnTheShoreUntilHit) {
    // The patch becomes washable only in its first frame, so the flag is still false right after
    // the component is added.
    EXPECT_FALSE(patch->canWash);
    Frames(1);
    EXPECT_TRUE(patch->canWash);
    EXPECT_FALSE(patch->canPickup);
    EXPECT_FLOAT_EQ(patch->currentSpeed(), 1.5f);
    Frames(100);
    EXPECT_NEAR(Position().x, 5.0f, 1e-5f);
    EXPECT_FALSE(patch->canPickup);
}

TEST_F(landOilSlideScriptTest, SlidesBackwardsForTwoAndAHalfSecondsThenComesToRest) {
    Frames(1);
    patch->hit = true;
    Frames(1);
    // Collectable and no longer pushed from the first hit on.
    EXPECT_TRUE(patch->canPickup);
    EXPECT_FALSE(patch->canWash);
    // The hit flag is not cleared when the slide begins.
    EXPECT_TRUE(patch->hit);

    // 1.5 units a second along its own backward axis.
    Frames(49);
    // The hit frame and these 49 make 50 frames, one second of sliding. One frame moves the patch
    // 0.03 units, more than the tolerance, so a slide starting a frame late would fail.
    EXPECT_NEAR(Position().x, 5.0f - 1.5f * 1.0f, 0.01f);
    EXPECT_NEAR(Position().z, 2.0f, 1e-4f);

    // Past 2.5 s the speed collapses within a few frames and the patch stops about 3.75 units back.
    Frames(100);
    // The patch ends near x = 1.25. The wider tolerance leaves room for the short run-out while
    // the speed falls.
    EXPECT_NEAR(Position().x, 5.0f - 1.5f * 2.5f, 0.1f);
    const float restX = Position().x;
    EXPECT_LT(patch->currentSpeed(), 1e-3f);
    Frames(100);
    EXPECT_NEAR(Position().x, restX, 1e-3f);
}

TEST_F(landOilSlideScriptTest, LiesFlatOnceDownOnTheWater) {
    struct Case {
        float height;
        bool flattened;
    };
    // A height of exactly 0.1 still counts as down on the water.
    const Case cases[] = {{0.0f, true}, {0.1f, true}, {0.05f, true}, {0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        patchObject->transform()->SetPosition({5.0f, c.height, 2.0f});
        // The pose is set afresh for each case, because a flattened patch has already lost its
        // tilt.
        patchObject->transform()->SetRotation(eng::Quaternion::Euler(20.0f, 40.0f, 15.0f));
        Frames(1);
        const eng::Vector3 euler = patchObject->transform()->eulerAngles();
        EXPECT_NEAR(euler.y, 40.0f, 0.01f);
        if (c.flattened) {
            // Only pitch and roll are removed and the heading of 40 stays. Rotations are compared
            // by the angle between them, since Euler angles can describe the same pose as 0 or
            // 360.
            EXPECT_NEAR(eng::Quaternion::Angle(patchObject->transform()->rotation(),
                                               eng::Quaternion::Euler(0.0f, 40.0f, 0.0f)),
                        0.0f, 0.05f);
        } else {
            EXPECT_NEAR(eng::Quaternion::Angle(patchObject->transform()->rotation(),
                                               eng::Quaternion::Euler(20.0f, 40.0f, 15.0f)),
                        0.0f, 0.05f);
        }
    }
}

}  // namespace
