#pragma once
// The opening story sequence starts.

#include "engine/core/EventBus.h"

struct StartCutsceneEvent {
    // The one instance every raise reuses.
    static StartCutsceneEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger() { eng::EventBus::Raise(e); }
};

inline StartCutsceneEvent StartCutsceneEvent::e{};
