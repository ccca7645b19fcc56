/*
 * Holds the player loop's clock as one process-wide record, which the loop advances through
 * TimeAccess. BeginFrame moves game and unscaled time, BeginFixedStep and EndFixedStep bracket a
 * step during which time and delta readings come from the fixed clock, and EndFrame counts the
 * frame. Sums are kept as doubles and narrowed on reading, so small steps are not lost as time
 * grows.
 */
#include "engine/core/Time.h"

#include "engine/core/Internal.h"
#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace eng {
namespace {

struct Clock {
    double deltaTime = 0.0;
    double unscaledDeltaTime = 0.0;
    double time = 0.0;
    double unscaledTime = 0.0;
    double fixedTime = 0.0;
    double realtime = 0.0;
    double levelLoadTime = 0.0;
    int frameCount = 0;
    int64_t fixedSteps = 0;
    bool inFixed = false;
    bool inFrame = false;
    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
};

Clock& C() {
    static Clock clock;
    return clock;
}

}  // namespace

float Time::deltaTime() {
    const Clock& c = C();
    return c.inFixed ? c.fixedDeltaTime : static_cast<float>(c.deltaTime);
}
float Time::unscaledDeltaTime() {
    const Clock& c = C();
    return c.inFixed ? c.fixedDeltaTime : static_cast<float>(c.unscaledDeltaTime);
}
float Time::time() {
    return static_cast<float>(timeAsDouble());
}
double Time::timeAsDouble() {
    const Clock& c = C();
    return c.inFixed ? c.fixedTime : c.time;
}
float Time::unscaledTime() {
    return static_cast<float>(C().unscaledTime);
}
float Time::fixedTime() {
    return static_cast<float>(C().fixedTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(C().realtime);
}
int Time::frameCount() {
    return C().frameCount;
}
float Time::timeSinceLevelLoad() {
    // Uses the frame clock even inside a fixed step, matching how MarkLevelLoaded records the
    // start.
    return static_cast<float>(C().time - C().levelLoadTime);
}
bool Time::inFixedTimeStep() {
    return C().inFixed;
}

float Time::timeScale() {
    return C().timeScale;
}
void Time::SetTimeScale(float scale) {
    // Without this check NaN would come out of std::max as 0 and silently stop the game, and
    // infinity would spoil game time for good.
    if (!std::isfinite(scale)) {
        Log::Error("Time scale must be a finite number");
        return;
    }
    C().timeScale = std::max(0.0f, scale);
}
float Time::fixedDeltaTime() {
    return C().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float seconds) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Error("The fixed time step must be a positive number of seconds");
        return;
    }
    C().fixedDeltaTime = seconds;
}
float Time::maximumDeltaTime() {
    return C().maximumDeltaTime;
}
void Time::SetMaximumDeltaTime(float seconds) {
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Error("The maximum frame time must be a positive number of seconds");
        return;
    }
    C().maximumDeltaTime = seconds;
}

void TimeAccess::Reset() {
    C() = Clock{};
}

double DecimalSeconds(float seconds) {
    if (!std::isfinite(seconds)) return seconds;
    // Gives the decimal value the float was written as: 0.02f becomes 0.02, where a plain cast
    // gives about 0.01999999955.
    return std::strtod(fmt::format("{}", seconds).c_str(), nullptr);
}

int CurrentFrameForRequests() {
    // A request made between frames counts towards the frame before, so it need not wait a whole
    // extra frame.
    return C().inFrame ? C().frameCount : C().frameCount - 1;
}

void TimeAccess::BeginFrame(double unscaledFrameSeconds) {
    Clock& c = C();
    const double raw = std::max(0.0, unscaledFrameSeconds);
    c.unscaledDeltaTime = raw;
    // The cap applies before the scale. A frame of 0.5 s with the default cap and timeScale 2
    // advances game time by about 0.667 s, while unscaled time gets the full 0.5 s.
    c.deltaTime = std::min(raw, static_cast<double>(c.maximumDeltaTime)) * c.timeScale;
    c.time += c.deltaTime;
    c.unscaledTime += raw;
    c.realtime += raw;
}

void TimeAccess::BeginFixedStep() {
    Clock& c = C();
    // Advanced before the step's code runs, so the first step at the default rate reads 0.02 and
    // not 0.
    c.fixedTime += c.fixedDeltaTime;
    ++c.fixedSteps;
    c.inFixed = true;
}

void TimeAccess::EndFixedStep() {
    C().inFixed = false;
}
void TimeAccess::EndFrame() {
    ++C().frameCount;
}
void TimeAccess::MarkLevelLoaded() {
    C().levelLoadTime = C().time;
}
int64_t TimeAccess::FixedStepCount() {
    return C().fixedSteps;
}
// Unlike Time::deltaTime, this gives the frame's own value even during a fixed step.
double TimeAccess::FrameDelta() {
    return C().deltaTime;
}
double TimeAccess::UnscaledFrameDelta() {
    return C().unscaledDeltaTime;
}
void TimeAccess::SetInFrame(bool inFrame) {
    C().inFrame = inFrame;
}
bool TimeAccess::InFrame() {
    return C().inFrame;
}

}  // namespace eng
