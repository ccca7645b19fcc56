/*
 * Checks the upgrade economy, which lives in static members of UpgradeStation and is thus shared
 * by all stations, and the per-station parts: prompts, labels, stars and sounds. The first fixture
 * calls the static purchases, replays and resets directly. The second builds whole stations and a
 * boat, runs one frame to start them, and then plays the physics step by calling OnTriggerStay and
 * OnTriggerExit by hand. A sale of oil begins with DecreaseOilMethod, which schedules DecreaseOil;
 * tests either call the ticks themselves or let frames run them.
 */
#include "gameplay/UpgradeStation.h"

#include "OilGridTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/text/TextMesh3D.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "input/InputManager.h"
#include "shell/CustomSaveSystem.h"

#include <gtest/gtest.h>

#include <cmath>

// The Upgrade action held since a fresh press, set without a keyboard.
struct UpgradeStationTestAccess {
    // A purchase clears this flag and a refusal leaves it set, so a test that buys several times
    // has to press before each purchase.
    static void Press(UpgradeStation& station) { station.ePressed = true; }
    static bool Pressed(const UpgradeStation& station) { return station.ePressed; }
    // What the running drain still has to pay, counted apart from the oil in the tank.
    static float TempOil(const UpgradeStation& station) { return station.tempOil; }
};

namespace {

// Adds nothing to the base fixture, but its tests count on the static economy standing at its
// starting values when they begin.
class UpgradeStationTest : public oiltest::WorldTest {};

// Level -1 means nothing bought, so the first purchase leads to level 0. Top speed and capacity
// get their real starting values, 3.35 and 20, only from the two rebase calls.
TEST_F(UpgradeStationTest, AFreshGameStartsAtTheStartingValues) {
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 0.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::tankUpgradeCost, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::collectorUpgradeCost, 20.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, -1);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_EQ(UpgradeStation::collectorLevel, -1);
    // Oil is made non-zero first, so the zero below shows that the rebase empties the tank.
    UpgradeStation::oil = 5.0f;
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::RebaseAtStationStart(nullptr);
    EXPECT_FLOAT_EQ(UpgradeStation::maxSpeed, 3.35f);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
}

// A stored xPosition marks a saved game. The capacity is set to 20 unless that save has a tank
// level other than -1; then it stays as it was, for the replayed upgrades to build on. The oil is
// emptied in each case.
TEST_F(UpgradeStationTest, TheStationsFirstFrameReadsTheSaveStore) {
    struct Case {
        bool saved;
        const char* tankLevel;  // stored typed text, or null for none
        float maxOilBefore;
        float maxOilAfter;
    };
    // The last row differs from the second only in that tankLevel is absent: it then reads as 0,
    // which counts as one bought upgrade, so the 7 is kept.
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

// Here nothing calls the rebase by hand: the station's own first frame has to do it, and without a
// save store the capacity becomes 20.
TEST_F(UpgradeStationTest, AStationInASceneWithoutSaveRebasesOnItsFirstFrame) {
    eng::GameObject::Create("Upgrade Station")->AddComponent<UpgradeStation>();
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
}

// Both sides lose their fraction before they are compared: 19.99 counts as 19 and fails against
// 20, while 40.5 against 40.9 is 40 against 40 and passes.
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
    // Exactly the price is enough, and the purchase may bring the coins down to zero.
    UpgradeStation::coins = 20.0f;
    UpgradeStation::BuySpeedUpgrade();
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
}

// Each purchase multiplies the speed by 1.1 and doubles the price: 3.35 x 1.1 x 1.1 x 1.1 =
// 4.45885, and 20 + 40 + 80 = 140 of the 200 coins are spent. Level -1 rises to 2.
TEST_F(UpgradeStationTest, ThreeSpeedPurchases) {
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::coins = 200.0f;
    for (int i = 0; i < 3; ++i) UpgradeStation::BuySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 4.45885f, 1e-4f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 160.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, 2);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 60.0f);
}

// The capacity grows by a factor of 1.65 from the rebased 20: 33, then 54.45. The prices 20 and 40
// use up the 60 coins exactly.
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

