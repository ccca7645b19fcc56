/*
 * Drives the player's progress through the areas. Each frame it compares the oil collected per
 * area, read from the boat's testOilCollected, with neededOil, and uses the result to set the
 * way-point flag, unlock tools and clear the water; during a delivery it also fills the
 * recycling-centre tank. Gates and the clean-water celebration are not part of Update:
 * UnlockNextArea and CheckTotalCleanEvent have to be called for them, and both work on the current
 * area. Because currentLevel indexes so many arrays, these methods fetch it through ValidLevel,
 * which first pulls it back into range.
 */
#include "gameplay/LevelManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameHooks.h"
#include "gameplay/OilGridManager.h"
#include "input/InputActions.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"
#include "services/Achievements.h"
#include "gameplay/SaveProgress.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace {

// Accepts null, so callers can pass an unset reference's get() or the result of At without testing
// it.
void SetActive(eng::GameObject* go, bool active) {
    if (go) go->SetActive(active);
}

}  // namespace

// ---- lifecycle ----

void LevelManager::Start() {
    // Both prompts point at the empty icon until the first Update assigns the Y and B ones.
    controllerButtonSpray = controllerButtonEmpty.get();
    controllerButtonMagnet = controllerButtonEmpty.get();
    // Height and vertical scale of an empty tank. They equal the bases FillUpRCTankOil adds to, so
    // the first fill in an area rises from the bottom.
    oldPositions.fill(0.931f);
    oldScales.fill(0.1f);
    boatScript_ = boat ? boat->GetComponent<BoatScript>() : nullptr;
}

void LevelManager::Update() {
    const int c = ValidLevel();

    // 1. Is the current gate open or opening?
    unlockedNextArea = false;
    // A gate counts as open once it has started moving or once its object is inactive, so a gate
    // that is already switched off still reads as unlocked.
    if (eng::GameObject* gate = At(barriers, c)) {
        const BarrierScript* script = gate->GetComponent<BarrierScript>();
        unlockedNextArea = script && script->startedMoving;
        if (!unlockedNextArea) unlockedNextArea = !gate->activeSelf();
    }
    // In area 7 the boss decides alone: this overwrites whatever the gate test found.
    if (c == 7) unlockedNextArea = GameHooks::EndBossActivated(endBoss);

    // 2. The way-point arrow's flag: 90 % in every area.
    if (AreaProgress(c) >= 0.9f * static_cast<float>(neededOil[static_cast<std::size_t>(c)]) &&
        !unlockedNextArea)
        nextAreaUnlockable = true;

    // 3. Tools.
    CheckUnlocks();

    // 4. The cannon and magnet prompts follow the gamepad's face buttons.
    controllerButtonSpray = controllerButtonY.get();
    controllerButtonMagnet = controllerButtonB.get();

    // 5. First use of the cannon and the magnet.
    ReadSprayAndMagnet(c);

    // 6. Each area's water clears with its progress.
    for (int i = 0; i < kAreaCount; ++i) {
        // An area that needs nothing counts as finished, which also avoids a division by zero.
        // With 50 of 200 collected the ratio passed on is 0.25.
        const float needed = static_cast<float>(neededOil[static_cast<std::size_t>(i)]);
        ChangeWaterColor(needed != 0.0f ? AreaProgress(i) / needed : 1.0f, i);
    }

    // 7. The recycling-centre tank fills while the boat delivers.
    UpdateProgressOil();
}

// Each qualifying press hides the key and button prompts, while the flag, the event and the touch
// hint are handled on the first one. Presses before area 2 for the cannon, or before area 5 for
// the magnet, change nothing here.
void LevelManager::ReadSprayAndMagnet(int c) {
    if (!InputManager::inputActions) return;
    auto player = InputManager::inputActions->Player();
    if (c > 1 && player.Spray().WasPressedThisFrame()) {
        SetActive(cannonSpacebar.get(), false);
        SetActive(controllerButtonSpray.get(), false);
        if (!HasPressedSprayAtLeastOnce) {
            HasPressedSprayAtLeastOnce = true;
            OnCheckUnlockEvent.Raise();
            if (TouchControlsActive()) DisableHint(2);
        }
    }
    if (c > 4 && player.Magnet().WasPressedThisFrame()) {
        SetActive(magnetKey.get(), false);
        SetActive(controllerButtonMagnet.get(), false);
        if (!HasPressedMagnetAtLeastOnce) {
            HasPressedMagnetAtLeastOnce = true;
            OnCheckUnlockEvent.Raise();
            if (TouchControlsActive()) DisableHint(3);
        }
    }
}

