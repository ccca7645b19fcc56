/*
 * Loads the default scene as a new game for each test and checks that the objects placed in it fit
 * together. The fixture resets the process-wide state, loads the scene, runs one frame and keeps
 * the save manager and level manager, through which the tests reach nearly everything else. The
 * first test fixes the order of the special waste list, and the second follows the fires and snow
 * in that list to their helicopters. The last one raises the current level and runs frames to see
 * the tools appear.
 */
#include "content/SpecialWasteWorld.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/SampleScene.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/Paths.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/FireManager.h"
#include "gameplay/HelicopterScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MagnetManager.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WaterCannonScript.h"
#include "gameplay/snowManager.h"
#include "shell/SaveManager.h"

#include "engine/platform/Settings.h"
#include "gameplay/SimpleStory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace content::layout;

// The whole default scene, started in a fresh data folder (a new game).
class SpecialWasteWorldTest : public ::testing::Test {
protected:
    // The folder, loop, settings and economy are reset before the scene loads, so whatever the
    // scene reads while starting already belongs to a new game. A failed ASSERT here makes gtest
    // skip the test body, so the bodies can use both pointers without checking them; TearDown
    // still runs.
    void SetUp() override {
        const fs::path folder = fs::path(SKIMMER_TEST_TMP) / "SpecialWasteWorldTest";
        fs::remove_all(folder);
        fs::create_directories(folder);
        eng::Paths::SetPersistentDataPath(folder);
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        // A new game here drives at once, as the whole-program runs do: no opening story.
        eng::Settings::Set(SimpleStory::kSkipSetting, "true");
        eng::Shader::ResetGlobals();
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(true);
        eng::SceneManager::RegisterScene("SpecialWasteWorldTest", &content::BuildSampleScene);
        ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("SpecialWasteWorldTest"));
        eng::PlayerLoop::RunFrame();
        save = eng::Object::FindObjectOfType<SaveManager>(true);
        levels = eng::Object::FindObjectOfType<LevelManager>(true);
        ASSERT_NE(save, nullptr);
        ASSERT_NE(levels, nullptr);
    }
    // Settings, loop, economy and log mode outlive the fixture, so each is put back for the tests
    // that follow. The data folder stays on disk until the next SetUp deletes it.
    void TearDown() override {
        eng::Settings::Clear();
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        UpgradeStation::ResetEconomy();
        eng::Log::SetQuiet(false);
    }
    // Counts whole area depths from the sea's southern edge, starting at 0: a z of kSeaMinZ + 5.5
    // * kAreaDepth gives 5, which is the area the level numbers call 6.
    static int AreaAt(const eng::GameObject& go) {
        return static_cast<int>((go.transform()->position().z - kSeaMinZ) / kAreaDepth);
    }

    // Both objects belong to the loaded scene; the fixture only borrows them.
    SaveManager* save = nullptr;
    LevelManager* levels = nullptr;
};

// The loop proves that the area never decreases along the list, which lets the checks after it pin
// only the ends of each run.
TEST_F(SpecialWasteWorldTest, SpecialWasteIsListedAreaByAreaWithTheFiresFirst) {
    const auto& list = save->specialWaste;
    ASSERT_EQ(list.size(), 20u);
    int previousArea = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // Stops before AreaAt dereferences an empty entry.
        ASSERT_TRUE(list[i]) << i;
        const int area = AreaAt(*list[i]);
        EXPECT_GE(area, previousArea) << list[i]->name;
        previousArea = area;
    }
    // A start at area 6, 7 or 8 counts the first 3, 9 or 15 pieces: everything of the areas before it.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(list[static_cast<size_t>(i)]->GetComponent<FireManager>());
    // These pairs sit on both sides of the cuts at 3, 9 and 15. With the order proven, entries 3
    // to 8 must all lie in index 5 and entries 9 to 14 in index 6, which makes six pieces each.
    EXPECT_EQ(AreaAt(*list[2]), 4);
    EXPECT_EQ(AreaAt(*list[3]), 5);
    EXPECT_EQ(AreaAt(*list[8]), 5);
    EXPECT_EQ(AreaAt(*list[9]), 6);
    EXPECT_TRUE(list[9]->GetComponent<snowManager>());
    EXPECT_EQ(AreaAt(*list[14]), 6);
    EXPECT_EQ(AreaAt(*list[15]), 7);
    EXPECT_TRUE(list[15]->GetComponent<snowManager>());
    // First and last metal piece of each run; 9 and 15 are left out because they hold the snow.
    for (size_t i : {3u, 8u, 10u, 14u, 16u, 19u}) EXPECT_EQ(list[i]->tag, "Metal") << i;
}

