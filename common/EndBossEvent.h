#pragma once
// The end boss has been defeated.

#include "engine/core/EventBus.h"

struct EndBossEvent {
    // The one instance every raise reuses.
    static EndBossEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger() { eng::EventBus::Raise(e); }
};

inline EndBossEvent EndBossEvent::e{};