// A load may replay upgrades before any rebase has run, while maxOil is still 0. The replay must
// then start from 20 itself, because multiplying 0 would leave the tank without capacity.
TEST_F(UpgradeStationTest, ReplaysStartFromTheSceneStartValues) {
    // A fresh process loading tankLevel 1 and speedLevel 0: nothing re-based yet.
    UpgradeStation::ReplayTankUpgrade();
    UpgradeStation::ReplayTankUpgrade();
    EXPECT_NEAR(UpgradeStation::maxOil, 54.45f, 1e-4f);
    EXPECT_EQ(UpgradeStation::tankLevel, 1);
    UpgradeStation::ReplaySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 3.685f, 1e-4f);
    // Replays charge the normal prices: 20 and 40 for the tank and 20 for the speed, taken from 0
    // coins.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, -80.0f);  // no affordability check on a replay
    EXPECT_TRUE(Contains(infos, "Tank upgraded"));
    EXPECT_TRUE(Contains(infos, "Speed upgraded"));
    // After the boat's first frame the replay compounds on 3.35 as well.
    UpgradeStation::ResetEconomy();
    // With the rebase done first, the result has to be the same 3.35 x 1.1 = 3.685, so the order
    // of boat start and load does not matter.
    UpgradeStation::RebaseAtBoatStart();
    UpgradeStation::ReplaySpeedUpgrade();
    EXPECT_NEAR(UpgradeStation::maxSpeed, 3.685f, 1e-4f);
}

TEST_F(UpgradeStationTest, CollectorUpgradesMoveTheCollectorAndCatchers) {
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    eng::GameObject* collector = eng::GameObject::Create("Collector", boat->transform());
    eng::GameObject* left = eng::GameObject::Create("LeftCatcher", boat->transform());
    eng::GameObject* right = eng::GameObject::Create("RightCatcher", boat->transform());
    // The catchers sit on opposite sides of the boat, so the same step must be subtracted on the
    // left and added on the right to move both outward.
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
    // The step is a fixed distance. If it grew with each upgrade, the two replays below would land
    // further out than 0.875 each.
    EXPECT_FLOAT_EQ(station->collectorCatcherUpgradeIncr, 0.875f);

    // Replays move the parts exactly as purchases do, however many there are.
    station->ReplayCollectorUpgrade();
    station->ReplayCollectorUpgrade();
    EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 1.875f + 0.875f + 0.875f);
    EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -1.875f - 0.875f - 0.875f);
    EXPECT_FLOAT_EQ(station->collectorCatcherUpgradeIncr, 0.875f);
    // Three steps of 0.5 on a scale of 1: one from the purchase and two from the replays.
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
    // The event is static and the handler refers to a local variable, so it has to be removed
    // before the test returns.
    UpgradeStation::OnBoatEnteredUpgradeStation -= token;
    EXPECT_EQ(entered, station);
}

}  // namespace

namespace {

// One station of each kind can be built; the boat is a tagged object with a collider and its two upgrade
// sounds. Stars are seven objects with a child renderer each; prompts and panels are plain objects.
class StationTest : public oiltest::WorldTest {
protected:
    // Builds the boat that stations react to. The tag and the collider matter because a stay is
    // accepted by the collider passed in, and the sounds hang on BoatScript, where a station finds
    // them.
    void SetUp() override {
        WorldTest::SetUp();
        boat = eng::GameObject::Create("Boat");
        boat->tag = "Player";
        boatCollider = boat->AddComponent<eng::BoxCollider>();
        boatScript = boat->AddComponent<BoatScript>();
        boatScript->testOilCollected.assign(8, 0.0f);
        clip = eng::AudioClip::Create("beep", 4410, 1, 44100);
        boatScript->upgradeEnough = AddSound("Enough");
        boatScript->upgradeNotEnough = AddSound("NotEnough");
        // A collider on an object without the boat's tag, for checking what a station does with
        // anything else that touches it.
        other = eng::GameObject::Create("Driftwood")->AddComponent<eng::BoxCollider>();
    }

    eng::AudioSource* AddSound(const char* name) {
        auto* source = eng::GameObject::Create(name, boat->transform())->AddComponent<eng::AudioSource>();
        // With no start of its own, a sound that is playing can only have been started by the
        // station.
        source->playOnAwake = false;
        source->clip = clip;
        return source;
    }

