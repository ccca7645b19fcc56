/*
 * Checks the helicopter's flight and the calls that start it. Switching the object on begins a
 * flight beside the boat; after two seconds it pays the current area's reward and plays the coin
 * sound, and at six seconds it switches itself off. Fire groups and snow fields start it by
 * activating that same object, so their tests follow the whole chain from the finished task to the
 * coins and the save manager's record.
 */
#include "gameplay/HelicopterScript.h"

#include "ToolsTestSupport.h"
#include "engine/core/Transform.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/FireManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/snowManager.h"
#include "shell/SaveManager.h"

namespace {

// A boat with its coin sound, the level manager, the coin display, a save manager and a helicopter that
// waits switched off.
class HelicopterScriptTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        boat = eng::GameObject::Create("Boat");
        boat->transform()->SetPosition({5.0f, 0.0f, 40.0f});
        auto* boatScript = boat->AddComponent<BoatScript>();
        boatScript->testOilCollected.assign(8, 0.0f);
        boatScript->coins = Sound(boat, 1.0f);
        display = eng::GameObject::Create("Coins")->AddComponent<CoinParticles>();
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        helicopterObject = eng::GameObject::Create("Helicopter");
        helicopter = helicopterObject->AddComponent<HelicopterScript>();
        helicopter->levelManager = levels;
        helicopter->coinParticles = display;
        helicopter->boat = boat;
        // The boat is at (5, 0, 40), so with this offset a flight must start at (7, 3, 41).
        helicopter->startOffset = {2.0f, 3.0f, 1.0f};
        // The references are filled in before any flight, then the object is switched off.
        // Activating it is what starts a flight, so a test sets the area first.
        helicopterObject->SetActive(false);
        Frames(1);
    }
    eng::AudioSource& CoinSound() { return *boat->GetComponent<BoatScript>()->coins; }

    LevelManager* levels = nullptr;
    eng::GameObject* boat = nullptr;
    CoinParticles* display = nullptr;
    SaveManager* save = nullptr;
    eng::GameObject* helicopterObject = nullptr;
    HelicopterScript* helicopter = nullptr;
};

struct RewardCase {
    int area;
    float coins;
};
// Joins the fixture with a table of areas, so each reward runs as a test of its own with a new
// scene.
class HelicopterRewardTest : public HelicopterScriptTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(HelicopterRewardTest, TheFlightPaysTheAreasRewardAfterTwoSecondsAndLeavesAtSix) {
    levels->currentLevel = GetParam().area;
    helicopterObject->SetActive(true);
    EXPECT_EQ(helicopterObject->transform()->position(), eng::Vector3(7.0f, 3.0f, 41.0f));
    // At 0.02 s a frame, 99 frames stop just short of the payment and two more reach 2.02 s. The
    // same bracket is used for leaving: 299 frames are 5.98 s and 301 are 6.02 s.
    Frames(99);  // 1.98 s
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_FALSE(CoinSound().isPlaying());
    Frames(2);
    // Even a flight that pays nothing plays the coin sound.
    EXPECT_TRUE(CoinSound().isPlaying());
    EXPECT_FLOAT_EQ(UpgradeStation::coins, GetParam().coins);
    // The coin display is told the same amount that was added to the balance.
    EXPECT_FLOAT_EQ(display->coinsToEmitOverTime, GetParam().coins);
    Frames(198);  // 5.98 s in all
    EXPECT_TRUE(helicopterObject->activeSelf());
    Frames(2);
    EXPECT_FALSE(helicopterObject->activeSelf());
    // The balance is compared again after the flight to show that it was paid just once.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, GetParam().coins);
}

// From area 4 on the reward grows by 10 an area, from 10 up to 40. Areas 0 and 3 stand for those
// below, where the flight pays nothing.
INSTANTIATE_TEST_SUITE_P(Areas, HelicopterRewardTest,
                         ::testing::Values(RewardCase{0, 0.0f}, RewardCase{3, 0.0f}, RewardCase{4, 10.0f},
                                           RewardCase{5, 20.0f}, RewardCase{6, 30.0f}, RewardCase{7, 40.0f}));

TEST_F(HelicopterScriptTest, TheTestControlRestartsTheFlight) {
    levels->currentLevel = 5;
    helicopterObject->SetActive(true);
    Frames(75);  // 1.5 s: not paid yet
    // The restart must drop the payment still pending from the first flight. Otherwise the coins
    // would arrive half a second later, while the new flight is only at 0.5 s.
    helicopter->TestHelicopter();
    Frames(75);  // 1.5 s into the new flight: the old one would have paid by now
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    // 75 and 30 frames make 2.1 s since the restart, just past the new payment.
    Frames(30);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 20.0f);
}

// A fire group put out and a snow field finished each call the helicopter once, which pays by the area.
TEST_F(HelicopterScriptTest, AFireGroupPutOutCallsTheHelicopterOnce) {
    levels->currentLevel = 4;
    eng::GameObject* group = eng::GameObject::Create("FireGroup");
    auto* fires = group->AddComponent<FireManager>();
    fires->helicopter = helicopterObject;
    fires->saveManagerScript = save;
    for (int i = 0; i < 2; ++i)
        fires->fires.emplace_back(eng::GameObject::Create("Fire", group->transform()));
    save->specialWaste = {eng::GameObject::Create("Metal"), group};
    Frames(5);
    EXPECT_FALSE(helicopterObject->activeSelf());
    // One of two fires is out, so the group must go on burning; only the second one finishes it.
    fires->fires[0]->SetActive(false);
    Frames(5);
    EXPECT_TRUE(group->activeSelf());
    fires->fires[1]->SetActive(false);
    Frames(1);
    EXPECT_TRUE(helicopterObject->activeSelf());
    EXPECT_FALSE(group->activeSelf());
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
    // 400 frames are 8 s, longer than a whole flight. A second call would show as 20 coins or as
    // another entry in the save list.
    Frames(400);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 10.0f);
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

TEST_F(HelicopterScriptTest, AFinishedSnowFieldCallsTheHelicopterOnce) {
    eng::GameObject* field = eng::GameObject::Create("SnowField");
    auto* snow = field->AddComponent<snowManager>();
    snow->helicopter = helicopterObject;
    snow->saveManagerScript = save;
    save->specialWaste = {field};
    levels->currentLevel = 7;
    Frames(1);  // the field finds the level manager by name
    // A count of 80 is enough to finish the field on the next frame.
    snow->snowActivatedCount = 80;
    Frames(1);
    EXPECT_TRUE(helicopterObject->activeSelf());
    // The snow manager disables only itself after the call, which keeps it from calling again.
    EXPECT_FALSE(snow->enabled());
    Frames(400);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 40.0f);
    // The field is the only entry in the special waste, hence index 0.
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{0});
}

}  // namespace
