/*
 * Keeps, for each of eight areas, a list of waste and flags for what is gone, and announces an
 * area once all three kinds are. FindAndCountRelevantWaste has to be called first, since Update
 * does nothing until it has filled the lists. After that QueueCheck marks areas, Update waits for
 * the shared check time, and CheckCompletion refreshes the three flags before CheckCompleted
 * combines them.
 */
#include "gameplay/FullCleanChecker.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/WorldGrid.h"
#include "gameplay/WorldGridData.h"
#include "gameplay/oilID.h"

#include <fmt/format.h>

#include <algorithm>

void FullCleanChecker::AreaWaste::Fields(eng::FieldVisitor& v) {
    v.Field("plastic", plastic);
    v.Field("plasticCollected", plasticCollected);
    v.Field("landOil", landOil);
    v.Field("landOilCollected", landOilCollected);
    v.Field("gridOil", gridOil);
    v.Field("gridOilCollected", gridOilCollected);
    v.Field("checkQueued", checkQueued);
    v.Field("cleanEventPlayed", cleanEventPlayed);
}

void FullCleanChecker::Awake() {
    instance = this;
}

void FullCleanChecker::Fields(eng::FieldVisitor& v) {
    v.Field("oilGridManager", oilGridManager);
    v.Field("levelManager", levelManager);
    v.Field("checkTime", checkTime_);
    v.Field("areas", areas_);
}

void FullCleanChecker::QueueCheck(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kAreaCount) return;
    areas_[static_cast<std::size_t>(areaIndex)].checkQueued = true;
    checkTime_ = eng::Time::time() + kCheckDelay;
}

// Unlike QueueCheck, which ignores a bad index, this answers with the nearest area: 9 reads area
// 7.
const FullCleanChecker::AreaWaste& FullCleanChecker::area(int areaIndex) const {
    return areas_[static_cast<std::size_t>(std::clamp(areaIndex, 0, kAreaCount - 1))];
}

// A working grid that has no data is passed over as well, not just a missing one.
WorldGridData* FullCleanChecker::GridData() const {
    const OilGridManager* manager = oilGridManager.get();
    if (!manager) return nullptr;
    if (const WorldGrid* working = manager->grid.get(); working && working->data) return working->data.get();
    if (const WorldGrid* source = manager->sourceGrid.get(); source && source->data)
        return source->data.get();
    return nullptr;
}

void FullCleanChecker::FindAndCountRelevantWaste() {
    // 1. Fresh entries.
    areas_ = {};

    // 2. Plastic and land oil by their area. Collected waste has its own flag off and is left out; waste in a
    // group that is not awake yet is counted.
    eng::Scene* scene = gameObject()->scene();
    if (scene) {
        for (eng::GameObject* root : scene->GetRootGameObjects()) {
            root->VisitTree([this](eng::GameObject& go) {
                if (!go.activeSelf()) return true;
                const oilID* id = go.GetComponent<oilID>();
                // Objects without an oilID, or with an id outside 0-7, belong to no area and are
                // passed over silently, whereas stray grid oil is logged below.
                if (!id || id->id < 0 || id->id >= kAreaCount) return true;
                AreaWaste& waste = areas_[static_cast<std::size_t>(id->id)];
                if (go.CompareTag("landOil"))
                    waste.landOil.emplace_back(&go);
                else if (go.CompareTag("Plastic"))
                    waste.plastic.emplace_back(&go);
                return true;
            });
        }
    }

    // 3. The oily texels, row by row.
    if (WorldGridData* data = GridData(); data && data->texture) {
        const auto texels = data->texture->GetPixelData32();
        const int width = data->texture->width();
        const int height = data->texture->height();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const eng::Color32& texel = texels[OilGridTexel::TexelIndex(x, y, width)];
                if (!OilGridTexel::HasOil(texel)) continue;
                // The area comes from the green channel, counted from 0. A negative result means
                // no area, and 8 or more is what the warning calls 9+.
                const int a = OilGridTexel::DecodeArea(texel.g);
                if (a < 0)
                    eng::Log::Warning(fmt::format("Grid oil without area found at x:{}, y:{}.", x, y),
                                      gameObject());
                else if (a < kAreaCount)
                    areas_[static_cast<std::size_t>(a)].gridOil.emplace_back(x, y);
                else
                    eng::Log::Warning("Grid oil in area 9+ found.", gameObject());
            }
        }
    }
    // Set even when no scene or grid was found; the lists are then empty, and an empty list counts
    // as gone.
    inventoryTaken_ = true;
}