// The visited names are separate from the member names and differ in places, such as "boatScript"
// for boatScript_. Renaming a member should leave its string alone, since that is the name the
// visitor is given.
void LevelManager::Fields(eng::FieldVisitor& v) {
    v.Field("saveSystem", saveSystem);
    v.Field("hintsManager", hintsManager);
    v.Field("saveManager", saveManager);
    v.Field("uiManager", uiManager);
    v.Field("skippedToArea4", skippedToArea4);
    v.Field("boat", boat);
    v.Field("boatScript", boatScript_);
    v.Field("cameraController", cameraController);
    v.Field("barriers", barriers);
    v.Field("wasteAreas", wasteAreas);
    v.Field("recycleCenterOils", recycleCenterOils);
    v.Field("dolphinsArea5", dolphinsArea5);
    v.Field("dolphinsArea6", dolphinsArea6);
    v.Field("neededOil", neededOil);
    v.Field("currentLevel", currentLevel);
    v.Field("catchers", catchers);
    v.Field("waterCannon", waterCannon);
    v.Field("magnet", magnet);
    v.Field("catchersUnlocked", catchersUnlocked);
    v.Field("cannonUnlocked", cannonUnlocked);
    v.Field("magnetUnlocked", magnetUnlocked);
    v.Field("snowCannonUnlocked", snowCannonUnlocked);
    v.Field("cannonTouchIconUnlocked", cannonTouchIconUnlocked_);
    v.Field("inputManager", inputManager);
    v.Field("magnetKey", magnetKey);
    v.Field("cannonSpacebar", cannonSpacebar);
    v.Field("controllerButtonA", controllerButtonA);
    v.Field("controllerButtonB", controllerButtonB);
    v.Field("controllerButtonX", controllerButtonX);
    v.Field("controllerButtonY", controllerButtonY);
    v.Field("controllerButtonEmpty", controllerButtonEmpty);
    v.Field("controllerButtonSpray", controllerButtonSpray);
    v.Field("controllerButtonMagnet", controllerButtonMagnet);
    v.Field("oldPositions", oldPositions);
    v.Field("oldScales", oldScales);
    v.Field("spacebarKey", spacebarKey);
    v.Field("endBoss", endBoss);
    v.Field("middleCutScene", middleCutScene);
    v.Field("storyIsPlaying", storyIsPlaying);
    v.Field("savedBeforeBoss", savedBeforeBoss_);
    v.Field("nextAreaUnlockable", nextAreaUnlockable);
    v.Field("unlockedNextArea", unlockedNextArea);
    v.Field("canPlayTotalCleanEvent", canPlayTotalCleanEvent);
    v.Field("cleanEffectPlayedByCheckerCount", cleanEffectPlayedByCheckerCount);
    v.Field("cleanWaterEffectDuration", cleanWaterEffectDuration);
    v.Field("cleanWaterEffectColor", cleanWaterEffectColor);
    v.Field("_cleanWaterEffectSetup", cleanWaterEffectSetup_);
    v.Field("_cleanWaterEffectPlayedByArea", cleanWaterEffectPlayedByArea_);
    v.Field("HasPressedMagnetAtLeastOnce", HasPressedMagnetAtLeastOnce);
    v.Field("HasPressedSprayAtLeastOnce", HasPressedSprayAtLeastOnce);
}

// Lets these routines be started by name. The class itself starts them by direct call, and a name
// it does not know goes on to the base class.
std::function<eng::Routine()> LevelManager::FindRoutine(std::string_view name) {
    if (name == "FillUpRCTankOil") return [this] { return FillUpRCTankOil(); };
    if (name == "enableCannonTooltip") return [this] { return enableCannonTooltip(); };
    if (name == "enableMagnetTooltip") return [this] { return enableMagnetTooltip(); };
    return Behaviour::FindRoutine(name);
}

// ---- helpers ----

