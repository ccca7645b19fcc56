#pragma once
// The save-game component of the game scene: it keeps the progress lists that gameplay fills during play and
// writes and reads the save game. This part holds what the oil grid needs: the list of cleaned oil cells, the
// per-area waste arrays the grid's count tool reads, and the static instance.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/VectorInt.h"

#include <vector>

class SaveManager : public eng::Behaviour {
    ENG_COMPONENT(SaveManager)
public:
    SaveManager() = default;
    SaveManager(const SaveManager& other) = default;

    // The collectable waste objects of areas 1 to 8 (scene order defines the indices).
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl1;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl2;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl3;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl4;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl5;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl6;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl7;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl8;
    // Oil cells cleaned so far (cell coordinates, not texels), in the order they were cleaned.
    std::vector<eng::Vector2Int> collectedOilGridCells;

    // The live save manager, set when the component wakes.
    static inline eng::Ref<SaveManager> Instance;

    void Awake() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
