#pragma once
// Rain and snow around the boat. Every frame the emitter is placed above the middle of the stretch from the
// camera to a far point beyond the boat, the three particle systems' boxes are sized to that stretch and the
// camera's view, their emission follows the strength of rain and snow in the camera's weather volumes
// (squared), the wind of the volumes blows them sideways, and the rain and wind sounds follow the strengths.
// Nothing happens while the camera, the centre or any of the particle systems is missing.

#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gfx/scene/Camera.h"

class WeatherSystem : public eng::Behaviour {
    ENG_COMPONENT(WeatherSystem)
public:
    // The point the weather is centred on (the boat).
    eng::Ref<eng::Transform> targetCenter;
    // The camera whose view the weather fills.
    eng::Ref<eng::Camera> targetCamera;
    eng::Ref<eng::ParticleSystem> rain;
    eng::Ref<eng::ParticleSystem> snowSmall;
    eng::Ref<eng::ParticleSystem> snowBig;
    // Placement and size of the emission box, world units.
    float height = 20.0f;
    float depth = 25.0f;
    float width = 25.0f;
    // Particles per second per square unit at full strength.
    float rainEmissionPerSqrUnit = 5.0f;
    float snowSmallEmissionPerSqrUnit = 2.5f;
    float snowBigEmissionPerSqrUnit = 1.0f;
    eng::Ref<eng::AudioSource> rainSound;
    eng::Ref<eng::AudioSource> windSound;
    // Volumes at full strength.
    float rainSoundBaseVolume = 1.0f;
    float windSoundBaseVolume = 1.0f;

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    // The step above with the weather's strengths given (0..1) and the wind (x, z) already scaled; Update
    // reads them from the camera's volumes.
    void Apply(float rainStrength, float snowStrength, const eng::Vector2& wind);
};
