/*
 * Decides once per frame whether the way-point arrow shows and where it points. The static oil
 * counters and a one-shot flag on the level manager open the pointing branch; the credits check
 * comes last and so overrides whatever that branch did.
 */
#include "shell/ArrowRotation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"

#include <fmt/format.h>

#include <cmath>
#include <numbers>

// Leaves out `warnedWayPoint_`, so a copy starts with it false and can log its own warning.
ArrowRotation::ArrowRotation(const ArrowRotation& other)
    : eng::Behaviour(other),
      WaypointArrowControl(other),
      arrow(other.arrow),
      boat(other.boat),
      angle(other.angle),
      upgradeManager(other.upgradeManager),
      levelManager(other.levelManager),
      inTransition(other.inTransition),
      wayPoints(other.wayPoints),
      credits(other.credits) {}

float ArrowRotation::Bearing(float fromX, float fromZ, float toX, float toZ) {
    // A target straight along +z, from (2, 3) to (2, 8), gives atan2(5, 0) = 90 degrees; one along
    // +x gives 0.
    return std::atan2(toZ - fromZ, toX - fromX) * 180.0f / std::numbers::pi_v<float>;
}

void ArrowRotation::Update() {
    eng::GameObject* arrowObject = arrow.get();
    LevelManager* levels = levelManager.get();
    const bool tankFull = UpgradeStation::oil >= UpgradeStation::maxOil;
    if (tankFull || (levels && levels->nextAreaUnlockable)) {
        // The flag is consumed even when the coin check below returns early. Unless it is raised
        // again, the next frame with a tank that is not full hides the arrow.
        if (levels) levels->nextAreaUnlockable = false;
        // Coins flying after a delivery: the arrow keeps its state and rotation this frame.
        eng::GameObject* boatObject = boat.get();
        const BoatScript* boatScript = boatObject ? boatObject->GetComponent<BoatScript>() : nullptr;
        if (boatScript && boatScript->coinParticlesPlaying) return;
        // A transition only withholds the activation: an arrow already showing stays so, and the
        // rotation below still updates.
        if (!inTransition && arrowObject) arrowObject->SetActive(true);
        const int area = levels ? levels->currentLevel : 0;
        eng::GameObject* wayPoint = area >= 0 && area < static_cast<int>(wayPoints.size())
                                        ? wayPoints[static_cast<std::size_t>(area)].get()
                                        : nullptr;
        if (wayPoint && boatObject) {
            const eng::Vector3 w = wayPoint->transform()->position();
            const eng::Vector3 b = boatObject->transform()->position();
            angle = Bearing(b.x, b.z, w.x, w.z);
            if (arrowObject) {
                const eng::Vector3 own = transform()->eulerAngles();
                // The tilt comes from this component's own object, not from the arrow. A bearing
                // of 90 turns the arrow to 270 about z.
                arrowObject->transform()->SetRotation(eng::Quaternion::Euler(own.x, own.y, angle + 180.0f));
            }
        } else if (!warnedWayPoint_) {
            // Update runs every frame, so the warning is limited to one per component.
            warnedWayPoint_ = true;
            eng::Log::Warning(
                fmt::format("-- ArrowRotation -- no way point (or no boat) for area {}", area + 1),
                gameObject());
        }
    } else if (arrowObject) {
        arrowObject->SetActive(false);
    }
    if (eng::GameObject* c = credits.get(); c && c->activeInHierarchy() && arrowObject)
        arrowObject->SetActive(false);
}

void ArrowRotation::Fields(eng::FieldVisitor& v) {
    v.Field("arrow", arrow);
    v.Field("boat", boat);
    v.Field("angle", angle);
    v.Field("upgradeManager", upgradeManager);
    v.Field("levelManager", levelManager);
    v.Field("inTransition", inTransition);
    v.Field("wayPoints", wayPoints);
    v.Field("credits", credits);
}
