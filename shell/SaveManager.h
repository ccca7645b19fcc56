#pragma once
// The save-game component of the game scene. It keeps the progress lists that gameplay fills during play
// (collected waste per area, cleaned oil cells, freed animals, quests, special waste, hint triggers), writes
// the whole save game into the scene's save store in one fixed order, and at its first frame decides between
// a new game and a saved one, rebuilding the world from the save: area, waste, oil cells, boat pose,
// upgrades (coins are rebuilt, never stored), animals, quests, special waste, hints, volumes, key bindings,
// options, gates and waste areas. It raises LoadedSaveEvent once at the end of that first frame.
//
// The save file is outside input: every load step stands on its own (a bad list or value is logged and
// skipped, the other steps still run), values outside what the game can hold are treated as absent, and the
// full-clean inventory and the event always follow.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/math/VectorInt.h"
#include "gameplay/SaveProgress.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class BoatScript;
class CustomSaveSystem;
class LevelManager;
class SaveStore;
class UIManager;
class UpgradeStation;

namespace eng {
class Image;
}

class SaveManager : public eng::Behaviour, public SaveProgress {
    ENG_COMPONENT(SaveManager)
public:
    static constexpr int kAreaCount = 8;
    // Upgrade levels a save may hold: -1 (nothing bought) up to this. Higher values (an edited file) would
    // replay for ever and overflow the prices; they count as absent.
    static constexpr int kMaxUpgradeLevel = 100;
    // Colour of a freed animal's progress icon.
    static constexpr float kFreedAnimalBlue = 225.0f / 255.0f;

    SaveManager() = default;
    SaveManager(const SaveManager& other) = default;

    // ---- fields, in declared order ----
    // The store; taken at start-up from this component's own object.
    eng::Ref<CustomSaveSystem> saveSystem;
    // The boat's object (taken from boatScript at start-up).
    eng::Ref<eng::GameObject> boat;
    // The boat's wake particle emitter (an object with a ParticleSystem).
    eng::Ref<eng::GameObject> ripples;
    eng::Ref<BoatScript> boatScript;
    eng::Ref<LevelManager> levelManagerScript;
    // One upgrade station. Each saved upgrade is replayed through the scene's station of its kind (the one
    // that holds the parts it grows); this one stands in for a kind the scene has no station of.
    eng::Ref<UpgradeStation> upgradeStationScript;
    eng::Ref<UIManager> uIManager;
    // The opening story's root and the middle cut-scene's root.
    eng::Ref<eng::GameObject> story;
    eng::Ref<eng::GameObject> middleCutScene;
    // The collectable waste objects of areas 1 to 8 (scene order defines the indices), each followed in the
    // field list by the indices of its collected pieces.
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl1;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl2;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl3;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl4;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl5;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl6;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl7;
    std::vector<eng::Ref<eng::GameObject>> allWasteLvl8;
    std::vector<int> collectedWasteArrayPositionsLvl1;
    std::vector<int> collectedWasteArrayPositionsLvl2;
    std::vector<int> collectedWasteArrayPositionsLvl3;
    std::vector<int> collectedWasteArrayPositionsLvl4;
    std::vector<int> collectedWasteArrayPositionsLvl5;
    std::vector<int> collectedWasteArrayPositionsLvl6;
    std::vector<int> collectedWasteArrayPositionsLvl7;
    std::vector<int> collectedWasteArrayPositionsLvl8;
    // Oil cells cleaned so far (cell coordinates, not texels), in the order they were cleaned.
    std::vector<eng::Vector2Int> collectedOilGridCells;
    // The trapped animals, one progress icon each, and the indices of the freed ones.
    std::vector<eng::Ref<eng::GameObject>> animals;
    std::vector<eng::Ref<eng::Image>> animalsProgressUI;
    std::vector<int> animalsCollected;
    std::string playerPrefsKeyCollectedAnimals = "CollectedAnimals";
    // The three quest givers and the quest numbers done (3, 5, 7).
    std::vector<eng::Ref<eng::GameObject>> questNPCs;
    std::vector<int> questsCompleted;
    std::string playerPrefsKeyQuestState = "questsCompleted";
    std::vector<eng::Ref<eng::GameObject>> specialWaste;
    std::vector<int> specialWasteCollected;
    std::string playerPrefsKeySpecialWasteCollected = "SpecialWasteCollected";
    // Hint trigger volumes; [1] is the water cannon's, [2] the snow cannon's.
    std::vector<eng::Ref<eng::GameObject>> hintTriggers;
    std::vector<int> hintTriggersCollected;
    std::string playerPrefsKeyHintTriggersCollected = "hintTriggersCollected";
    std::string playerPrefsKeyCollectedWasteLvl1 = "CollectedWasteLvl1";
    std::string playerPrefsKeyCollectedWasteLvl2 = "CollectedWasteLvl2";
    std::string playerPrefsKeyCollectedWasteLvl3 = "CollectedWasteLvl3";
    std::string playerPrefsKeyCollectedWasteLvl4 = "CollectedWasteLvl4";
    std::string playerPrefsKeyCollectedWasteLvl5 = "CollectedWasteLvl5";
    std::string playerPrefsKeyCollectedWasteLvl6 = "CollectedWasteLvl6";
    std::string playerPrefsKeyCollectedWasteLvl7 = "CollectedWasteLvl7";
    std::string playerPrefsKeyCollectedWasteLvl8 = "CollectedWasteLvl8";
    std::string playerPrefsKeyCollectedOilGridCells = "CollectedOilGridCells";
    std::string playerPrefsKeyXPosition = "xPosition";
    std::string playerPrefsKeyZPosition = "zPosition";
    std::string playerPrefsKeyYRotation = "yRotation";
    std::string playerPrefsKeySpeedLevel = "speedLevel";
    std::string playerPrefsKeyTankLevel = "tankLevel";
    std::string playerPrefsKeyCollectorLevel = "collectorLevel";
    std::string hasLaunchedGame = "hasLaunchedGame";
    std::string playerPrefsKeyMusicVolume = "MusicVolume";
    std::string playerPrefsKeySFXVolume = "SFXVolume";
    std::string playerPrefsKeyLanguage = "language";

