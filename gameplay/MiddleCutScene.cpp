/*
 * Plays a timed sequence when the current area becomes kArea: a camera trip, an enemy boat, a gate
 * that opens and closes, and three oil spills. Update starts ActivateMiddleCutScene, which starts
 * ShowMiddleCutscene beside itself, so the events and the camera each keep their own time.
 * References are looked up again after the waits in the event sequence, and an empty one skips
 * just its own step.
 */
#include "gameplay/MiddleCutScene.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Settings.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/ExpressionsManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SimpleStory.h"

#include <string>

namespace {

// Null without a manager, for an index outside the list, for an empty slot or for an object with
// no BarrierScript. Area index 4 therefore needs at least five barrier entries.
BarrierScript* Gate(LevelManager* levels, int index) {
    if (!levels || index < 0 || index >= static_cast<int>(levels->barriers.size())) return nullptr;
    eng::GameObject* gate = levels->barriers[static_cast<std::size_t>(index)].get();
    return gate ? gate->GetComponent<BarrierScript>() : nullptr;
}

// Eases in and out: 0.25 gives 0.156, 0.5 gives 0.5. The input must lie in 0-1, so callers clamp
// first; 2 would give -4.
float SmoothStep01(float t) {
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

std::function<eng::Routine()> MiddleCutScene::FindRoutine(std::string_view name) {
    if (name == "ActivateMiddleCutScene") return [this] { return ActivateMiddleCutScene(); };
    return Behaviour::FindRoutine(name);
}

void MiddleCutScene::Start() {
    const std::string skip = eng::Settings::Get(SimpleStory::kSkipSetting);
    // The match is exact, so "True" does not skip. Hiding the object keeps Update from starting
    // the sequence.
    if (skip == "true" || skip == "1") {
        eng::Log::Info("The middle cut-scene is skipped (story.skip).", gameObject());
        gameObject()->SetActive(false);
    }
}

void MiddleCutScene::Update() {
    const LevelManager* levels = levelManager.get();
    if (!levels) return;
    if (levels->currentLevel == kArea && onlyOnce) {
        // Cleared before the start, since this test runs again every frame while the boat stays in
        // the area.
        onlyOnce = false;
        StartRoutine(ActivateMiddleCutScene());
    }
    // The enemy's motor fades in while it is about.
    const eng::GameObject* enemy = enemyBoat.get();
    eng::AudioSource* motor = motorBoatSound.get();
    // The volume rises by 0.15 per second and stops once it reaches 0.1, so from silence the fade
    // takes about 0.67 s.
    if (enemy && enemy->activeInHierarchy() && levels->currentLevel == kArea && motor &&
        motor->volume() < 0.1f)
        motor->SetVolume(motor->volume() + 0.15f * eng::Time::deltaTime());
}

// Counted from the start, the alarm shows at 1.5 s, the gate opens at 4 s, spills appear at 4, 5
// and 6 s, the gate closes at 7.5 s and the enemy leaves at 22.5 s. With movementSpeed at 1 the
// camera trip lasts about 7 s, so the boat can drive again before it ends.
eng::Routine MiddleCutScene::ActivateMiddleCutScene() {
    // 1. The camera goes to look; the enemy is there; the boat waits.
    StartRoutine(ShowMiddleCutscene(endPosition));
    if (eng::GameObject* enemy = enemyBoat.get()) enemy->SetActive(true);
    if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(false);
    co_await eng::Seconds(1.5f);
    // 2. The boat is alarmed.
    if (ExpressionsManager* e = expressionsManager.get()) e->ShowExpression(e->exclamation.get(), 3);
    co_await eng::Seconds(2.5f);
    // 3. The gate opens for the enemy, which spills as it goes.
    if (BarrierScript* gate = Gate(levelManager.get(), kArea)) gate->MoveDown();
    if (ExpressionsManager* e = expressionsManager.get()) e->CloseExpression(e->exclamation.get());
    if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(true);
    if (eng::GameObject* spill = oil[0].get()) spill->SetActive(true);
    co_await eng::Seconds(1.0f);
    // 4, 5. Two more spills.
    if (eng::GameObject* spill = oil[1].get()) spill->SetActive(true);
    co_await eng::Seconds(1.0f);
    if (eng::GameObject* spill = oil[2].get()) spill->SetActive(true);
    co_await eng::Seconds(1.5f);
    // 6. The gate closes again and counts as never opened.
    if (BarrierScript* gate = Gate(levelManager.get(), kArea)) {
        gate->MoveUp();
        gate->hasMovedDown = false;
    }
    co_await eng::Seconds(15.0f);
    // 7. The enemy is gone.
    if (eng::GameObject* enemy = enemyBoat.get()) enemy->SetActive(false);
}

eng::Routine MiddleCutScene::ShowMiddleCutscene(eng::Vector3 target) {
    CameraController* rig = cameraController.get();
    if (!rig) co_return;
    rig->isMoving = true;
    // Towards the view...
    elapsedTime = 0.0f;
    while (elapsedTime < movementSpeed) {
        if (eng::Transform* mount = rig->mount.get()) {
            // Halving the time keeps the share at or below 0.5. It is taken from the way still
            // left, not from the whole way, so the frames compound: shares of 0.1 and then 0.2
            // leave 0.9 * 0.8 = 0.72 of the distance.
            const float s = SmoothStep01(eng::Mathf::Clamp01(elapsedTime / (2.0f * movementSpeed)));
            const eng::Vector3 current = mount->position();
            mount->SetPosition(current + (target - current) * s);
        }
        elapsedTime += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
    // ...a look...
    co_await eng::Seconds(5.0f);
    elapsedTime = 0.0f;
    // ...and back: the mount leaves the view for where it stands.
    while (elapsedTime < movementSpeed) {
        if (eng::Transform* mount = rig->mount.get()) {
            const float s = SmoothStep01(eng::Mathf::Clamp01(elapsedTime / movementSpeed));
            const eng::Vector3 current = mount->position();
            mount->SetPosition(target + (current - target) * s);
        }
        elapsedTime += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
    if (CameraController* r = cameraController.get()) r->isMoving = false;
}

// Leaves onlyOnce alone, so the regular cut-scene can still start later.
void MiddleCutScene::TestMiddleCutscene() {
    if (eng::GameObject* enemy = enemyBoat.get()) enemy->SetActive(true);
    StartRoutine(ActivateMiddleCutScene());
}

void MiddleCutScene::Fields(eng::FieldVisitor& v) {
    v.Field("expressionsManager", expressionsManager);
    v.Field("levelManager", levelManager);
    v.Field("cameraController", cameraController);
    v.Field("boatScript", boatScript);
    v.Field("onlyOnce", onlyOnce);
    v.Field("movementSpeed", movementSpeed);
    v.Field("endPosition", endPosition);
    v.Field("enemyBoat", enemyBoat);
    v.BeginList("oil", oil.size());
    for (auto& spill : oil) v.Field(std::string_view{}, spill);
    v.EndList();
    v.Field("motorBoatSound", motorBoatSound);
}
