#include "gameplay/FullCleanChecker.h"

#include "engine/core/Time.h"
#include "gameplay/OilGridManager.h"

#include <algorithm>

void FullCleanChecker::AreaWaste::Fields(eng::FieldVisitor& v) {
    v.Field("plastic", plastic);
    v.Field("plasticCollected", plasticCollected);
    v.Field("landOil", landOil);
    v.Field("landOilCollected", landOilCollected);
    v.Field("gridOil", gridOil);
    v.Field("gridOilCollected", gridOilCollected);
    v.Field("checkQueued", checkQueued);
}

void FullCleanChecker::Awake() {
    instance = this;
}

void FullCleanChecker::Fields(eng::FieldVisitor& v) {
    v.Field("oilGridManager", oilGridManager);
    v.Field("checkTime", checkTime_);
    v.Field("areas", areas_);
}

void FullCleanChecker::QueueCheck(int areaIndex) {
    if (areaIndex < 0 || areaIndex >= kAreaCount) return;
    areas_[static_cast<std::size_t>(areaIndex)].checkQueued = true;
    checkTime_ = eng::Time::time() + kCheckDelay;
}

const FullCleanChecker::AreaWaste& FullCleanChecker::area(int areaIndex) const {
    return areas_[static_cast<std::size_t>(std::clamp(areaIndex, 0, kAreaCount - 1))];
}
