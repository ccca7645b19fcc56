/*
 * Runs the input system inside the frame loop instead of calling its update by hand. Install adds
 * the native devices and hooks the update into PlayerLoop, so RunFrame alone moves input forward.
 * A script given to Install is read at once, and its events are then fed in on their frames. Loop
 * and input system both keep static state, so the fixture resets the two around each test.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/input/InputActionAsset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace eng;

class InputSystemInstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerLoop::ResetForTests();
        InputSystem::Reset();
        // A fixed step of 0.02 seconds frees the tests from the speed of the machine.
        PlayerLoop::SetFixedFrameTime(0.02);
        // The folder carries the test's name, so two tests running at the same time do not
        // overwrite each other's script.jsonl.
        dir = std::filesystem::temp_directory_path() /
              ("skimmer-input-install-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        InputSystem::Uninstall();
        PlayerLoop::ResetForTests();
        InputSystem::Reset();
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& text) {
        const auto path = (dir / "script.jsonl").string();
        // The unnamed stream is destroyed at the semicolon, so the text is written out before a
        // test hands the path to Install.
        std::ofstream(path) << text;
        return path;
    }
    std::filesystem::path dir;
};

TEST_F(InputSystemInstallTest, AddsTheNativeDevicesAndUpdatesEveryFrame) {
    ASSERT_TRUE(InputSystem::Install());
    ASSERT_NE(InputSystem::keyboard(), nullptr);
    ASSERT_NE(InputSystem::mouse(), nullptr);
    ASSERT_NE(InputSystem::touchscreen(), nullptr);
    EXPECT_TRUE(InputSystem::keyboard()->native());
    PlayerLoop::RunFrame();
    PlayerLoop::RunFrame();
    EXPECT_EQ(InputSystem::updateCount(), 2u);
    EXPECT_DOUBLE_EQ(InputSystem::CurrentTime(), Time::unscaledTime());
    InputSystem::Install();  // installing again replaces, never doubles, the frame callback
    EXPECT_EQ(InputSystem::devices().size(), 3u);
    PlayerLoop::RunFrame();
    EXPECT_EQ(InputSystem::updateCount(), 3u);
    // Uninstall has to take the frame callback out again: the frame after it leaves the count at
    // 3.
    InputSystem::Uninstall();
    PlayerLoop::RunFrame();
    EXPECT_EQ(InputSystem::updateCount(), 3u);
}

TEST_F(InputSystemInstallTest, ManualModeLeavesTheUpdateToTheGame) {
    ASSERT_TRUE(InputSystem::Install());
    // The mode is changed after Install and still stops the update, so it has to be looked at when
    // a frame runs, not just when the system is installed.
    InputSystem::settings()->updateMode = InputSettings::UpdateMode::ProcessEventsManually;
    PlayerLoop::RunFrame();
    EXPECT_EQ(InputSystem::updateCount(), 0u);
}

TEST_F(InputSystemInstallTest, ScriptEventsArriveInTheirFrameBeforeTheUpdate) {
    const std::string path =
        Write("{\"frame\":2,\"key\":\"w\",\"down\":true}\n{\"frame\":4,\"key\":\"w\",\"down\":false}\n");
    std::string error;
    ASSERT_TRUE(InputSystem::Install(path, &error)) << error;
    auto asset = InputActionAsset::FromJson(
        R"({"maps": [{"name": "P", "actions": [{"name": "Go", "type": "Button"}],
            "bindings": [{"path": "<Keyboard>/w", "action": "Go"}]}]})");
    asset->Enable();
    InputAction* go = asset->FindAction("Go", true);
    std::vector<bool> pressedInFrame;
    // Read during the frame, the way gameplay reads actions in Update.
    PlayerLoop::AddCallback(LoopPhase::PreLateUpdate,
                            [&] { pressedInFrame.push_back(go->WasPressedThisFrame()); });
    // Frames count from 0, so the press scripted for frame 2 shows up in the third run.
    // WasPressedThisFrame reports the moment of pressing, so frame 3 gives false although the key
    // is still held. The release in frame 4 is what makes IsPressed false at the end.
    for (int i = 0; i < 6; ++i) PlayerLoop::RunFrame();
    EXPECT_EQ(pressedInFrame, (std::vector<bool>{false, false, true, false, false, false}));  // frame index 2
    EXPECT_FALSE(go->IsPressed());
}

TEST_F(InputSystemInstallTest, ABadScriptFailsTheInstall) {
    const std::string path = Write("{\"frame\":1,\"key\":\"nokey\",\"down\":true}\n");
    std::string error;
    EXPECT_FALSE(InputSystem::Install(path, &error));
    // The text is compared as a whole: for a single bad line it is path, line number and message,
    // with no line break at the end.
    EXPECT_EQ(error, path + ":1: unknown key \"nokey\"");
    EXPECT_TRUE(InputSystem::devices().empty());  // nothing was installed
    EXPECT_FALSE(InputSystem::Install((dir / "missing.jsonl").string(), &error));
    EXPECT_NE(error.find("cannot read input script"), std::string::npos);
}

}  // namespace
