#pragma once
// HintsManager: the six tutorial hint panels of the HUD (its children 0-5: movement, plastic, water cannon,
// magnet, snow cannon, end boss), shown and hidden by number. Each panel has an animator with a "MoveOut"
// state and two glyph children: 0 the keyboard and touch glyphs, 1 the gamepad glyphs. A new game starts
// the movement tutorial; the DismissKey sends every showing panel out.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "gameplay/HudControls.h"

#include <string>
#include <vector>

namespace eng {
class Animator;
class AudioSource;
class GameObject;
}  // namespace eng
class CustomSaveSystem;
class InputActions;

class HintsManager : public eng::Behaviour, public TutorialHints {
    ENG_COMPONENT(HintsManager)

    static constexpr int kPanelCount = 6;
    // Seconds (game time) a panel plays "MoveOut" before it is deactivated.
    static constexpr float kMoveOutSeconds = 2.0f;

    // ---- fields, in declared order
    eng::Ref<eng::Animator> anim;  // the animator of the panel last sent out
    eng::Ref<eng::AudioSource> alertSound;
    InputActions* inputActions = nullptr;  // taken at the first frame
    eng::Ref<CustomSaveSystem> saveSystem;
    std::vector<eng::Ref<eng::GameObject>> videoPlayers;  // scene data; not used here

    // Plays the alert, shows panel `child` with the glyphs of the device in use, and cancels a pending
    // deactivation of that panel (a panel shown again while it is leaving stays shown).
    void EnableHint(int child) override;
    // An active panel plays "MoveOut" and is deactivated 2 s later; an inactive one is left alone.
    void DisableHint(int child) override;
    // The touch movement tutorial while touch controls are the input, otherwise the gamepad one.
    void EnableMovementHint();
    eng::Routine TouchMovementTutorial();
    eng::Routine GamepadMovementTutorial();

    // Panel `child`, or null (logged) for a number the object has no child for.
    eng::GameObject* Panel(int child) const;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    HintsManager() = default;
    HintsManager(const HintsManager& other);

private:
    static std::string DeactivationName(int child);
    float ActionMagnitude(const char* action) const;
};
