#include "gameplay/BoatScript.h"

#include "OilGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

class BoatScriptTest : public oiltest::WorldTest {
protected:
    BoatScript* MakeBoat() {
        auto* boat = eng::GameObject::Create("Boat")->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
        return boat;
    }
};

TEST_F(BoatScriptTest, TheTankTakesOilUntilFull) {
    BoatScript* boat = MakeBoat();
    UpgradeStation::maxOil = 1.0f;
    EXPECT_TRUE(boat->CanSlurpOil());
    UpgradeStation::oil = 0.99f;
    EXPECT_TRUE(boat->CanSlurpOil());
    UpgradeStation::oil = 1.0f;
    EXPECT_FALSE(boat->CanSlurpOil());
    UpgradeStation::maxOil = 0.0f;
    UpgradeStation::oil = 0.0f;
    EXPECT_FALSE(boat->CanSlurpOil());  // no capacity before a station's first frame
}

TEST_F(BoatScriptTest, SlurpOilCreditsTheTankAndTheArea) {
    BoatScript* boat = MakeBoat();
    boat->SlurpOil(3, 2.0f);
    boat->SlurpOil(-1, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.75f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[3], 2.0f);
    EXPECT_TRUE(boat->inOil);
    EXPECT_TRUE(boat->IsInvoking("ResetInOil"));
}

TEST_F(BoatScriptTest, AnAreaPastTheProgressListCreditsOnlyTheTank) {
    BoatScript* boat = MakeBoat();
    boat->SlurpOil(8, 1.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    for (float progress : boat->testOilCollected) EXPECT_FLOAT_EQ(progress, 0.0f);
    EXPECT_TRUE(Contains(warnings, "Oil of area 9 collected"));
}

TEST_F(BoatScriptTest, InOilEndsOneSecondAfterTheLastSlurp) {
    BoatScript* boat = MakeBoat();
    eng::PlayerLoop::RunFrame();
    boat->SlurpOil(0, 1.0f);
    for (int frame = 0; frame < 25; ++frame) eng::PlayerLoop::RunFrame();
    boat->SlurpOil(0, 1.0f);  // every call schedules its own reset
    for (int frame = 0; frame < 30; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->inOil);  // the first reset ran
    boat->inOil = true;
    for (int frame = 0; frame < 25; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(boat->inOil);  // and the second
}

}  // namespace
