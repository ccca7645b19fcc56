#pragma once
// Raised when the boat enters an area for the first time in this visit; the music player listens.

#include "engine/core/EventBus.h"

struct VisitedLevelEvent {
    int LevelIndex = 0;  // area index 0..7
    // The one instance every raise reuses.
    static VisitedLevelEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger(int levelIndex) {
        e.LevelIndex = levelIndex;
        eng::EventBus::Raise(e);
    }
};

inline VisitedLevelEvent VisitedLevelEvent::e{};
