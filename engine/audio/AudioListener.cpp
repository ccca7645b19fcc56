/*
 * Holds the one master volume that all listeners share, starting at full.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/Reflection.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
float gVolume = 1.0f;
}

float AudioListener::volume() {
    return gVolume;
}

void AudioListener::SetVolume(float value) {
    // NaN is caught first because std::clamp would pass it through.
    gVolume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void AudioListener::Fields(FieldVisitor& visitor) {
    visitor.Value("volume", volume());
}

}  // namespace eng