    void Awake() override;
    // The start-up: the new-game-or-load decision and the load, then the full-clean inventory, then
    // LoadedSaveEvent.
    void Start() override;
    void Fields(eng::FieldVisitor& visitor) override;

    // ---- what gameplay records (SaveProgress; Instance is set when the component wakes) ----
    void RecordAnimal(int id) override;
    std::size_t AnimalsRecorded() const override;
    void RecordOilCell(eng::Vector2Int cell) override;
    void RecordQuest(int area) override;
    bool RecordHintTrigger(const eng::GameObject* trigger) override;
    bool RecordSpecialWaste(const eng::GameObject* object) override;
    const std::vector<eng::Ref<eng::GameObject>>& WasteOfArea(int area) override;
    void RecordWaste(int area, int index) override;
    eng::GameObject* TrackedBoat() const override;
    // Writes the whole save game (saveToSAVEFILE).
    void RequestSave() override;
    void RewriteProgressForAreaStart(const AreaStartProgress& start) override;
    void SaveAndReloadForAreaStart() override;

    // ---- saving ----
    // The whole save game, 34 store writes in a fixed order. A failed write raises SaveFileError.
    void saveToSAVEFILE();
    // Removes the progress keys from the store, then writes the file once.
    void deleteAlmostAllPlayerPrefs();
    // Writes one index list by code: 0-7 the waste of areas 1-8, -1 animals, -2 special waste, -3 hint
    // triggers, -4 quests; any other code writes nothing.
    void SaveIntListToPlayerPrefs(int level);
    // Appends the cells as cell-list text to what `key` holds and stores the result.
    void SaveVector2IntList(const std::string& key, const std::vector<eng::Vector2Int>& list);
    // Reads an index list; unreadable pieces are dropped.
    std::vector<int> LoadIntListFromPlayerPrefs(const std::string& key);
    // Reads a cell list strictly: throws CellListFormatError / CellListIndexError at the first bad piece.
    std::vector<eng::Vector2Int> LoadVector2IntList(const std::string& key);
    void saveCurrentLevel();
    void saveBoatTransform();
    void saveUpgradeLevels();
    void saveVolume();
    void saveInputKeys();
    void saveBackwardsMovement();
    void saveShadowSetting();
    void saveDetailSetting();
    void savePropulsionSetting();
    void saveFullscreenSetting();
    void saveAnimalsCollected();
    // The area is not used: every quest is in one list.
    void saveQuestState(int area);
    void saveSpecialWasteCollected();
    void saveHintTriggersCollected();
    // Saves unless a story, the end boss or the credits run; logs "Game autosaved at: " and the local time.
    void PerformAutoSave();
    // Drops the missing entries of the eight waste arrays, order kept.
    void CleanUpWasteArrays();