BoatScript* LevelManager::boatScript() {
    // Start already looks the component up. This repeats the search while the reference is empty,
    // which covers calls that come before Start.
    if (!boatScript_ && boat) boatScript_ = boat->GetComponent<BoatScript>();
    return boatScript_.get();
}

// A missing boat or an area outside the boat's array reads as zero progress. An area whose need is
// 0 still passes the threshold tests then, because 0 >= 0.
float LevelManager::AreaProgress(int area) {
    BoatScript* b = boatScript();
    if (!b || area < 0 || area >= static_cast<int>(b->testOilCollected.size())) return 0.0f;
    return b->testOilCollected[static_cast<std::size_t>(area)];
}

bool LevelManager::cleanWaterEffectPlayed(int area) const {
    return area >= 0 && area < kAreaCount && cleanWaterEffectPlayedByArea_[static_cast<std::size_t>(area)];
}

// Afterwards the result can index the per-area arrays, and currentLevel itself has been corrected:
// -1, for example, becomes 0 and is reported by SetCurrentLevel.
int LevelManager::ValidLevel() {
    if (currentLevel >= 0 && currentLevel < kAreaCount) return currentLevel;
    const int bad = currentLevel;
    SetCurrentLevel(bad);
    return currentLevel;
}

void LevelManager::SetCurrentLevel(int level) {
    const int clamped = std::clamp(level, 0, kAreaCount - 1);
    // A bad index is logged when it differs from the last one reported, so code that sets the same
    // bad value every frame produces one message instead of a flood.
    if (clamped != level && level != lastReportedBadLevel_) {
        lastReportedBadLevel_ = level;
        eng::Log::Error(fmt::format("Area index {} is outside the areas 0-{}; using area {}.", level,
                                    kAreaCount - 1, clamped),
                        gameObject());
    }
    currentLevel = clamped;
}

// Unlike ValidLevel this clamps a copy and leaves the manager unchanged. No manager reads as area
// 0.
int LevelManager::CurrentAreaOf(const LevelManager* levels) {
    return levels ? std::clamp(levels->currentLevel, 0, kAreaCount - 1) : 0;
}

