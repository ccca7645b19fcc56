#include "gameplay/UpgradeStation.h"

#include "OilGridTestSupport.h"
#include "shell/CustomSaveSystem.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class UpgradeStationTest : public oiltest::WorldTest {};

TEST_F(UpgradeStationTest, AFreshGameStartsAtTheStartingValues) {
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 0.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::tankUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::collectorUpgradeCost, 20.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, -1);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_EQ(UpgradeStation::collectorLevel, -1);
    UpgradeStation::oil = 5.0f;
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::RebaseAtStationStart(nullptr);
    EXPECT_FLOAT_EQ(UpgradeStation::maxSpeed, 3.35f);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
}

TEST_F(UpgradeStationTest, TheStationsFirstFrameReadsTheSaveStore) {
    struct Case {
        bool saved;
        const char* tankLevel;  // stored typed text, or null for none
        float maxOilBefore;
        float maxOilAfter;
    };
    const Case cases[] = {
        {false, nullptr, 0.0f, 20.0f},  // no saved game
        {true, "int:-1", 0.0f, 20.0f},  // saved without a tank upgrade
        {true, "int:1", 0.0f, 0.0f},    // the load will replay from 0
        {true, nullptr, 7.0f, 7.0f},    // tankLevel read with default 0
    };
    for (const Case& c : cases) {
        SaveStore store;
        if (c.saved) store.data.Set("xPosition", "float:1");
        if (c.tankLevel) store.data.Set("tankLevel", c.tankLevel);
        UpgradeStation::maxOil = c.maxOilBefore;
        UpgradeStation::oil = 3.0f;
        UpgradeStation::RebaseAtStationStart(&store);
        EXPECT_FLOAT_EQ(UpgradeStation::maxOil, c.maxOilAfter);
        EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    }
}

TEST_F(UpgradeStationTest, AStationInASceneWithoutSaveRebasesOnItsFirstFrame) {
    eng::GameObject::Create("Upgrade Station")->AddComponent<UpgradeStation>();
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
}

TEST_F(UpgradeStationTest, WholeCoinsAreCompared) {
    struct Case {
        float coins;
        float price;
        bool affordable;
    };
    for (const Case c : {Case{19.99f, 20.0f, false}, Case{20.0f, 20.0f, true}, Case{39.9f, 40.0f, false},
                         Case{40.5f, 40.9f, true}}) {
        UpgradeStation::coins = c.coins;
        EXPECT_EQ(UpgradeStation::CanAfford(c.price), c.affordable) << c.coins << " for " << c.price;
    }
    UpgradeStation::coins = 20.0f;
    UpgradeStation::BuySpeedUpgrade();
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
}

TEST_F(UpgradeStationTest, ThreeSpeedPurchases) {
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::coins = 200.0f;
    for (int i = 0; i < 3; ++i) UpgradeStation::BuySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 4.45885f, 1e-4f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 160.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, 2);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 60.0f);
}

TEST_F(UpgradeStationTest, TwoTankPurchases) {
    UpgradeStation::RebaseAtStationStart(nullptr);
    UpgradeStation::coins = 60.0f;
    UpgradeStation::BuyTankUpgrade();
    UpgradeStation::BuyTankUpgrade();
    EXPECT_NEAR(UpgradeStation::maxOil, 54.45f, 1e-4f);
    EXPECT_FLOAT_EQ(UpgradeStation::tankUpgradeCost, 80.0f);
    EXPECT_EQ(UpgradeStation::tankLevel, 1);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
}

TEST_F(UpgradeStationTest, ReplaysStartFromTheSceneStartValues) {
    // A fresh process loading tankLevel 1 and speedLevel 0: nothing re-based yet.
    UpgradeStation::ReplayTankUpgrade();
    UpgradeStation::ReplayTankUpgrade();
    EXPECT_NEAR(UpgradeStation::maxOil, 54.45f, 1e-4f);
    EXPECT_EQ(UpgradeStation::tankLevel, 1);
    UpgradeStation::ReplaySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 3.685f, 1e-4f);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, -80.0f);  // no affordability check on a replay
    EXPECT_TRUE(Contains(infos, "Tank upgraded"));
    EXPECT_TRUE(Contains(infos, "Speed upgraded"));
    // After the boat's first frame the replay compounds on 3.35 as well.
    UpgradeStation::ResetEconomy();
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::ReplaySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 3.685f, 1e-4f);
}

TEST_F(UpgradeStationTest, CollectorUpgradesMoveTheCollectorAndCatchers) {
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    eng::GameObject* collector = eng::GameObject::Create("Collector", boat->transform());
    eng::GameObject* left = eng::GameObject::Create("LeftCatcher", boat->transform());
    eng::GameObject* right = eng::GameObject::Create("RightCatcher", boat->transform());
    left->transform()->SetLocalPosition({-1, 0, 0});
    right->transform()->SetLocalPosition({1, 0, 0});
    auto* station = eng::GameObject::Create("Upgrade Station")->AddComponent<UpgradeStation>();
    station->collector = collector;
    station->leftCatcher = left;
    station->rightCatcher = right;
    UpgradeStation::coins = 100.0f;
    station->BuyCollectorUpgrade();
    EXPECT_EQ(UpgradeStation::collectorLevel, 0);
    EXPECT_FLOAT_EQ(collector->transform()->localScale().z, 1.5f);
    EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -1.875f);
    EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 1.875f);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 80.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::collectorUpgradeCost, 40.0f);
    EXPECT_FLOAT_EQ(station->collectorCatcherUpgradeIncr, 0.875f);

    // Replays shrink the catcher step by 1 % each.
    station->ReplayCollectorUpgrade();
    station->ReplayCollectorUpgrade();
    EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 1.875f + 0.875f + 0.875f * 0.99f);
    EXPECT_NEAR(station->collectorCatcherUpgradeIncr, 0.875f * 0.99f * 0.99f, 1e-6f);
    EXPECT_FLOAT_EQ(collector->transform()->localScale().z, 2.5f);
    EXPECT_EQ(UpgradeStation::collectorLevel, 2);
    EXPECT_TRUE(Contains(infos, "Collector upgraded"));
}

TEST_F(UpgradeStationTest, TheResetRestoresPricesAndLevelsOnly) {
    UpgradeStation::coins = 50.0f;
    UpgradeStation::maxOil = 33.0f;
    UpgradeStation::BuyTankUpgrade();
    UpgradeStation::BuySpeedUpgrade();
    UpgradeStation::ResetPricesAndLevels();
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_EQ(UpgradeStation::speedLevel, -1);
    EXPECT_FLOAT_EQ(UpgradeStation::tankUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 10.0f);
    EXPECT_NEAR(UpgradeStation::maxOil, 54.45f, 1e-4f);
}

TEST_F(UpgradeStationTest, TheEventsCarryTheStation) {
    auto* station = eng::GameObject::Create("Upgrade Station")->AddComponent<UpgradeStation>();
    UpgradeStation* entered = nullptr;
    const auto token = UpgradeStation::OnBoatEnteredUpgradeStation += [&](UpgradeStation* s) { entered = s; };
    UpgradeStation::OnBoatEnteredUpgradeStation.Raise(station);
    UpgradeStation::OnBoatEnteredUpgradeStation -= token;
    EXPECT_EQ(entered, station);
}

}  // namespace
