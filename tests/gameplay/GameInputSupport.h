#pragma once
// The input the gameplay tests drive the boat and its tools with: the input system installed (with its
// keyboard) and fresh, enabled shared input actions.

#include "engine/input/InputSystem.h"
#include "input/InputActions.h"
#include "input/InputManager.h"

#include <gtest/gtest.h>

#include <string>

namespace oiltest {

// Call under ASSERT_NO_FATAL_FAILURE: an input system that does not install stops the test's set-up.
inline void InstallGameInput() {
    eng::InputSystem::Reset();
    std::string error;
    ASSERT_TRUE(eng::InputSystem::Install("", &error)) << error;
    delete InputManager::inputActions;
    InputManager::inputActions = new InputActions();
    InputManager::inputActions->Enable();
}

inline void UninstallGameInput() {
    delete InputManager::inputActions;
    InputManager::inputActions = nullptr;
    eng::InputSystem::Uninstall();
    eng::InputSystem::Reset();
}

}  // namespace oiltest