// Returns null for an index outside the list, so callers may ask for one or two areas ahead, and
// lists may be shorter than the number of areas.
eng::GameObject* LevelManager::At(const std::vector<eng::Ref<eng::GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

void LevelManager::SetActiveIfAny(const std::vector<eng::Ref<eng::GameObject>>& list, int index,
                                  bool active) {
    SetActive(At(list, index), active);
}

// No input manager counts as no touch controls, and GamepadConnected answers false in the same
// case, so the tooltips fall back to the keyboard prompts.
bool LevelManager::TouchControlsActive() const {
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm && qm->HasMobileTouchControlsActive();
}

bool LevelManager::GamepadConnected() const {
    const auto* qm = Quillmarch::Input::QMInputManager::Instance();
    return qm && qm->IsPhysicalGamepadConnected();
}

void LevelManager::EnableHint(int panel) {
    GameHooks::ShowHint(hintsManager, panel);
}

void LevelManager::DisableHint(int panel) {
    GameHooks::HideHint(hintsManager, panel);
}

void LevelManager::SaveGame() {
    if (SaveProgress* save = saveManager.get()) save->RequestSave();
}

// ---- gates ----

bool LevelManager::IsCurrentLevelUnlocked() {
    // With 100 needed, 80 is enough in area 0 and 90 in the others. A running story keeps the
    // answer false, so the unlock has to be requested again after it ends.
    const int c = ValidLevel();
    const float k = c == 0 ? 0.8f : 0.9f;
    return AreaProgress(c) >= k * static_cast<float>(neededOil[static_cast<std::size_t>(c)]) &&
           !storyIsPlaying;
}

// Can be called repeatedly. savedBeforeBoss_ guards the save, and the gate's startedMoving guards
// the opening, camera shot and telemetry; the boss, dolphin and waste calls are repeated on every
// passing call.
void LevelManager::UnlockNextArea() {
    const int c = ValidLevel();

    // 1. One save on the way to the boss, at 80 % of the last area.
    if (AreaProgress(7) >= 0.8f * static_cast<float>(neededOil[7]) && !storyIsPlaying && !savedBeforeBoss_) {
        // At 80 % the save comes before the 90 % that starts the boss, provided a call falls
        // between the two.
        SaveGame();
        savedBeforeBoss_ = true;
    }

    // 2. Threshold.
    if (!IsCurrentLevelUnlocked()) return;

    // 3. The last area starts the boss; areas 4 and 5 bring out the dolphins.
    if (c == 7) GameHooks::StartEndBoss(endBoss);
    if (c == 5)
        for (const auto& d : dolphinsArea6) SetActive(d.get(), true);
    if (c == 4)
        for (const auto& d : dolphinsArea5) SetActive(d.get(), true);

    // 4. Open the gate once, with its camera shot and the finished-area event.
    eng::GameObject* gate = At(barriers, c);
    BarrierScript* script = gate ? gate->GetComponent<BarrierScript>() : nullptr;
    // UnlockBarrier sets startedMoving, so the test has to come before it; afterwards the same
    // flag keeps this block from running again.
    if (script && !script->startedMoving && c != 7) {
        UnlockBarrier();
        CameraController* rig = cameraController.get();
        // The shot needs a visible gate and an active rig, because its routine runs on the rig.
        // The gate opens either way.
        if (gate->activeSelf() && rig && rig->gameObject()->activeInHierarchy()) FocusUnlockingBarrier();
        // Areas count from 0 in the code and from 1 in the event: finishing area 0 is sent as
        // level 1.
        GameHooks::AddTelemetryEvent("game.finish_area", {{"level", std::to_string(c + 1)}});
    }

    // 5. Wake the next two areas' waste (again at every passing delivery).
    if (c + 1 <= 6) {
        // From area 4 this wakes entries 5 and 6, from area 5 entries 6 and 7. In area 6 the
        // condition fails, as entry 7 is already covered from area 5.
        SetActiveIfAny(wasteAreas, c + 1, true);
        SetActiveIfAny(wasteAreas, c + 2, true);
    }
}

// Opens the gate without looking at progress, and starts no camera shot or telemetry. It wakes the
// waste itself, so it also works when called apart from UnlockNextArea.
void LevelManager::UnlockBarrier() {
    const int c = ValidLevel();
    if (eng::GameObject* gate = At(barriers, c)) {
        if (auto* script = gate->GetComponent<BarrierScript>()) script->startedMoving = true;
    }
    if (c + 1 <= 6) {
        SetActiveIfAny(wasteAreas, c + 1, true);
        SetActiveIfAny(wasteAreas, c + 2, true);
    }
}

// The end point keeps the gate's x and z but takes the height of the rig's mount: a gate at (10,
// 2, 30) and a mount at height 12 give (10, 12, 30). Without a mount both points are the same.
void LevelManager::FocusUnlockingBarrier() {
    CameraController* rig = cameraController.get();
    eng::GameObject* gate = At(barriers, ValidLevel());
    if (!rig || !gate) return;
    const eng::Vector3 startPosition = gate->transform()->position();
    const float mountHeight = rig->mount ? rig->mount->position().y : startPosition.y;
    const eng::Vector3 endPosition{startPosition.x, mountHeight, startPosition.z};
    rig->StartRoutine(rig->ShowUnlockTimer(startPosition, endPosition));
}

void LevelManager::moveCurrentBarrierDown() {
    if (eng::GameObject* gate = At(barriers, ValidLevel())) {
        if (auto* script = gate->GetComponent<BarrierScript>()) script->MoveDown();
    }
}

// ---- tools ----

void LevelManager::CheckUnlocks() {
    // Runs every frame. The first step simply reapplies the active state, while the later ones are
    // held by flags so that hints, tooltips and events are not repeated.
    const int c = ValidLevel();

    // 1. Tools appear with the areas and stay.
    if (c > 0) SetActive(catchers.get(), true);
    if (c > 1) SetActive(waterCannon.get(), true);
    // During area 5 the magnet waits for step 4; from area 6 on it is active whatever
    // magnetUnlocked says.
    if (c > 5) SetActive(magnet.get(), true);

    // 2. Side catchers.
    if (c == 1 && !catchersUnlocked) {
        catchersUnlocked = true;
        OnCheckUnlockEvent.Raise();
    }

    // 3. The cannon once area 2 is under way; its touch button the frame after.
    if (c == 2 && (!cannonUnlocked || !cannonTouchIconUnlocked_) && AreaProgress(2) > 10.0f) {
        // Two passes share this block. The first unlocks the cannon, the next sets the touch
        // icon's flag, and each raises the event so that listeners are told of both changes.
        if (!cannonUnlocked) {
            EnableHint(2);
            if (!TouchControlsActive()) StartRoutine(enableCannonTooltip());
            cannonUnlocked = true;
            OnCheckUnlockEvent.Raise();
        } else {
            cannonTouchIconUnlocked_ = true;
            OnCheckUnlockEvent.Raise();
        }
    }

    // 4. The magnet past half of area 5 (integer half).
    if (c == 5 && !magnetUnlocked && AreaProgress(5) > static_cast<float>(neededOil[5] / 2)) {
        SetActive(magnet.get(), true);
        DisableHint(2);
        EnableHint(3);
        if (!TouchControlsActive()) StartRoutine(enableMagnetTooltip());
        magnetUnlocked = true;
        OnCheckUnlockEvent.Raise();
    }
}

eng::Routine LevelManager::enableCannonTooltip() {
    co_await eng::Seconds(1.0f);
    // The device is checked after the wait, so a gamepad connected during that second gets its
    // button icon instead of the spacebar.
    SetActive(GamepadConnected() ? controllerButtonSpray.get() : cannonSpacebar.get(), true);
}

eng::Routine LevelManager::enableMagnetTooltip() {
    co_await eng::Seconds(1.0f);
    SetActive(GamepadConnected() ? controllerButtonMagnet.get() : magnetKey.get(), true);
}

// ---- water and tanks ----

void LevelManager::ChangeWaterColor(float progress, int level) {
    // Progress is turned round into dirtiness and clamped, so a progress of 1.2 gives 0 rather
    // than -0.2. Without a grid manager, or without settings for the area, nothing happens.
    OilGridManager* manager = OilGridManager::instance.get();
    if (!manager || level < 0 || level >= static_cast<int>(manager->areaWaterSettings.size())) return;
    manager->areaWaterSettings[static_cast<std::size_t>(level)].dirtiness =
        std::clamp(1.0f - progress, 0.0f, 1.0f);
}

// Update writes every area's dirtiness from its progress, so this value holds until the next
// Update.
void LevelManager::ChangeWaterToCleanInstantly(int i) {
    ChangeWaterColor(1.0f, i);
}

// Starts a fresh fill on each frame of a delivery, so routines overlap, and each aims at the
// progress it found when it began.
void LevelManager::UpdateProgressOil() {
    const BoatScript* b = boatScript();
    if (b && b->inDelivery) StartRoutine(FillUpRCTankOil());
}

void LevelManager::fillUpRCTank() {
    StartRoutine(FillUpRCTankOil());
}

eng::Routine LevelManager::FillUpRCTankOil() {
    // The area is fixed for the whole routine, so a change of currentLevel during the animation
    // does not move the fill to another tank.
    const int c = ValidLevel();
    const auto slot = static_cast<std::size_t>(c);
    // Share of the need as 0 to 1: 30 of 120 gives 0.25. The boat's currentNeeded takes precedence
    // over neededOil. A need of zero or less counts as full once anything was collected and as
    // empty before, which keeps the division away from zero.
    auto fill = [this, c, slot] {
        const BoatScript* b = boatScript();
        const float needed = b ? b->currentNeeded : static_cast<float>(neededOil[slot]);
        const float progress = AreaProgress(c);
        if (needed <= 0.0f) return progress > 0.0f ? 1.0f : 0.0f;
        return std::clamp(progress / needed, 0.0f, 1.0f);
    };

    // 1. Where this delivery's fill level leads.
    const float f = fill();
    // Half full leads to height 1.322 and scale 0.7784, full to 1.713 and 1.4568. Step 3 writes
    // the same ranges as end minus start, so both places must change together.
    const float targetHeight = 0.931f + f * 0.782f;
    const float targetScale = 0.1f + f * 1.3568f;

    // 2. One second from the settled level towards it.
    float t = 0.0f;
    while (t < 1.0f) {
        if (eng::GameObject* mesh = At(recycleCenterOils, c)) {
            eng::Transform* tr = mesh->transform();
            eng::Vector3 position = tr->localPosition();
            // Interpolates from the stored level and not from the mesh's present height; otherwise
            // the start would creep along each frame and the motion would no longer be even.
            position.y = eng::Mathf::Lerp(oldPositions[slot], targetHeight, t);
            tr->SetLocalPosition(position);
            eng::Vector3 scale = tr->localScale();
            scale.y = eng::Mathf::Lerp(oldScales[slot], targetScale, t);
            tr->SetLocalScale(scale);
        }
        t += eng::Time::deltaTime();
        co_await eng::NextFrame{};
    }

    // 3. Settle at the level the progress has now.
    const float settled = fill();
    oldPositions[slot] = 0.931f + (1.713f - 0.931f) * settled;
    oldScales[slot] = 0.1f + (1.4568f - 0.1f) * settled;
}

// ---- clean-water effect ----

void LevelManager::PlayTotalCleanEvent(int areaIndex) {
    // 1. The jingle plays high.
    BoatScript* b = boatScript();
    // The boat's animalUnlock source serves as the jingle. Without it the effect and the
    // achievement still go ahead.
    eng::AudioSource* jingle = b ? b->animalUnlock.get() : nullptr;
    if (jingle) jingle->SetPitch(2.0f);

    // 2. The effect always shows.
    PlayWaterCleanEffectForArea(areaIndex);
    // Marked before the early return below, so a game started at a chosen area also shows the
    // effect once instead of at every check.
    if (areaIndex >= 0 && areaIndex < kAreaCount)
        cleanWaterEffectPlayedByArea_[static_cast<std::size_t>(areaIndex)] = true;

    // 3. A game started at a chosen area earns no jingle or achievement.
    if (saveSystem && saveSystem->GetInt("SkippedLevel", 0) == 1) return;

    // 4. Jingle and achievement.
    if (jingle) jingle->Play();
    // Index 0 unlocks "Area1Cleaned". The name is built from the index, so a change to the format
    // changes the achievement ids.
    if (areaIndex >= 0 && areaIndex < kAreaCount)
        Achievements::UnlockAchievement(fmt::format("Area{}Cleaned", areaIndex + 1));
}

// The values are shader globals, so there is one effect at a time: a second call replaces the area
// and start time of the first.
void LevelManager::PlayWaterCleanEffectForArea(int areaIndex) {
    eng::Shader::SetGlobalFloat(CleanWaterEffectAreaIndex, static_cast<float>(areaIndex));
    // The start is taken from the global time vector, not from the engine's clock, so that shaders
    // reading that vector can measure elapsed time against it.
    eng::Shader::SetGlobalFloat(CleanWaterEffectStartTime, eng::Shader::GetGlobalVector(TimeId).y);
    eng::Shader::SetGlobalFloat(CleanWaterEffectDuration, cleanWaterEffectDuration);
    eng::Shader::SetGlobalColor(CleanWaterEffectColor, cleanWaterEffectColor);
}

// Areas already full at setup are marked as played, so their celebration is not repeated. The area
// index of -1 stands for no area until a real effect starts.
void LevelManager::SetupWaterCleanEffect() {
    for (int i = 0; i < kAreaCount; ++i) {
        if (AreaProgress(i) >= static_cast<float>(neededOil[static_cast<std::size_t>(i)]))
            cleanWaterEffectPlayedByArea_[static_cast<std::size_t>(i)] = true;
    }
    eng::Shader::SetGlobalFloat(CleanWaterEffectAreaIndex, -1.0f);
    cleanWaterEffectSetup_ = true;
}

void LevelManager::CheckTotalCleanEvent() {
    // Has to precede the test below. An area that is already full at the very first check is
    // marked here and gets no celebration.
    if (!cleanWaterEffectSetup_) SetupWaterCleanEffect();
    const int c = ValidLevel();
    const auto slot = static_cast<std::size_t>(c);
    // Needs the full amount, unlike the gate: with 100 needed in area 3, the gate can open at 90
    // and this fires at 100. While canPlayTotalCleanEvent is off nothing is marked, so a later
    // check in the same area can still play the event.
    if (AreaProgress(c) >= static_cast<float>(neededOil[slot]) && !cleanWaterEffectPlayedByArea_[slot] &&
        canPlayTotalCleanEvent)
        PlayTotalCleanEvent(c);
}

void LevelManager::TestWaterCleanEffectInArea1() {
    PlayWaterCleanEffectForArea(3);
}