    // The name decides what the station sells: "Speed", "Tank" or "Collector". The station is only
    // wired here; its first frame has not run, so tests call Settle() before they rely on labels
    // or on the rebased capacity.
    UpgradeStation* MakeStation(const std::string& name) {
        eng::GameObject* go = eng::GameObject::Create(name + " Station");
        go->AddComponent<eng::BoxCollider>()->isTrigger = true;
        auto* station = go->AddComponent<UpgradeStation>();
        station->upgradeStationName = name;
        station->player = boat;
        auto child = [&](const char* childName) {
            eng::GameObject* c = eng::GameObject::Create(childName, go->transform());
            return c;
        };
        station->upgradeCostText = child("Price")->AddComponent<eng::TextMesh3D>();
        station->coinText = child("Coins")->AddComponent<eng::TextMesh3D>();
        station->coinTextTwo = child("Coins UI")->AddComponent<eng::TextLabel>();
        station->keyboardKey = child("Key");
        station->controllerButtonA = child("A");
        station->controllerButtonB = child("B");
        station->controllerButtonX = child("X");
        station->controllerButtonY = child("Y");
        station->controllerButtonEmpty = child("Empty");
        station->speedHintUI = child("SpeedHint");
        station->tankHintUI = child("TankHint");
        station->collectorHintUI = child("CollectorHint");
        for (int i = 0; i < 7; ++i) {
            eng::GameObject* star = child("Star");
            // The renderer sits on the star's first child, where StarMaterial looks for it. It
            // gets no material, so a null material means that the station has not coloured this
            // star yet.
            eng::GameObject::Create("Mesh", star->transform())->AddComponent<eng::MeshRenderer>();
            star->SetActive(false);
            station->stars.push_back(star);
        }
        eng::GameObject* tank = child("Tank");
        auto controller = std::make_shared<eng::AnimatorController>("Tank");
        controller->AddState("Idle", 1.0f, {}, true);
        controller->AddState("TankAnim", 0.5f, "Idle");
        // Resting in Idle by default means that finding TankAnim later proves a purchase started
        // it.
        controller->defaultState = "Idle";
        auto* animator = tank->AddComponent<eng::Animator>();
        animator->runtimeAnimatorController = controller;
        station->tankAnimation = animator;
        return station;
    }

    // Frames until the station's first frame ran.
    static void Settle() { eng::PlayerLoop::RunFrame(); }

    // One physics step with the boat inside, then one frame of the station's own update.
    static void Stay(UpgradeStation& station, eng::Collider& collider) { station.OnTriggerStay(collider); }

    // Returns a borrowed pointer, null while the star has no material. Tests compare these
    // pointers to tell whether two stars share one material.
    static eng::Material* StarMaterial(const UpgradeStation& station, int star) {
        return station.stars[static_cast<size_t>(star)]
            ->transform()
            ->GetChild(0)
            ->gameObject()
            ->GetComponent<eng::MeshRenderer>()
            ->sharedMaterial()
            .get();
    }
    static int ActiveStars(const UpgradeStation& station) {
        int n = 0;
        for (const auto& s : station.stars) n += s->activeSelf() ? 1 : 0;
        return n;
    }

    eng::GameObject* boat = nullptr;
    eng::BoxCollider* boatCollider = nullptr;
    eng::BoxCollider* other = nullptr;
    BoatScript* boatScript = nullptr;
    std::shared_ptr<eng::AudioClip> clip;
};

// Follows one visit: two steps inside announce it once, one press buys once, and leaving ends it
// once, after which a new step inside counts as a new visit.
TEST_F(StationTest, OnePressBuysOneUpgradeAndTheStayIsAnnouncedOnce) {
    UpgradeStation* station = MakeStation("Speed");
    Settle();
    // 45 coins cover the price of 40 once; the 5 left over cannot meet the doubled price of 80.
    UpgradeStation::coins = 45.0f;
    UpgradeStation::speedUpgradeCost = 40.0f;
    int entered = 0, exited = 0;
    const auto enterToken = UpgradeStation::OnBoatEnteredUpgradeStation += [&](UpgradeStation* s) {
        EXPECT_EQ(s, station);
        ++entered;
    };
    const auto exitToken = UpgradeStation::OnBoatExitedUpgradeStation += [&](UpgradeStation*) { ++exited; };

    Stay(*station, *boatCollider);
    Stay(*station, *boatCollider);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(station->inUpgradeTrigger());
    EXPECT_TRUE(station->speedHintUI->activeSelf());
    EXPECT_FALSE(station->tankHintUI->activeSelf());
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 45.0f);  // no press, no purchase

