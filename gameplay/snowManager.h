#pragma once
// A snow field on the shore; its children are the snow patches the cannon paints. Once enough patches show
// snow while the boat is in the field's area, the reward helicopter is called, the field is recorded in the
// save game's special waste, the snow-cannon hint closes and the field stops counting.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "gameplay/SaveProgress.h"

class TutorialHints;
class LevelManager;

class snowManager : public eng::Behaviour {
    ENG_COMPONENT(snowManager)
public:
    // A field finishes once more patches than this are painted while the current area is 6 / 7.
    static constexpr int kPatchesBeyondInArea6 = 33;
    static constexpr int kPatchesBeyondInArea7 = 72;
    // The snow-cannon hint panel.
    static constexpr int kSnowCannonHint = 4;

    snowManager() = default;
    snowManager(const snowManager& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::GameObject> helicopter;
    // Patches painted so far (each counts once: a painted patch's collider is off).
    int snowActivatedCount = 0;
    eng::Ref<TutorialHints> hintsManager;
    eng::Ref<SaveProgress> saveManagerScript;
    // Found at start on the object named "LevelManager".
    eng::Ref<LevelManager> levelManager;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    void FinishField();
};
