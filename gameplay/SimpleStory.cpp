/*
 * Plays the opening story and then hands a fresh game to the player. Start leaves at once when a
 * stored position exists or the skip setting is on; otherwise it sets the stage and starts
 * SwitchOutObjects, a long routine that alternates waits with changes to the scene. That routine
 * fades out through FadeSteps, calls ResetToStartOfPlay while the picture is dark, fades back in,
 * raises the end event and deactivates the object. isBusyDoingSimpleStory spans the run and tells
 * OnDisable whether the clock still needs restoring. Update holds the way-point arrow back
 * meanwhile.
 */
#include "gameplay/SimpleStory.h"

#include "common/StartCutsceneEvent.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Settings.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/ExpressionsManager.h"
#include "gameplay/FollowPlayer.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/SaveProgress.h"
#include "gameplay/UpgradeStation.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/Vignette.h"

namespace {

// An unset or vanished reference is skipped, so one missing scene object does not stop the
// sequence.
void SetActive(const eng::Ref<eng::GameObject>& object, bool active) {
    if (eng::GameObject* go = object.get()) go->SetActive(active);
}

// A missing object counts as inactive, which Update relies on for wasteLvl1.
bool ActiveSelf(const eng::Ref<eng::GameObject>& object) {
    const eng::GameObject* go = object.get();
    return go && go->activeSelf();
}

// Null both for a missing object and for one at the top of the hierarchy, so callers must check
// the result before moving it.
eng::Transform* ParentOf(const eng::Ref<eng::GameObject>& object) {
    eng::GameObject* go = object.get();
    return go ? go->transform()->parent() : nullptr;
}

void SetFollowPlayerEnabled(const eng::Ref<eng::GameObject>& particles, bool enabled) {
    if (eng::GameObject* go = particles.get())
        if (auto* follow = go->GetComponent<FollowPlayer>()) follow->SetEnabled(enabled);
}

// The change is relative: the sequence adds 1 and ResetToStartOfPlay takes 1 away, which brings
// back whatever depth the scene gave the collector.
void ScaleZ(const eng::Ref<eng::GameObject>& object, float delta) {
    if (eng::GameObject* go = object.get()) {
        eng::Vector3 s = go->transform()->localScale();
        s.z += delta;
        go->transform()->SetLocalScale(s);
    }
}

}  // namespace

// Lets the sequence be started by its name; other names go to the base class. The returned
// function holds this component's pointer, so it must not be called after the component is gone.
std::function<eng::Routine()> SimpleStory::FindRoutine(std::string_view name) {
    if (name == "SwitchOutObjects") return [this] { return SwitchOutObjects(); };
    return Behaviour::FindRoutine(name);
}

// The comparison is exact: "True" or "yes" does not skip the story.
bool SimpleStory::SkipRequested() const {
    const std::string value = eng::Settings::Get(kSkipSetting);
    return value == "true" || value == "1";
}

// Start calls this before it has changed the scene, so there is no stage to clear. The flag is
// cleared before the object is deactivated, which makes OnDisable leave the time scale alone.
// Neither story event is raised on this path.
void SimpleStory::Skip() {
    isBusyDoingSimpleStory = false;
    if (eng::GameObject* boat = playerBoat.get())
        if (boat->transform()->parent()) boat->transform()->SetParent(nullptr, true);
    eng::Log::Info("The opening story is skipped (story.skip).", gameObject());
    gameObject()->SetActive(false);
}

