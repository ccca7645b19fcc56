#pragma once
// Shared helpers of the audio tests: a fresh world per test, no device, generated clips.

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace audiotest {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Audio::Uninstall();
        eng::Audio::SetCapture({});
        eng::AudioListener::SetVolume(1.0f);
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level != eng::LogLevel::Info) problems.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::Audio::Uninstall();
        eng::Audio::SetCapture({});
        eng::PlayerLoop::ResetForTests();
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    // A mono tone of `seconds` at `rate` Hz, amplitude 0.5.
    static std::shared_ptr<eng::AudioClip> Tone(float seconds, int rate = 1000, float hz = 50.0f) {
        std::vector<float> s(static_cast<size_t>(seconds * rate));
        for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(6.2831853f * hz * i / rate);
        return eng::AudioClip::Create("tone", std::move(s), 1, rate);
    }
    // A mono clip of constant value.
    static std::shared_ptr<eng::AudioClip> Constant(float seconds, float value, int rate = 1000) {
        return eng::AudioClip::Create("dc", std::vector<float>(static_cast<size_t>(seconds * rate), value), 1,
                                      rate);
    }

    std::vector<std::string> problems;  // warnings and errors

private:
    int logToken_ = 0;
};

}  // namespace audiotest
