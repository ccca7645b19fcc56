#pragma once
// ArrowRotation: the way-point arrow. While the tank is full or the next area can be opened it shows the
// arrow (unless a camera shot, story or menu runs) and turns it to point from the boat towards the current
// area's way point; otherwise the arrow is hidden, and it is always hidden while the credits run. The arrow
// is held by a weak handle: once the end-screen flight destroys it, every later frame leaves it alone.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "gameplay/HudControls.h"

#include <vector>

namespace eng {
class GameObject;
}
class LevelManager;

class ArrowRotation : public eng::Behaviour, public WaypointArrowControl {
    ENG_COMPONENT(ArrowRotation)

    // ---- fields, in declared order
    eng::Ref<eng::GameObject> arrow;
    eng::Ref<eng::GameObject> boat;
    float angle = 0.0f;                        // degrees: the last bearing computed
    eng::Ref<eng::GameObject> upgradeManager;  // scene data; not read here
    eng::Ref<LevelManager> levelManager;
    bool inTransition = false;
    std::vector<eng::Ref<eng::GameObject>> wayPoints;  // one per area 0-7
    eng::Ref<eng::GameObject> credits;

    // The bearing in degrees from `from` to `to` on the water plane: atan2(dz, dx) in degrees.
    static float Bearing(float fromX, float fromZ, float toX, float toZ);

    eng::GameObject* ArrowObject() const override { return arrow.get(); }
    void SetInTransition(bool value) override { inTransition = value; }

    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    ArrowRotation() = default;
    ArrowRotation(const ArrowRotation& other);

private:
    bool warnedWayPoint_ = false;
};