    UpgradeStationTestAccess::Press(*station);
    Stay(*station, *boatCollider);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 5.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 80.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, 0);
    // The purchase uses up the press, so holding the button through later physics steps does not
    // buy again.
    EXPECT_FALSE(UpgradeStationTestAccess::Pressed(*station));
    EXPECT_TRUE(boatScript->upgradeEnough->isPlaying());
    // Holding on buys nothing more, and is silent.
    Stay(*station, *boatCollider);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 5.0f);
    // 5 coins are too few for 80, so a press still counted as held would have set off the refusal
    // sound here.
    EXPECT_FALSE(boatScript->upgradeNotEnough->isPlaying());

    // Any collider leaving ends the stay; the next step inside starts a new one.
    station->OnTriggerExit(*other);
    EXPECT_EQ(exited, 1);
    EXPECT_FALSE(station->inUpgradeTrigger());
    EXPECT_FALSE(station->speedHintUI->activeSelf());
    // The visit is already over, so a second exit raises no further event.
    station->OnTriggerExit(*boatCollider);
    EXPECT_EQ(exited, 1);
    Stay(*station, *boatCollider);
    EXPECT_EQ(entered, 2);
    // Colliders that are not the boat's are no stay.
    station->OnTriggerExit(*boatCollider);
    Stay(*station, *other);
    EXPECT_EQ(entered, 2);
    // Both handlers capture local counters and would outlive them in the static events if they
    // stayed subscribed.
    UpgradeStation::OnBoatEnteredUpgradeStation -= enterToken;
    UpgradeStation::OnBoatExitedUpgradeStation -= exitToken;
}

// Covers the refusal: 19.99 counts as 19 whole coins against 20. The hint and the key prompt go
// away with or without a press, but the sound needs one.
TEST_F(StationTest, NotEnoughCoinsHidesTheOfferAndSoundsWhilePressed) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    UpgradeStation::coins = 19.99f;
    // Both are switched on by hand so that the station has something to hide.
    station->keyboardKey->SetActive(true);
    station->tankHintUI->SetActive(true);
    Stay(*station, *boatCollider);
    EXPECT_FALSE(station->tankHintUI->activeSelf());
    EXPECT_FALSE(station->keyboardKey->activeSelf());
    EXPECT_FALSE(boatScript->upgradeNotEnough->isPlaying());  // not pressed: silent
    UpgradeStationTestAccess::Press(*station);
    Stay(*station, *boatCollider);
    EXPECT_TRUE(boatScript->upgradeNotEnough->isPlaying());
    // A refused purchase leaves coins, level and capacity untouched; the 20 is the capacity set on
    // the station's first frame.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 19.99f);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
    // The press stays held: the sound is not restarted while it plays.
    Stay(*station, *boatCollider);
    EXPECT_TRUE(UpgradeStationTestAccess::Pressed(*station));
}

// Coins are common to the three stations, but each sale may change only the level and price of its
// station's kind.
TEST_F(StationTest, EachStationSellsOnlyItsOwnKind) {
    UpgradeStation* speed = MakeStation("Speed");
    UpgradeStation* tank = MakeStation("Tank");
    UpgradeStation* collectorStation = MakeStation("Collector");
    eng::GameObject* collector = eng::GameObject::Create("Collector", boat->transform());
    eng::GameObject* left = eng::GameObject::Create("LeftCatcher", boat->transform());
    eng::GameObject* right = eng::GameObject::Create("RightCatcher", boat->transform());
    left->transform()->SetLocalPosition({-1.6f, 0, 1.2f});
    right->transform()->SetLocalPosition({1.6f, 0, 1.2f});
    collectorStation->collector = collector;
    collectorStation->leftCatcher = left;
    collectorStation->rightCatcher = right;
    Settle();
    // Pins the speed at 3.35, the base for the expected 4.45885.
    UpgradeStation::RebaseAtBoatStart();

    // Three speed purchases.
    UpgradeStation::coins = 140.0f;
    for (int i = 0; i < 3; ++i) {
        UpgradeStationTestAccess::Press(*speed);
        Stay(*speed, *boatCollider);
    }
    EXPECT_NEAR(UpgradeStation::maxSpeed, 4.45885f, 1e-4f);
    EXPECT_FLOAT_EQ(UpgradeStation::speedUpgradeCost, 160.0f);
    EXPECT_EQ(UpgradeStation::speedLevel, 2);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);

    // A tank purchase: capacity x1.65, the tank animation plays and the label shows the new price.
    UpgradeStation::coins = 20.0f;
    UpgradeStationTestAccess::Press(*tank);
    Stay(*tank, *boatCollider);
    EXPECT_NEAR(UpgradeStation::maxOil, 33.0f, 1e-4f);
    // No frame has run since the purchase, so the purchase itself must rewrite the label.
    EXPECT_EQ(tank->upgradeCostText->text, "40");
    EXPECT_TRUE(tank->tankAnimation->GetCurrentAnimatorStateInfo(0).IsName("TankAnim"));
    EXPECT_EQ(UpgradeStation::speedLevel, 2);

    // A collector purchase moves each catcher out by 0.875 and lengthens the collector by 0.5.
    UpgradeStation::coins = 20.0f;
    UpgradeStationTestAccess::Press(*collectorStation);
    Stay(*collectorStation, *boatCollider);
    EXPECT_FLOAT_EQ(left->transform()->localPosition().x, -1.6f - 0.875f);
    EXPECT_FLOAT_EQ(right->transform()->localPosition().x, 1.6f + 0.875f);
    EXPECT_FLOAT_EQ(collector->transform()->localScale().z, 1.5f);
    EXPECT_EQ(UpgradeStation::collectorLevel, 0);
    EXPECT_EQ(collectorStation->upgradeCostText->text, "40");
}

