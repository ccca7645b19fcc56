#pragma once
// Time: the clock of the player loop. Game time (time, deltaTime) is scaled by timeScale; unscaled time
// follows the frame clock (the steady clock, or exactly --fixed-dt per frame). All values in seconds.

#include <cstdint>

namespace eng {

class Time {
public:
    // Scaled frame time: min(frame time, maximumDeltaTime) * timeScale. Inside FixedUpdate and the physics
    // step it is fixedDeltaTime.
    static float deltaTime();
    static float unscaledDeltaTime();
    // Game time since start-up (the fixed-step clock inside the fixed steps).
    static float time();
    static double timeAsDouble();
    static float unscaledTime();
    // The clock of the fixed steps: advances by fixedDeltaTime per step.
    static float fixedTime();
    // Real seconds since start-up (under a fixed frame time: the sum of the frame times).
    static float realtimeSinceStartup();
    // Number of frames that have ended.
    static int frameCount();
    // Game time since the active scene was loaded.
    static float timeSinceLevelLoad();
    // True while FixedUpdate, the physics step and its callbacks run.
    static bool inFixedTimeStep();

    static float timeScale();
    // Negative values are clamped to 0 (game time stops; fixed steps, waits in seconds and invokes pause).
    static void SetTimeScale(float scale);
    static float fixedDeltaTime();                 // default 0.02
    static void SetFixedDeltaTime(float seconds);  // must be positive; else ignored with an error
    static float maximumDeltaTime();               // default 1/3
    static void SetMaximumDeltaTime(float seconds);

private:
    friend struct TimeAccess;
};

}  // namespace eng
