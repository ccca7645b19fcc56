#pragma once
// Asks the music player to tween the music mixer volume; ignored while the volume is locked unless forced.

#include "engine/core/EventBus.h"

struct ChangeMusicVolumeEvent {
    float Volume = 0.0f;              // dB
    float TransitionDuration = 1.0f;  // seconds
    bool Force = false;
    // The one instance every raise reuses.
    static ChangeMusicVolumeEvent e;

    // Fills the shared instance and publishes it on the event bus.
    static void Trigger(float volume, float transitionDuration = 1.0f, bool force = false) {
        e.Volume = volume;
        e.TransitionDuration = transitionDuration;
        e.Force = force;
        eng::EventBus::Raise(e);
    }
};

inline ChangeMusicVolumeEvent ChangeMusicVolumeEvent::e{};
