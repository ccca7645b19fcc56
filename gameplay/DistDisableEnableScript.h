#pragma once
// Shows a spill's first child only while the boat (the object tagged "Player") is within 15 units.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

class DistDisableEnableScript : public eng::Behaviour {
    ENG_COMPONENT(DistDisableEnableScript)
public:
    static constexpr float kShowDistance = 15.0f;

    void Start() override;
    void FixedUpdate() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    eng::Ref<eng::GameObject> boat;
    eng::Ref<eng::Transform> childSpill;
};
