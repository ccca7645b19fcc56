/*
 * Times a gate's sink and rise by counting 0.02 s frames and reading its height. Sinking covers 5
 * units in 3 s and rising takes 1.5 s; both finish slightly short of the end height, so the final
 * checks are ranges.
 */
#include "gameplay/BarrierScript.h"

#include "AreasTestSupport.h"

#include <gtest/gtest.h>

namespace {

class BarrierScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        gate = eng::GameObject::Create("Barrier");
        gate->transform()->SetPosition({3.0f, 0.0f, 16.0f});
        barrier = gate->AddComponent<BarrierScript>();
        eng::PlayerLoop::RunFrame();
    }
    eng::GameObject* gate = nullptr;
    BarrierScript* barrier = nullptr;
};

TEST_F(BarrierScriptTest, SinksFiveUnitsOverThreeSecondsWithoutWritingTheEnd) {
    barrier->MoveDown();
    // MoveDown leaves the height alone until a frame runs, whereas MoveUp puts the gate at -5 at
    // once.
    EXPECT_FLOAT_EQ(gate->transform()->position().y, 0.0f);
    for (int i = 0; i < 75; ++i) eng::PlayerLoop::RunFrame();  // 1.5 s
    // Half the time gives half of 5 units; a frame moves the gate about 0.033, so the tolerance
    // covers one frame.
    EXPECT_NEAR(gate->transform()->position().y, -2.5f, 0.05f);
    EXPECT_FALSE(barrier->hasMovedDown);
    // 155 frames in total make 3.1 s, just past the end.
    for (int i = 0; i < 80; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(barrier->hasMovedDown);
    EXPECT_GT(gate->transform()->position().y, -5.0f);
    EXPECT_LT(gate->transform()->position().y, -4.9f);
    EXPECT_FLOAT_EQ(gate->transform()->position().x, 3.0f);
    // A finished sink does not run again.
    barrier->MoveDown();
    eng::PlayerLoop::RunFrame();
    EXPECT_LT(gate->transform()->position().y, -4.9f);
}

TEST_F(BarrierScriptTest, RisesTwiceAsFast) {
    barrier->MoveUp();
    EXPECT_FLOAT_EQ(gate->transform()->position().y, -5.0f);
    for (int i = 0; i < 40; ++i) eng::PlayerLoop::RunFrame();  // 0.8 s of 1.5
    EXPECT_FALSE(barrier->hasMovedUp());
    // At double speed 0.8 s counts as 1.6 s of 3, so the height is near -5 + 2.67 = -2.33.
    EXPECT_NEAR(gate->transform()->position().y, -5.0f + 5.0f * 1.6f / 3.0f, 0.15f);
    for (int i = 0; i < 40; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(barrier->hasMovedUp());
    EXPECT_LT(gate->transform()->position().y, 0.0f);
    EXPECT_GT(gate->transform()->position().y, -0.2f);
}

}  // namespace
