#pragma once
// Shows the fish of the current area as it gets cleaner: a fully dirty area has none, and from a quarter
// dirtiness down every fish of the area swims. A fish once shown stays shown.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

#include <array>
#include <vector>

namespace eng {
class Renderer;
}
class LevelManager;
class OilGridManager;

class FishManager : public eng::Behaviour {
    ENG_COMPONENT(FishManager)
public:
    static constexpr int kAreaCount = 8;
    // Dirtiness drop over which an area's fish all come out.
    static constexpr float kAllFishCleanliness = 0.75f;

    FishManager() = default;
    FishManager(const FishManager& other) = default;

    // ---- fields, in declared order ----
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl1;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl2;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl3;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl4;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl5;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl6;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl7;
    std::vector<eng::Ref<eng::GameObject>> fishiesLvl8;
    // The eight lists in area order, built at start.
    std::vector<std::vector<eng::Ref<eng::GameObject>>> allFishies;
    // Per area, the renderer of each fish's first child (null where a fish has none).
    std::vector<std::vector<eng::Ref<eng::Renderer>>> allFishiesMeshRenderers;
    eng::Ref<OilGridManager> oilGridManager;
    eng::Ref<LevelManager> levelManager;

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Area `area`'s fish list (0-7).
    std::vector<eng::Ref<eng::GameObject>>& FishList(int area);
    // How many of `count` fish an area of `dirtiness` shows.
    static int ShownFishCount(float dirtiness, int count);
};
