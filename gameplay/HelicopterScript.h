#pragma once
// The reward helicopter, switched off until a finished fire group or snow field calls it. Each time it is
// switched on it shows up beside the boat, pays the area's reward after 2 s with the coin sound and flying
// coins, and leaves 4 s later.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"

#include <string_view>

class CoinParticles;
class LevelManager;

class HelicopterScript : public eng::Behaviour {
    ENG_COMPONENT(HelicopterScript)
public:
    // Seconds from arriving to paying, and from paying to leaving.
    static constexpr float kPayDelay = 2.0f;
    static constexpr float kLeaveDelay = 4.0f;

    HelicopterScript() = default;
    HelicopterScript(const HelicopterScript& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<LevelManager> levelManager;
    eng::Ref<CoinParticles> coinParticles;
    eng::Ref<eng::GameObject> boat;
    // Where the helicopter shows up, from the boat's position.
    eng::Vector3 startOffset;

    void OnEnable() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // The reward flight: placed by the boat, paid after 2 s, gone 4 s later.
    eng::Routine delay();
    // Switches the helicopter off and on again, which starts its flight afresh (a test control).
    void TestHelicopter();

    // Coins a helicopter pays while the boat is in `area`: 10, 20, 30, 40 in areas 4-7, none elsewhere.
    static float Reward(int area);

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;
};
