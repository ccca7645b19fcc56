/*
 * Checks a singleton that takes its gamepad flag from the pads present when it is added, updates
 * it on device changes without waiting for input, and raises its event only when the flag changes.
 */
#include "input/XXInputManager.h"

#include "engine/input/InputSystem.h"
#include "InputGameTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace eng;
using Quillmarch::Input::XXInputManager;

// Adds no shared setup, because the first test needs a pad to exist before the tracker does.
class XXInputManagerTest : public inputtest::GameInputFixture {};

TEST_F(XXInputManagerTest, TracksWhetherAnyGamepadIsKnown) {
    Gamepad* existing = InputSystem::AddDevice<Gamepad>("Any pad counts");
    auto* tracker = GameObject::Create("XX")->AddComponent<XXInputManager>();
    EXPECT_TRUE(tracker->IsGamepadConnected());
    EXPECT_EQ(LogCount("[InputManager] Gamepad connected: True"), 1);
    std::vector<bool> seen;
    // Subscribed after the initial true, so the list holds later changes only.
    tracker->OnGamepadStatusChanged += [&](bool v) { seen.push_back(v); };
    InputSystem::AddDevice<Gamepad>("Second");  // unchanged: nothing raised
    InputSystem::RemoveDevice(*existing);
    InputSystem::AddDevice<Keyboard>("Keyboard 2");
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_FALSE(tracker->IsGamepadConnected());
    EXPECT_EQ(LogCount("[InputManager] Gamepad connected: False"), 1);
}

// Starting without pads leaves the flag at false, which is no change and so logs nothing.
TEST_F(XXInputManagerTest, SingletonRefusesLaterCopies) {
    auto* first = GameObject::Create("XX")->AddComponent<XXInputManager>();
    EXPECT_FALSE(first->IsGamepadConnected());  // no pads, nothing logged
    EXPECT_EQ(LogCount("[InputManager] Gamepad connected: False"), 0);
    GameObject::Create("XX2")->AddComponent<XXInputManager>();
    Frame();
    EXPECT_EQ(XXInputManager::Instance(), first);
    EXPECT_EQ(GameObject::Find("XX2"), nullptr);
}

}  // namespace