void SimpleStory::Start() {
    LevelManager* levels = levelManager.get();
    BoatScript* boat = playerBoat ? playerBoat->GetComponent<BoatScript>() : nullptr;
    // 1. A saved game has no story (the save game hides this object itself).
    if (levels && levels->saveSystem && levels->saveSystem->HasKey("xPosition")) {
        isBusyDoingSimpleStory = false;
        return;
    }
    if (SkipRequested()) {
        Skip();
        return;
    }
    // 2. Busy from here on.
    isBusyDoingSimpleStory = true;
    // Raised after the flag is set, so a listener that asks already finds the story busy.
    OnSimpleStoryStarted.Raise();
    // 3. A continuous, zoomed-in camera; the gates stay shut; no birds yet; the vignette shows.
    SetCameraScale(static_cast<int>(vantrel::ScaleMode::Continuous));
    // Stays true until ResetToStartOfPlay clears it between the two fades.
    if (levels) levels->storyIsPlaying = true;
    if (eng::AudioSource* birds = birdSounds.get()) birds->Stop();
    SetVignetteActive(true);
    if (auto* data = pixelCameraVantrel.get()) data->renderZoom = 1.5f;
    // 4. The camera's mount over the old-day shot; the world goes grey.
    if (eng::Transform* mount = ParentOf(cameraController)) mount->SetPosition(oldDayCameraPosition);
    SetSaturation(-100.0f);
    // 5. The boat and its wake out of sight; the old days run three times faster.
    if (eng::Transform* boatParent = ParentOf(playerBoat)) boatParent->SetPosition(hiddenPosition);
    if (eng::GameObject* wake = playerBoatParticles.get()) wake->transform()->SetPosition(hiddenPosition);
    // Step 7 of the sequence sets the scale back to 1; OnDisable does so if the story ends before
    // it is finished.
    eng::Time::SetTimeScale(3.0f);
    // 6. The rig stops following; the present-day world shows, the old one is put away.
    SetActive(cameraController, false);
    // Only the first entry's parent is switched on, so the entries are expected to share it. The
    // test for an empty list guards the index.
    if (!dirtyWorldObjects.empty())
        if (eng::Transform* dirtyParent = ParentOf(dirtyWorldObjects[0]))
            dirtyParent->gameObject()->SetActive(true);
    for (const auto& object : cleanWorldObjects) SetActive(object, false);
    if (eng::Behaviour* instances = grass.get()) instances->SetEnabled(false);
    // The list holds addresses because an initializer list of the references themselves would copy
    // each one.
    for (const auto* object :
         {&barrier1, &recyclingCenter, &playerBoatParticles, &playerBoatCatcher1, &playerBoatCatcher2,
          &movementHint, &plasticHint, &currentDayDock, &wasteLvl1, &wasteLvl2})
        SetActive(*object, false);
    // 7. Areas 0 and 1 fully dirty, with the old days' small needs.
    if (levels) {
        levels->ChangeWaterColor(0.0f, 0);
        levels->ChangeWaterColor(0.0f, 1);
        // These needs last only for the story; the sequence raises the first one during the spill,
        // and ResetToStartOfPlay writes the starting needs over both.
        levels->neededOil[0] = oldDayNeededOil[0];
        levels->neededOil[1] = oldDayNeededOil[1];
    }
    // 8. No driving, and the oil grid neither drawn nor cleaned.
    if (boat) boat->SetCanDrive(false);
    // Kept in a member so that ResetToStartOfPlay switches the same manager back on.
    oilGrid = OilGridManager::instance.get();
    if (OilGridManager* grid = oilGrid.get()) {
        grid->enableOilRendering = false;
        grid->enableOilSlurping = false;
    }
    // 9. The sequence.
    StartRoutine(SwitchOutObjects());
}

