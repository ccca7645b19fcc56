#include "gameplay/BoatScript.h"

#include "engine/core/Log.h"
#include "gameplay/UpgradeStation.h"

#include <fmt/format.h>

bool BoatScript::CanSlurpOil() const {
    return UpgradeStation::oil < UpgradeStation::maxOil;
}

void BoatScript::SlurpOil(int oilID, float oilValue) {
    UpgradeStation::oil += oilValue * 0.25f;
    if (oilID >= 0) {
        if (static_cast<std::size_t>(oilID) < testOilCollected.size()) {
            testOilCollected[static_cast<std::size_t>(oilID)] += oilValue;
        } else {
            eng::Log::Warning(
                fmt::format("Oil of area {} collected, but the boat tracks {} areas; no area credited.",
                            oilID + 1, testOilCollected.size()),
                gameObject());
        }
    }
    inOil = true;
    Invoke("ResetInOil", 1.0f);
    canPlayFullTankSound = true;
}

void BoatScript::ResetInOil() {
    inOil = false;
}

std::function<void()> BoatScript::FindMethod(std::string_view name) {
    if (name == "ResetInOil") return [this] { ResetInOil(); };
    return Behaviour::FindMethod(name);
}

void BoatScript::Fields(eng::FieldVisitor& v) {
    v.Field("saveManagerScript", saveManagerScript);
    v.Field("testOilCollected", testOilCollected);
    v.Field("inOil", inOil);
    v.Field("inGridOil", inGridOil);
    v.Field("canPlayFullTankSound", canPlayFullTankSound);
}
