/*
 * Gives a test a clean player loop, input system and static InputManager state, and clears them
 * again afterwards, so that actions and hooks don't leak into the next test. A test queues input
 * with Key, runs Frame to have it taken in, and then checks the actions or the captured log.
 */
#pragma once
// Shared set-up for the game's input tests: a fresh player loop on a fixed frame time with the input system
// installed (its EarlyUpdate callback updates it every frame) and no shared input actions yet.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/input/InputSystem.h"
#include "input/InputManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace inputtest {

// Deleting a null pointer is harmless, so this also works before a manager has made the actions.
// The hooks are cleared because tests store lambdas in them that capture the fixture.
inline void ForgetSharedActions() {
    delete InputManager::inputActions;
    InputManager::inputActions = nullptr;
    InputManager::isRebinding = false;
    InputManager::usedKeyboardLast = false;
    InputManager::uiHooks = {};
}

class GameInputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::InputSystem::Reset();
        ForgetSharedActions();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        std::string error;
        ASSERT_TRUE(eng::InputSystem::Install("", &error)) << error;
        keyboard = eng::InputSystem::keyboard();
        // Errors land in both lists. The listener captures this, so TearDown has to remove it
        // before the fixture dies.
        logToken = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            log.emplace_back(line);
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        eng::Log::SetQuiet(true);
    }
    void TearDown() override {
        eng::InputSystem::Uninstall();
        eng::PlayerLoop::ResetForTests();
        ForgetSharedActions();
        eng::InputSystem::Reset();
        eng::Log::RemoveListener(logToken);
        eng::Log::SetQuiet(false);
    }

    // At 0.02 s a frame, Frame(5) advances the game by 0.1 s.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) eng::PlayerLoop::RunFrame();
    }
    void Key(eng::Key key, bool down) { eng::InputSystem::QueueKey(*keyboard, key, down); }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (const auto& l : log) n += l == line;
        return n;
    }

    eng::Keyboard* keyboard = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    int logToken = 0;
};

}  // namespace inputtest
