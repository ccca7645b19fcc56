#pragma once
// An object that starts turning after a random delay: at creation its animator is switched off, and after a
// whole number of seconds from 0 to 4 (equally likely) it turns about its local z axis at 70 degrees per
// second for good.

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

class DelayAnimation : public eng::Behaviour {
    ENG_COMPONENT(DelayAnimation)
public:
    bool canRotate = false;

    static constexpr float kDegreesPerSecond = 70.0f;

    void Awake() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::Routine Delay();
};
