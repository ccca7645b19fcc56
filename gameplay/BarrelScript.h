#pragma once
// A barrel with an animal inside. When the boat opens it, the animal's icon on the progress panel lights up,
// the panel plays its animation, the freed animal is shown, and the animal is recorded in the save game.

#include "engine/anim/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Image.h"
#include "gameplay/SaveProgress.h"

#include <vector>

class BarrelScript : public eng::Behaviour {
    ENG_COMPONENT(BarrelScript)
public:
    // Shown when the animal is freed.
    eng::Ref<eng::GameObject> unlockUI;
    // The animal's number: its icon's index in animalsProgressUI.
    int ID = 0;
    eng::Ref<eng::Animator> animalsProgressUIParentAnim;
    // One icon per animal.
    std::vector<eng::Ref<eng::Image>> animalsProgressUI;
    eng::Ref<SaveProgress> saveManager;

    // The icon colour of a freed animal.
    static constexpr eng::Color kFreedColor = eng::Color(1.0f, 1.0f, 0.88235295f, 1.0f);

    // Plays "AnimalProgress" on the panel, colours this animal's icon, shows unlockUI and, the first time a
    // save game is there to take it, records the animal. Missing pieces are skipped; an ID outside the icon
    // list colours nothing.
    void Unlock();

    bool isFirst() const { return first; }
    void Fields(eng::FieldVisitor& visitor) override;

private:
    // The freeing is still to be recorded.
    bool first = true;
};