// Entries with neither manager, such as the metal pieces, pass through both branches unchecked.
TEST_F(SpecialWasteWorldTest, FiresAndSnowPatchesAreWhatTheBallsLookFor) {
    std::set<const eng::GameObject*> helicopters;
    for (const auto& entry : save->specialWaste) {
        if (auto* fires = entry->GetComponent<FireManager>()) {
            ASSERT_EQ(fires->fires.size(), 3u);
            for (const auto& fire : fires->fires) {
                EXPECT_EQ(fire->tag, "fire");
                ASSERT_NE(fire->GetComponent<eng::Collider>(), nullptr);
                EXPECT_TRUE(fire->GetComponent<eng::Collider>()->isTrigger);
                EXPECT_TRUE(fire->activeSelf());
            }
            ASSERT_TRUE(fires->helicopter);
            // A set keeps one entry per address, so two managers sharing a helicopter would lower
            // the final count. Three fire groups and two snow fields make the five expected below.
            helicopters.insert(fires->helicopter.get());
        }
        if (auto* snow = entry->GetComponent<snowManager>()) {
            int patches = 0;
            // Children with another tag are skipped, so they neither count as patches nor need a
            // trigger.
            for (int i = 0; i < entry->transform()->childCount(); ++i) {
                eng::GameObject* patch = entry->transform()->GetChild(i)->gameObject();
                if (!patch->CompareTag("snow")) continue;
                ++patches;
                ASSERT_NE(patch->GetComponent<eng::SphereCollider>(), nullptr);
                EXPECT_TRUE(patch->GetComponent<eng::SphereCollider>()->isTrigger);
                EXPECT_FALSE(patch->GetComponent<eng::MeshRenderer>()->enabled());
            }
            // The minimum depends on the area: 34 patches for the snow at index 6, 73 for the one
            // further north.
            EXPECT_GE(patches, AreaAt(*entry) == 6 ? 34 : 73) << entry->name;
            ASSERT_TRUE(snow->helicopter);
            helicopters.insert(snow->helicopter.get());
        }
    }
    // One helicopter each, all waiting switched off, so no reward is lost to a helicopter still flying.
    EXPECT_EQ(helicopters.size(), 5u);
    for (const eng::GameObject* h : helicopters) {
        EXPECT_FALSE(h->activeSelf());
        EXPECT_TRUE(h->GetComponent<HelicopterScript>()->boat);
    }
}

// Checks the hidden state first, since the level changes further down switch the tools on.
TEST_F(SpecialWasteWorldTest, TheToolsComeWithTheirAreasAndThePromptsWaitHidden) {
    ASSERT_TRUE(levels->waterCannon);
    ASSERT_TRUE(levels->magnet);
    EXPECT_FALSE(levels->waterCannon->activeSelf());
    EXPECT_FALSE(levels->magnet->activeSelf());
    for (eng::GameObject* prompt :
         {levels->cannonSpacebar.get(), levels->magnetKey.get(), levels->spacebarKey.get(),
          levels->controllerButtonY.get(), levels->controllerButtonB.get()}) {
        ASSERT_NE(prompt, nullptr);
        EXPECT_FALSE(prompt->activeSelf()) << prompt->name;
    }
    auto* delivery = eng::Object::FindObjectOfType<DeliveryScript>(true);
    ASSERT_NE(delivery, nullptr);
    ASSERT_TRUE(delivery->magnetManager);
    // The delivery script and the level manager reach the magnet by separate references; comparing
    // the animator shows that both mean the same object.
    EXPECT_EQ(delivery->magnetManager->anim.get(), levels->magnet->GetComponent<eng::Animator>());

    // Area 2 brings the cannon with its pool; area 6 the magnet.
    levels->currentLevel = 2;
    // Assigning currentLevel shows no effect until a frame has run.
    eng::PlayerLoop::RunFrame();
    eng::PlayerLoop::RunFrame();  // the cannon's first frame makes the pool
    EXPECT_TRUE(levels->waterCannon->activeSelf());
    auto* cannon = levels->waterCannon->GetComponent<WaterCannonScript>();
    EXPECT_EQ(WaterCannonScript::SharedInstance.get(), cannon);
    EXPECT_EQ(cannon->pooledObjects.size(), static_cast<size_t>(cannon->amountToPool));
    EXPECT_GE(cannon->amountToPool, 100);
    levels->currentLevel = 6;
    // One frame is enough here, as only the active flag is checked and nothing the magnet sets up
    // later.
    eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(levels->magnet->activeSelf());
}

}  // namespace
