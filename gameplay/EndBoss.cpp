#include "gameplay/EndBoss.h"

#include "common/EndBossEvent.h"
#include "common/StartBossEvent.h"
#include "engine/anim/PathFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/math/Mathf.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/ColorFilter.h"
#include "gameplay/CreditsRoll.h"
#include "gameplay/GameHooks.h"
#include "gameplay/HudControls.h"
#include "gameplay/LevelManager.h"
#include "input/OverlayControlManager.h"
#include "input/QMInputManager.h"
#include "services/Achievements.h"

namespace {

void SetActive(eng::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// The smooth step of the camera phases: 3t² − 2t³ of t clamped to 0-1.
float Smooth(float elapsed, float duration) {
    const float t = eng::Mathf::Clamp01(duration > 0.0f ? elapsed / duration : 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// ---- lifecycle ----

void EndBoss::Start() {
    // The smoke plumes are the ship model's first five children, in child order.
    if (eng::GameObject* ship = tankerShip.get()) {
        eng::Transform* t = ship->transform();
        for (int i = 0; i < static_cast<int>(smokes.size()); ++i)
            smokes[static_cast<std::size_t>(i)] =
                i < t->childCount() ? t->GetChild(i)->gameObject() : nullptr;
    }
    filter_ = ColorFilter::Get(volume.get());
}

void EndBoss::Update() {
    SinkStep(eng::Time::deltaTime());
}

void EndBoss::SinkStep(float dt) {
    eng::Transform* self = transform();
    eng::Vector3 position = self->position();
    const float y = position.y;

    // 1. Low enough: it sinks by itself. Resting exactly on the hit floor counts as low enough, or a tanker
    // pushed to 3.25 could neither be hit lower nor sink.
    if (y > 0.0f && y <= kHitFloor) {
        position.y = y - kSelfSinkRate * dt;
        self->SetPosition(position);
    } else if (y <= 0.0f) {
        eng::GameObject* spill = endBossSpill.get();
        if (spill && spill->transform()->position().y < kSpillTop) {
            // Down: the bubbles run out, the tank's oil is gone and the spill rises where the ship went down.
            StartRoutine(BubbleTimer());
            SetActive(endBossTankOil.get(), false);
            const eng::Vector3 ship = tankerShip ? tankerShip->transform()->position() : self->position();
            const eng::Vector3 s = spill->transform()->position();
            spill->transform()->SetPosition({ship.x, s.y + kSpillRiseRate * dt, ship.z});
            if (!unlockedBarrier) {
                ++defeatStarts_;
                StartRoutine(UnlockBarrierEnd());
                unlockedBarrier = true;
            }
        }
    }

    // 2. Below 3 it is sinking: the engine dies away, bubbles rise, the paths are done with, no more smoke.
    if (y < kSinkingBelow) {
        if (eng::AudioSource* engine = engineSound.get()) engine->SetVolume(engine->volume() - 0.1f * dt);
        if (!bubblesStopped) SetActive(bubbleParticles.get(), true);
        startedSinking = true;
        for (eng::Ref<eng::PathFollower>* path : {&entryPath, &circlePath}) {
            if (eng::PathFollower* rider = path->get()) {
                rider->SetEnabled(false);
                rider->speed = 0.0f;
                eng::Object::Destroy(rider);
                *path = nullptr;
            }
        }
        for (const eng::Ref<eng::GameObject>& smoke : smokes) SetActive(smoke.get(), false);
    }
}

eng::Routine EndBoss::BubbleTimer() {
    co_await eng::Seconds(kBubbleSeconds);
    bubblesStopped = true;
    SetActive(bubbleParticles.get(), false);
}

void EndBoss::Fields(eng::FieldVisitor& v) {
    v.Field("volume", volume);
    v.Field("expressionsManager", expressionsManager);
    v.Field("entryPath", entryPath);
    v.Field("circlePath", circlePath);
    v.Field("levelManager", levelManager);
    v.Field("cameraController", cameraController);
    v.Field("boatScript", boatScript);
    v.Field("movementSpeed", movementSpeed);
    v.Field("endPosition", endPosition);
    v.Field("tankerShip", tankerShip);
    v.Field("endBossSpill", endBossSpill);
    v.Field("endBossTankOil", endBossTankOil);
    v.Field("bubbleParticles", bubbleParticles);
    v.Field("activated", activated);
    v.Field("unlockedBarrier", unlockedBarrier);
    v.Field("startedSinking", startedSinking);
    v.Field("bubblesStopped", bubblesStopped);
    v.Field("credits", credits);
    v.Field("hintsManager", hintsManager);
    v.Field("engineSound", engineSound);
    v.Field("hints", hints);
    v.Field("upgradeHints", upgradeHints);
    v.Field("uiKeys", uiKeys);
    v.Field("smokes", smokes);
    v.Field("skipCreditsText", skipCreditsText);
    v.Field("skipCreditsForTouch", skipCreditsForTouch);
    v.Field("defeatStarts", defeatStarts_);
    v.Field("filter", filter_);
}

std::function<eng::Routine()> EndBoss::FindRoutine(std::string_view name) {
    if (name == "ActivateEndboss") return [this] { return ActivateEndboss(); };
    if (name == "UnlockBarrierEnd") return [this] { return UnlockBarrierEnd(); };
    if (name == "GoToMainMenuTimer") return [this] { return GoToMainMenuTimer(); };
    return Behaviour::FindRoutine(name);
}

// ---- what others call ----

void EndBoss::StartEndBossCoroutine() {
    if (activated) return;
    StartRoutine(ActivateEndboss());
}

void EndBoss::fillUpWaterAndSink() {
    eng::Vector3 position = transform()->position();
    if (position.y > kHitFloor) {
        position.y -= kHitRate * eng::Time::deltaTime();
        transform()->SetPosition(position);
    }
    GameHooks::HideHint(hintsManager, kBossHint);
}

void EndBoss::GoToCredits(bool fromEndBoss) {
    StartRoutine(GoToCreditsTimer(fromEndBoss));
}

// ---- the intro ----

eng::Routine EndBoss::ActivateEndboss() {
    CameraController* rig = cameraController.get();
    // 1. The fight is on; the camera is ours.
    activated = true;
    StartBossEvent::Trigger();
    if (rig) rig->isMoving = true;
    movementSpeed = 5.0f;

    // 2. Fly to the boss, leaving as soon as the mount is there.
    co_await Approach(movementSpeed, true);

    // 3. The tanker sets off; the last gate lets it in.
    if (eng::PathFollower* entry = entryPath.get()) entry->SetEnabled(true);
    if (eng::GameObject* gate = Gate())
        if (auto* barrier = gate->GetComponent<BarrierScript>()) barrier->MoveDown();
    GameHooks::ShowBubble(expressionsManager.get(), GameHooks::Bubble::Exclamation, 3);
    co_await eng::Seconds(2.5f);

    // 4. The gate closes behind it; the camera holds a moment.
    if (eng::GameObject* gate = Gate())
        if (auto* barrier = gate->GetComponent<BarrierScript>()) barrier->MoveUp();
    movementSpeed = 1.0f;
    co_await Hold(movementSpeed);

    // 5. Back to the player.
    if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(true);
    if ((rig = cameraController.get())) rig->isMoving = false;
    co_await eng::Seconds(2.5f);

    // 6. The boss hint.
    GameHooks::ShowHint(hintsManager, kBossHint);
    GameHooks::CloseBubble(expressionsManager.get(), GameHooks::Bubble::Exclamation);
    co_await eng::Seconds(1.55f);

    // 7. From the entry path to the circling one, unless the tanker is sinking already. A quick player can
    // have it below 3 before this step, and then both paths are gone.
    if (eng::PathFollower* entry = entryPath.get()) entry->SetEnabled(false);
    if (eng::PathFollower* circle = circlePath.get(); circle && !startedSinking) circle->SetEnabled(true);
}

eng::Routine EndBoss::Approach(float duration, bool leaveWhenThere) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        CameraController* rig = cameraController.get();
        eng::Transform* mount = rig ? rig->mount.get() : nullptr;
        if (!mount) co_return;
        if (leaveWhenThere && eng::Vector3::Distance(mount->position(), endPosition) < 0.01f) co_return;
        const float s = Smooth(elapsed, duration);
        const eng::Vector3 current = mount->position();
        mount->SetPosition(current + (endPosition - current) * s);
        elapsed += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
}

eng::Routine EndBoss::Hold(float duration) {
    float elapsed = 0.0f;
    while (elapsed < duration) {
        CameraController* rig = cameraController.get();
        eng::Transform* mount = rig ? rig->mount.get() : nullptr;
        if (!mount) co_return;
        const float s = Smooth(elapsed, duration);
        const eng::Vector3 current = mount->position();
        mount->SetPosition(endPosition + (current - endPosition) * s);
        elapsed += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }
}

// ---- the defeat ----

eng::Routine EndBoss::UnlockBarrierEnd() {
    // 1. Achievement and event, then a moment.
    Achievements::UnlockAchievement("EndBossDefeated");
    EndBossEvent::Trigger();
    co_await eng::Seconds(3.0f);

    // 2. The last gate sinks for good; the camera is ours.
    if (eng::GameObject* gate = Gate()) {
        if (auto* barrier = gate->GetComponent<BarrierScript>()) {
            barrier->hasMovedDown = false;
            barrier->MoveDown();
        }
    }
    if (CameraController* rig = cameraController.get()) rig->isMoving = true;

    // 3. The shot: there, then held.
    co_await Approach(movementSpeed, false);
    co_await Hold(movementSpeed);

    // 4. Back to the player; the gate is gone.
    if (CameraController* rig = cameraController.get()) rig->isMoving = false;
    SetActive(Gate(), false);
}

// ---- the credits ----

eng::Routine EndBoss::StepWait(float stepSeconds) const {
    float timer = 0.0f;
    do {
        co_await eng::NextFrame{};
        timer += eng::Time::deltaTime();
    } while (timer < stepSeconds);
}

void EndBoss::SetFilter(const eng::Color& color) {
    filter_ = color;
    ColorFilter::Set(volume.get(), filter_);
}

void EndBoss::StepFilter(float delta) {
    // Without a filter the steps only take their time.
    if (!ColorFilter::Has(volume.get())) return;
    SetFilter(eng::Color(filter_.r + delta, filter_.g + delta, filter_.b + delta, 1.0f));
}

eng::Routine EndBoss::FilterFade(float duration, float delta, bool hideTouchControls) {
    const float step = duration / static_cast<float>(kFadeSteps);
    for (int i = 0; i < kFadeSteps; ++i) {
        co_await StepWait(step);
        StepFilter(delta);
        if (hideTouchControls && TouchControlsActive())
            if (auto* overlay = Quillmarch::Input::OverlayControlManager::Current())
                overlay->DisableAndHide();
    }
}

eng::Routine EndBoss::GoToCreditsTimer(bool fromEndBoss) {
    // 1. The HUD and the arrow go.
    SetHudShown(false);
    if (eng::GameObject* arrowManager = ArrowManager()) {
        SetActive(GameHooks::WaypointArrow(arrowManager), false);
        arrowManager->SetActive(false);
    }

    // 2. From the dock the boat falls asleep first, and the fades are slower.
    float duration = 3.0f;
    if (fromEndBoss) {
        GameHooks::ShowBubble(expressionsManager.get(), GameHooks::Bubble::Zzz, 1);
        eng::Log::Info("zzz shown...", gameObject());
        co_await eng::Seconds(3.0f);
        duration = 4.0f;
    }

    // 3. To black.
    co_await FilterFade(duration, -0.01f, true);

    // 4. The credits behind the black.
    SetActive(credits.get(), true);
    GameHooks::HideBubble(expressionsManager.get(), GameHooks::Bubble::Zzz);

    // 5. Back from black.
    co_await FilterFade(duration, 0.01f, false);

    // 6. The skip prompt for the input in use.
    SetActive(TouchControlsActive() ? skipCreditsForTouch.get() : skipCreditsText.get(), true);
}

eng::Routine EndBoss::GoToMainMenuTimer() {
    constexpr float kDuration = 3.0f;
    CreditsRoll* roll = credits ? credits->GetComponent<CreditsRoll>() : nullptr;

    // 1. No more skipping.
    SetActive(skipCreditsText.get(), false);
    SetActive(skipCreditsForTouch.get(), false);

    // 2. The picture darkens a step ahead of the filter.
    for (int i = 0; i < kFadeSteps; ++i) {
        if (roll) {
            const eng::Color c = roll->CreditsPictureColor();
            roll->SetCreditsPictureColor(eng::Color(c.r - 0.01f, c.g - 0.01f, c.b - 0.01f, 1.0f));
        }
        co_await StepWait(kDuration / static_cast<float>(kFadeSteps));
        StepFilter(-0.01f);
    }

    // 3. The camera jumps back to the boat and takes its play settings again.
    if (CameraController* rig = cameraController.get()) {
        rig->isMoving = false;
        rig->isTeleporting = true;
    }
    if (roll) roll->resetCamera();

    // 4. Back from black.
    co_await FilterFade(kDuration, 0.01f, false);

    // 5. Free driving: the filter exactly white, the credits gone, the HUD back.
    if (ColorFilter::Has(volume.get())) SetFilter(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetActive(credits.get(), false);
    if (roll) roll->SetCreditsPictureColor(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
    SetActive(ArrowManager(), true);
    SetHudShown(true);
    if (BoatScript* boat = boatScript.get()) boat->SetCanDrive(true);
}

// ---- helpers ----

eng::GameObject* EndBoss::Gate() const {
    const LevelManager* levels = levelManager.get();
    if (!levels || levels->barriers.size() < 8) return nullptr;
    return levels->barriers[7].get();
}

eng::GameObject* EndBoss::ArrowManager() const {
    const CameraController* rig = cameraController.get();
    return rig ? rig->arrowManager.get() : nullptr;
}

bool EndBoss::TouchControlsActive() {
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm && qm->HasMobileTouchControlsActive();
}

void EndBoss::SetHudShown(bool shown) {
    SetActive(uiKeys.get(), shown);
    SetActive(hints.get(), shown);
    SetActive(upgradeHints.get(), shown);
}
