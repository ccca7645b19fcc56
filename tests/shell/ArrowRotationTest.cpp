/*
 * Tests when the way-point arrow is shown and where it points, by setting the oil level, the
 * current area and the blocking states, running frames and reading the arrow object. The component
 * sits on a manager object and the arrow is that object's child, so hiding the arrow doesn't stop
 * the component from updating. Oil and its maximum are static, so the fixture resets them on both
 * sides of each test.
 */
#include "shell/ArrowRotation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ArrowRotationTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        UpgradeStation::ResetEconomy();
        UpgradeStation::maxOil = 20.0f;
        UpgradeStation::oil = 0.0f;
        manager = eng::GameObject::Create("ArrowManager");
        arrowObject = eng::GameObject::Create("Arrow", manager->transform());
        boatObject = eng::GameObject::Create("Boat");
        boat = boatObject->AddComponent<BoatScript>();
        // Driving is off so that the boat stays where a test puts it, as the bearings are measured
        // from it.
        boat->SetCanDrive(false);
        levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        arrow = manager->AddComponent<ArrowRotation>();
        arrow->arrow = arrowObject;
        arrow->boat = boatObject;
        arrow->levelManager = levels;
        // One way point per area, so the current level can be used as an index into the list.
        for (int i = 0; i < LevelManager::kAreaCount; ++i) {
            wayPoints.push_back(eng::GameObject::Create("WayPoint" + std::to_string(i)));
            arrow->wayPoints.emplace_back(wayPoints.back());
        }
        // The arrow starts hidden, so a test that sees it active knows the component turned it on.
        arrowObject->SetActive(false);
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(false);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    float ArrowZ() const { return arrowObject->transform()->eulerAngles().z; }

    eng::GameObject* manager = nullptr;
    eng::GameObject* arrowObject = nullptr;
    eng::GameObject* boatObject = nullptr;
    BoatScript* boat = nullptr;
    LevelManager* levels = nullptr;
    ArrowRotation* arrow = nullptr;
    std::vector<eng::GameObject*> wayPoints;
};

// With a full tank the arrow shows and points from the boat to the current area's way point: angle =
// atan2(dz, dx) in degrees, turned by a half turn on the arrow, in all four quadrants.
TEST_F(ArrowRotationTest, AFullTankShowsTheArrowAtTheWayPointBearing) {
    const struct {
        float dx, dz, angle;
    } cases[] = {{3.0f, 3.0f, 45.0f}, {-2.0f, 2.0f, 135.0f}, {-4.0f, -4.0f, -135.0f}, {1.0f, -1.0f, -45.0f}};
    boatObject->transform()->SetPosition({10.0f, 0.0f, 5.0f});
    levels->currentLevel = 3;
    UpgradeStation::oil = 20.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // Offsets are added to the boat's position, so a bearing taken from the origin would fail.
        // The second case puts the point at (8, 0, 7), and atan2(2, -2) gives 135 degrees.
        wayPoints[3]->transform()->SetPosition({10.0f + c.dx, 0.0f, 5.0f + c.dz});
        Frame();
        EXPECT_TRUE(arrowObject->activeSelf());
        EXPECT_NEAR(arrow->angle, c.angle, 1e-3f);
        // Brings the turned angle into 0 to 360: 45 becomes 585 and then 225, and -135 becomes 405
        // and then 45.
        const float expectedZ = std::fmod(c.angle + 180.0f + 360.0f, 360.0f);
        EXPECT_NEAR(std::fmod(ArrowZ() + 360.0f, 360.0f), expectedZ, 1e-2f);
    }
    // The tank drained: hidden again.
    UpgradeStation::oil = 5.0f;
    Frame();
    EXPECT_FALSE(arrowObject->activeSelf());
}

// While coins fly after a delivery the arrow keeps its state and rotation; an openable area shows it for
// one frame per request; a camera shot keeps it off; the credits hide it.
TEST_F(ArrowRotationTest, FreezesWhileCoinsFlyAndYieldsToShotsAndCredits) {
    UpgradeStation::oil = 20.0f;
    wayPoints[0]->transform()->SetPosition({0.0f, 0.0f, 10.0f});
    Frame();
    ASSERT_TRUE(arrowObject->activeSelf());
    const float z = ArrowZ();
    boat->coinParticlesPlaying = true;
    // The bearing changes from 90 to 180 degrees, so an unchanged rotation shows that the arrow is
    // frozen. It is also hidden by hand, which a full tank would otherwise undo on the next frame.
    wayPoints[0]->transform()->SetPosition({-10.0f, 0.0f, 0.0f});
    arrowObject->SetActive(false);
    Frame(3);
    EXPECT_FALSE(arrowObject->activeSelf());
    EXPECT_NEAR(ArrowZ(), z, 1e-3f);
    arrowObject->SetActive(true);
    Frame();
    EXPECT_TRUE(arrowObject->activeSelf());
    boat->coinParticlesPlaying = false;

    // With the tank empty, only the unlock request can show the arrow. The frame that serves it
    // clears the flag, so the next one hides the arrow again.
    UpgradeStation::oil = 0.0f;
    levels->nextAreaUnlockable = true;
    Frame();
    EXPECT_TRUE(arrowObject->activeSelf());
    EXPECT_FALSE(levels->nextAreaUnlockable);
    Frame();
    EXPECT_FALSE(arrowObject->activeSelf());

    // The tank is full again, so the arrow stays off only because of the transition, and after
    // that because of the active credits object.
    UpgradeStation::oil = 20.0f;
    GameHooks::SetArrowInTransition(manager, true);
    EXPECT_TRUE(arrow->inTransition);
    Frame();
    EXPECT_FALSE(arrowObject->activeSelf());
    GameHooks::SetArrowInTransition(manager, false);
    eng::GameObject* credits = eng::GameObject::Create("Credits");
    arrow->credits = credits;
    Frame();
    EXPECT_FALSE(arrowObject->activeSelf());
    credits->SetActive(false);
    Frame();
    EXPECT_TRUE(arrowObject->activeSelf());
}

// The end-screen flight destroys the arrow; every later frame and hook leaves the gone arrow alone.
TEST_F(ArrowRotationTest, ADestroyedArrowIsNeverTouchedAgain) {
    UpgradeStation::oil = 20.0f;
    EXPECT_EQ(GameHooks::WaypointArrow(manager), arrowObject);
    // From here on the fixture's own arrowObject pointer must not be used; the test goes through
    // the component's reference, which has to read as null after the frame.
    eng::Object::Destroy(GameHooks::WaypointArrow(manager));
    Frame();
    EXPECT_EQ(arrow->arrow.get(), nullptr);
    EXPECT_EQ(GameHooks::WaypointArrow(manager), nullptr);
    // An empty tank would normally hide the arrow, so these frames take the component through that
    // case with no arrow left.
    UpgradeStation::oil = 0.0f;
    Frame(3);
    GameHooks::SetArrowInTransition(manager, true);
    EXPECT_EQ(GameHooks::WaypointArrow(nullptr), nullptr);
}

}  // namespace
