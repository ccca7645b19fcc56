/*
 * Checks the harbour with the physics, particles and frame loop running. The set-up builds a scene
 * with a save manager, a bare boat and the harbour, then installs physics and particles. The tests
 * move the boat straight into a trigger zone, run some frames and read what the stations and the
 * delivery did. Oil and coins are static members of the upgrade station, so they outlive a scene
 * and are reset before and after each test.
 */
#include "content/HarbourWorld.h"

#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/text/TextMesh3D.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/UpgradeStation.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

namespace {

// A scene with a bare boat (collider, kinematic body, collector and catchers) and the harbour around it.
class HarbourWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(true);
        eng::SceneManager::RegisterScene("HarbourTest", [this](eng::Scene& scene) {
            scene.CreateGameObject("SaveManager")->AddComponent<SaveManager>();
            eng::GameObject* boat = scene.CreateGameObject("Boat");
            boat->tag = "Player";
            boat->transform()->SetPosition(content::layout::kBoatStartPosition);
            auto* body = boat->AddComponent<eng::Rigidbody>();
            // Kinematic and without gravity, the boat stays where a test puts it instead of
            // falling or being pushed.
            body->isKinematic = true;
            body->useGravity = false;
            boat->AddComponent<eng::BoxCollider>()->size = {2.0f, 1.0f, 4.0f};
            boat->AddComponent<BoatScript>()->testOilCollected.assign(8, 0.0f);
            // The parts are looked up by these names in the wiring test, so the names matter, not
            // just their number.
            for (const char* part : {"Collector", "LeftCatcher", "RightCatcher"})
                eng::GameObject::Create(part, boat->transform());
            // The builder is given only the scene, so the boat and its parts are put there first
            // for it to wire up.
            harbour = content::BuildHarbour(scene);
        });
        ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("HarbourTest"));
        eng::Physics::Install();
        eng::ParticleSystem::Install();
    }
    void TearDown() override {
        // Taken down in the reverse order of the set-up, before the player loop itself is reset.
        eng::ParticleSystem::Uninstall();
        eng::Physics::Uninstall();
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(false);
    }
    static void RunFrames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    eng::GameObject* Boat() const { return harbour.boat; }

    content::Harbour harbour;
};

TEST_F(HarbourWorldTest, TheStationsAndTheDeliveryAreWiredToTheBoat) {
    ASSERT_NE(Boat(), nullptr);
    const char* names[3] = {"Speed", "Tank", "Collector"};
    for (int i = 0; i < 3; ++i) {
        auto* station = harbour.stations[static_cast<size_t>(i)]->GetComponent<UpgradeStation>();
        ASSERT_NE(station, nullptr);
        EXPECT_EQ(station->upgradeStationName, names[i]);
        EXPECT_EQ(station->player.get(), Boat());
        EXPECT_EQ(station->stars.size(), 7u);
        // A station holds all three hints, not just its own; the offer test checks that only the
        // fitting one is shown.
        EXPECT_TRUE(station->speedHintUI && station->tankHintUI && station->collectorHintUI);
        EXPECT_TRUE(station->GetComponent<eng::BoxCollider>()->isTrigger);
    }
    auto* collector = harbour.stations[2]->GetComponent<UpgradeStation>();
    EXPECT_EQ(collector->leftCatcher->name, "LeftCatcher");
    EXPECT_EQ(harbour.stations[1]->GetComponent<UpgradeStation>()->tankAnimation.get() != nullptr, true);
    EXPECT_EQ(harbour.deliveryPoint->tag, "Delivery");
    EXPECT_NE(Boat()->GetComponent<DeliveryScript>(), nullptr);
    EXPECT_NE(harbour.coinParticles->GetComponent<CoinParticles>(), nullptr);
}