void FullCleanChecker::Update() {
    if (!inventoryTaken_) return;
    for (int a = 0; a < kAreaCount; ++a) {
        if (eng::Time::time() > checkTime_ && areas_[static_cast<std::size_t>(a)].checkQueued)
            CheckCompletion(a);
    }
}

// The three checks must come before CheckCompleted, which reads their flags. Clearing the queue
// mark keeps Update from repeating the check every frame.
void FullCleanChecker::CheckCompletion(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kAreaCount) return;
    CheckPlastic(areaIndex);
    CheckLandOil(areaIndex);
    CheckGridOil(areaIndex);
    CheckCompleted(areaIndex);
    areas_[static_cast<std::size_t>(areaIndex)].checkQueued = false;
}

// A destroyed object counts as gone, and an empty list has nothing left.
bool FullCleanChecker::AnyLeft(const std::vector<eng::Ref<eng::GameObject>>& objects) {
    return std::any_of(objects.begin(), objects.end(),
                       [](const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); });
}

// The flag is only ever raised here, so plastic switched on again later does not undo it.
void FullCleanChecker::CheckPlastic(int areaIndex) {
    AreaWaste& waste = areas_[static_cast<std::size_t>(std::clamp(areaIndex, 0, kAreaCount - 1))];
    if (!AnyLeft(waste.plastic)) waste.plasticCollected = true;
}

void FullCleanChecker::CheckLandOil(int areaIndex) {
    AreaWaste& waste = areas_[static_cast<std::size_t>(std::clamp(areaIndex, 0, kAreaCount - 1))];
    if (!AnyLeft(waste.landOil)) waste.landOilCollected = true;
}

void FullCleanChecker::CheckGridOil(int areaIndex) {
    AreaWaste& waste = areas_[static_cast<std::size_t>(std::clamp(areaIndex, 0, kAreaCount - 1))];
    WorldGridData* data = GridData();
    // With no grid to read, the oil counts as gone only if the area had none to begin with.
    if (!data || !data->texture) {
        waste.gridOilCollected = waste.gridOil.empty();
        return;
    }
    const auto texels = data->texture->GetPixelData32();
    const int width = data->texture->width();
    const int height = data->texture->height();
    for (const eng::Vector2Int& cell : waste.gridOil) {
        // A grid rebuilt smaller since the inventory cannot hold this texel any more.
        if (cell.x < 0 || cell.y < 0 || cell.x >= width || cell.y >= height) continue;
        const eng::Color32& texel = texels[OilGridTexel::TexelIndex(cell.x, cell.y, width)];
        // One texel still at half red or more settles it, and the flag keeps its earlier value.
        // Red 127 (0.498) is gone, 128 (0.502) is not.
        if (static_cast<float>(texel.r) / 255.0f >= 0.5f) return;
    }
    waste.gridOilCollected = true;
}

void FullCleanChecker::CheckCompleted(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kAreaCount) return;
    AreaWaste& waste = areas_[static_cast<std::size_t>(areaIndex)];
    // The empty tests let an area without one kind of waste pass even when CheckCompleted is
    // called on its own, before any flag is set.
    const bool plasticGone = waste.plastic.empty() || waste.plasticCollected;
    const bool landOilGone = waste.landOil.empty() || waste.landOilCollected;
    const bool gridOilGone = waste.gridOil.empty() || waste.gridOilCollected;
    if (!plasticGone || !landOilGone || !gridOilGone) return;
    // Waste picked up after the area was found clean re-queues it; the event belongs to the first finding.
    if (waste.cleanEventPlayed) return;
    // Set before the event plays, so a check made from within it cannot start it twice. It is set
    // without a level manager too.
    waste.cleanEventPlayed = true;
    eng::Log::Info(fmt::format("wow!!! area {} complete!!!!", areaIndex + 1), gameObject());
    if (LevelManager* levels = levelManager.get()) {
        levels->PlayTotalCleanEvent(areaIndex);
        levels->cleanEffectPlayedByCheckerCount += 1;
    }
}
