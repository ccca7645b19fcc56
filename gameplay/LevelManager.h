#pragma once
// The sea's eight areas: which one the boat is in, how much oil each needs, and the area objects (gates,
// waste groups, recycling-centre tanks, dolphins). At each delivery it decides whether the current area's
// gate opens; every frame it unlocks the boat's tools as the player progresses, tints each area's water by
// its progress and animates the recycling-centre tank during deliveries. It also plays an area's
// clean-water effect when the area is found fully cleaned.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/gfx/Shader.h"
#include "engine/math/Color.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

class BoatScript;
class CameraController;
class EndBoss;
class TutorialHints;
class InputManager;
class SaveProgress;
class SavedValues;
class UIManager;

class LevelManager : public eng::Behaviour {
    ENG_COMPONENT(LevelManager)
public:
    static constexpr int kAreaCount = 8;

    LevelManager() = default;
    LevelManager(const LevelManager& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<SavedValues> saveSystem;
    eng::Ref<TutorialHints> hintsManager;
    eng::Ref<SaveProgress> saveManager;
    eng::Ref<UIManager> uiManager;
    bool skippedToArea4 = false;
    eng::Ref<eng::GameObject> boat;
    eng::Ref<CameraController> cameraController;
    // One entry per area: the gate closing its way onward, its waste group, its recycling-centre oil mesh.
    std::vector<eng::Ref<eng::GameObject>> barriers;
    std::vector<eng::Ref<eng::GameObject>> wasteAreas;
    std::vector<eng::Ref<eng::GameObject>> recycleCenterOils;
    // Shown when areas 4 and 5 (indices) are finished.
    std::vector<eng::Ref<eng::GameObject>> dolphinsArea5;
    std::vector<eng::Ref<eng::GameObject>> dolphinsArea6;
    // Oil each area needs for 100 % progress.
    std::array<int, kAreaCount> neededOil = {150, 436, 717, 1065, 1516, 2107, 2635, 6243};
    // The area the boat is in (0-7). Writers outside the area markers go through SetCurrentLevel.
    int currentLevel = 0;
    eng::Ref<eng::GameObject> catchers;
    eng::Ref<eng::GameObject> waterCannon;
    eng::Ref<eng::GameObject> magnet;
    bool catchersUnlocked = false;
    bool cannonUnlocked = false;
    bool magnetUnlocked = false;
    bool snowCannonUnlocked = false;
    eng::Ref<InputManager> inputManager;
    eng::Ref<eng::GameObject> magnetKey;
    eng::Ref<eng::GameObject> cannonSpacebar;
    eng::Ref<eng::GameObject> controllerButtonA;
    eng::Ref<eng::GameObject> controllerButtonB;
    eng::Ref<eng::GameObject> controllerButtonX;
    eng::Ref<eng::GameObject> controllerButtonY;
    eng::Ref<eng::GameObject> controllerButtonEmpty;
    // The prompts used for the cannon and the magnet.
    eng::Ref<eng::GameObject> controllerButtonSpray;
    eng::Ref<eng::GameObject> controllerButtonMagnet;
    // Last settled height and height scale of each recycling-centre tank's oil.
    std::array<float, kAreaCount> oldPositions{};
    std::array<float, kAreaCount> oldScales{};
    eng::Ref<eng::GameObject> spacebarKey;
    eng::Ref<EndBoss> endBoss;
    eng::Ref<eng::GameObject> middleCutScene;
    // A story sequence runs; gates do not open meanwhile.
    bool storyIsPlaying = false;
    // The current area has reached 90 % and its gate is not open yet; the way-point arrow reads and clears
    // it.
    bool nextAreaUnlockable = false;
    // The current area's gate is open or opening.
    bool unlockedNextArea = false;
    // The clean-water effect.
    bool canPlayTotalCleanEvent = true;
    int cleanEffectPlayedByCheckerCount = 0;
    float cleanWaterEffectDuration = 2.0f;  // seconds
    eng::Color cleanWaterEffectColor{1.0f, 1.0f, 1.0f, 1.0f};

    // Shader globals of the clean-water effect.
    static inline const int CleanWaterEffectAreaIndex =
        eng::Shader::PropertyToID("_CleanWaterEffectAreaIndex");
    static inline const int CleanWaterEffectStartTime =
        eng::Shader::PropertyToID("_CleanWaterEffectStartTime");
    static inline const int CleanWaterEffectDuration = eng::Shader::PropertyToID("_CleanWaterEffectDuration");
    static inline const int CleanWaterEffectColor = eng::Shader::PropertyToID("_CleanWaterEffectColor");
    static inline const int TimeId = eng::Shader::PropertyToID("_Time");

    // Raised whenever a tool or its prompt is unlocked.
    static inline eng::Event<> OnCheckUnlockEvent;

    // The player has used the magnet / the cannon in this scene.
    bool HasPressedMagnetAtLeastOnce = false;
    bool HasPressedSprayAtLeastOnce = false;

    // ---- callbacks ----
    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // ---- gates ----
    // The gate step of a delivery.
    void UnlockNextArea();
    // testOilCollected[c] >= k * neededOil[c] (k = 0.8 in area 0, else 0.9) and no story plays.
    bool IsCurrentLevelUnlocked();
    void UnlockBarrier();
    // Starts the camera rig's gate shot towards the current gate.
    void FocusUnlockingBarrier();
    void moveCurrentBarrierDown();
    // Sets the area, clamping an index outside 0-7 (from a save file, say) into range with an error.
    void SetCurrentLevel(int level);
    // The area of `levels` brought into 0-7 (the manager reports a bad value itself; readers only must never
    // index past the areas); 0 without a level manager.
    static int CurrentAreaOf(const LevelManager* levels);

    // ---- starting at an area ----
    // One area's start: the boat's pose, the area it counts as, the lists the save game then holds and the
    // barrels the boat carries (-1: unchanged).
    struct AreaStart {
        eng::Vector3 position;
        // Face `yaw` degrees about the vertical axis; otherwise the boat keeps its rotation.
        bool turn = false;
        float yaw = 0.0f;
        int currentLevel = 0;
        std::vector<int> specialWasteCollected;
        std::vector<int> questsCompleted;
        std::vector<int> hintTriggersCollected;
        float barrels = -1.0f;
    };
    // The start of area 1-8 (the area as the player counts them); throws std::out_of_range for another.
    static const AreaStart& AreaStartOf(int area);
    // A new game (1) or a start at area `level` (1-8): marks the game "SkippedLevel", rewrites the save game
    // as if every earlier area were finished and restarts the game scene through the reset scene. Any other
    // level only marks the game.
    void SkipToAreaX(int level);
    void SkipToArea1();
    void SkipToArea2();
    void SkipToArea3();
    void SkipToArea4();
    void SkipToArea5();
    void SkipToArea6();
    void SkipToArea7();
    void SkipToArea8();
    // 0.1 s later: "SelectedLevel" = 1, then the reset scene.
    eng::Routine ResetGame();

    // ---- tools ----
    void CheckUnlocks();

    // ---- water and tanks ----
    // The area's water dirtiness = clamp(1 - progress, 0, 1) when the oil grid manager has settings for it.
    void ChangeWaterColor(float progress, int level);
    void ChangeWaterToCleanInstantly(int i);
    // While the boat is in the delivery zone, starts one tank-fill sequence.
    void UpdateProgressOil();
    // Starts one tank-fill sequence (each plastic piece delivered).
    void fillUpRCTank();
    eng::Routine FillUpRCTankOil();
    eng::Routine enableCannonTooltip();
    eng::Routine enableMagnetTooltip();

    // ---- clean-water effect ----
    void PlayTotalCleanEvent(int areaIndex);
    void PlayWaterCleanEffectForArea(int areaIndex);
    void SetupWaterCleanEffect();
    void CheckTotalCleanEvent();
    void TestWaterCleanEffectInArea1();

    // The boat's component, fetched on the first frame (or from `boat` when asked earlier).
    BoatScript* boatScript();
    // The boat's progress in an area (0 without a boat or outside its list).
    float AreaProgress(int area);
    bool cannonTouchIconUnlocked() const { return cannonTouchIconUnlocked_; }
    bool cleanWaterEffectPlayed(int area) const;

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    // currentLevel brought into 0-7, with one error per bad value seen.
    int ValidLevel();
    // The entry of an area array, or null when the array is short or the slot is empty.
    static eng::GameObject* At(const std::vector<eng::Ref<eng::GameObject>>& list, int index);
    static void SetActiveIfAny(const std::vector<eng::Ref<eng::GameObject>>& list, int index, bool active);
    bool TouchControlsActive() const;
    bool GamepadConnected() const;
    void EnableHint(int panel);
    void DisableHint(int panel);
    void SaveGame();
    void ReadSprayAndMagnet(int level);
    // The recipe shared by SkipToArea1-8.
    void SkipToArea(int area);

    eng::Ref<BoatScript> boatScript_;
    bool cannonTouchIconUnlocked_ = false;
    bool savedBeforeBoss_ = false;
    bool cleanWaterEffectSetup_ = false;
    std::array<bool, kAreaCount> cleanWaterEffectPlayedByArea_{};
    int lastReportedBadLevel_ = 0;
};
