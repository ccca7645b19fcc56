/*
 * Calls the boat's trigger handlers directly with colliders made by Pickup, then checks what each
 * tag does to the tank, area progress, drive control, current level and save lists. SetUp gives
 * each test a boat linked to a SaveManager and runs one frame before any contact. The tank and its
 * limits are static members of UpgradeStation, so they belong to no single boat. Effects that take
 * time, such as shrinking or giving control back, are observed by running 0.02 s frames.
 */
#include "common/VisitedLevelEvent.h"
#include "engine/core/EventBus.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Paths.h"
#include "gameplay/BarrelScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/landOilSlideScript.h"
#include "gameplay/oilID.h"
#include "shell/CustomSaveSystem.h"
#include "shell/SaveManager.h"

#include "OilGridTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class BoatPickupsTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The limits are static, so they are set for each test; a tank of 20 is what the tests
        // below treat as full.
        UpgradeStation::maxOil = 20.0f;
        UpgradeStation::maxSpeed = UpgradeStation::kBoatStartMaxSpeed;
        eng::GameObject* go = eng::GameObject::Create("Boat");
        go->tag = "Player";
        boat = go->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        boat->saveManagerScript = save;
        eng::PlayerLoop::RunFrame();  // the boat's first frame
    }
    void TearDown() override {
        // These events are static, and the barrel test adds handlers that refer to its local
        // vectors without keeping tokens; clearing drops them before another test can raise the
        // events.
        BoatScript::OnBoatCanDriveEvent.Clear();
        BoatScript::OnBoatCanNotDriveEvent.Clear();
        WorldTest::TearDown();
    }
    // A trigger with a tag and, when area >= 0, an oilID.
    eng::Collider* Pickup(const std::string& tag, int area = -1) {
        eng::GameObject* go = eng::GameObject::Create(tag + "Object");
        go->tag = tag;
        // A negative area leaves the oilID component out, which is how a test gets a pickup that
        // belongs to no area.
        if (area >= 0) go->AddComponent<oilID>()->id = area;
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->isTrigger = true;
        return box;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    BoatScript* boat = nullptr;
    SaveManager* save = nullptr;
};

TEST_F(BoatPickupsTest, OilObjectWithRoomGoesIntoTheTankAndShrinksAway) {
    eng::Collider* oil = Pickup("Oil", 2);
    boat->OnTriggerEnter(*oil);
    // One object adds 0.25 to the tank but a whole 1 to its area's progress; the two are separate
    // amounts.
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[2], 1.0f);
    EXPECT_TRUE(boat->inOil);
    // The collider goes off at once, so the object cannot be touched again while it shrinks; the
    // object itself is switched off within the next ten frames.
    EXPECT_FALSE(oil->enabled());
    Frames(10);  // 0.2 s
    EXPECT_FALSE(oil->gameObject()->activeSelf());
    EXPECT_EQ(oil->transform()->localScale(), eng::Vector3::zero());
}

TEST_F(BoatPickupsTest, FullTankLeavesTheOilObjectInPlace) {
    UpgradeStation::oil = 20.0f;
    eng::Collider* oil = Pickup("Oil", 1);
    boat->OnTriggerEnter(*oil);
    // Touching oil counts as being in it even when nothing can be taken, and the untouched
    // collider lets the later exit end that state.
    EXPECT_TRUE(boat->inOil);
    EXPECT_TRUE(oil->enabled());
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 20.0f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[1], 0.0f);
    Frames(10);
    EXPECT_TRUE(oil->gameObject()->activeSelf());
    boat->OnTriggerExit(*oil);
    EXPECT_FALSE(boat->inOil);
}

TEST_F(BoatPickupsTest, OilWithoutAreaFillsOnlyTheTank) {
    boat->OnTriggerEnter(*Pickup("Oil"));
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    for (float progress : boat->testOilCollected) EXPECT_EQ(progress, 0.0f);
}

TEST_F(BoatPickupsTest, BothBoatCollidersTouchingOnePickupTakeItOnce) {
    eng::Collider* oil = Pickup("Oil", 0);
    oil->SetEnabled(true);
    UpgradeStation::oil = 20.0f;  // stays in place, so both contacts are reported
    boat->OnTriggerEnter(*oil);
    boat->OnTriggerEnter(*oil);
    // Contacts have to be counted: two enters and one exit leave one contact, and only the second
    // exit brings it to none. A plain flag would clear too early.
    boat->OnTriggerExit(*oil);
    EXPECT_TRUE(boat->inOil);  // still touching with the other collider
    boat->OnTriggerExit(*oil);
    EXPECT_FALSE(boat->inOil);
}

