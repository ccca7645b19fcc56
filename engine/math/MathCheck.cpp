/*
 * Sends failed-check messages to one shared, replaceable handler, or to stderr while none is set.
 */
#include "engine/math/MathCheck.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace eng {

namespace {

void ReportToStderr(const char* message) {
    std::fprintf(stderr, "Assertion failed: %s\n", message);
#ifndef NDEBUG
    std::abort();
#endif
}

std::atomic<MathCheckHandler> handler{nullptr};

}  // namespace

void SetMathCheckHandler(MathCheckHandler newHandler) {
    handler.store(newHandler);
}

void ReportMathCheck(const char* message) {
    // Loaded once, so the null test and the call use the same pointer even if another thread swaps
    // the handler.
    const MathCheckHandler current = handler.load();
    (current ? current : &ReportToStderr)(message);
}

}  // namespace eng
