/*
 * Moves the camera mount, either by following the boat every frame or through one of two scripted
 * sequences. The sequences are routines that set isMoving, which makes Follow stand aside so that
 * only one of them writes the mount. The gate sequence clears the flag when it hands control back,
 * while the end-screen sequence keeps it set. Both also stop the boat from driving and hide the
 * hints, and the gate sequence undoes this in step 6.
 */
#include "gameplay/CameraController.h"

#include "common/ChangeMusicVolumeEvent.h"
#include "common/LockVolumeEvent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "gameplay/BoatScript.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "gameplay/SaveProgress.h"

#include <algorithm>

namespace {

// The field holds the boat's transform, so the script is looked up on each use. The result is null
// without a boat or without the script, and callers test for it.
BoatScript* BoatOf(const eng::Ref<eng::Transform>& boat) {
    return boat ? boat->gameObject()->GetComponent<BoatScript>() : nullptr;
}

void SetActive(eng::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

// The camera-move ease: s = 3t^2 - 2t^3 of the clamped phase fraction.
float Ease(float elapsed, float duration) {
    // A duration of zero or less counts as finished, which avoids the division. A quarter of the
    // way in, s is 3 * 0.0625 - 2 * 0.015625 = 0.156; at the half it is 0.5.
    const float t = eng::Mathf::Clamp01(duration > 0.0f ? elapsed / duration : 1.0f);
    return 3.0f * t * t - 2.0f * t * t * t;
}

}  // namespace

void CameraController::Start() {
    // Assigned in code, so values the two fields held before Start are replaced.
    // EndScreenTransitionTimer turns the mount from the first to the second.
    eulerStartRotation = {30.0f, 0.0f, 0.0f};
    eulerEndRotation = {10.197046f, 5.4109645f, 0.575479f};
    uiManager = eng::GameObject::Find("MenuUIGroup");
    // Depends on the hierarchy: the camera data must sit on the first child of this object's
    // parent. If it is not found the end-screen flight still runs, without the projection blend.
    if (eng::Transform* parent = transform()->parent(); parent && parent->childCount() > 0)
        vantrelAdditionalCameraData =
            parent->GetChild(0)->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>();
}

void CameraController::Update() {
    Follow(eng::Time::deltaTime());
}

// With targetOffset a boat at x 10, z 20 puts the mount at (10.4, 10, 3.5); without it, at (10, 0,
// 20). Without a boat the world origin stands in for its position.
eng::Vector3 CameraController::FollowTarget() const {
    const eng::Vector3 b = boat ? boat->position() : eng::Vector3::zero();
    return targetOffset ? eng::Vector3{b.x + 0.4f, 10.0f, b.z - 16.5f} : eng::Vector3{b.x, 0.0f, b.z};
}

// Smoothing keeps its state in mountPositionVelocity between frames, so the field must not be
// changed from outside during a glide. A teleport flagged during a scripted move stays pending,
// because the early return comes before the flag is read.
void CameraController::Follow(float deltaTime) {
    // 1. A scripted move owns the mount.
    if (isMoving || !mount || !boat) return;
    // 2. The target height is a constant, not the boat's.
    const eng::Vector3 target = FollowTarget();
    // 3. A teleported boat: jump.
    if (isTeleporting) {
        mount->SetPosition(target);
        isTeleporting = false;
        return;
    }
    // 4. Otherwise glide, critically damped, with no speed cap.
    mount->SetPosition(eng::Vector3::SmoothDamp(mount->position(), target, mountPositionVelocity, smoothTime,
                                                eng::Mathf::Infinity, deltaTime));
}

void CameraController::Fields(eng::FieldVisitor& v) {
    v.Field("saveManager", saveManager);
    v.Field("boat", boat);
    v.Field("mount", mount);
    v.Field("levelManager", levelManager);
    v.Field("arrowManager", arrowManager);
    v.Field("uiKeys", uiKeys);
    v.Field("upgradeHints", upgradeHints);
    v.Field("tutorialHints", tutorialHints);
    v.Field("levelUnlockSound", levelUnlockSound);
    v.Asset("mainMixer", mainMixer.get());
    v.Field("vantrelAdditionalCameraData", vantrelAdditionalCameraData);
    v.Field("uiManager", uiManager);
    v.Field("isMoving", isMoving);
    v.Field("movementSpeed", movementSpeed);
    v.Field("smoothTime", smoothTime);
    v.Field("mountPositionVelocity", mountPositionVelocity);
    v.Field("eulerStartRotation", eulerStartRotation);
    v.Field("eulerEndRotation", eulerEndRotation);
    v.Field("movementSpeedEndScreenTrans", movementSpeedEndScreenTrans);
    v.Field("isTeleporting", isTeleporting);
    v.Field("targetOffset", targetOffset);
    v.Field("endScreenTarget", endScreenTarget);
}

// Lets the transition be started by name; the routine has its own lookup below. Both pass unknown
// names to the base class.
std::function<void()> CameraController::FindMethod(std::string_view name) {
    if (name == "EndScreenTransition") return [this] { EndScreenTransition(); };
    return Behaviour::FindMethod(name);
}

std::function<eng::Routine()> CameraController::FindRoutine(std::string_view name) {
    if (name == "EndScreenTransitionTimer") return [this] { return EndScreenTransitionTimer(); };
    return Behaviour::FindRoutine(name);
}

// Uses the boat's setter so that its drive events are raised for each change.
void CameraController::SetBoatCanDrive(bool value) {
    if (BoatScript* b = BoatOf(boat)) b->SetCanDrive(value);
}

// Hiding by a zero scale leaves the object active, so its components keep running, unlike
// SetActive(false).
void CameraController::SetScale(eng::GameObject* go, const eng::Vector3& scale) {
    if (go) go->transform()->SetLocalScale(scale);
}

// The start position is ignored: the approach begins wherever the mount is, which avoids a cut.
// The steps rely on their order, since the boat is frozen before the camera leaves it and the gate
// sinks only once the camera has arrived.
eng::Routine CameraController::ShowUnlockTimer(eng::Vector3 /*startPosition*/, eng::Vector3 endPosition) {
    // 1. Freeze the player and the HUD.
    isMoving = true;
    GameHooks::SetArrowInTransition(arrowManager.get(), true);
    SetActive(GameHooks::WaypointArrow(arrowManager.get()), false);
    SetActive(uiKeys.get(), false);
    SetScale(upgradeHints.get(), eng::Vector3::zero());
    SetScale(tutorialHints.get(), eng::Vector3::zero());
    // Driving goes off before the ramp below starts, otherwise Drive would go on changing the
    // speed that the ramp writes. The ramp runs on the boat, hence the check that the boat is
    // active.
    SetBoatCanDrive(false);
    if (BoatScript* b = BoatOf(boat); b && b->gameObject()->activeInHierarchy())
        b->StartRoutine(b->DecreaseSpeedTimer(1.0f));

    // 2. Approach: each frame the ease takes its share of the remaining distance.
    movementSpeed = kApproachSeconds;
    float elapsedTime = 0.0f;
    while (elapsedTime < movementSpeed) {
        const float s = Ease(elapsedTime, movementSpeed);
        if (mount) {
            const eng::Vector3 current = mount->position();
            // s applies to what is left, not to the whole path, so progress compounds: with 10
            // units left, s = 0.5 leaves 5 and a following s = 0.6 leaves 2. The mount therefore
            // usually gets there before the time is up, and the distance test ends the phase
            // early.
            mount->SetPosition(current + (endPosition - current) * s);
            if (eng::Vector3::Distance(mount->position(), endPosition) < kArriveDistance) break;
        }
        elapsedTime += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }

    // 3. A beat on the gate.
    co_await eng::Seconds(kGateOpenDelay);

    // 4. Duck the music (never louder than it was) and sink the gate.
    float previousVolume = 0.0f;
    // Read before the ducking, because step 7 restores this value. Without a mixer it stays 0. A
    // previous -30 is kept as it is, while 0 is lowered to -20.
    if (mainMixer) mainMixer->GetFloat("MusicVolume", previousVolume);
    LockVolumeEvent::Trigger(true);
    ChangeMusicVolumeEvent::Trigger(std::min(previousVolume, -20.0f), 0.5f, true);
    LevelManager* levels = levelManager ? levelManager->GetComponent<LevelManager>() : nullptr;
    if (levels) levels->moveCurrentBarrierDown();
    if (levelUnlockSound) levelUnlockSound->Play();

    // 5. Hold on the gate.
    movementSpeed = kHoldSeconds;
    elapsedTime = 0.0f;
    while (elapsedTime < movementSpeed) {
        const float s = Ease(elapsedTime, movementSpeed);
        if (mount) {
            const eng::Vector3 current = mount->position();
            // s is 0 on the first pass, which places the mount exactly on endPosition and removes
            // the small gap the approach may leave. Later passes keep it there while the time
            // runs.
            mount->SetPosition(endPosition + (current - endPosition) * s);
        }
        elapsedTime += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }

    // 6. Give control back; the gate is gone.
    isMoving = false;
    GameHooks::SetArrowInTransition(arrowManager.get(), false);
    SetActive(uiKeys.get(), true);
    SetScale(upgradeHints.get(), eng::Vector3::one());
    SetScale(tutorialHints.get(), eng::Vector3::one());
    SetBoatCanDrive(true);
    // Fetched again because the routine has been suspended since the first lookup and the
    // component may have gone in the meantime.
    levels = levelManager ? levelManager->GetComponent<LevelManager>() : nullptr;
    if (levels) {
        const int c = LevelManager::CurrentAreaOf(levels);
        // An area without an entry in the barrier list has nothing to hide.
        if (c < static_cast<int>(levels->barriers.size()))
            SetActive(levels->barriers[static_cast<std::size_t>(c)].get(), false);
    }

    // 7. The music comes back.
    co_await eng::Seconds(1.0f);
    ChangeMusicVolumeEvent::Trigger(previousVolume, 0.5f, true);

    // 8. Unlock the volume and save.
    co_await eng::Seconds(1.0f);
    // The lock taken in step 4 spans both volume changes and is released only here. The player has
    // been driving again since step 6, so the save request comes about two seconds after control
    // returned.
    LockVolumeEvent::Trigger(false);
    if (SaveProgress* save = saveManager.get()) save->RequestSave();
}

void CameraController::ShowUnlock(eng::Vector3 startPosition, eng::Vector3 endPosition) {
    StartRoutine(ShowUnlockTimer(startPosition, endPosition));
}

void CameraController::EndScreenTransition() {
    StartRoutine(EndScreenTransitionTimer());
}

// Ends with isMoving still set and driving still off, so the mount stays at the end view and
// Follow does not pull it back to the boat.
eng::Routine CameraController::EndScreenTransitionTimer() {
    // 1. Take the camera for good.
    isMoving = true;
    // Destroyed instead of hidden as in ShowUnlockTimer, since this sequence never brings the
    // arrow back.
    if (eng::GameObject* arrowObject = GameHooks::WaypointArrow(arrowManager.get()))
        eng::Object::Destroy(arrowObject);
    SetScale(upgradeHints.get(), eng::Vector3::zero());
    SetScale(tutorialHints.get(), eng::Vector3::zero());
    SetBoatCanDrive(false);
    float elapsedTime = 0.0f;
    bool firstTime = true;

    // 2. Fly out while the projection opens up; the end-screen menu comes 6 s in.
    const eng::Quaternion from = eng::Quaternion::Euler(eulerStartRotation);
    const eng::Quaternion to = eng::Quaternion::Euler(eulerEndRotation);
    while (elapsedTime < movementSpeedEndScreenTrans) {
        const float s = Ease(elapsedTime, movementSpeedEndScreenTrans);
        // Rotation and projection run three times as fast as the eased progress and are complete
        // once s reaches 1/3, about 39 % into the flight; the position goes on moving after that.
        const float b = eng::Mathf::Clamp01(3.0f * s);
        if (mount) {
            const eng::Vector3 current = mount->position();
            mount->SetPosition(current + (endScreenTarget - current) * s);
            // Interpolated between two fixed rotations, so it depends only on elapsed time, while
            // the position above compounds from frame to frame.
            mount->SetRotation(eng::Quaternion::Slerp(from, to, b));
        }
        if (vantrelAdditionalCameraData) vantrelAdditionalCameraData->orthoToPerspectiveBlend = b;
        elapsedTime += eng::Time::deltaTime();
        // firstTime keeps the menu from opening again on later frames. The test sits inside the
        // loop, so movementSpeedEndScreenTrans has to be longer than 6 s for the menu to open
        // reliably.
        if (elapsedTime > 6.0f && firstTime) {
            GameHooks::OpenEndScreen(uiManager.get());
            firstTime = false;
        }
        co_await eng::NextFrame{};
    }
    // 3. The mount stays; the end-screen menu owns what follows.
}
