/*
 * Drives the shop through its public calls and reads the outcome from its fields and from the text
 * labels wired to it. The fixture links a boat, labels, a button and a camera to one
 * UpgradeManager, then runs a frame before a test begins. Purchases take effect inside the call,
 * while the oil sale, the fading message, the zoom and the re-entry delay need further frames of
 * 0.02 s. Coins, oil and prices here belong to the shop object; the boat's speed on leaving comes
 * from UpgradeStation's static maxSpeed.
 */
#include "gameplay/UpgradeManager.h"

#include "OilGridTestSupport.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BoatScript.h"
#include "gameplay/UpgradeStation.h"

namespace {

class UpgradeManagerTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        boat = eng::GameObject::Create("Boat");
        boatScript = boat->AddComponent<BoatScript>();
        // Switched off so that the speed and rotation the tests read come from the shop and not
        // from the boat's own script.
        boatScript->SetEnabled(false);
        shopObject = eng::GameObject::Create("Shop");
        shop = shopObject->AddComponent<UpgradeManager>();
        shop->boat = boat;
        hud = eng::GameObject::Create("HeadsUp");
        hudText = hud->AddComponent<eng::TextLabel>();
        // Hidden at first, so a later activeSelf() of true proves that the shop showed it.
        hud->SetActive(false);
        shop->headsUpDisplay = hud;
        coinText = eng::GameObject::Create("Coins")->AddComponent<eng::TextLabel>();
        oilText = eng::GameObject::Create("Oil")->AddComponent<eng::TextLabel>();
        shop->coinText = coinText;
        shop->oilText = oilText;
        tankButton = eng::GameObject::Create("TankButton");
        // The shop is handed only the button; it has to reach this label as the button's child.
        tankLabel = eng::GameObject::Create("Label", tankButton->transform())->AddComponent<eng::TextLabel>();
        shop->tankUpgradeButton = tankButton;
        camera = eng::GameObject::Create("Camera")->AddComponent<eng::Camera>();
        camera->orthographic = true;
        shop->pixelCamera = camera;
        // The references above must be in place before this frame: during it the shop looks up the
        // BoatScript on the boat it was given.
        Frames(1);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    eng::GameObject* boat = nullptr;
    BoatScript* boatScript = nullptr;
    eng::GameObject* shopObject = nullptr;
    UpgradeManager* shop = nullptr;
    eng::GameObject* hud = nullptr;
    eng::TextLabel* hudText = nullptr;
    eng::TextLabel* coinText = nullptr;
    eng::TextLabel* oilText = nullptr;
    eng::GameObject* tankButton = nullptr;
    eng::TextLabel* tankLabel = nullptr;
    eng::Camera* camera = nullptr;
};

TEST_F(UpgradeManagerTest, StartsWithItsOwnPricesAndCounters) {
    EXPECT_FLOAT_EQ(shop->collectorUpgradeCost, 10.0f);
    EXPECT_FLOAT_EQ(shop->tankUpgradeCost, 10.0f);
    EXPECT_FLOAT_EQ(shop->speedUpgradeCost, 10.0f);
    EXPECT_FLOAT_EQ(shop->tankLevelCap, 500.0f);
    EXPECT_FLOAT_EQ(shop->maxOil, 10.0f);
    EXPECT_TRUE(shop->canEnter);
    EXPECT_EQ(shop->boatScript.get(), boatScript);
}

// Each price grows by half after a purchase: 25 coins pay 10 and then 15, leaving 0 against a
// price of 22.5. Price and level are kept per kind, so the next kind starts again at 10 and level
// 0.
TEST_F(UpgradeManagerTest, EachUpgradeChargesTheTestedPriceThenRaisesIt) {
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        auto buy = [&] {
            if (which == 0) shop->UpgradeCollector();
            if (which == 1) shop->UpgradeTank();
            if (which == 2) shop->UpgradeSpeed();
        };
        auto cost = [&] {
            return which == 0   ? shop->collectorUpgradeCost
                   : which == 1 ? shop->tankUpgradeCost
                                : shop->speedUpgradeCost;
        };
        auto level = [&] {
            return which == 0 ? shop->collectorLevel : which == 1 ? shop->tankLevel : shop->speedLevel;
        };
        shop->coins = 25.0f;
        buy();
        EXPECT_FLOAT_EQ(shop->coins, 15.0f);
        EXPECT_FLOAT_EQ(cost(), 15.0f);
        EXPECT_FLOAT_EQ(level(), 1.0f);
        buy();  // 15 <= 15
        EXPECT_FLOAT_EQ(shop->coins, 0.0f);
        EXPECT_FLOAT_EQ(cost(), 22.5f);
        buy();  // not enough: nothing changes, and the coins never go below zero
        EXPECT_FLOAT_EQ(shop->coins, 0.0f);
        EXPECT_FLOAT_EQ(level(), 2.0f);
        EXPECT_EQ(hudText->text, "not enough coins!");
    }
}