TEST_F(StationTest, LabelsShowWholeCoinsAndThePriceColour) {
    UpgradeStation* station = MakeStation("Speed");
    station->enoughColor = eng::Color32(0, 255, 0, 255);
    station->notEnoughColor = eng::Color32(255, 0, 0, 255);
    // 39.99 shows as 39 because the label cuts the fraction as the price check does. Rounding
    // would show 40 beside a price of 40 in the colour for too few coins.
    UpgradeStation::coins = 39.99f;
    UpgradeStation::speedUpgradeCost = 40.0f;
    Settle();
    EXPECT_EQ(station->coinText->text, "39");
    EXPECT_EQ(station->upgradeCostText->text, "40");
    // The label's colour is turned back into a Color32 to compare it in the form the station's two
    // colours were given.
    EXPECT_EQ(eng::Color32(station->upgradeCostText->color), station->notEnoughColor);
    UpgradeStation::coins = 40.0f;
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(station->coinText->text, "40");
    EXPECT_EQ(eng::Color32(station->upgradeCostText->color), station->enoughColor);
}

// Level n lights n + 1 stars up to seven. Later levels recolour them from the first star on, one
// per level, and after three tiers the colours start over. Level 7 puts star 0 in tier 1 while
// star 6 stays in tier 0, level 13 brings star 6 to tier 1, and level 21 returns star 0 to tier 0.
TEST_F(StationTest, StarsCountLevelsInSevensAndTiers) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    eng::Material* yellow = StarMaterial(*station, 0);  // none yet
    EXPECT_EQ(yellow, nullptr);
    EXPECT_EQ(ActiveStars(*station), 0);  // level -1 shows nothing

    struct Case {
        int level;
        int activeStars;
        int firstStarTier;
        int lastStarTier;  // tier of star 6, -1 while it has none
    };
    const Case cases[] = {
        {0, 1, 0, -1}, {6, 7, 0, 0}, {7, 7, 1, 0}, {13, 7, 1, 1}, {14, 7, 2, 1}, {20, 7, 2, 2}, {21, 7, 0, 2},
    };
    // Filled in as the cases go by, so their order matters: a tier must appear on the first star
    // before a later case looks for it on the last one.
    eng::Material* tiers[3] = {nullptr, nullptr, nullptr};
    for (const Case& c : cases) {
        UpgradeStation::tankLevel = c.level;
        // Called directly because the level was written straight into the static member, without a
        // purchase.
        station->SetStarLevels();
        EXPECT_EQ(ActiveStars(*station), c.activeStars) << c.level;
        eng::Material* first = StarMaterial(*station, 0);
        ASSERT_NE(first, nullptr);
        if (!tiers[c.firstStarTier]) tiers[c.firstStarTier] = first;
        EXPECT_EQ(first, tiers[c.firstStarTier]) << c.level;
        if (c.lastStarTier >= 0) {
            EXPECT_EQ(StarMaterial(*station, 6), tiers[c.lastStarTier]) << c.level;
        }
    }
    EXPECT_NE(tiers[0], tiers[1]);
    EXPECT_NE(tiers[1], tiers[2]);
    // The material of the third tier is plain red.
    EXPECT_EQ(tiers[2]->GetColor(eng::Shader::PropertyToID("_Color")), eng::Color(1, 0, 0, 1));
}