eng::Routine SimpleStory::SwitchOutObjects() {
    ExpressionsManager* bubbles = expressionsManager.get();
    // Sets the need of area 0. The level manager is looked up at each call because waits lie
    // between the calls.
    const auto need = [&](int oil) {
        if (LevelManager* l = levelManager.get()) l->neededOil[0] = oil;
    };
    // 1. The story's music; a look at the present-day world.
    StartCutsceneEvent::Trigger();
    co_await eng::Seconds(12.0f);
    // 2. The present-day things go, one a second.
    for (const auto& object : dirtyWorldObjects) {
        // The wait comes before each change, so a list of five objects takes five waits of one
        // second and an empty list takes none.
        co_await eng::Seconds(1.0f);
        SetActive(object, false);
    }
    // 3. The boat sails the old days' path with a wide collector.
    if (eng::AudioSource* motor = motorBoatSound.get()) motor->Stop();
    if (eng::PathFollower* path = oldDayPlayerPath.get()) path->SetEnabled(true);
    SetActive(playerBoat, true);
    SetActive(playerBoatParticles, true);
    // A larger tank for the story alone; ResetToStartOfPlay sets it to 20 and empties it.
    UpgradeStation::maxOil = 30.0f;
    ScaleZ(playerBoatCollector, 1.0f);
    // 4. The old world comes back, one thing a second.
    for (const auto& object : cleanWorldObjects) {
        co_await eng::Seconds(1.0f);
        SetActive(object, true);
    }
    // 5. Grass, and the boat asleep.
    if (eng::Behaviour* instances = grass.get()) instances->SetEnabled(true);
    if (bubbles) bubbles->ShowExpression(bubbles->zzz.get(), 1);
    co_await eng::Seconds(10.0f);
    // 6. The fade picture before the present.
    r = g = b = 1.0f;
    SetActive(fadeImage, true);
    co_await eng::Seconds(15.0f);
    // 7. The present: colour, real time, today's dock.
    SetSaturation(0.0f);
    eng::Time::SetTimeScale(1.0f);
    SetActive(oldDayDock, false);
    SetActive(currentDayDock, true);
    SetActive(playerBoatCatcherParent, false);
    co_await eng::Seconds(7.0f);
    // 8. Birds, and the enemy boat.
    if (eng::AudioSource* birds = birdSounds.get()) birds->Play();
    SetActive(currentDayEnemy, true);
    co_await eng::Seconds(3.0f);
    // 9. The spill, the area's need rising with it.
    SetActive(currentDayOilSpills[0], true);
    // Each spill raises the need in three steps spread over 0.6 s, to 40 with the first, 50 with
    // the second and 60 with the third.
    need(33);
    co_await eng::Seconds(0.3f);
    need(37);
    co_await eng::Seconds(0.3f);
    need(40);
    co_await eng::Seconds(1.7f);
    SetActive(currentDayOilSpills[1], true);
    need(43);
    co_await eng::Seconds(0.3f);
    need(47);
    co_await eng::Seconds(0.3f);
    need(50);
    co_await eng::Seconds(2.2f);
    SetActive(currentDayOilSpills[2], true);
    if (ExpressionsManager* e = expressionsManager.get()) e->CloseExpression(e->zzz.get());
    need(53);
    co_await eng::Seconds(0.3f);
    need(57);
    co_await eng::Seconds(0.3f);
    need(60);
    if (ExpressionsManager* e = expressionsManager.get()) e->ShowExpression(e->exclamation.get(), 3);
    // The old path is switched off only after the two short waits below, so both path followers
    // are enabled for about 0.2 s.
    if (eng::PathFollower* path = currentDayPlayerPath.get()) path->SetEnabled(true);
    SetActive(playerBoatParticles, false);
    co_await eng::Seconds(0.1f);
    SetActive(playerBoatParticles, true);
    SetFollowPlayerEnabled(playerBoatParticles, false);
    co_await eng::Seconds(0.1f);
    SetFollowPlayerEnabled(playerBoatParticles, true);
    if (eng::PathFollower* path = oldDayPlayerPath.get()) path->SetEnabled(false);
    // Start hid this barrier; it comes back here, ahead of the fade, and not in
    // ResetToStartOfPlay.
    SetActive(barrier1, true);
    co_await eng::Seconds(5.0f);
    // 10. Fade out.
    if (eng::PathFollower* path = currentDayPlayerPath.get()) path->SetEnabled(false);
    // Sets the length of both fades, since FadeSteps divides it by its hundred steps.
    duration = 1.0f;
    co_await FadeSteps(-0.01f);
    // 11. The start of play, under the black.
    ResetToStartOfPlay();
    // 12. Fade in.
    co_await FadeSteps(0.01f);
    // 13. The player takes over.
    SetActive(movementHint, true);
    // Update sets this flag to true every frame. No wait stands between this line and the
    // deactivation at the end, so Update cannot set it again in between.
    GameHooks::SetArrowInTransition(arrowRotation.get(), false);
    // ResetToStartOfPlay has moved the boat through its parent; from here on the boat is free of
    // that parent.
    if (eng::GameObject* boat = playerBoat.get())
        if (boat->transform()->parent()) boat->transform()->SetParent(nullptr, true);
    // Cleared before the event, so listeners find the story over, and before the deactivation, so
    // OnDisable does not touch the time scale.
    isBusyDoingSimpleStory = false;
    OnSimpleStoryEnded.Raise();
    GameHooks::OpenIntroScreen(menu.get());
    gameObject()->SetActive(false);
}

// Changes the fade colour in a hundred steps and applies it after each. A step takes at least one
// frame, so duration is a lower limit: with 1 s a step needs 0.01 s, but at 60 frames a second
// each takes about 0.017 s and the fade about 1.7 s. The counter, clock and colour are members, so
// two fades must not run at once.
eng::Routine SimpleStory::FadeSteps(float step) {
    elapsedTime = 0.0f;
    for (i = 0; i < 100; ++i) {
        // Whole frames until a step's time has passed; the excess is dropped.
        do {
            co_await eng::NextFrame{};
            elapsedTime += eng::Time::deltaTime();
        } while (elapsedTime < duration / 100.0f);
        elapsedTime = 0.0f;
        r += step;
        g += step;
        b += step;
        ApplyFadeColour();
    }
}

