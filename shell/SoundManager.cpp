/*
 * Nudges the bird song's volume once per frame, in a direction chosen by the boat's current area.
 */
#include "shell/SoundManager.h"

#include "engine/core/Reflection.h"
#include "gameplay/LevelManager.h"

void SoundManager::Update() {
    LevelManager* levels = levelManager.get();
    eng::AudioSource* birds = birdSounds.get();
    if (!levels || !birds) return;
    const float volume = birds->volume();
    // The floor keeps the volume above 0, from which multiplying by 1.01 could never raise it
    // again.
    if (levels->currentLevel > 3 && volume > 0.001f) {
        birds->SetVolume(volume * 0.99f);
    } else if (levels->currentLevel <= 3 && volume < maxBirdSoundsVolume) {
        birds->SetVolume(volume * 1.01f);
    }
}

void SoundManager::Fields(eng::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
    v.Field("birdSounds", birdSounds);
    v.Field("maxBirdSoundsVolume", maxBirdSoundsVolume);
}
