#pragma once
// HudMeters: feeds the HUD's two sliders from the game every frame. The boat's oilMeter slider carries the
// tank (its minimum at a full tank, its maximum at an empty one, which is what the tank gauge reads) and its
// progressBar slider the current area's progress towards opening its gate (minimum to maximum).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

class BoatScript;
class LevelManager;

class HudMeters : public eng::Behaviour {
    ENG_COMPONENT(HudMeters)

    eng::Ref<BoatScript> boat;
    eng::Ref<LevelManager> levelManager;

    // The tank's fill 0..1 (0 for an empty or capacity-less tank).
    static float TankFraction();
    // The area's collected oil over the oil that opens its gate (80 % of the need in the first area, 90 %
    // in the others), 0..1.
    static float GateProgress(const BoatScript& boat, const LevelManager& levels);

    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};
