#pragma once
// Tells when an area is fully cleaned: every piece of plastic, every land-oil patch and every oily grid cell
// it held when the scene started is gone. The inventory is taken once per scene start (after the save game
// has loaded); the cleaning code reports which area just lost waste, and half a second after the last report
// the reported areas are checked. A clean area plays its clean event through the level manager, once.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/VectorInt.h"

#include <array>
#include <limits>
#include <vector>

class LevelManager;
class OilGridManager;
class WorldGridData;

class FullCleanChecker : public eng::Behaviour {
    ENG_COMPONENT(FullCleanChecker)
public:
    static constexpr int kAreaCount = 8;
    // Seconds of game time between the last report and the check.
    static constexpr float kCheckDelay = 0.5f;

    // What an area held when the inventory was taken, and what is known to be gone.
    struct AreaWaste {
        std::vector<eng::Ref<eng::GameObject>> plastic;
        bool plasticCollected = false;
        std::vector<eng::Ref<eng::GameObject>> landOil;
        bool landOilCollected = false;
        // Texel coordinates (x, y) of the area's oily texels, not flipped.
        std::vector<eng::Vector2Int> gridOil;
        bool gridOilCollected = false;
        // A check of this area is due.
        bool checkQueued = false;
        // The area's clean event has played; later checks do not replay it.
        bool cleanEventPlayed = false;

        void Fields(eng::FieldVisitor& visitor);
    };

    // The scene's checker, set at creation.
    static inline eng::Ref<FullCleanChecker> instance;

    eng::Ref<OilGridManager> oilGridManager;
    eng::Ref<LevelManager> levelManager;

    FullCleanChecker() = default;
    FullCleanChecker(const FullCleanChecker& other) = default;

    void Awake() override;
    // Runs the due checks, areas 0-7 in order.
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // Takes the inventory: each area's plastic and land oil (by their oilID) and its oily texels. Waste
    // whose own active flag is set counts even inside a group that is still asleep, so an area cannot be
    // declared clean while its later waste waits to be woken.
    void FindAndCountRelevantWaste();

    // For an area index 0-7: marks the area's check as due and sets the one shared check time to now + 0.5 s,
    // so every new report postpones all pending checks. Other indices are ignored.
    void QueueCheck(int areaIndex);

    // Game time at which the due checks run; the largest float (never) until a report.
    float checkTime() const { return checkTime_; }
    // Area 0-7 (the index is clamped).
    const AreaWaste& area(int areaIndex) const;
    bool inventoryTaken() const { return inventoryTaken_; }

    // The check of one area, in this order, then the area is no longer queued.
    void CheckCompletion(int areaIndex);
    void CheckPlastic(int areaIndex);
    void CheckLandOil(int areaIndex);
    void CheckGridOil(int areaIndex);
    void CheckCompleted(int areaIndex);

private:
    // The working grid's data, or the authored grid's without one; null when there is neither.
    WorldGridData* GridData() const;
    // Waste still there: a live object whose own active flag is set.
    static bool AnyLeft(const std::vector<eng::Ref<eng::GameObject>>& objects);

    float checkTime_ = std::numeric_limits<float>::max();
    // Reports before the inventory have nothing to be checked against; checks wait for it.
    bool inventoryTaken_ = false;
    std::array<AreaWaste, kAreaCount> areas_{};
};
