/*
 * Turns requests for a light or a strong pulse into controller rumble. Both kinds go through the
 * same gate, Pass, which records the time of each accepted pulse and counts it, so a strong
 * request just after a light one is dropped, not queued.
 */
#include "input/HapticFeedbackCaller.h"

#include "engine/core/Time.h"
#include "engine/input/SdlInput.h"

namespace arcade::quill {
namespace {

int pulses = 0;

// Rumble strengths (low and high frequency motors, 0..1) and lengths of the two pulses.
constexpr float kLightStrength = 0.35f;
constexpr int kLightMs = 40;
constexpr float kStrongStrength = 1.0f;
constexpr int kStrongMs = 120;

}  // namespace

bool HapticFeedbackCaller::Pass() {
    const float now = eng::Time::time();
    // A dropped request leaves lastTimeCalled alone, so a steady stream still pulses: with the
    // default interval and a pulse at 1.00, 1.03 is dropped and 1.06 passes.
    if (now - lastTimeCalled < intervalMin) return false;
    lastTimeCalled = now;
    ++pulses;
    return true;
}

bool HapticFeedbackCaller::SendVibration() {
    if (!Pass()) return false;
    HapticFeedbackWrapper::SendVibration();
    eng::SdlInput::RumbleControllers(kLightStrength, kLightStrength, kLightMs);
    return true;
}

bool HapticFeedbackCaller::SendVibrationStrong() {
    if (!Pass()) return false;
    HapticFeedbackWrapper::SendVibrationStrong();
    eng::SdlInput::RumbleControllers(kStrongStrength, kStrongStrength, kStrongMs);
    return true;
}

int HapticFeedbackCaller::pulseCount() {
    return pulses;
}

void HapticFeedbackCaller::ResetForTesting() {
    lastTimeCalled = 0.0f;
    intervalMin = 0.05f;
    pulses = 0;
}

}  // namespace arcade::quill