TEST_F(UpgradeManagerTest, TheTankUpgradeGrowsTheTankAndWritesItsTexts) {
    // 30.5 less the price of 10 leaves 20.5, a tie that tells rounding to even from rounding up.
    shop->coins = 30.5f;
    shop->UpgradeTank();
    EXPECT_FLOAT_EQ(shop->maxOil, 15.0f);
    EXPECT_EQ(tankLabel->text, "Bigger Tank ($15)");
    EXPECT_EQ(coinText->text, "20");  // 20.5 rounds half to even
    EXPECT_EQ(hudText->text, "tank size increased by 80%!");
    EXPECT_TRUE(hud->activeSelf());
    Frames(76);  // the heads-up text goes after 1.5 s
    EXPECT_FALSE(hud->activeSelf());
    // The second price, 22.5, checks that the button's text keeps a fraction where there is one.
    shop->coins = 100.0f;
    shop->UpgradeTank();
    EXPECT_EQ(tankLabel->text, "Bigger Tank ($22.5)");
}

TEST_F(UpgradeManagerTest, ASaleMovesATwentiethOfTheTankToCoinsEveryTenthOfASecond) {
    shop->oil = 2.0f;  // maxOil 10: 0.5 a tick
    shop->SellOil();
    EXPECT_EQ(hudText->text, "+2 coins!");
    Frames(1);  // the first tick at once
    EXPECT_FLOAT_EQ(shop->oil, 1.5f);
    EXPECT_FLOAT_EQ(shop->coins, 0.5f);
    // 17 frames make 0.34 s, enough for the four ticks at 0, 0.1, 0.2 and 0.3 s that empty 2
    // litres at 0.5 each.
    Frames(16);
    EXPECT_FLOAT_EQ(shop->oil, 0.0f);
    EXPECT_FLOAT_EQ(shop->coins, 2.0f);
    EXPECT_FALSE(shop->IsInvoking("DecreaseOil"));
    EXPECT_EQ(oilText->text, "0L");
    // Nothing to sell: no sale.
    shop->SellOil();
    EXPECT_FALSE(shop->IsInvoking("DecreaseOil"));
}

TEST_F(UpgradeManagerTest, OpeningStopsTheBoatAndZoomsInAndLeavingZoomsOut) {
    boatScript->speed = 3.0f;
    // Differs from the boat's speed of 3, so the check after Exit shows that the boat gets
    // maxSpeed and not the speed it arrived with.
    UpgradeStation::maxSpeed = 4.0f;
    shop->enableButtons();
    EXPECT_TRUE(shop->paused);
    EXPECT_FLOAT_EQ(boatScript->speed, 0.0f);
    Frames(40);
    EXPECT_NEAR(camera->orthographicSize, 1.0f, 1e-4f);
    EXPECT_NEAR(boat->transform()->eulerAngles().y, 90.0f, 0.01f);
    shop->Exit();
    EXPECT_FALSE(shop->canEnter);
    EXPECT_FLOAT_EQ(boatScript->speed, 4.0f);
    Frames(40);
    EXPECT_NEAR(camera->orthographicSize, 5.0f, 1e-4f);
    // Together with the 40 frames before, 3.2 s have passed since Exit; the shop must accept the
    // boat again by then.
    Frames(120);
    EXPECT_TRUE(shop->canEnter);
}

TEST(UpgradeManagerTexts, NumbersInTheirTextForms) {
    EXPECT_EQ(UpgradeManager::NumberText(10.0f), "10");
    EXPECT_EQ(UpgradeManager::NumberText(22.5f), "22.5");
    EXPECT_EQ(UpgradeManager::WholeText(2.5f), "2");
    EXPECT_EQ(UpgradeManager::WholeText(3.5f), "4");
    // A small negative amount rounds to zero and must not show as "-0".
    EXPECT_EQ(UpgradeManager::WholeText(-0.4f), "0");
}

}  // namespace