TEST_F(BoatPickupsTest, LandOilIsTakenOnlyOnceAWaterBallHasHitIt) {
    eng::Collider* patch = Pickup("landOil", 4);
    auto* slide = patch->gameObject()->AddComponent<landOilSlideScript>();
    boat->OnTriggerEnter(*patch);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_FALSE(boat->inOil);
    // This exit follows an enter that did not count. If it took a contact count to -1, the next
    // enter would only reach 0 and the inOil check below would fail.
    boat->OnTriggerExit(*patch);
    // Set by hand in place of a water ball hit.
    slide->canPickup = true;
    boat->OnTriggerEnter(*patch);
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.25f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[4], 1.0f);
    EXPECT_TRUE(boat->inOil);
    EXPECT_FALSE(patch->enabled());
}

TEST_F(BoatPickupsTest, BarrelStopsTheBoatAndGivesControlBackAfterTwoSeconds) {
    eng::Collider* barrel = Pickup("Barrel");
    auto* script = barrel->gameObject()->AddComponent<BarrelScript>();
    eng::GameObject* unlockUI = eng::GameObject::Create("Freed");
    unlockUI->SetActive(false);
    script->unlockUI = unlockUI;
    std::vector<float> cannotAt;
    std::vector<float> canAt;
    // Stores times instead of a plain count, so the test can check both that each event came once
    // and how long control was gone.
    BoatScript::OnBoatCanNotDriveEvent += [&] { cannotAt.push_back(eng::Time::time()); };
    BoatScript::OnBoatCanDriveEvent += [&] { canAt.push_back(eng::Time::time()); };
    // A moving boat makes the zero speed checked later the result of the stop.
    boat->speed = 3.0f;
    const float openedAt = eng::Time::time();
    boat->OnTriggerEnter(*barrel);
    EXPECT_EQ(cannotAt.size(), 1u);
    EXPECT_FALSE(boat->canDrive());
    EXPECT_FLOAT_EQ(boat->barrels, 1.0f);
    EXPECT_FALSE(barrel->enabled());
    EXPECT_TRUE(unlockUI->activeSelf());
    Frames(50);  // 1 s
    EXPECT_EQ(boat->speed, 0.0f);
    EXPECT_TRUE(canAt.empty());
    Frames(50);
    ASSERT_EQ(canAt.size(), 1u);
    // The tolerance is one 0.02 s frame plus a little rounding, as control can only return on a
    // frame.
    EXPECT_NEAR(canAt[0] - openedAt, 2.0f, 0.021f);
    EXPECT_TRUE(boat->canDrive());
}

TEST_F(BoatPickupsTest, AreaMarkersSetTheAreaAnnounceTheVisitAndClearSkippedLevel) {
    const auto dir = std::filesystem::temp_directory_path() / "skimmer-boat-pickups-markers";
    // Empties the folder first, so files left by an interrupted run cannot change the result.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Set before the store is created, so the store finds this folder from the start.
    eng::Paths::SetPersistentDataPath(dir);
    auto* store = eng::GameObject::Create("CustomSaveSystem")->AddComponent<CustomSaveSystem>();
    auto* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    boat->levelManagerScript = levels;
    std::vector<int> visited;
    const eng::EventToken token = eng::EventBus::Subscribe<VisitedLevelEvent>(
        [&](const VisitedLevelEvent& e) { visited.push_back(e.LevelIndex); });
    struct Case {
        const char* tag;
        int area;
        float needed;
        bool visit;
    };
    // Tags count levels from 1 and areas from 0, so setLevel4 means area 3. The order 4, 1, 8
    // makes each marker change the current level, backwards as well as forwards; entering the
    // first area announces no visit.
    const Case cases[] = {
        {"setLevel4", 3, 1065.0f, true},
        {"setLevel1", 0, 150.0f, false},
        {"setLevel8", 7, 6243.0f, true},
    };
    for (const Case& c : cases) {
        // Set again for every case, so each marker has to clear it itself. Reading it back with a
        // default of -1 tells a stored 0 from a missing key.
        store->SetInt("SkippedLevel", 1);
        visited.clear();
        boat->OnTriggerEnter(*Pickup(c.tag));
        EXPECT_EQ(levels->currentLevel, c.area) << c.tag;
        EXPECT_FLOAT_EQ(boat->currentNeeded, c.needed) << c.tag;
        EXPECT_EQ(visited, c.visit ? std::vector<int>{c.area} : std::vector<int>{}) << c.tag;
        EXPECT_EQ(store->GetInt("SkippedLevel", -1), 0) << c.tag;
    }
    // The handler refers to the local vector, so it has to be gone before the test returns.
    eng::EventBus::Unsubscribe<VisitedLevelEvent>(token);
    // The store goes before its folder, so it cannot work on files that were just removed.
    eng::Object::DestroyImmediate(store->gameObject());
    std::filesystem::remove_all(dir);
}