// Puts boat, camera, needs and oil grid into the state play begins with. It has no waits, so all
// of it happens between two frames of the fade. It must run once per story, after the collector
// has been widened.
void SimpleStory::ResetToStartOfPlay() {
    LevelManager* levels = levelManager.get();
    BoatScript* boat = playerBoat ? playerBoat->GetComponent<BoatScript>() : nullptr;
    if (ExpressionsManager* e = expressionsManager.get()) {
        SetActive(e->exclamation, false);
        SetActive(e->zzz, false);
    }
    if (eng::GameObject* wake = playerBoatParticles.get()) {
        // The wake is off while it is moved and comes back on in the last line, once the boat's
        // parent stands at the start.
        wake->SetActive(false);
        wake->transform()->SetPosition(startPosition);
    }
    // Takes back the widening of step 3; a second call would shrink the collector below its own
    // size.
    ScaleZ(playerBoatCollector, -1.0f);
    if (boat) {
        // Stops at the list's end as well, so a boat that tracks fewer than two areas is not
        // written out of bounds.
        for (std::size_t area = 0; area < 2 && area < boat->testOilCollected.size(); ++area)
            boat->testOilCollected[area] = 0.0f;
        // The boat keeps its own copy of the first area's need, so it is set together with the
        // level manager's value below.
        boat->currentNeeded = static_cast<float>(startNeededOil[0]);
    }
    if (levels) {
        levels->neededOil[0] = startNeededOil[0];
        levels->neededOil[1] = startNeededOil[1];
    }
    // Whatever the tank gathered during the story is dropped, so play begins with an empty one.
    UpgradeStation::oil = 0.0f;
    UpgradeStation::maxOil = 20.0f;
    for (const auto* object :
         {&recyclingCenter, &cameraController, &plasticHint, &playerBoatCatcher1, &playerBoatCatcher2})
        SetActive(*object, true);
    SetActive(currentDayEnemy, false);
    if (OilGridManager* grid = oilGrid.get()) {
        grid->enableOilRendering = true;
        grid->enableOilSlurping = true;
    }
    for (const auto& spill : currentDayOilSpills) SetActive(spill, false);
    if (boat) boat->SetCanDrive(true);
    if (auto* data = pixelCameraVantrel.get()) {
        data->renderZoom = 1.0f;
        data->imageZoom = 1.0f;
    }
    SetVignetteActive(false);
    if (levels) levels->storyIsPlaying = false;
    SetCameraScale(static_cast<int>(vantrel::ScaleMode::PixelPerfect));
    if (eng::GameObject* rig = cameraController.get())
        if (auto* controller = rig->GetComponent<CameraController>()) controller->isTeleporting = true;
    // The parent is placed, not the boat, which keeps its own offset from it. A boat without a
    // parent stays where it is.
    if (eng::Transform* boatParent = ParentOf(playerBoat))
        boatParent->SetPositionAndRotation(startPosition, eng::Quaternion::Euler(0.0f, startYaw, 0.0f));
    SetActive(playerBoatParticles, true);
}

// Runs in every frame this component is active, without asking whether the story is busy. The
// arrow object is searched for through the camera controller until it is found and then kept.
void SimpleStory::Update() {
    // The way-point arrow stays away while the story runs.
    if (!arrowRotation)
        if (eng::GameObject* rig = cameraController.get())
            if (auto* controller = rig->GetComponent<CameraController>())
                arrowRotation = controller->arrowManager;
    if (eng::GameObject* arrows = arrowRotation.get()) {
        GameHooks::SetArrowInTransition(arrows, true);
        if (eng::GameObject* arrow = GameHooks::WaypointArrow(arrows)) arrow->SetActive(false);
    }
    // With wasteLvl1 inactive or unset, wasteLvl2 is hidden again each frame, even if something
    // else has shown it.
    if (!ActiveSelf(wasteLvl1)) SetActive(wasteLvl2, false);
    // The bubbles over the boat.
    if (eng::GameObject* boat = playerBoat.get()) {
        // The offset is added in world axes, so the bubbles stay put above the boat when it turns.
        latBoatPos = boat->transform()->position() + ExpressionsManager::kOffset;
        if (ExpressionsManager* e = expressionsManager.get()) e->transform()->SetPosition(latBoatPos);
    }
}

