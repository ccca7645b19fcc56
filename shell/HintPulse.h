#pragma once
// A UI hint: while pulsing, the object's scale swells and shrinks around its normal size, drawing the eye
// to an on-screen control; stopping puts the normal size back.

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

class HintPulse : public eng::Behaviour {
    ENG_COMPONENT(HintPulse)

public:
    float amplitude = 0.15f;  // fraction of the normal size
    float frequency = 1.5f;   // pulses per second (game time)
    bool pulsing = false;

    void StartPulse();
    void StopPulse();

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Vector3 baseScale_ = eng::Vector3::one();
    float phase_ = 0.0f;
};
