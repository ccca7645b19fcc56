/*
 * Defines one check in two forms chosen by NDEBUG. Both evaluate the condition exactly once, so
 * its side effects happen in either build, while the message is evaluated only on failure.
 */
#pragma once
// ENG_ASSERT for programmer mistakes: aborts in debug builds, logs an error and carries on in release builds.

#include "engine/core/Log.h"

#include <cstdlib>

#ifdef NDEBUG
// The do/while (false) makes the macro a single statement that fits an unbraced if/else. Code
// after a failed check still runs in this form, so it must cope with the broken condition.
#define ENG_ASSERT(condition, message)                                                          \
    do {                                                                                        \
        if (!(condition))                                                                       \
            ::eng::Log::Error(::fmt::format("Assertion failed: {} ({})", #condition, message)); \
    } while (false)
#else
#define ENG_ASSERT(condition, message)                                                                 \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            ::eng::Log::Error(::fmt::format("Assertion failed: {} ({}) at {}:{}", #condition, message, \
                                            __FILE__, __LINE__));                                      \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)
#endif
