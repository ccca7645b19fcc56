#pragma once
// Bird song that belongs to the clean first areas: every frame it fades out by 1 % once the boat is past
// area index 3 and climbs back by 1 % up to its maximum in areas 0 to 3. The steps are per frame, so the
// fade's speed follows the frame rate; the volume is never set outright.

#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class LevelManager;

class SoundManager : public eng::Behaviour {
    ENG_COMPONENT(SoundManager)
public:
    eng::Ref<LevelManager> levelManager;
    eng::Ref<eng::AudioSource> birdSounds;
    float maxBirdSoundsVolume = 1.0f;

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;
};