TEST_F(BoatPickupsTest, WasteIsRecordedInTheArrayThatHoldsIt) {
    // Hides the fixture's pointer of the same name, hence the explicit this.
    SaveManager& save = *this->save;
    eng::GameObject* inArea2 = eng::GameObject::Create("Plastic A");
    inArea2->AddComponent<oilID>()->id = 2;
    eng::GameObject* inArea5 = eng::GameObject::Create("Plastic B");
    inArea5->AddComponent<oilID>()->id = 1;  // its oilID disagrees with its array: the array wins
    eng::GameObject* nowhere = eng::GameObject::Create("Stray");
    // The null entries make the search step over empty places and give indices 1 and 2, which a
    // default of 0 could not match. Lvl3 is area 2 and Lvl6 is area 5.
    save.allWasteLvl3 = {nullptr, inArea2};
    save.allWasteLvl6 = {nullptr, nullptr, inArea5};
    struct Case {
        eng::GameObject* go;
        int currentArea;
        int area;
        int index;
    };
    const Case cases[] = {
        {inArea2, 2, 2, 1},   // picked up in its own area
        {inArea2, 0, 2, 1},   // picked up across the area line
        {inArea5, 1, 5, 2},   // found in an array other than its oilID's
        {nowhere, 4, 4, -1},  // in no array at all
    };
    for (const Case& c : cases) {
        // A piece found in an array gives that array's area, whatever the current one: inArea2
        // with current area 0 gives area 2, index 1. A piece found nowhere keeps the current area
        // with index -1.
        const BoatScript::WastePosition found = BoatScript::LocateWaste(save, c.go, c.currentArea);
        EXPECT_EQ(found.area, c.area) << c.go->name;
        EXPECT_EQ(found.index, c.index) << c.go->name;
    }
    // Taken in area 1 (index 0), the area-3 piece lands in area 3's collected list, not as -1 in area 1's.
    boat->AddToCollectedWasteArray(inArea2);
    EXPECT_EQ(save.collectedWasteArrayPositionsLvl3, std::vector<int>{1});
    EXPECT_TRUE(save.collectedWasteArrayPositionsLvl1.empty());
    // An unlisted piece is still recorded, as -1 in the current area's list.
    boat->AddToCollectedWasteArray(nowhere);
    EXPECT_EQ(save.collectedWasteArrayPositionsLvl1, std::vector<int>{-1});
}

TEST_F(BoatPickupsTest, PlasticOnlyMakesItsSound) {
    // The pickup carries an oilID, yet this tag must leave the tank, coins and inOil alone.
    boat->OnTriggerEnter(*Pickup("Plastic", 0));
    EXPECT_FLOAT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_FALSE(boat->inOil);
}

TEST_F(BoatPickupsTest, HintTriggersAreDeactivated) {
    // None of these hints is in the save game's hintTriggers, so switching them off must not
    // depend on being listed.
    for (const char* tag : {"PlasticHint", "WatercannonHint", "SnowcannonHint"}) {
        eng::Collider* hint = Pickup(tag);
        boat->OnTriggerEnter(*hint);
        EXPECT_FALSE(hint->gameObject()->activeSelf()) << tag;
    }
    // A trigger listed in the save game is recorded by its index.
    eng::Collider* listed = Pickup("PlasticHint");
    save->hintTriggers = {nullptr, listed->gameObject()};
    boat->OnTriggerEnter(*listed);
    // The exact list also shows that the three unlisted hints above left no entry.
    EXPECT_EQ(save->hintTriggersCollected, std::vector<int>{1});
}

}  // namespace