TEST_F(StationTest, ThePromptFollowsTheUpgradeButton) {
    UpgradeStation* station = MakeStation("Speed");
    auto* input = eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
    station->inputManager = input;
    Settle();
    // Set after the first frame, so that nothing done during that frame can replace the name.
    input->currentControllerABXYUpgradeSelected = "Button North";
    for (auto* prompt :
         {&station->controllerButtonA, &station->controllerButtonB, &station->controllerButtonX,
          &station->controllerButtonY, &station->controllerButtonEmpty})
        (*prompt)->SetActive(true);
    // All five prompts are on at this point. The stay and the update have to leave only the one
    // for the chosen button, here Y for "Button North".
    Stay(*station, *boatCollider);
    station->Update();
    EXPECT_EQ(station->controllerButton(), station->controllerButtonY.get());
    EXPECT_TRUE(station->controllerButtonY->activeSelf());
    EXPECT_FALSE(station->controllerButtonA->activeSelf());
    EXPECT_FALSE(station->controllerButtonB->activeSelf());
    EXPECT_FALSE(station->controllerButtonX->activeSelf());
    EXPECT_FALSE(station->controllerButtonEmpty->activeSelf());
    input->currentControllerABXYUpgradeSelected = "Left Trigger";
    station->Update();
    // A binding that is not one of the four face buttons falls back to the empty prompt.
    EXPECT_EQ(station->controllerButton(), station->controllerButtonEmpty.get());
}

// The drain: ticks of maxOil / 20 until the running remainder is at most zero, all in single precision.
TEST_F(StationTest, TheDrainPaysTheTankInTwentieths) {
    struct Case {
        float maxOil;
        float oil;
        int ticks;
        float coins;
        const char* shown;
    };
    // A tick pays a full twentieth even when less is left. With capacity 20 a tick is 1, so 5.1
    // litres take 6 ticks and pay 6. With capacity 33 a tick is 1.65, and the leftover after 20 of
    // them costs a 21st: 21 x 1.65 = 34.65, shown as 34.
    const Case cases[] = {
        {20.0f, 20.0f, 20, 20.0f, "20"},
        {20.0f, 5.1f, 6, 6.0f, "6"},
        {33.0f, 33.0f, 21, 34.65f, "34"},  // 20 x 1.65 leaves a sliver in single precision
    };
    UpgradeStation* station = MakeStation("Tank");
    auto* particles = eng::GameObject::Create("Coins")->AddComponent<CoinParticles>();
    Settle();
    for (const Case& c : cases) {
        UpgradeStation::coins = 0.0f;
        UpgradeStation::maxOil = c.maxOil;
        UpgradeStation::oil = c.oil;
        particles->coinsToEmitOverTime = 0.0f;
        station->DecreaseOilMethod(particles);
        int ticks = 0;
        // Ticks are called by hand with no frames between, so the count is exact. The drain ends
        // its own schedule, which IsInvoking reports; the limit of 100 keeps a drain that never
        // ends from hanging the test.
        while (station->IsInvoking("DecreaseOil") && ticks < 100) {
            station->DecreaseOil();
            ++ticks;
        }
        EXPECT_EQ(ticks, c.ticks) << c.oil << "/" << c.maxOil;
        EXPECT_NEAR(UpgradeStation::coins, c.coins, 1e-4f) << c.oil << "/" << c.maxOil;
        // Each payment is also added to the particles' count, and both started at zero, so they
        // must match.
        EXPECT_FLOAT_EQ(particles->coinsToEmitOverTime, UpgradeStation::coins);
        // The last tick may pay more than the tank holds, as with 5.1 litres, and the oil still
        // stops at zero.
        EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
        EXPECT_EQ(station->coinText->text, c.shown);
        EXPECT_EQ(station->coinTextTwo->text, c.shown);
    }
}

