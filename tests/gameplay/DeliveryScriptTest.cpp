/*
 * Exercises the boat's delivery handlers by calling them directly with a collider, so that only
 * the last test needs physics. The results are read from the station's static oil and coins, the
 * boat's progress and delivery flag, and the coin emitter. SetUp builds the whole scene and runs
 * one frame, in which the station sets its economy, so a test gives oil or coins their values only
 * after that. Oil drains over several frames, while plastic and metal are paid inside the call
 * itself.
 */
#include "gameplay/DeliveryScript.h"

#include "OilGridTestSupport.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/TextMesh3D.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/oilID.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

namespace {

// A small harbour: the boat (tagged "Player", with its delivery component), the station that runs the drain,
// the coin emitter, the delivery zone and pieces of plastic.
class DeliveryScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        checker = eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();

        eng::GameObject* stationObject = eng::GameObject::Create("Tank Station");
        station = stationObject->AddComponent<UpgradeStation>();
        station->upgradeStationName = "Tank";
        station->coinText =
            eng::GameObject::Create("Coins", stationObject->transform())->AddComponent<eng::TextMesh3D>();

        eng::GameObject* emitter = eng::GameObject::Create("Coin Particles");
        emitter->transform()->SetPosition({-10.0f, 2.0f, -12.0f});
        particleSystem = emitter->AddComponent<eng::ParticleSystem>();
        particleSystem->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
        // One second outlasts the 12 to 15 frames (0.24 to 0.3 s) that the drain tests run, and
        // the cap of 100 is above the 20 coins paid, so no particle expires or is dropped before
        // it is counted.
        particleSystem->main.startLifetime = 1.0f;
        particleSystem->main.maxParticles = 100;
        // With the system's own emission off, the particles that the tests count come from
        // CoinParticles alone.
        particleSystem->emission.enabled = false;
        coinParticles = emitter->AddComponent<CoinParticles>();

        zone = eng::GameObject::Create("Delivery Point");
        zone->tag = "Delivery";
        zone->transform()->SetPosition({-10.0f, 0.0f, -10.0f});
        zoneCollider = zone->AddComponent<eng::BoxCollider>();
        zoneCollider->isTrigger = true;
        // Around its position the zone covers -13 to -7 on both x and z. The boat's box at the
        // origin reaches only from -1 to 1 on x, so the boat starts outside.
        zoneCollider->size = {6.0f, 4.0f, 6.0f};

        boat = eng::GameObject::Create("Boat");
        boat->tag = "Player";
        auto* body = boat->AddComponent<eng::Rigidbody>();
        // Kinematic and without gravity, the boat moves only when a test sets its position.
        body->isKinematic = true;
        body->useGravity = false;
        boat->AddComponent<eng::BoxCollider>()->size = {2.0f, 1.0f, 4.0f};
        boatScript = boat->AddComponent<BoatScript>();
        // Eight zeroed slots make the area ids used below valid indexes and let any credit show up
        // as a non-zero value.
        boatScript->testOilCollected.assign(8, 0.0f);
        delivery = boat->AddComponent<DeliveryScript>();
        delivery->upgradeManager = stationObject;
        delivery->coinParticles = coinParticles;

        eng::PlayerLoop::RunFrame();  // first frames: the station re-bases the economy
    }

    // The position lies away from both boat and zone, so the item is delivered only by the
    // explicit handler call. Without an id the area argument is ignored.
    eng::GameObject* MakePlastic(int area, bool withId = true) {
        eng::GameObject* plastic = eng::GameObject::Create("Bottle");
        plastic->tag = "Plastic";
        plastic->transform()->SetPosition({20.0f, 0.0f, 20.0f});
        plastic->AddComponent<eng::BoxCollider>()->isTrigger = true;
        if (withId) plastic->AddComponent<oilID>()->id = area;
        return plastic;
    }

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    FullCleanChecker* checker = nullptr;
    UpgradeStation* station = nullptr;
    eng::ParticleSystem* particleSystem = nullptr;
    CoinParticles* coinParticles = nullptr;
    eng::GameObject* zone = nullptr;
    eng::BoxCollider* zoneCollider = nullptr;
    eng::GameObject* boat = nullptr;
    BoatScript* boatScript = nullptr;
    DeliveryScript* delivery = nullptr;
};

