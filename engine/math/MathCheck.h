#pragma once
// Checks for programmer mistakes inside the math types (an index out of range), kept in every build type. The
// math layer sits below the log, so a failed check goes to a handler: engine/core installs one that reports
// like ENG_ASSERT (an error in the log; in debug builds an abort). Until one is installed (a program of the
// math layer alone) the report goes to stderr, with the same abort in debug builds.

namespace eng {

using MathCheckHandler = void (*)(const char* message);

// Installs the handler of failed checks; null puts back the stderr one.
void SetMathCheckHandler(MathCheckHandler handler);
// Reports a failed check through the handler.
void ReportMathCheck(const char* message);

// `i` when it is in 0..count-1; otherwise the failure is reported and the nearest valid index returned, so a
// release build goes on with a defined value.
inline int CheckedIndex(int i, int count, const char* message) {
    if (i >= 0 && i < count) [[likely]]
        return i;
    ReportMathCheck(message);
    return i < 0 ? 0 : count - 1;
}

}  // namespace eng
