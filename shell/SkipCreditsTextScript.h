#pragma once
// The credits' skip prompt for keys and gamepads: every frame its text is the localized "skipcredits" of the
// "Misc" table, a blank, and the current use key's name, so a rebinding shows on the next frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

class InputManager;

class SkipCreditsTextScript : public eng::Behaviour {
    ENG_COMPONENT(SkipCreditsTextScript)
public:
    SkipCreditsTextScript() = default;
    SkipCreditsTextScript(const SkipCreditsTextScript& other) = default;

    eng::Ref<InputManager> inputManager;

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
