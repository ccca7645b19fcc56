/*
 * Checks what opening a barrel does to the icon row, the freed-animal object and the save game's
 * list of animals. The fixture wires one barrel to four dim icons, an inactive object and a
 * SaveManager; each test picks an ID, calls Unlock directly and reads the results back without
 * running frames. Whether a barrel counts as first depends on the saved record, not on Unlock
 * having been called.
 */
#include "gameplay/BarrelScript.h"

#include "OilGridTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class BarrelScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        unlockUI = eng::GameObject::Create("Freed");
        unlockUI->SetActive(false);
        eng::GameObject* panel = eng::GameObject::Create("AnimalsProgress");
        for (int i = 0; i < 4; ++i) {
            auto* icon = eng::GameObject::Create("Animal" + std::to_string(i), panel->transform())
                             ->AddComponent<eng::Image>();
            // This grey marks an unlit icon; the tests compare against it to show that icons of
            // other animals stay untouched.
            icon->color = eng::Color(0.2f, 0.2f, 0.2f, 1.0f);
            icons.push_back(icon);
        }
        barrel = eng::GameObject::Create("Barrel")->AddComponent<BarrelScript>();
        barrel->unlockUI = unlockUI;
        for (eng::Image* icon : icons) barrel->animalsProgressUI.emplace_back(icon);
        barrel->saveManager = save;
    }
    void TearDown() override {
        // Clears the static pointer so that a later test cannot reach this test's manager through
        // it.
        SaveManager::Instance = nullptr;
        WorldTest::TearDown();
    }

    SaveManager* save = nullptr;
    eng::GameObject* unlockUI = nullptr;
    std::vector<eng::Image*> icons;
    BarrelScript* barrel = nullptr;
};

TEST_F(BarrelScriptTest, UnlockLightsTheIconShowsTheAnimalAndRecordsItOnce) {
    barrel->ID = 2;
    EXPECT_TRUE(barrel->isFirst());
    barrel->Unlock();
    EXPECT_EQ(icons[2]->color, BarrelScript::kFreedColor);
    EXPECT_EQ(icons[1]->color, eng::Color(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_TRUE(unlockUI->activeSelf());
    EXPECT_EQ(save->animalsCollected, std::vector<int>{2});
    EXPECT_FALSE(barrel->isFirst());

    // A second opening of the same barrel shows it again but counts no second animal.
    barrel->Unlock();
    EXPECT_EQ(save->animalsCollected, std::vector<int>{2});
}

TEST_F(BarrelScriptTest, WithoutItsOwnSaveManagerTheLiveOneRecords) {
    // With its own pointer null, the barrel has to go through SaveManager::Instance, which must
    // already be set although the test runs no frame.
    barrel->saveManager = nullptr;
    barrel->ID = 0;
    barrel->Unlock();
    EXPECT_EQ(save->animalsCollected, std::vector<int>{0});
}

TEST_F(BarrelScriptTest, AnAnimalWithoutAnIconIsStillFreedAndRecorded) {
    // The icons cover IDs 0 to 3, so 7 lies past the end and must lead to a warning, not an
    // out-of-range access.
    barrel->ID = 7;
    barrel->Unlock();
    for (eng::Image* icon : icons) EXPECT_EQ(icon->color, eng::Color(0.2f, 0.2f, 0.2f, 1.0f));
    EXPECT_TRUE(Contains(warnings, "Animal 7 has no icon"));
    EXPECT_TRUE(unlockUI->activeSelf());
    EXPECT_EQ(save->animalsCollected, std::vector<int>{7});
}

TEST_F(BarrelScriptTest, WithNoSaveGameTheFreeingIsRecordedOnceOneIsThere) {
    barrel->saveManager = nullptr;
    // Both routes to a save game have to be cut; with only the barrel's pointer null, Instance
    // would still record the animal.
    SaveManager::Instance = nullptr;
    barrel->ID = 1;
    barrel->Unlock();
    EXPECT_TRUE(barrel->isFirst());
    barrel->saveManager = save;
    barrel->Unlock();
    EXPECT_EQ(save->animalsCollected, std::vector<int>{1});
}

}  // namespace
