#pragma once
// A test component for the games service: its button unlocks "Area1Cleaned", so a build can check that
// unlocks reach the service without playing the first area clean.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class Button;
}

class QMAchievementTest : public eng::Behaviour {
    ENG_COMPONENT(QMAchievementTest)

public:
    eng::Ref<eng::Button> action;

    void UnlockAchievement();

    // Listens to the button's clicks.
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
