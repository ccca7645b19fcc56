/*
 * Runs a FireManager on a group object frame by frame and checks when it decides that its fires
 * are out. The end of a group has three effects: the helicopter object is switched on, the group
 * is switched off, and the group's index in the save manager's special waste is recorded as
 * collected.
 */
#include "gameplay/FireManager.h"

#include "OilGridTestSupport.h"
#include "engine/core/Transform.h"
#include "shell/SaveManager.h"

namespace {

class FireManagerTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        helicopter = eng::GameObject::Create("Helicopter");
        // The helicopter starts switched off, so finding it active later shows that the manager
        // called it.
        helicopter->SetActive(false);
        group = eng::GameObject::Create("FireGroup");
        manager = group->AddComponent<FireManager>();
        manager->helicopter = helicopter;
        manager->saveManagerScript = save;
        // The group stands second in the list, so the index recorded for it must be 1; a position
        // that was merely left at 0 would fail.
        save->specialWaste = {eng::GameObject::Create("Other"), group};
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    SaveManager* save = nullptr;
    eng::GameObject* helicopter = nullptr;
    eng::GameObject* group = nullptr;
    FireManager* manager = nullptr;
};

TEST_F(FireManagerTest, AGroupWithNoFiresFinishesOnItsFirstFrame) {
    Frames(1);
    EXPECT_TRUE(helicopter->activeSelf());
    EXPECT_FALSE(group->activeSelf());
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

// A fire burns as long as its own active flag is set. Switching off the parent leaves that flag
// alone, so the group must not finish.
TEST_F(FireManagerTest, AFireUnderASleepingParentStillBurns) {
    eng::GameObject* sleeping = eng::GameObject::Create("SleepingArea");
    manager->fires.emplace_back(eng::GameObject::Create("Fire", sleeping->transform()));
    sleeping->SetActive(false);
    Frames(3);
    EXPECT_TRUE(group->activeSelf());
    EXPECT_FALSE(helicopter->activeSelf());
}

TEST_F(FireManagerTest, ADestroyedFireCountsAsOut) {
    eng::GameObject* fire = eng::GameObject::Create("Fire");
    manager->fires.emplace_back(fire);
    Frames(2);
    EXPECT_TRUE(group->activeSelf());
    eng::Object::Destroy(fire);
    Frames(2);
    EXPECT_FALSE(group->activeSelf());
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

// With the list empty there is no index to record. The manager warns about it, and the helicopter
// must come all the same.
TEST_F(FireManagerTest, AGroupTheSaveGameDoesNotListStillCallsTheHelicopter) {
    save->specialWaste.clear();
    Frames(1);
    EXPECT_TRUE(helicopter->activeSelf());
    EXPECT_TRUE(save->specialWasteCollected.empty());
    EXPECT_TRUE(Contains(warnings, "is not in the save game's special waste"));
}

}  // namespace