TEST_F(DeliveryScriptTest, TheZoneDrainsTheTankIntoCoins) {
    UpgradeStation::oil = 20.0f;
    delivery->OnTriggerEnter(*zoneCollider);
    EXPECT_TRUE(boatScript->inDelivery);
    // Twenty units must be gone after 12 frames, so the drain has to average more than one unit
    // per frame.
    RunFrames(12);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_EQ(station->coinText->text, "20");
    // Every coin paid is shown: pending plus already flying make 20.
    EXPECT_FLOAT_EQ(coinParticles->coinsToEmitOverTime + static_cast<float>(particleSystem->particleCount()),
                    20.0f);
    delivery->OnTriggerExit(*zoneCollider);
    EXPECT_FALSE(boatScript->inDelivery);
}

// The delivery flag follows contact with the zone and not the oil level: at zero oil it still goes
// up, but no repeating drain is scheduled.
TEST_F(DeliveryScriptTest, AnEmptyTankStillCountsAsDelivering) {
    delivery->OnTriggerEnter(*zoneCollider);
    EXPECT_TRUE(boatScript->inDelivery);
    EXPECT_FALSE(station->IsInvoking("DecreaseOil"));
    RunFrames(3);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
}

TEST_F(DeliveryScriptTest, PlasticIsPaidAtOnceAndCreditsItsOwnArea) {
    eng::GameObject* plastic = MakePlastic(2);
    delivery->OnTriggerEnter(*plastic->GetComponent<eng::BoxCollider>());
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.25f);
    // A quarter coin is paid but one whole coin is shown, so the emitter's count is not a measure
    // of the balance. No frame has run yet, so that coin is still pending.
    EXPECT_FLOAT_EQ(coinParticles->coinsToEmitOverTime, 1.0f);
    EXPECT_FLOAT_EQ(boatScript->testOilCollected[2], 1.0f);
    EXPECT_FLOAT_EQ(boatScript->testOilCollected[0], 0.0f);
    EXPECT_EQ(delivery->plasticDelivered(), 1);
    EXPECT_TRUE(checker->area(2).checkQueued);
    // The collider goes off within the call, while the object itself stays until it has shrunk.
    // This keeps an item that is still visible from touching the boat again.
    EXPECT_FALSE(plastic->GetComponent<eng::BoxCollider>()->enabled());
    RunFrames(10);  // 0.2 s: shrunk away
    EXPECT_FALSE(plastic->activeSelf());
    EXPECT_FALSE(boatScript->inDelivery);
}

TEST_F(DeliveryScriptTest, PlasticWithoutAnAreaCountsForNone) {
    // The 0 is not stored anywhere, because no oilID is added. If a missing id were taken for area
    // 0, the progress check below would find a credit in slot 0.
    eng::GameObject* plastic = MakePlastic(0, false);
    delivery->OnTriggerEnter(*plastic->GetComponent<eng::BoxCollider>());
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.25f);
    EXPECT_EQ(delivery->plasticDelivered(), 1);
    for (float progress : boatScript->testOilCollected) EXPECT_FLOAT_EQ(progress, 0.0f);
    for (int area = 0; area < FullCleanChecker::kAreaCount; ++area)
        EXPECT_FALSE(checker->area(area).checkQueued);
    EXPECT_EQ(DeliveryScript::PlasticArea(*plastic), -1);
}

