/*
 * Checks that the wall clock agrees with the system time, that both clocks move on when a test
 * advances them and that a negative advance takes nothing back.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

TEST(ClockTest, UnixSecondsFollowTheWallClockAndAdvanceForTesting) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = eng::UnixSeconds();
    EXPECT_GE(now, before);
    // One second of slack covers a second that turns between the two readings.
    EXPECT_LE(now, before + 1);
    EXPECT_GT(now, int64_t{1700000000});  // 64-bit and in this century

    const double monotonic = eng::MonotonicSeconds();
    EXPECT_GE(eng::MonotonicSeconds(), monotonic);

    eng::AdvanceClockForTesting(31.0);
    EXPECT_GE(eng::UnixSeconds(), before + 31);
    // Uses 32 rather than 31 for the same reason.
    EXPECT_LE(eng::UnixSeconds(), static_cast<int64_t>(std::time(nullptr)) + 32);
    EXPECT_GE(eng::MonotonicSeconds(), monotonic + 31.0);

    // Clocks never run backwards, whatever the caller passes.
    const double advanced = eng::MonotonicSeconds();
    eng::AdvanceClockForTesting(-100.0);
    EXPECT_GE(eng::MonotonicSeconds(), advanced);
}
