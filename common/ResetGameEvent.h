#pragma once
// A new game starts: the music player forgets what was visited and played.

#include "engine/core/EventBus.h"

struct ResetGameEvent {
    // The one instance every raise reuses.
    static ResetGameEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger() { eng::EventBus::Raise(e); }
};

inline ResetGameEvent ResetGameEvent::e{};