TEST_F(StationTest, TheDrainRunsOnInvokesWithCatchUp) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    UpgradeStation::oil = 20.0f;
    station->DecreaseOilMethod(nullptr);
    // 0.02 s frames: the first tick at once, then two per frame (several calls in one frame).
    eng::PlayerLoop::RunFrame();
    const float afterOne = UpgradeStation::coins;
    // Only a lower bound, since the first frame holds the immediate tick plus whatever else falls
    // due within it.
    EXPECT_GE(afterOne, 2.0f);
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(UpgradeStation::coins, afterOne + 2.0f);
    int frames = 2;
    while (station->IsInvoking("DecreaseOil") && frames < 50) {
        eng::PlayerLoop::RunFrame();
        ++frames;
    }
    // Holds whether the first frame paid 2 or 3: at two per frame after that, nine frames reach 18
    // or 19, and the tenth reaches 20.
    EXPECT_EQ(frames, 10);  // 20 ticks at 100 per second of game time
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
}

TEST_F(StationTest, AnEmptyTankStartsNoDrain) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    // The first frame emptied the tank, so there is nothing to pay and no schedule may start.
    station->DecreaseOilMethod(nullptr);
    EXPECT_FALSE(station->IsInvoking("DecreaseOil"));
    // Without a capacity no tick could ever finish the payout: the first one ends it.
    UpgradeStation::maxOil = 0.0f;
    UpgradeStation::oil = 3.0f;
    station->DecreaseOilMethod(nullptr);
    eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(station->IsInvoking("DecreaseOil"));
    // A twentieth of no capacity is 0, so the tick that ends the drain takes nothing from the
    // tank.
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 3.0f);
}

// The amount to pay is fixed when the drain starts, so oil that arrives meanwhile does not
// lengthen it.
TEST_F(StationTest, OilTakenInDuringTheDrainStaysInTheTank) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    UpgradeStation::oil = 5.1f;  // pays 6 in 6 ticks
    station->DecreaseOilMethod(nullptr);
    station->DecreaseOil();
    station->DecreaseOil();
    // Two ticks have left 3.1 litres, which makes 5.6 now. The remaining four ticks take 4 of
    // them.
    UpgradeStation::oil += 2.5f;  // slurped meanwhile
    while (station->IsInvoking("DecreaseOil")) station->DecreaseOil();
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 6.0f);
    // 5.1 + 2.5 - 6 paid.
    EXPECT_NEAR(UpgradeStation::oil, 1.6f, 1e-5f);
    // The remainder ran to 5.1 - 6 = -0.9 and is set back to zero at the end, so the next drain
    // starts without it.
    EXPECT_FLOAT_EQ(UpgradeStationTestAccess::TempOil(*station), 0.0f);
    // Never below empty: a small slurp is covered by the last tick's round-up.
    UpgradeStation::oil = 5.1f;
    station->DecreaseOilMethod(nullptr);
    station->DecreaseOil();
    // 4.1 + 0.5 = 4.6 litres face five more ticks of 1, which would give -0.4 if the oil were not
    // held at zero.
    UpgradeStation::oil += 0.5f;
    while (station->IsInvoking("DecreaseOil")) station->DecreaseOil();
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
}

TEST_F(StationTest, ASecondEntryRestartsTheRemainderAndOneEndStopsBoth) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    UpgradeStation::oil = 10.0f;
    station->DecreaseOilMethod(nullptr);
    station->DecreaseOil();  // oil 9
    station->DecreaseOilMethod(nullptr);
    // The remainder is taken afresh from the 9 litres in the tank and not added to the 9 still
    // owed by the first start.
    EXPECT_FLOAT_EQ(UpgradeStationTestAccess::TempOil(*station), 9.0f);
    int frames = 0;
    // IsInvoking goes by the method's name, so it would stay true if the schedule of either start
    // were left running.
    while (station->IsInvoking("DecreaseOil") && frames < 50) {
        eng::PlayerLoop::RunFrame();
        ++frames;
    }
    EXPECT_LT(frames, 50);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    // The tick run by hand paid 1, and at least the 9 that remained must follow. Ticks from both
    // starts may pay a little beyond that.
    EXPECT_GE(UpgradeStation::coins, 10.0f);
}

// The label must read the doubled price as soon as the load's call returns, with no frame in
// between.
TEST_F(StationTest, TheLoadReplayUpdatesThePriceLabel) {
    UpgradeStation* station = MakeStation("Tank");
    Settle();
    station->loadUpgradeTank();
    EXPECT_EQ(station->upgradeCostText->text, "40");
    EXPECT_TRUE(Contains(infos, "Tank upgraded"));
}

}  // namespace
