/*
 * Rebuilds the prompt from the string table and the input manager each frame and keeps no state of
 * its own.
 */
#include "shell/SkipCreditsTextScript.h"

#include "engine/core/GameObject.h"
#include "engine/text/Localization.h"
#include "engine/ui/TextLabel.h"
#include "input/InputManager.h"

void SkipCreditsTextScript::Update() {
    eng::TextLabel* label = GetComponent<eng::TextLabel>();
    if (!label) return;
    const InputManager* input = inputManager.get();
    // Without an input manager the key is empty and the prompt ends after the blank.
    const std::string key = input ? input->GetUseKey() : std::string();
    label->text = eng::LocalizationSettings::GetLocalizedString("Misc", "skipcredits") + " " + key;
}

void SkipCreditsTextScript::Fields(eng::FieldVisitor& v) {
    v.Field("inputManager", inputManager);
}
