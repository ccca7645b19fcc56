/*
 * Adds one shared offset to the system and steady clocks, so a test can skip ahead without
 * waiting.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <cmath>

namespace eng {
namespace {

double gOffsetSeconds = 0.0;

}  // namespace

int64_t UnixSeconds() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // An offset of 1.5 adds 1 here but 1.5 in MonotonicSeconds.
    return std::chrono::duration_cast<std::chrono::seconds>(now).count() +
           static_cast<int64_t>(std::floor(gOffsetSeconds));
}

double MonotonicSeconds() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() + gOffsetSeconds;
}

void AdvanceClockForTesting(double seconds) {
    // Negative and non-finite steps are dropped, so neither clock can be pushed backwards.
    if (std::isfinite(seconds) && seconds > 0.0) gOffsetSeconds += seconds;
}

}  // namespace eng
