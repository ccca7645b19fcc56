#pragma once
// Haptic pulses of the on-screen controls. Requests pass a rate limiter (at most one per 0.05 s of game
// time); a request that passes runs the rumble motors of every connected gamepad that has them.
//
//   HapticFeedbackCaller   the limiter every control calls (static)
//   HapticFeedbackWrapper  the platform's vibration entry points, which do nothing here (static)
//   HapticComponent        a component whose SendVibration can be bound to UI events

#include "engine/core/Behaviour.h"

namespace arcade::quill {

class HapticFeedbackCaller {
public:
    // Seconds of game time of the last pulse that passed; 0 at program start.
    static inline float lastTimeCalled = 0.0f;
    static inline float intervalMin = 0.05f;

    static bool isHapticEnabled() { return true; }
    // A short, light pulse; ignored within intervalMin of the last one. True when it passed.
    static bool SendVibration();
    // A longer, strong pulse, under the same limiter.
    static bool SendVibrationStrong();

    // How many pulses passed the limiter since the last reset (tests read it).
    static int pulseCount();
    static void ResetForTesting();

private:
    static bool Pass();
};

class HapticFeedbackWrapper {
public:
    static void SendVibration() {}
    static void SendVibrationStrong() {}
};

class HapticComponent : public eng::Behaviour {
    ENG_COMPONENT(HapticComponent)

public:
    void SendVibration() { HapticFeedbackCaller::SendVibration(); }
};

}  // namespace arcade::quill
