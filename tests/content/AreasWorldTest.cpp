/*
 * Checks the built area world inside a loaded scene. The set-up registers a scene builder that
 * makes the areas, adds a bare boat and hands it to the level manager and the camera controller,
 * then loads the scene at once. One test counts and places what was built; the other plays a gate
 * opening frame by frame. Both work through the fixture's pointers, which that builder fills in
 * during the load.
 */
#include "content/AreasWorld.h"

#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/LevelManager.h"
#include "gameplay/oilID.h"

#include <gtest/gtest.h>

namespace {

class AreasWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        // Each frame counts as 0.02 s however fast the machine is, so frame counts below turn into
        // game time: 50 frames are one second.
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        eng::SceneManager::RegisterScene("AreasWorldTest", [this](eng::Scene& scene) {
            world = content::BuildAreas(scene);
            eng::GameObject* boatObject = scene.CreateGameObject("Boat");
            boatObject->tag = "Player";
            boatObject->transform()->SetPosition(content::layout::kBoatStartPosition);
            boat = boatObject->AddComponent<BoatScript>();
            // One counter for each of the eight areas, so that a test can write an area's amount
            // by its index.
            boat->testOilCollected.assign(8, 0.0f);
            levels = world.levelManager->GetComponent<LevelManager>();
            levels->boat = boatObject;
            rig = world.cameraRig->GetComponent<CameraController>();
            rig->boat = boatObject->transform();
        });
        ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("AreasWorldTest"));
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::Log::SetQuiet(false);
    }

    content::AreasWorld world;
    BoatScript* boat = nullptr;
    LevelManager* levels = nullptr;
    CameraController* rig = nullptr;
};

TEST_F(AreasWorldTest, EightAreasWithTheirGatesMarkersAndWaste) {
    ASSERT_EQ(levels->barriers.size(), 8u);
    ASSERT_EQ(levels->wasteAreas.size(), 8u);
    ASSERT_EQ(levels->recycleCenterOils.size(), 8u);
    EXPECT_EQ(world.barrels.size(), 16u);
    EXPECT_EQ(world.questGivers.size(), 3u);
    EXPECT_EQ(world.hintTriggers.size(), 3u);
    EXPECT_EQ(world.markers.size(), 14u);
    for (int area = 0; area < 8; ++area) {
        // Areas 0, 1 and 2 start with their waste switched on, 3 to 7 with it off.
        EXPECT_EQ(levels->wasteAreas[static_cast<std::size_t>(area)]->activeSelf(), area <= 2);
        for (eng::GameObject* waste : world.wasteByArea[static_cast<std::size_t>(area)])
            EXPECT_EQ(oilID::AreaOf(*waste), area);
    }
    // Each gate line has a marker on either side of it, of the area on that side.
    for (const auto& marker : content::layout::MarkerBoxes()) {
        // The rect lies on the ground, so its y and height are a start and a depth along world z.
        const eng::Rect rect = content::layout::AreaRect(marker.area);
        EXPECT_GT(marker.centre.z, rect.y);
        EXPECT_LT(marker.centre.z, rect.y + rect.height);
    }
    EXPECT_EQ(world.cameraMount->transform()->GetChild(0)->gameObject(), world.camera);
}

// A delivery at 80 % of area 0: the camera flies to gate 0, the gate sinks and is gone, and the camera comes
// back to the boat.
TEST_F(AreasWorldTest, ADeliveryOpensTheFirstGateAndTheCameraComesBack) {
    eng::PlayerLoop::RunFrame();
    // Read after one frame has run, as the point the flight has to return to.
    const eng::Vector3 home = world.cameraMount->transform()->position();
    boat->testOilCollected[0] = 120.0f;
    levels->UnlockNextArea();
    ASSERT_TRUE(rig->isMoving);
    int frames = 0;
    // The cap of 600 frames, 12 s of game time, ends the loop if the camera never arrives, so the
    // test fails below instead of hanging.
    while (rig->isMoving && frames < 600) {
        eng::PlayerLoop::RunFrame();
        ++frames;
    }
    EXPECT_FALSE(rig->isMoving);
    EXPECT_LE(frames * 0.02f, 5.3f);
    EXPECT_FALSE(world.barriers[0]->activeSelf());
    EXPECT_TRUE(world.barriers[0]->GetComponent<BarrierScript>()->startedMoving);
    EXPECT_LT(world.barriers[0]->transform()->position().y, content::layout::kBarrierStandingY - 1.0f);
    EXPECT_TRUE(world.barriers[1]->activeSelf());
    // Another 6 s of game time for the mount to settle over the boat again.
    for (int i = 0; i < 300; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_LT(eng::Vector3::Distance(world.cameraMount->transform()->position(), home), 0.5f);
    // The next frame reads the open gate.
    EXPECT_TRUE(levels->unlockedNextArea);
}

}  // namespace
