#pragma once
// The end-boss intro starts.

#include "engine/core/EventBus.h"

struct StartBossEvent {
    // The one instance every raise reuses.
    static StartBossEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger() { eng::EventBus::Raise(e); }
};

inline StartBossEvent StartBossEvent::e{};
