// The end-of-demo pieces: the trigger that ends the demo, its cool-down text, and Escape on the end screen.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "services/openURL.h"
#include "services/tempCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sets up a game without a window: an empty data folder, fresh preferences, an installed input
// system and 0.1 s frames. Both registered scenes hold the same link object, so the scene's name
// is the only thing that can make Escape behave differently between them.
class DemoEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(SKIMMER_TEST_TMP) / "demo-end" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        eng::Paths::SetPersistentDataPath(folder);
        // Comes after the path change, so that values from an earlier test give way to those of
        // the new, empty folder.
        eng::PlayerPrefs::Reload();
        eng::PlayerLoop::ResetForTests();
        eng::InputSystem::Reset();
        eng::PlayerLoop::SetFixedFrameTime(0.1);
        std::string error;
        // A fatal failure in SetUp keeps the test body from running, which matters because
        // PressEscape dereferences the keyboard.
        ASSERT_TRUE(eng::InputSystem::Install("", &error)) << error;
        eng::SceneManager::RegisterScene("EndScreen", [](eng::Scene& scene) {
            scene.CreateGameObject("Link")->AddComponent<openURL>()->link = "https://example.com";
        });
        eng::SceneManager::RegisterScene("DemoEndTestScene", [](eng::Scene& scene) {
            scene.CreateGameObject("Link")->AddComponent<openURL>()->link = "https://example.com";
        });
        // The listener captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        token =
            eng::Log::AddListener([this](eng::LogLevel, std::string_view line) { log.emplace_back(line); });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::InputSystem::Uninstall();
        eng::PlayerLoop::ResetForTests();
        eng::InputSystem::Reset();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::Log::RemoveListener(token);
        eng::Log::SetQuiet(false);
    }
    // Compares whole lines, so a longer message that merely contains the text does not count.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& line : log)
            if (line == text) ++n;
        return n;
    }
    // Queues only the key going down. Escape stays held afterwards, and a test that wants a second
    // press must queue the release itself.
    void PressEscape() {
        eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::Escape, true);
        eng::PlayerLoop::RunFrame();
        eng::PlayerLoop::RunFrame();
    }

    std::filesystem::path folder;
    std::vector<std::string> log;
    int token = 0;
};

TEST_F(DemoEndTest, ThePlayerEnteringTheVolumeEndsTheDemoOnlyWhenItMay) {
    for (bool canEnd : {false, true}) {
        SCOPED_TRACE(canEnd);
        // A fresh scene for each pass, so the trigger and colliders of the previous pass are not
        // in it.
        eng::SceneManager::LoadSceneImmediate("DemoEndTestScene");
        auto& scene = eng::SceneManager::GetActiveScene();
        auto* end = scene.CreateGameObject("End")->AddComponent<tempCollider>();
        end->canEnd = canEnd;
        eng::GameObject* boat = scene.CreateGameObject("Boat");
        // The tag is what sets the boat apart from the rock, which has the same kind of collider
        // but must be ignored.
        boat->tag = "Player";
        auto* boatCollider = boat->AddComponent<eng::BoxCollider>();
        eng::GameObject* rock = scene.CreateGameObject("Rock");
        auto* rockCollider = rock->AddComponent<eng::BoxCollider>();
        log.clear();
        // The handler is called directly; no physics step or overlap is involved.
        end->OnTriggerEnter(*rockCollider);
        EXPECT_EQ(Count("NEXT AREA"), 0);
        end->OnTriggerEnter(*boatCollider);
        // Logged in both passes. Only the change of scene depends on canEnd.
        EXPECT_EQ(Count("NEXT AREA"), 1);
        // The scene is looked at after a frame because the change need not happen inside the
        // handler.
        eng::PlayerLoop::RunFrame();
        EXPECT_EQ(eng::SceneManager::GetActiveScene().name(), canEnd ? "EndScreen" : "DemoEndTestScene");
    }
}

TEST_F(DemoEndTest, TheCoolDownShowsItsTextForTwoSeconds) {
    auto& scene = eng::SceneManager::GetActiveScene();
    auto* end = scene.CreateGameObject("End")->AddComponent<tempCollider>();
    eng::GameObject* text = scene.CreateGameObject("Text");
    // Hidden at first, so the check after EnterCooldown proves that the call itself shows the
    // text, before any frame.
    text->SetActive(false);
    end->buttonText = text;
    end->EnterCooldown();
    EXPECT_TRUE(text->activeSelf());
    // 19 frames are 1.9 s, just short of the two seconds; the three after them bring it to 2.2 s.
    for (int frame = 0; frame < 19; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(text->activeSelf());
    for (int frame = 0; frame < 3; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(text->activeSelf());
}

TEST_F(DemoEndTest, EscapeQuitsOnlyOnTheEndScreenAndSavesFirst) {
    eng::SceneManager::LoadSceneImmediate("DemoEndTestScene");
    PressEscape();
    EXPECT_FALSE(eng::PlayerLoop::IsQuitRequested());

    // Escape is still held from the first press. Without this release the next key-down would not
    // be a new press.
    eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::Escape, false);
    eng::SceneManager::LoadSceneImmediate("EndScreen");
    eng::PlayerPrefs::SetInt("unsaved", 1);
    PressEscape();
    EXPECT_TRUE(eng::PlayerLoop::IsQuitRequested());
    // Reload discards what is only in memory, so reading 1 afterwards shows the value was saved on
    // the way to quitting.
    eng::PlayerPrefs::Reload();
    EXPECT_EQ(eng::PlayerPrefs::GetInt("unsaved"), 1);
}

// On the end screen, an Escape that ends typing in the e-mail field does not quit, however long it is held;
// the next press does.
TEST_F(DemoEndTest, EscapeThatEndsTypingDoesNotQuit) {
    // Registering the name again replaces the fixture's version of the scene with one that has an
    // input field.
    eng::SceneManager::RegisterScene("EndScreen", [](eng::Scene& scene) {
        scene.CreateGameObject("Link")->AddComponent<openURL>()->link = "https://example.com";
        scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();
        eng::GameObject* canvas = scene.CreateGameObject("Canvas");
        // Gives the canvas a definite size although there is no window to take one from.
        canvas->AddComponent<eng::Canvas>()->pixelSizeOverride = {800, 600};
        eng::GameObject* field = eng::GameObject::Create("Field", canvas->transform());
        field->AddComponent<eng::RectTransform>();
        field->AddComponent<eng::InputField>();
    });
    eng::SceneManager::LoadSceneImmediate("EndScreen");
    auto* field = eng::GameObject::Find("Field")->GetComponent<eng::InputField>();
    // Lets the new components go through a first frame before the field is given focus.
    eng::PlayerLoop::RunFrame();
    field->ActivateInputField();
    ASSERT_TRUE(field->isFocused());
    PressEscape();
    EXPECT_FALSE(field->isFocused());
    // Escape is still down here. The field has lost focus, so a check for the key being held,
    // rather than newly pressed, would quit now.
    for (int frame = 0; frame < 5; ++frame) eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(eng::PlayerLoop::IsQuitRequested());
    eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::Escape, false);
    // The release gets a frame of its own, so the following key-down is clearly a new press.
    eng::PlayerLoop::RunFrame();
    PressEscape();
    EXPECT_TRUE(eng::PlayerLoop::IsQuitRequested());
}

}  // namespace
