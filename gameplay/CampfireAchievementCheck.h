#pragma once
// Unlocks the "Campfire" achievement once the fire of its campfire (the object's second child) is put out.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

class CampfireAchievementCheck : public eng::Behaviour {
    ENG_COMPONENT(CampfireAchievementCheck)
public:
    bool achievenemtGot = false;

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
