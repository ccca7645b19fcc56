/*
 * Calls the dock's trigger handlers directly with a collider and reads back the prompts, the key
 * state and whether the boat can drive. The key is sampled in the frame update and acted on in
 * OnTriggerStay, so a key change needs one frame before the next handler call.
 */
#include "gameplay/EndDockScript.h"

#include "ToolsTestSupport.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/EndBoss.h"

#include <gtest/gtest.h>

namespace {

class EndDockScriptTest : public toolstest::ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        boatObject = eng::GameObject::Create("Boat");
        boatObject->tag = "Player";
        boat = boatObject->AddComponent<BoatScript>();
        hull = boatObject->AddComponent<eng::BoxCollider>();
        bossObject = eng::GameObject::Create("EndBoss");
        boss = bossObject->AddComponent<EndBoss>();
        eng::GameObject* dockObject = eng::GameObject::Create("EndDock");
        dock = dockObject->AddComponent<EndDockScript>();
        dock->endBoss = boss;
        dock->boatScript = boat;
        dock->useKeyKeyboard = Prompt("Keyboard");
        dock->useKeyController = Prompt("Controller");
        dock->exitIcon = Prompt("Exit");
        Frames(1);
    }
    // Prompts start hidden, so one that is active later was shown by the dock.
    eng::GameObject* Prompt(const char* name) {
        eng::GameObject* go = eng::GameObject::Create(name);
        go->SetActive(false);
        return go;
    }
    eng::GameObject* boatObject = nullptr;
    BoatScript* boat = nullptr;
    eng::BoxCollider* hull = nullptr;
    eng::GameObject* bossObject = nullptr;
    EndBoss* boss = nullptr;
    EndDockScript* dock = nullptr;
};

TEST_F(EndDockScriptTest, ThePromptShowsWhileTheBoatLiesThereAndTheUseKeyStartsTheCreditsOnce) {
    // No touch input manager in the scene, so no touch controls: the pad's button and the exit icon.
    dock->OnTriggerStay(*hull);
    EXPECT_TRUE(dock->exitIcon->activeSelf());
    EXPECT_TRUE(dock->useKeyController->activeSelf());
    EXPECT_FALSE(dock->useKeyKeyboard->activeSelf());
    dock->OnTriggerExit(*hull);
    EXPECT_FALSE(dock->exitIcon->activeSelf());
    EXPECT_FALSE(dock->useKeyController->activeSelf());

    Key(eng::Key::E, true);
    Frames(1);
    EXPECT_TRUE(dock->ePressed);
    // The same handler that showed the prompt now uses up the dock: it sets keyPressed, stops the
    // boat and hides the exit icon. The log line below is the sign that the credits were started,
    // as this boss has no credits object assigned.
    dock->OnTriggerStay(*hull);
    EXPECT_TRUE(dock->keyPressed);
    EXPECT_FALSE(boat->canDrive());
    EXPECT_FALSE(dock->exitIcon->activeSelf());
    EXPECT_TRUE(Contains(infos, "zzz shown..."));
    // Used: staying on with the key held starts nothing more and shows no prompt.
    const std::size_t lines = infos.size();
    // A second start would log again, so an unchanged line count shows that keyPressed limits the
    // dock to one use even while the key stays down.
    dock->OnTriggerStay(*hull);
    EXPECT_FALSE(dock->exitIcon->activeSelf());
    EXPECT_EQ(infos.size(), lines);
    Key(eng::Key::E, false);
    Frames(1);
    EXPECT_FALSE(dock->ePressed);
}

// The rock has a collider but neither the "Player" tag nor a BoatScript, so contact alone must not
// bring up a prompt.
TEST_F(EndDockScriptTest, AnotherObjectInTheVolumeShowsNoPrompt) {
    eng::GameObject* rock = eng::GameObject::Create("Rock");
    auto* collider = rock->AddComponent<eng::BoxCollider>();
    dock->OnTriggerStay(*collider);
    EXPECT_FALSE(dock->exitIcon->activeSelf());
    EXPECT_FALSE(dock->useKeyController->activeSelf());
    EXPECT_FALSE(dock->keyPressed);
}

}  // namespace