    // ---- loading ----
    // Applies the whole save to the scene, each step on its own.
    void loadFromSAVEFILE();
    void LoadCurrentLevel();
    // Restores area `level`'s collected waste (0-7) and returns how many pieces it counted.
    int loadSaveWaste(int level);
    void ResetAndLoadSavedOilGridWaste();
    void loadBoatTransform();
    void loadUpgradeLevels();
    void loadAnimalsCollected();
    void loadQuestState();
    void loadSpecialWasteCollected();
    void loadHintTriggersCollected();
    void loadVolume();
    void loadInputKeys();
    void loadBackwardsMovement();
    void loadShadowSetting();
    void loadDetailSetting();
    void loadPropulsionSetting();
    void loadFullscreenSetting();
    // Mutes the boat's wake for 0.1 s of game time (a teleported boat would otherwise leave a trail).
    eng::Routine RipplesDisableEnable();
    // Replaces collectedOilGridCells by every oily cell of the authored grid whose area is below `area`.
    // Throws std::runtime_error("source grid is missing!") without an authored grid.
    void ClearAndCollectAllOilGridCellsUpToArea(int area);

    // ---- lists by area ----
    // The waste array / collected list of area 0-7; throws std::out_of_range for another index.
    std::vector<eng::Ref<eng::GameObject>>& WasteArray(int area);
    std::vector<int>& CollectedWastePositions(int area);
    const std::string& CollectedWasteKey(int area) const;

    // ---- rules of the load, also used by tests ----
    // Whether area i's gate opens for its collected oil: 80 % of the need in area 0, 90 % elsewhere (the
    // same rule as in play).
    static bool GateOpensAt(int area, float collected, float needed);
    // Coins for one special-waste piece restored while the boat is in `currentArea`.
    static float SpecialWasteCoins(int currentArea);
    // Coins for a finished quest number (3, 5, 7), 0 for any other.
    static float QuestCoins(int quest);
    // The mixer value for a stored linear volume: 20 log10(v) dB.
    static float VolumeToDecibels(float volume);
    // What a stored volume sets on the mixer: VolumeToDecibels brought to the mixer's floor (-80 dB) when it
    // falls below it or is not a number (a silent slider gives -infinity; an edited save may hold anything).
    static float SavedVolumeToMixerDecibels(float volume);
    // Whether a stored binding path names a keyboard or gamepad control.
    static bool IsBindablePath(std::string_view path);

protected:
    std::function<eng::Routine()> FindRoutine(std::string_view name) override;

private:
    SaveStore* Store();
    BoatScript* Boat();
    eng::GameObject* BoatObject();
    // Empties every progress list and the per-area collected oil, so a second load in one scene starts from
    // nothing.
    void ClearProgress();
    // The stored area, checked: 0-7, else logged and 0.
    int StoredCurrentLevel();
    // The stored level of an upgrade, checked: -1..kMaxUpgradeLevel, else logged and 0.
    int StoredUpgradeLevel(const std::string& key);
    // The station that sells the upgrade named `kind` ("Speed", "Tank", "Collector"): the scene's station of
    // that name, else upgradeStationScript.
    UpgradeStation* StationFor(std::string_view kind);
    // Runs one load step; an error is logged with the step's name and the load goes on.
    void RunLoadStep(const char* name, const std::function<void()>& step);
    std::vector<int>* IntListByCode(int code);
    const std::string* IntListKeyByCode(int code) const;
    // Hides one child (by index path) of a quest giver; a missing one is logged.
    void HideQuestChild(int npc, std::initializer_list<int> path);
};
