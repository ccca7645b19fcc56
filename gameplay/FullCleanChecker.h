#pragma once
// Tells when an area is fully cleaned: the cleaning code reports which area just lost waste, and half a
// second after the last report the reported areas are checked. This part holds the reports: the eight
// per-area entries (made at construction, so a report never meets a missing entry) and QueueCheck.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/math/VectorInt.h"

#include <array>
#include <limits>
#include <vector>

class OilGridManager;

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

        void Fields(eng::FieldVisitor& visitor);
    };

    // The scene's checker, set at creation.
    static inline eng::Ref<FullCleanChecker> instance;

    eng::Ref<OilGridManager> oilGridManager;

    FullCleanChecker() = default;
    FullCleanChecker(const FullCleanChecker& other) = default;

    void Awake() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // For an area index 0-7: marks the area's check as due and sets the one shared check time to now + 0.5 s,
    // so every new report postpones all pending checks. Other indices are ignored.
    void QueueCheck(int areaIndex);

    // Game time at which the due checks run; the largest float (never) until a report.
    float checkTime() const { return checkTime_; }
    // Area 0-7 (the index is clamped).
    const AreaWaste& area(int areaIndex) const;

private:
    float checkTime_ = std::numeric_limits<float>::max();
    std::array<AreaWaste, kAreaCount> areas_{};
};
