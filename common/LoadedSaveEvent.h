#pragma once
// Raised once at the end of the save manager's start-up, carrying the scene's save store.

#include "engine/core/EventBus.h"

class CustomSaveSystem;

struct LoadedSaveEvent {
    // The store of the scene; valid while the event is raised (the store is a scene component).
    CustomSaveSystem* Manager = nullptr;
    int Level = 0;  // always 0
    // The one instance every raise reuses.
    static LoadedSaveEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger(CustomSaveSystem* manager) {
        e.Manager = manager;
        eng::EventBus::Raise(e);
    }
};

inline LoadedSaveEvent LoadedSaveEvent::e{};
