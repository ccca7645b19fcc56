/*
 * Puts the engine's process-wide state into a known condition around a test. A derived fixture
 * that overrides SetUp calls this one first, so the objects it creates start from a reset player
 * loop. RunFrames then advances that loop in frames of 0.02 s unless a test sets another frame
 * time, and logged warnings and errors collect in the two vectors.
 */
#pragma once
// Shared by the animation tests: a fresh world and tween list per test, a fixed frame time, and the log's
// warnings and errors captured.

#include "engine/anim/Animator.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Tween.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace animtest {

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Tweens::Clear();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        // The listener captures this, so it must be removed before the fixture is destroyed.
        // TearDown removes it after the uninstall calls, whose messages are therefore still
        // recorded.
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
            if (level == eng::LogLevel::Warning) warnings.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::Tweens::Clear();
        eng::Tweens::Uninstall();
        eng::Animator::Uninstall();
        eng::ParticleSystem::Uninstall();
        eng::Time::SetTimeScale(1.0f);
        eng::PlayerLoop::ResetForTests();
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    int logToken_ = 0;
};

}  // namespace animtest
