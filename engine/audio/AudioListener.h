#pragma once
// AudioListener: the ears of the scene (usually on the main camera). Sounds play flat, so the listener only
// carries the master volume that every source is scaled by.

#include "engine/core/Behaviour.h"

namespace eng {

class AudioListener final : public Behaviour {
    ENG_COMPONENT(AudioListener)

    // Master volume 0..1 (clamped; NaN counts as 0), shared by all listeners.
    static float volume();
    static void SetVolume(float value);

    void Fields(FieldVisitor& visitor) override;
};

}  // namespace eng
