#pragma once
// The game's one audio mixer ("Master" with "Music" and "SFX"), shared by every scene build of the run: the
// music player survives scene loads with it, and the save game's volumes reach the same mixer again.

#include "engine/audio/AudioMixer.h"

#include <memory>

namespace content {

std::shared_ptr<eng::AudioMixer> GameMixer();

}  // namespace content
