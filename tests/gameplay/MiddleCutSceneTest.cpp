// The middle cut-scene: it fires once on reaching area 4 (and not for a scene whose object the save game
// hid), its steps open and close gate 4 and bring three spills, and the camera's look.

#include "gameplay/MiddleCutScene.h"

#include "StoryTestSupport.h"
#include "engine/platform/Settings.h"
#include "gameplay/SimpleStory.h"

#include <gtest/gtest.h>

namespace {

using storytest::StoryTest;

class MiddleCutSceneTest : public StoryTest {
protected:
    void BuildCut() {
        BuildStoryScene();
        cutObject = eng::GameObject::Create("MiddleCutScene");
        cut = cutObject->AddComponent<MiddleCutScene>();
        cut->expressionsManager = bubbles;
        cut->levelManager = levels;
        cut->cameraController = rig;
        cut->boatScript = boat;
        cut->endPosition = {0.4f, 13.0f, 114.0f};
        cut->enemyBoat = eng::GameObject::Create("Enemy");
        cut->enemyBoat->SetActive(false);
        for (auto& spill : cut->oil) {
            spill = eng::GameObject::Create("Spill");
            spill->SetActive(false);
        }
        levels->middleCutScene = cutObject;
    }
    float GateHeight() { return Gate(4)->transform()->position().y; }

    eng::GameObject* cutObject = nullptr;
    MiddleCutScene* cut = nullptr;
};

TEST_F(MiddleCutSceneTest, FiresOnceInAreaFourWithItsSteps) {
    BuildCut();
    Frames(2);
    EXPECT_TRUE(cut->onlyOnce);
    levels->currentLevel = 3;
    Frames(10);
    EXPECT_TRUE(cut->onlyOnce) << "area 3 starts nothing";
    levels->currentLevel = 4;
    Frames(1);
    EXPECT_FALSE(cut->onlyOnce);
    EXPECT_TRUE(cut->enemyBoat->activeSelf());
    EXPECT_FALSE(boat->canDrive());
    EXPECT_TRUE(rig->isMoving);
    // 1.5 s: the exclamation; 4 s: gate 4 goes down, the boat drives, the first spill.
    Frames(76);
    EXPECT_TRUE(bubbles->exclamation->activeSelf());
    EXPECT_EQ(GateHeight(), 0.0f);
    Frames(126);
    EXPECT_LT(GateHeight(), 0.0f);
    EXPECT_TRUE(boat->canDrive());
    EXPECT_TRUE(cut->oil[0]->activeSelf());
    EXPECT_FALSE(cut->oil[1]->activeSelf());
    Frames(51);
    EXPECT_TRUE(cut->oil[1]->activeSelf());
    EXPECT_FALSE(cut->oil[2]->activeSelf());
    Frames(51);
    EXPECT_TRUE(cut->oil[2]->activeSelf());
    // 7.5 s: the gate goes back up and counts as never opened; the camera is back with the boat.
    Frames(76);
    EXPECT_FALSE(Gate(4)->hasMovedDown);
    EXPECT_FALSE(rig->isMoving);
    // 22.5 s: the enemy is gone.
    EXPECT_TRUE(cut->enemyBoat->activeSelf());
    Frames(752);
    EXPECT_FALSE(cut->enemyBoat->activeSelf());
    // Leaving area 4 and coming back plays nothing more.
    levels->currentLevel = 3;
    Frames(5);
    levels->currentLevel = 4;
    Frames(5);
    EXPECT_FALSE(cut->enemyBoat->activeSelf());
    EXPECT_FALSE(rig->isMoving);
}

TEST_F(MiddleCutSceneTest, AHiddenCutSceneNeverFires) {
    // What the save game does for a game loaded in area 4 or later.
    BuildCut();
    cutObject->SetActive(false);
    levels->currentLevel = 4;
    Frames(20);
    EXPECT_TRUE(cut->onlyOnce);
    EXPECT_FALSE(cut->enemyBoat->activeSelf());
    EXPECT_TRUE(boat->canDrive());
}

TEST_F(MiddleCutSceneTest, TheStorySkipSettingLeavesItOut) {
    BuildCut();
    eng::Settings::Set(SimpleStory::kSkipSetting, "true");
    Frames(1);
    eng::Settings::Clear();
    EXPECT_FALSE(cutObject->activeSelf());
    levels->currentLevel = 4;
    Frames(5);
    EXPECT_TRUE(cut->onlyOnce);
    EXPECT_TRUE(boat->canDrive());
}

TEST_F(MiddleCutSceneTest, TheCameraLooksAtTheGateAndComesBack) {
    BuildCut();
    Frames(2);
    const eng::Vector3 before = mountObject->transform()->position();
    levels->currentLevel = 4;
    Frames(100);  // well into the 5 s look
    EXPECT_NEAR((mountObject->transform()->position() - cut->endPosition).magnitude(), 0.0f, 0.5f);
    Frames(400);
    EXPECT_FALSE(rig->isMoving);
    EXPECT_GT((mountObject->transform()->position() - cut->endPosition).magnitude(), 1.0f);
    (void)before;
}

}  // namespace
