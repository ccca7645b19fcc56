#pragma once
// Shared set-up for the input tests: an empty input system on a hand-driven clock.

#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

namespace inputtest {

class InputFixture : public ::testing::Test {
protected:
    void SetUp() override {
        eng::InputSystem::Reset();
        eng::InputSystem::SetTimeSource([this] { return now; });
    }
    void TearDown() override { eng::InputSystem::Reset(); }

    // One input update `seconds` after the last.
    void Step(double seconds = 0.02) {
        now += seconds;
        eng::InputSystem::Update();
    }

    double now = 0.0;
};

}  // namespace inputtest
