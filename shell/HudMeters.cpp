/*
 * After the frame's other updates, turns the tank's fill and the area's gate progress into
 * fractions from 0 to 1 and stretches each over the range of its slider. No result is kept between
 * frames, so a changed value or slider range shows at the next LateUpdate.
 */
#include "shell/HudMeters.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Slider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"

#include <algorithm>
#include <cmath>

namespace {

eng::Slider* SliderOn(const eng::Ref<eng::GameObject>& object) {
    eng::GameObject* go = object.get();
    return go ? go->GetComponent<eng::Slider>() : nullptr;
}

// The finite test comes first because std::clamp would pass a NaN through; infinity also gives 0.
float Clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

float HudMeters::TankFraction() {
    if (UpgradeStation::maxOil <= 0.0f) return 0.0f;
    return Clamp01(UpgradeStation::oil / UpgradeStation::maxOil);
}

float HudMeters::GateProgress(const BoatScript& boat, const LevelManager& levels) {
    // The clamp keeps a level number outside the areas from indexing past neededOil.
    const int area = std::clamp(levels.currentLevel, 0, LevelManager::kAreaCount - 1);
    if (area >= static_cast<int>(boat.testOilCollected.size())) return 0.0f;
    const float share = area == 0 ? 0.8f : 0.9f;
    const float needed = share * static_cast<float>(levels.neededOil[static_cast<std::size_t>(area)]);
    // An area that needs nothing counts as open, which also avoids dividing by zero. Otherwise, in
    // area 0 with a need of 100, 40 collected gives 40 / 80 = 0.5.
    if (needed <= 0.0f) return 1.0f;
    return Clamp01(boat.testOilCollected[static_cast<std::size_t>(area)] / needed);
}

void HudMeters::LateUpdate() {
    BoatScript* b = boat.get();
    if (!b) return;
    if (eng::Slider* tank = SliderOn(b->oilMeter)) {
        // Runs backwards: on a slider from 0 to 100, a quarter-full tank gives 100 - 0.25 * 100 =
        // 75.
        tank->SetValue(tank->maxValue() - TankFraction() * (tank->maxValue() - tank->minValue()));
    }
    LevelManager* levels = levelManager.get();
    if (eng::Slider* progress = SliderOn(b->progressBar); progress && levels) {
        progress->SetValue(progress->minValue() +
                           GateProgress(*b, *levels) * (progress->maxValue() - progress->minValue()));
    }
}

void HudMeters::Fields(eng::FieldVisitor& v) {
    v.Field("boat", boat);
    v.Field("levelManager", levelManager);
}
