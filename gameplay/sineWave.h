#pragma once
// A prop that bobs on the waves: every frame its height follows a sine of game time, and a floating prop also
// rocks with it. The end boss's tanker uses it with `endBoss` set, so its own sinking stays in effect.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

class sineWave : public eng::Behaviour {
    ENG_COMPONENT(sineWave)
public:
    // ---- fields, in declared order ----
    // Rocks (pitch, yaw and roll follow the wave) as well as bobbing.
    bool floats = false;
    float frequency = 1.0f;   // radians per second of game time
    float phase = 0.0f;       // radians
    float amplitude = 0.05f;  // units
    float rotationY = 0.0f;   // degrees, the rocking prop's own heading
    // Seconds added to game time; drawn in [0, 1] at start so neighbouring props do not bob in step.
    float timeOffset = 0.0f;
    // The height the wave swings about; taken from the prop at start unless manualStartPosition is set.
    float startPositionY = 0.0f;
    bool manualStartPosition = false;
    // Adds the wave to the current height every frame instead of to startPositionY.
    bool endBoss = false;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // amplitude * sin((game time + timeOffset) * frequency + phase).
    float Wave() const;
};
