#pragma once
// A group of fires on the shore. Once every fire of the group is out, the reward helicopter is called, the
// group switches itself off and is recorded in the save game's special waste.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "gameplay/SaveProgress.h"

#include <vector>

class FireManager : public eng::Behaviour {
    ENG_COMPONENT(FireManager)
public:
    FireManager() = default;
    FireManager(const FireManager& other) = default;

    // ---- fields, in declared order ----
    // The group's fires; a fire is out when its own object is switched off.
    std::vector<eng::Ref<eng::GameObject>> fires;
    // The object carrying the reward helicopter.
    eng::Ref<eng::GameObject> helicopter;
    eng::Ref<SaveProgress> saveManagerScript;

    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Every fire is out (an empty group counts as out; a fire destroyed counts as out).
    bool AllFiresOut() const;
};