TEST_F(HarbourWorldTest, AFullTankDeliveredBecomesCoinsThatFlyToTheBoat) {
    RunFrames(2);
    // The amounts below rest on a full tank being 20, so the test stops here if that changes.
    ASSERT_FLOAT_EQ(UpgradeStation::maxOil, 20.0f);
    UpgradeStation::oil = 20.0f;
    Boat()->transform()->SetPosition(content::layout::kDeliveryPoint);
    // 15 frames are 0.3 s of game time, enough for the trigger to be noticed and the whole tank to
    // be sold.
    RunFrames(15);
    EXPECT_TRUE(Boat()->GetComponent<BoatScript>()->inDelivery);
    // Oil sells one for one here: 20 units become 20 coins and leave the tank empty.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 20.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_GT(harbour.coinParticles->GetComponent<eng::ParticleSystem>()->particleCount(), 0);
}

TEST_F(HarbourWorldTest, TheBoatInAStationSeesItsOffer) {
    RunFrames(2);
    UpgradeStation::coins = 25.0f;
    int entered = 0;
    // The event is static and the handler refers to a local counter, so it is taken off again at
    // the end of the test.
    const auto token = UpgradeStation::OnBoatEnteredUpgradeStation += [&](UpgradeStation*) { ++entered; };
    Boat()->transform()->SetPosition(content::layout::kStationPositions[0]);
    RunFrames(3);
    auto* speed = harbour.stations[0]->GetComponent<UpgradeStation>();
    EXPECT_TRUE(speed->inUpgradeTrigger());
    // Three frames inside the zone still count as one entry.
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(speed->speedHintUI->activeSelf());
    EXPECT_FALSE(speed->tankHintUI->activeSelf());
    UpgradeStation::OnBoatEnteredUpgradeStation -= token;
}

// Every area sells at a dock of its own, inside its band and clear of its markers, so the sale is made
// while the area is the current one; the boat entering a dock sells there and the coins fly from it.
TEST_F(HarbourWorldTest, EveryAreaHasADockBetweenItsMarkers) {
    using namespace content::layout;
    ASSERT_EQ(harbour.areaDocks.size(), 7u);
    for (int area = 0; area < kAreaCount; ++area) {
        // The first area sells at the delivery point, so the list of docks starts at area 1: area
        // 4 is found at index 3.
        eng::GameObject* dock =
            area == 0 ? harbour.deliveryPoint : harbour.areaDocks[static_cast<size_t>(area - 1)];
        SCOPED_TRACE(dock->name);
        EXPECT_EQ(dock->tag, "Delivery");
        const eng::Vector3 at = dock->transform()->position();
        const eng::Rect band = AreaRect(area);
        const float halfZone = kDeliveryZoneSize.z * 0.5f;
        // Clear of the strips just inside the band's edges (the first area has none on its south side).
        const float south = band.y + (area > 0 ? kMarkerInset + kMarkerDepth * 0.5f : 0.0f);
        // The inset runs from the band's edge to the middle of the marker strip, so half the
        // strip's depth is taken off as well to reach its inner side.
        const float north = band.y + band.height - kMarkerInset - kMarkerDepth * 0.5f;
        // The whole zone has to fit, not just its centre, so half its size is added or taken off
        // on each side.
        EXPECT_GE(at.z - halfZone, south);
        EXPECT_LT(at.z + halfZone, north);
        EXPECT_GT(at.x - kDeliveryZoneSize.x * 0.5f, kOpenSeaX);
        EXPECT_LT(at.x + kDeliveryZoneSize.x * 0.5f, kCoastX);
    }
    RunFrames(2);
    UpgradeStation::oil = 10.0f;
    Boat()->transform()->SetPosition(kDeliveryDocks[4]);
    RunFrames(15);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 10.0f);
    // The coin effect is shared, so it must have moved to the dock that made the sale, raised by
    // the coin height.
    EXPECT_EQ(harbour.coinParticles->transform()->position(), kDeliveryDocks[4] + kDockCoinHeight);
}

}  // namespace
