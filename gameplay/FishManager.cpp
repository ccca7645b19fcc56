/*
 * Reveals an area's fish in list order as its water clears. Start gathers the eight lists,
 * switches off each fish's renderer and numbers the fish; Update then takes the current area from
 * the level manager and its dirtiness from the oil grid manager, and enables renderers from the
 * front of that area's list. Only renderers are switched, so a hidden fish's object keeps its own
 * active state.
 */
#include "gameplay/FishManager.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "gameplay/FishScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"

#include <cmath>

// The array holds pointers to the member lists, so the returned reference outlives it. An index
// outside 0-7 gets the nearest list.
std::vector<eng::Ref<eng::GameObject>>& FishManager::FishList(int area) {
    std::array<std::vector<eng::Ref<eng::GameObject>>*, kAreaCount> lists = {
        &fishiesLvl1, &fishiesLvl2, &fishiesLvl3, &fishiesLvl4,
        &fishiesLvl5, &fishiesLvl6, &fishiesLvl7, &fishiesLvl8};
    return *lists[static_cast<std::size_t>(eng::Mathf::Clamp(area, 0, kAreaCount - 1))];
}

// Half dirty with 10 fish gives 0.5 / 0.75 * 10 = 6.67, so 6 are shown. Dirtiness above 1 gives 0,
// and a NaN is stopped first because it has no valid conversion to int.
int FishManager::ShownFishCount(float dirtiness, int count) {
    if (!std::isfinite(dirtiness)) return 0;
    return static_cast<int>(std::floor(eng::Mathf::Clamp01((1.0f - dirtiness) / kAllFishCleanliness) *
                                       static_cast<float>(count)));
}

void FishManager::Start() {
    allFishies.clear();
    allFishiesMeshRenderers.clear();
    for (int area = 0; area < kAreaCount; ++area) {
        allFishies.push_back(FishList(area));
        std::vector<eng::Ref<eng::Renderer>>& renderers = allFishiesMeshRenderers.emplace_back();
        const auto& fishies = allFishies.back();
        // The fourth fish of a list gets ID 3, but 15 in the last area.
        for (std::size_t i = 0; i < fishies.size(); ++i) {
            eng::GameObject* fish = fishies[i].get();
            eng::Renderer* renderer = nullptr;
            if (fish && fish->transform()->childCount() > 0)
                renderer = fish->transform()->GetChild(0)->gameObject()->GetComponent<eng::Renderer>();
            if (renderer) renderer->SetEnabled(false);
            // A null is stored as well, so that renderer i still belongs to fish i; it also counts
            // towards the list size Update works from.
            renderers.emplace_back(renderer);
            // The last area's fish share fewer paths, so they are spread further apart.
            if (FishScript* script = fish ? fish->GetComponent<FishScript>() : nullptr)
                script->ID = area == kAreaCount - 1 ? 5 * static_cast<int>(i) : static_cast<int>(i);
        }
    }
}

void FishManager::Update() {
    const LevelManager* levels = levelManager.get();
    const OilGridManager* grid = oilGridManager.get();
    if (!levels || !grid || allFishiesMeshRenderers.empty()) return;
    const int area = levels->currentLevel;
    // The settings list may be shorter than eight, so the area is checked against both sizes
    // before either is indexed.
    if (area < 0 || area >= kAreaCount || area >= static_cast<int>(grid->areaWaterSettings.size())) return;
    // Each area's count comes from its own list, so an area with more fish than the first shows them all.
    auto& renderers = allFishiesMeshRenderers[static_cast<std::size_t>(area)];
    const int n = ShownFishCount(grid->areaWaterSettings[static_cast<std::size_t>(area)].dirtiness,
                                 static_cast<int>(renderers.size()));
    for (int i = 0; i < n && i < static_cast<int>(renderers.size()); ++i) {
        if (eng::Renderer* renderer = renderers[static_cast<std::size_t>(i)].get();
            renderer && !renderer->enabled())
            renderer->SetEnabled(true);
    }
}

void FishManager::Fields(eng::FieldVisitor& v) {
    v.Field("fishiesLvl1", fishiesLvl1);
    v.Field("fishiesLvl2", fishiesLvl2);
    v.Field("fishiesLvl3", fishiesLvl3);
    v.Field("fishiesLvl4", fishiesLvl4);
    v.Field("fishiesLvl5", fishiesLvl5);
    v.Field("fishiesLvl6", fishiesLvl6);
    v.Field("fishiesLvl7", fishiesLvl7);
    v.Field("fishiesLvl8", fishiesLvl8);
    v.Field("allFishies", allFishies);
    v.Field("allFishiesMeshRenderers", allFishiesMeshRenderers);
    v.Field("oilGridManager", oilGridManager);
    v.Field("levelManager", levelManager);
}
