#pragma once
// Locks or unlocks the music volume against requests that are not forced.

#include "engine/core/EventBus.h"

struct LockVolumeEvent {
    bool Lock = false;
    // The one instance every raise reuses.
    static LockVolumeEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger(bool isLock) {
        e.Lock = isLock;
        eng::EventBus::Raise(e);
    }
};

inline LockVolumeEvent LockVolumeEvent::e{};
