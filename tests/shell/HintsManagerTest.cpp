#include "shell/HintsManager.h"

#include "TestFolder.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "input/InputGameTestSupport.h"
#include "input/QMInputManager.h"
#include "engine/platform/Paths.h"
#include "shell/CustomSaveSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Quillmarch::Input::QMInputManager;

class HintsManagerTest : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        eng::GameObject::Create("InputManager")->AddComponent<InputManager>();
        eng::GameObject::Create("QMInputManager")->AddComponent<QMInputManager>();
        root = eng::GameObject::Create("Hints");
        for (int i = 0; i < HintsManager::kPanelCount; ++i) {
            eng::GameObject* panel = eng::GameObject::Create("Panel" + std::to_string(i), root->transform());
            auto controller = std::make_shared<eng::AnimatorController>("Hint");
            controller->AddState("Shown", 1.0f, {}, true);
            controller->AddState("MoveOut", 0.5f);
            controller->defaultState = "Shown";
            panel->AddComponent<eng::Animator>()->runtimeAnimatorController = controller;
            eng::GameObject::Create("Keys", panel->transform());
            eng::GameObject::Create("Pad", panel->transform())->SetActive(false);
            panel->SetActive(false);
            panels.push_back(panel);
        }
    }
    HintsManager* Make(bool savedGame) {
        // Each case a folder of its own: ctest runs the cases side by side.
        eng::Paths::SetPersistentDataPath(testsupport::OwnTestFolder());
        auto* store = eng::GameObject::Create("SaveSystem")->AddComponent<CustomSaveSystem>();
        if (savedGame) store->SetFloat("xPosition", 1.0f);
        auto* hints = root->AddComponent<HintsManager>();
        hints->saveSystem = store;
        return hints;
    }
    bool Shown(int i) const { return panels[static_cast<std::size_t>(i)]->activeSelf(); }
    bool Child(int panel, int child) const {
        return panels[static_cast<std::size_t>(panel)]
            ->transform()
            ->GetChild(child)
            ->gameObject()
            ->activeSelf();
    }
    eng::GameObject* root = nullptr;
    std::vector<eng::GameObject*> panels;
};

// A panel leaves 2 s after DisableHint, playing "MoveOut" meanwhile; one shown again before that stays.
TEST_F(HintsManagerTest, APanelLeavesTwoSecondsAfterDisableUnlessShownAgain) {
    HintsManager* hints = Make(true);
    Frame();
    hints->EnableHint(2);
    EXPECT_TRUE(Shown(2));
    hints->DisableHint(2);
    auto* anim = panels[2]->GetComponent<eng::Animator>();
    EXPECT_EQ(hints->anim.get(), anim);
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("MoveOut"));
    Frame(99);  // 1.98 s
    EXPECT_TRUE(Shown(2));
    Frame(2);
    EXPECT_FALSE(Shown(2));

    // Shown again 1 s into its exit: the pending deactivation is cancelled and the panel is back in place.
    hints->EnableHint(3);
    hints->DisableHint(3);
    Frame(50);
    hints->EnableHint(3);
    EXPECT_FALSE(panels[3]->GetComponent<eng::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("MoveOut"));
    Frame(150);
    EXPECT_TRUE(Shown(3));
    // Disabling a hidden panel does nothing.
    hints->DisableHint(4);
    Frame(120);
    EXPECT_FALSE(Shown(4));
    EXPECT_EQ(hints->anim.get(), panels[3]->GetComponent<eng::Animator>());
}

// The glyph children follow the device: gamepad glyphs while a pad is in use, keyboard and touch glyphs
// once it is unplugged.
TEST_F(HintsManagerTest, GlyphsFollowTheDeviceInUse) {
    HintsManager* hints = Make(true);
    eng::Gamepad* pad = eng::InputSystem::AddDevice<eng::Gamepad>("Pad");
    eng::InputSystem::QueueGamepadButton(*pad, static_cast<int>(eng::GamepadButton::North), true);
    Frame();
    ASSERT_TRUE(QMInputManager::Instance()->IsPhysicalGamepadConnected());
    hints->EnableHint(1);
    EXPECT_TRUE(Child(1, 1));
    EXPECT_FALSE(Child(1, 0));
    eng::InputSystem::RemoveDevice(*pad);
    Frame();
    hints->EnableHint(1);
    EXPECT_FALSE(Child(1, 1));
    EXPECT_TRUE(Child(1, 0));
    // A panel number the object has no child for is logged, not a crash.
    hints->EnableHint(6);
    hints->DisableHint(-1);
}

// The DismissKey sends out every showing panel and leaves hidden ones alone.
TEST_F(HintsManagerTest, TheDismissKeySendsOutEveryShowingPanel) {
    HintsManager* hints = Make(true);
    Frame();
    hints->EnableHint(0);
    hints->EnableHint(5);
    Key(eng::Key::Backspace, true);
    Frame();
    Key(eng::Key::Backspace, false);
    EXPECT_TRUE(panels[0]->GetComponent<eng::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("MoveOut"));
    EXPECT_TRUE(panels[5]->GetComponent<eng::Animator>()->GetCurrentAnimatorStateInfo(0).IsName("MoveOut"));
    Frame(101);
    for (int i = 0; i < HintsManager::kPanelCount; ++i) EXPECT_FALSE(Shown(i)) << i;
}

// A new game starts the movement tutorial; with a gamepad in use it switches on the pad glyphs of panel 0
// 0.1 s in. A saved game starts none.
TEST_F(HintsManagerTest, OnlyANewGameStartsTheMovementTutorial) {
    eng::Gamepad* pad = eng::InputSystem::AddDevice<eng::Gamepad>("Pad");
    eng::InputSystem::QueueGamepadButton(*pad, static_cast<int>(eng::GamepadButton::North), true);
    Frame();
    panels[0]->SetActive(true);
    HintsManager* hints = Make(false);
    Frame();
    EXPECT_NE(hints->inputActions, nullptr);
    EXPECT_FALSE(Child(0, 1));
    Frame(6);
    EXPECT_TRUE(Child(0, 1));

    root->transform()->GetChild(0)->GetChild(1)->gameObject()->SetActive(false);
    Make(true);
    Frame(10);
    EXPECT_FALSE(Child(0, 1));
}

}  // namespace