// A finished or skipped story has cleared the flag already, so a time scale set by someone else
// since then is left as it is.
void SimpleStory::OnDisable() {
    // Stopped half way (the scene goes, say): the old days' fast clock must not outlive the story.
    if (isBusyDoingSimpleStory) eng::Time::SetTimeScale(1.0f);
    isBusyDoingSimpleStory = false;
}

// Gives the colour filter and the vignette the same colour, so the picture's edge darkens with its
// middle. Without a profile nothing changes, though the fade still takes its time.
void SimpleStory::ApplyFadeColour() {
    eng::VolumeProfile* profile = volume ? volume->profile() : nullptr;
    if (!profile) return;
    const eng::Color colour(r, g, b, 1.0f);
    GameHooks::SetColorFilter(profile, colour);
    if (auto* vignette = profile->Get<vantrel::Vignette>()) vignette->color.Override(colour);
}

// The story uses -100 for grey and 0 for the normal colours.
void SimpleStory::SetSaturation(float saturation) {
    if (eng::VolumeProfile* profile = volume ? volume->profile() : nullptr)
        GameHooks::SetSaturation(profile, saturation);
}

// Switches the effect without touching its colour, which stays as ApplyFadeColour last left it.
void SimpleStory::SetVignetteActive(bool active) {
    eng::VolumeProfile* profile = volume ? volume->profile() : nullptr;
    if (auto* vignette = profile ? profile->Get<vantrel::Vignette>() : nullptr) vignette->active = active;
}

void SimpleStory::SetCameraScale(int mode) {
    if (auto* data = pixelCameraVantrel.get()) {
        data->scaleMode = static_cast<vantrel::ScaleMode>(mode);
        // Called after the mode is stored, so that the viewport is worked out from the new one.
        data->UpdateViewportData();
    }
}

// The visitor sees the strings, not the member names: the busy flag, for instance, goes by a name
// with a capital I. Renaming a member therefore need not change its string. The fade's running
// values are visited too.
void SimpleStory::Fields(eng::FieldVisitor& v) {
    v.Field("expressionsManager", expressionsManager);
    v.Field("levelManager", levelManager);
    v.Field("cameraController", cameraController);
    v.Field("pixelCameraVantrel", pixelCameraVantrel);
    v.Field("playerBoat", playerBoat);
    v.Field("volume", volume);
    v.Field("cleanWorldObjects", cleanWorldObjects);
    v.Field("dirtyWorldObjects", dirtyWorldObjects);
    v.Field("grass", grass);
    v.Field("barrier1", barrier1);
    v.Field("recyclingCenter", recyclingCenter);
    v.Field("playerBoatCollector", playerBoatCollector);
    v.Field("playerBoatParticles", playerBoatParticles);
    v.Field("playerBoatCatcherParent", playerBoatCatcherParent);
    v.Field("playerBoatCatcher1", playerBoatCatcher1);
    v.Field("playerBoatCatcher2", playerBoatCatcher2);
    v.Field("movementHint", movementHint);
    v.Field("plasticHint", plasticHint);
    v.Field("oldDayPlayerPath", oldDayPlayerPath);
    v.Field("currentDayPlayerPath", currentDayPlayerPath);
    v.Field("motorBoatSound", motorBoatSound);
    v.Field("birdSounds", birdSounds);
    v.Field("wasteLvl1", wasteLvl1);
    v.Field("wasteLvl2", wasteLvl2);
    v.Field("currentDayEnemy", currentDayEnemy);
    v.Field("oldDayDock", oldDayDock);
    v.Field("currentDayDock", currentDayDock);
    // The spills are visited without names and told apart by position alone. Their order matters,
    // because the sequence shows entries 0, 1 and 2 in turn.
    v.BeginList("currentDayOilSpills", currentDayOilSpills.size());
    for (auto& spill : currentDayOilSpills) v.Field(std::string_view{}, spill);
    v.EndList();
    v.Field("oilGrid", oilGrid);
    v.Field("fadeImage", fadeImage);
    v.Field("IsBusyDoingSimpleStory", isBusyDoingSimpleStory);
    v.Field("arrowRotation", arrowRotation);
    v.Field("latBoatPos", latBoatPos);
    v.Field("r", r);
    v.Field("g", g);
    v.Field("b", b);
    v.Field("duration", duration);
    v.Field("elapsedTime", elapsedTime);
    v.Field("i", i);
    v.Field("menu", menu);
}