// Zone contacts are counted: two enters and one exit leave one contact, and only the second exit
// ends the delivery. For plastic the second enter must do nothing, as the item has already been
// taken.
TEST_F(DeliveryScriptTest, TwoBoatCollidersMakeOneDeliveryAndOnePayment) {
    UpgradeStation::oil = 10.0f;
    delivery->OnTriggerEnter(*zoneCollider);
    delivery->OnTriggerEnter(*zoneCollider);  // the boat's second collider
    station->DecreaseOil();                   // oil 9
    // Oil is still left in the tank here, so the flag falls later because of the last exit and not
    // because the tank ran dry.
    delivery->OnTriggerExit(*zoneCollider);
    EXPECT_TRUE(boatScript->inDelivery);  // still touching with the other collider
    delivery->OnTriggerExit(*zoneCollider);
    EXPECT_FALSE(boatScript->inDelivery);

    eng::GameObject* plastic = MakePlastic(1);
    auto* collider = plastic->GetComponent<eng::BoxCollider>();
    delivery->OnTriggerEnter(*collider);
    delivery->OnTriggerEnter(*collider);
    EXPECT_EQ(delivery->plasticDelivered(), 1);
    EXPECT_FLOAT_EQ(boatScript->testOilCollected[1], 1.0f);
}

// The price stays at 20 up to area 5, then rises to 30 for area 6 and 40 for area 7. Areas 4 and 5
// are probed to fix where the flat part ends.
TEST_F(DeliveryScriptTest, MetalIsPricedByTheArea) {
    struct Case {
        int area;
        float value;
    };
    for (const Case c : {Case{0, 20.0f}, Case{4, 20.0f}, Case{5, 20.0f}, Case{6, 30.0f}, Case{7, 40.0f}})
        EXPECT_FLOAT_EQ(DeliveryScript::MetalValue(c.area), c.value) << c.area;
}

TEST_F(DeliveryScriptTest, SoldMetalIsPaidAndShownByTheCurrentArea) {
    auto* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    delivery->levelManagerScript = levels;
    struct Case {
        int area;
        float coins;
    };
    for (const Case c : {Case{4, 20.0f}, Case{6, 30.0f}, Case{7, 40.0f}}) {
        levels->currentLevel = c.area;
        // Both totals accumulate, so without this reset the second case would read 20 + 30 = 50
        // instead of 30.
        UpgradeStation::coins = 0.0f;
        coinParticles->coinsToEmitOverTime = 0.0f;
        delivery->SellMetal();
        EXPECT_FLOAT_EQ(UpgradeStation::coins, c.coins) << c.area;
        EXPECT_FLOAT_EQ(coinParticles->coinsToEmitOverTime, c.coins) << c.area;
    }
}

TEST_F(DeliveryScriptTest, OtherContactsAreNoDelivery) {
    eng::GameObject* rock = eng::GameObject::Create("Rock");
    auto* collider = rock->AddComponent<eng::BoxCollider>();
    // With oil aboard a drain would be possible, so its absence is due to the rock and not to an
    // empty tank.
    UpgradeStation::oil = 5.0f;
    delivery->OnTriggerEnter(*collider);
    delivery->OnTriggerExit(*collider);
    EXPECT_FALSE(boatScript->inDelivery);
    EXPECT_FALSE(station->IsInvoking("DecreaseOil"));
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
}

// The whole path with physics: the boat sails into the zone with oil aboard, coins rise and fly to it.
TEST_F(DeliveryScriptTest, SailingOntoTheDeliveryPointPaysTheTank) {
    // Both systems are global and are removed again at the end of the test. The checks in between
    // are EXPECTs because a failing ASSERT would return early and leave them installed.
    eng::Physics::Install();
    eng::ParticleSystem::Install();
    UpgradeStation::oil = 12.0f;
    RunFrames(3);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    boat->transform()->SetPosition({-10.0f, 0.0f, -10.0f});
    RunFrames(15);
    EXPECT_TRUE(boatScript->inDelivery);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 12.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_GT(particleSystem->particleCount(), 0);
    // Moving the boat out of the zone makes physics report the exit, which clears the flag.
    boat->transform()->SetPosition({30.0f, 0.0f, 30.0f});
    RunFrames(3);
    EXPECT_FALSE(boatScript->inDelivery);
    eng::ParticleSystem::Uninstall();
    eng::Physics::Uninstall();
}

}  // namespace
