#pragma once
// The player's boat. This part holds what the cleaning reaches: the tank test, the entry point through which
// collected oil reaches the tank and the area progress, the in-oil flags, and the save manager the cleaned
// cells are recorded in.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "shell/SaveManager.h"

#include <functional>
#include <string_view>
#include <vector>

class BoatScript : public eng::Behaviour {
    ENG_COMPONENT(BoatScript)
public:
    BoatScript() = default;
    BoatScript(const BoatScript& other) = default;

    // The save game that records cleaned cells and collected waste.
    eng::Ref<SaveManager> saveManagerScript;
    // Oil collected per area (area progress), one entry per area, sized by the scene.
    std::vector<float> testOilCollected;
    // The boat took oil within the last second, or touches an oil object.
    bool inOil = false;
    // A collector is over oily grid cells this physics step (set by the cleaning pass).
    bool inGridOil = false;

    // True while the tank is not full: UpgradeStation::oil < UpgradeStation::maxOil.
    bool CanSlurpOil() const;
    // Adds oilValue * 0.25 to the tank; adds oilValue to the area's progress when oilID is an area index
    // (0 or more; an index past testOilCollected is warned about and credits no area); marks the boat as in
    // oil and schedules "ResetInOil" one second later (every call schedules its own).
    void SlurpOil(int oilID, float oilValue);
    // inOil = false.
    void ResetInOil();

    void Fields(eng::FieldVisitor& visitor) override;

protected:
    std::function<void()> FindMethod(std::string_view name) override;

private:
    // The full-tank sound may play; every SlurpOil re-arms it.
    bool canPlayFullTankSound = true;
};
