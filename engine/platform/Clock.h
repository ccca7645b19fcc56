#pragma once
// Wall-clock and monotonic time for code that needs real time rather than game time (telemetry stamps,
// background-stay durations).

#include <cstdint>

namespace eng {

// Seconds since 1970-01-01 UTC (64-bit, so no 2038 overflow).
int64_t UnixSeconds();

// Seconds from an arbitrary fixed point; never goes backwards, unaffected by wall-clock changes.
double MonotonicSeconds();

// Moves both clocks forward by `seconds` from now on (tests use it to stand for a long wait). Main thread
// only.
void AdvanceClockForTesting(double seconds);

}  // namespace eng
