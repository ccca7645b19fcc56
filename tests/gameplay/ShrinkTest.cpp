/*
 * Checks that Shrink scales an object to zero over a given time and then deactivates it.
 * `Shrink::Away` finds or adds the component on the object, while `remove` starts the same thing
 * on a component already there. The tests step the player loop by hand and compare the scale with
 * a straight line in time.
 */
#include "gameplay/Shrink.h"

#include "OilGridTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ShrinkTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        piece = eng::GameObject::Create("Piece");
        // Three different values, so a wrong axis or a uniform scale written over them shows.
        piece->transform()->SetLocalScale({2.0f, 1.0f, 4.0f});
        // One frame first, so every frame from here on lasts the fixed 0.02 s.
        eng::PlayerLoop::RunFrame();
    }
    eng::GameObject* piece = nullptr;
};

TEST_F(ShrinkTest, ScalesDownLinearlyThenSwitchesTheObjectOff) {
    // Must equal the fixed frame time set in `WorldTest::SetUp`, as the expected scale is worked
    // out from it.
    constexpr float kDt = 0.02f;
    for (const float duration : {0.15f, 1.0f}) {
        SCOPED_TRACE(duration);
        // The pass before left the piece inactive at zero scale. Away does nothing to an inactive
        // object, so it has to be switched on again first.
        piece->SetActive(true);
        piece->transform()->SetLocalScale({2.0f, 1.0f, 4.0f});
        Shrink::Away(*piece, duration);
        ASSERT_NE(piece->GetComponent<Shrink>(), nullptr);

        // Each frame takes the same share of the starting scale, on every axis alike.
        float elapsed = 0.0f;
        int frames = 0;
        // The frame limit ends the loop if the object never switches off; the checks after it then
        // fail.
        while (piece->activeSelf() && frames < 1000) {
            // Counted before the frame is run, because Away has taken its first step by the time
            // it returns. With a duration of 1 s the first check expects 0.98 of the scale, so x
            // is 1.96.
            elapsed += kDt;
            const float expected = 1.0f - std::min(elapsed / duration, 1.0f);
            const eng::Vector3 scale = piece->transform()->localScale();
            // Leaves out the last step, where rounding decides whether the time is already up.
            if (elapsed < duration - 1e-4f) {
                EXPECT_NEAR(scale.x, 2.0f * expected, 1e-4f);
                EXPECT_NEAR(scale.y, 1.0f * expected, 1e-4f);
                EXPECT_NEAR(scale.z, 4.0f * expected, 1e-4f);
            }
            eng::PlayerLoop::RunFrame();
            ++frames;
        }

        // Gone once the time is up, at zero scale, not before.
        EXPECT_FALSE(piece->activeSelf());
        EXPECT_GE(static_cast<float>(frames) * kDt, duration - 1e-4f);
        // Allows up to two extra frames: 0.15 s may take 8 or 9 frames, and 1 s may take 50 to 52.
        EXPECT_LE(static_cast<float>(frames) * kDt, duration + 2.0f * kDt);
        EXPECT_EQ(piece->transform()->localScale(), eng::Vector3::zero());
    }
    // The component is reused, not added again.
    EXPECT_EQ(piece->GetComponents<Shrink>().size(), 1u);
}

TEST_F(ShrinkTest, ZeroTimeRemovesAtOnce) {
    Shrink* shrink = piece->AddComponent<Shrink>();
    // No frame follows, so with no time to spread the change over, the call itself has to finish
    // the job.
    shrink->remove(0.0f);
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_EQ(piece->transform()->localScale(), eng::Vector3::zero());
}

TEST_F(ShrinkTest, AnInactiveObjectIsLeftAsItIs) {
    piece->SetActive(false);
    Shrink::Away(*piece, 0.15f);
    // 20 frames make 0.4 s, well past the 0.15 s asked for, so a delayed shrink would have shown.
    for (int i = 0; i < 20; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(piece->activeSelf());
    EXPECT_EQ(piece->transform()->localScale(), eng::Vector3(2.0f, 1.0f, 4.0f));
}

}  // namespace
