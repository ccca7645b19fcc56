/*
 * Checks the limiter that drops haptic pulses sent too close together, and the rumble strengths
 * that reach a pad. The limiter is static state shared by weak and strong pulses, so the fixture
 * resets it before and after each test. Virtual SDL pads stand in for hardware, one of them with a
 * callback that records the motor values it is sent.
 */
#include "input/HapticFeedbackCaller.h"

#include "InputGameTestSupport.h"
#include "engine/core/Time.h"
#include "engine/input/SdlInput.h"
#include "support/VirtualPad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using arcade::quill::HapticComponent;
using arcade::quill::HapticFeedbackCaller;

class HapticFeedbackCallerTest : public inputtest::GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        HapticFeedbackCaller::ResetForTesting();
    }
    void TearDown() override {
        HapticFeedbackCaller::ResetForTesting();
        // The index stays -1 when a test attached no pad. A pad left attached would show up in
        // later tests.
        if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
        GameInputFixture::TearDown();
    }
    int deviceIndex = -1;
};

TEST_F(HapticFeedbackCallerTest, PulsesCloserThanFiftyMillisecondsOfGameTimeAreIgnored) {
    const struct {
        int frames;  // 0.02 s each before the request
        bool strong;
        bool passes;
    } requests[] = {
        {0, false, false},  // at 0 s, the limiter's start
        {3, false, true},   // 0.06 s
        {1, false, false},  // 0.02 s later
        {1, true, false},   // 0.04 s after the last that passed
        {1, true, true},    // 0.06 s
        {2, false, false},  // 0.04 s
        {3, false, true},
    };
    // Passing requests fall at 0.06, 0.12 and 0.22 s, so three pass. The one at 0.12 s passes
    // although another was refused 0.02 s earlier: a refused request does not restart the
    // interval.
    int passed = 0;
    for (const auto& r : requests) {
        Frame(r.frames);
        const bool ok =
            r.strong ? HapticFeedbackCaller::SendVibrationStrong() : HapticFeedbackCaller::SendVibration();
        EXPECT_EQ(ok, r.passes) << "at " << eng::Time::time();
        passed += ok;
    }
    EXPECT_EQ(HapticFeedbackCaller::pulseCount(), passed);
    EXPECT_TRUE(HapticFeedbackCaller::isHapticEnabled());
    auto* component = eng::GameObject::Create("Haptic")->AddComponent<HapticComponent>();
    Frame(3);
    component->SendVibration();
    EXPECT_EQ(HapticFeedbackCaller::pulseCount(), passed + 1);
}

struct Rumble {
    Uint16 low = 0, high = 0;
    int calls = 0;
};

int RecordRumble(void* userdata, Uint16 low, Uint16 high) {
    auto* r = static_cast<Rumble*>(userdata);
    r->low = low;
    r->high = high;
    ++r->calls;
    // Zero tells SDL that the rumble succeeded.
    return 0;
}

// A controller with rumble motors, the way SDL reports a plugged-in one.
TEST_F(HapticFeedbackCallerTest, APulseThatPassesRumblesAConnectedPad) {
    Rumble rumble;
    deviceIndex = testsupport::AttachVirtualPad("Rumble Pad", &RecordRumble, &rumble);
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    // Lets the input system notice the pad and also moves game time to 0.1 s, past the limiter's
    // first interval.
    Frame(5);
    ASSERT_EQ(eng::InputSystem::gamepads().size(), 1u);

    ASSERT_TRUE(HapticFeedbackCaller::SendVibration());
    EXPECT_EQ(rumble.calls, 1);
    EXPECT_GT(rumble.low, 0);
    EXPECT_LT(rumble.low, 65535);
    EXPECT_FALSE(HapticFeedbackCaller::SendVibrationStrong()) << "too soon";
    EXPECT_EQ(rumble.calls, 1);
    Frame(3);
    ASSERT_TRUE(HapticFeedbackCaller::SendVibrationStrong());
    EXPECT_EQ(rumble.calls, 2);
    EXPECT_EQ(rumble.low, 65535);
    EXPECT_EQ(rumble.high, 65535);
    // This call goes around the limiter, so it needs no frames in between. 0.5 * 65535 = 32767.5
    // is cut to 32767, and 2.0 is clamped to 1. The result is the number of pads that rumbled.
    EXPECT_EQ(eng::SdlInput::RumbleControllers(0.5f, 2.0f, 30), 1);
    EXPECT_EQ(rumble.low, 32767);
    EXPECT_EQ(rumble.high, 65535) << "strengths are clamped";
}

TEST_F(HapticFeedbackCallerTest, APadWithoutMotorsAndNoPadAtAllAreLeftAlone) {
    EXPECT_EQ(eng::SdlInput::RumbleControllers(1.0f, 1.0f, 30), 0);
    // Attached without a rumble callback, so the pad is connected but has no motors to drive.
    deviceIndex = testsupport::AttachVirtualPad("Still Pad");
    ASSERT_GE(deviceIndex, 0) << SDL_GetError();
    Frame(5);
    ASSERT_EQ(eng::InputSystem::gamepads().size(), 1u);
    EXPECT_EQ(eng::SdlInput::RumbleControllers(1.0f, 1.0f, 30), 0);
    Frame(5);
    EXPECT_TRUE(HapticFeedbackCaller::SendVibration()) << "the pulse itself still counts";
}

}  // namespace
