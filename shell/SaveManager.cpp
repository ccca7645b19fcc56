/*
 * Holds a game's progress as lists of indices and cells, writes it to a key-value store and
 * rebuilds the scene from it. Gameplay appends through the Record methods; saveToSAVEFILE writes
 * the lists with the boat's pose, upgrade levels and settings, and loadFromSAVEFILE empties the
 * lists and replays the keys step by step. Coins are not stored: a load sets them to zero and adds
 * the worth of what it restores, so the area must be loaded before the steps that pay by area.
 * Start runs the first load; an area start rewrites the lists, saves and loads again.
 */
#include "shell/SaveManager.h"

#include "common/LoadedSaveEvent.h"
#include "engine/audio/AudioMixer.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "engine/input/InputControlPath.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Clock.h"
#include "engine/ui/Image.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/GameHooks.h"
#include "gameplay/HelicopterScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/QuestScript.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WorldGrid.h"
#include "input/InputManager.h"
#include "shell/CustomSaveSystem.h"
#include "shell/SaveKeys.h"
#include "shell/SaveListText.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Default passed to GetFloat for a key that exists, so that a value that cannot be given as a
// number is noticed and not taken for a position.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// An index outside the list gives null, which SetActive below ignores, so the two can be chained
// without a check between them.
template <class T>
T* At(const std::vector<eng::Ref<T>>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

void SetActive(eng::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

// The three actions whose bindings the save game keeps, with the keys of binding 0 and binding 1.
struct SavedBinding {
    // A pointer to the accessor, not to an action: the table can be constexpr, and the action is
    // looked up only once an InputActions object is at hand.
    eng::InputAction& (InputActions::PlayerActions::*action)() const;
    int binding;
    const char* key;
};
// Saving and loading both walk this table, so a row added here is handled by both.
// kUseKeyController holds the gamepad binding of Upgrade; the key strings are what existing saves
// contain, so changing one loses that binding.
constexpr SavedBinding kSavedBindings[] = {
    {&InputActions::PlayerActions::Upgrade, 0, savekeys::kUpgradeKeyKBM},
    {&InputActions::PlayerActions::Spray, 0, savekeys::kSprayKeyKBM},
    {&InputActions::PlayerActions::Magnet, 0, savekeys::kMagnetKeyKBM},
    {&InputActions::PlayerActions::Upgrade, 1, savekeys::kUseKeyController},
    {&InputActions::PlayerActions::Spray, 1, savekeys::kSprayKeyController},
    {&InputActions::PlayerActions::Magnet, 1, savekeys::kMagnetController},
};

std::string LocalDateTime() {
    const std::time_t now = static_cast<std::time_t>(eng::UnixSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Lifecycle

void SaveManager::Awake() {
    // Set in Awake, ahead of Start. A later manager that wakes replaces the earlier one here.
    Instance = this;
}

// Lets the ripple routine be found by its name; other names go to the base class. The returned
// function holds a bare this, so it must not be called after the manager is gone.
std::function<eng::Routine()> SaveManager::FindRoutine(std::string_view name) {
    if (name == "RipplesDisableEnable") return [this] { return RipplesDisableEnable(); };
    return Behaviour::FindRoutine(name);
}

// The order of the steps counts: the full-clean inventory must come after the load has switched
// off collected waste, and listeners are told last, when the volumes and the area are already in
// place.
void SaveManager::Start() {
    // 1. The store beside this component, and the boat's object.
    saveSystem = GetComponent<CustomSaveSystem>();
    // Takes the object from the boat script when there is one; otherwise the value already in the
    // field stays.
    if (BoatScript* b = boatScript.get()) boat = b->gameObject();
    SaveStore* store = Store();
    // A scene without a store plays as a new game that is never saved.
    if (!store)
        eng::Log::Warning("The save manager has no save store on its object; nothing is saved or loaded.",
                          gameObject());

    if (store) {
        // The start-up's writes reach the file together, once the load has run.
        SaveStore::Batch batch(*store);
        // 2. The game scene has been started; 3. a new game or area skip is no longer pending.
        store->SetInt(savekeys::kHasLaunchedGame, 1);
        store->DeleteKey(savekeys::kSelectedLevel);

        // 4. A saved game: the boat leaves the story's rig, the story is skipped, and the save is applied.
        if (store->HasKey(savekeys::kXPosition)) {
            // Detached before the story is switched off: a boat still below the story object would
            // go inactive with it.
            if (eng::GameObject* b = BoatObject()) b->transform()->SetParent(nullptr, true);
            SetActive(story.get(), false);
            // Read from the store because the level manager gets its area only in the load that
            // follows. An invalid stored area reads as 0 and so leaves the cut scene alone.
            if (StoredCurrentLevel() >= 4) SetActive(middleCutScene.get(), false);
            // This opens a second Batch on the same store while the one above is still open, so
            // Batch has to allow nesting.
            loadFromSAVEFILE();
        }
        // A failed write is only logged: the loaded state is already in the scene, and the
        // remaining start-up steps must still run.
        try {
            batch.Commit();
        } catch (const std::exception& e) {
            eng::Log::Error(fmt::format("Could not write the save file: {}", e.what()), gameObject());
        }
    }

    // 5. The full-clean inventory, of the waste that is left after the load.
    try {
        if (FullCleanChecker* checker = FullCleanChecker::instance.get())
            checker->FindAndCountRelevantWaste();
    } catch (const std::exception& e) {
        eng::Log::Error(fmt::format("The full-clean inventory failed: {}", e.what()), gameObject());
    }

    // 6. Without a running story the boat drives on its own.
    if (!story || !story->activeInHierarchy()) {
        // After a load the boat has no parent any more, so this matters for a new game in a scene
        // whose story is absent or inactive.
        eng::GameObject* b = BoatObject();
        if (b && b->transform()->parent()) b->transform()->SetParent(nullptr, true);
    }

    // 7. Tell the listeners (the music) that the save is in place.
    LoadedSaveEvent::Trigger(saveSystem.get());
}

// Hands the members to the visitor under their own names. The store keys are among them, which is
// why the methods below take a key from its member where one exists and not from the savekeys
// constant.
void SaveManager::Fields(eng::FieldVisitor& v) {
    v.Field("saveSystem", saveSystem);
    v.Field("boat", boat);
    v.Field("ripples", ripples);
    v.Field("boatScript", boatScript);
    v.Field("levelManagerScript", levelManagerScript);
    v.Field("upgradeStationScript", upgradeStationScript);
    v.Field("uIManager", uIManager);
    v.Field("story", story);
    v.Field("middleCutScene", middleCutScene);
    v.Field("allWasteLvl1", allWasteLvl1);
    v.Field("collectedWasteArrayPositionsLvl1", collectedWasteArrayPositionsLvl1);
    v.Field("allWasteLvl2", allWasteLvl2);
    v.Field("collectedWasteArrayPositionsLvl2", collectedWasteArrayPositionsLvl2);
    v.Field("allWasteLvl3", allWasteLvl3);
    v.Field("collectedWasteArrayPositionsLvl3", collectedWasteArrayPositionsLvl3);
    v.Field("allWasteLvl4", allWasteLvl4);
    v.Field("collectedWasteArrayPositionsLvl4", collectedWasteArrayPositionsLvl4);
    v.Field("allWasteLvl5", allWasteLvl5);
    v.Field("collectedWasteArrayPositionsLvl5", collectedWasteArrayPositionsLvl5);
    v.Field("allWasteLvl6", allWasteLvl6);
    v.Field("collectedWasteArrayPositionsLvl6", collectedWasteArrayPositionsLvl6);
    v.Field("allWasteLvl7", allWasteLvl7);
    v.Field("collectedWasteArrayPositionsLvl7", collectedWasteArrayPositionsLvl7);
    v.Field("allWasteLvl8", allWasteLvl8);
    v.Field("collectedWasteArrayPositionsLvl8", collectedWasteArrayPositionsLvl8);
    v.Field("collectedOilGridCells", collectedOilGridCells);
    v.Field("animals", animals);
    v.Field("animalsProgressUI", animalsProgressUI);
    v.Field("animalsCollected", animalsCollected);
    v.Field("playerPrefsKeyCollectedAnimals", playerPrefsKeyCollectedAnimals);
    v.Field("questNPCs", questNPCs);
    v.Field("questsCompleted", questsCompleted);
    v.Field("playerPrefsKeyQuestState", playerPrefsKeyQuestState);
    v.Field("specialWaste", specialWaste);
    v.Field("specialWasteCollected", specialWasteCollected);
    v.Field("playerPrefsKeySpecialWasteCollected", playerPrefsKeySpecialWasteCollected);
    v.Field("hintTriggers", hintTriggers);
    v.Field("hintTriggersCollected", hintTriggersCollected);
    v.Field("playerPrefsKeyHintTriggersCollected", playerPrefsKeyHintTriggersCollected);
    v.Field("playerPrefsKeyCollectedWasteLvl1", playerPrefsKeyCollectedWasteLvl1);
    v.Field("playerPrefsKeyCollectedWasteLvl2", playerPrefsKeyCollectedWasteLvl2);
    v.Field("playerPrefsKeyCollectedWasteLvl3", playerPrefsKeyCollectedWasteLvl3);
    v.Field("playerPrefsKeyCollectedWasteLvl4", playerPrefsKeyCollectedWasteLvl4);
    v.Field("playerPrefsKeyCollectedWasteLvl5", playerPrefsKeyCollectedWasteLvl5);
    v.Field("playerPrefsKeyCollectedWasteLvl6", playerPrefsKeyCollectedWasteLvl6);
    v.Field("playerPrefsKeyCollectedWasteLvl7", playerPrefsKeyCollectedWasteLvl7);
    v.Field("playerPrefsKeyCollectedWasteLvl8", playerPrefsKeyCollectedWasteLvl8);
    v.Field("playerPrefsKeyCollectedOilGridCells", playerPrefsKeyCollectedOilGridCells);
    v.Field("playerPrefsKeyXPosition", playerPrefsKeyXPosition);
    v.Field("playerPrefsKeyZPosition", playerPrefsKeyZPosition);
    v.Field("playerPrefsKeyYRotation", playerPrefsKeyYRotation);
    v.Field("playerPrefsKeySpeedLevel", playerPrefsKeySpeedLevel);
    v.Field("playerPrefsKeyTankLevel", playerPrefsKeyTankLevel);
    v.Field("playerPrefsKeyCollectorLevel", playerPrefsKeyCollectorLevel);
    v.Field("hasLaunchedGame", hasLaunchedGame);
    v.Field("playerPrefsKeyMusicVolume", playerPrefsKeyMusicVolume);
    v.Field("playerPrefsKeySFXVolume", playerPrefsKeySFXVolume);
    v.Field("playerPrefsKeyLanguage", playerPrefsKeyLanguage);
}

// ---------------------------------------------------------------------------------------------------------------
// What gameplay records

void SaveManager::RecordAnimal(int id) {
    // Appends without checking for the same id. A repeat stays in the list, and in the count
    // AnimalsRecorded gives, until a load reads the list back through LoadIntListFromPlayerPrefs,
    // which drops it.
    animalsCollected.push_back(id);
}

std::size_t SaveManager::AnimalsRecorded() const {
    return animalsCollected.size();
}

// The cell must be in saved coordinates, which run against the texture on both axes:
// ResetAndLoadSavedOilGridWaste turns them into a texel with cellDimensions - 1 - cell.
void SaveManager::RecordOilCell(eng::Vector2Int cell) {
    collectedOilGridCells.push_back(cell);
}

// The value is used as the quest number on load, where only numbers that QuestCoins gives a reward
// for are kept.
void SaveManager::RecordQuest(int area) {
    questsCompleted.push_back(area);
}

bool SaveManager::RecordHintTrigger(const eng::GameObject* trigger) {
    // Tested first, because an empty entry in hintTriggers would otherwise match a null trigger
    // and be recorded.
    if (!trigger) return false;
    for (std::size_t i = 0; i < hintTriggers.size(); ++i) {
        if (hintTriggers[i].get() == trigger) {
            // What is saved is the position in hintTriggers, not the object. Reordering that list
            // in the scene would make existing saves point at other triggers.
            hintTriggersCollected.push_back(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Works like RecordHintTrigger, on the specialWaste list: the position found is recorded, and null
// or an object that is not listed gives false and changes nothing.
bool SaveManager::RecordSpecialWaste(const eng::GameObject* object) {
    if (!object) return false;
    for (std::size_t i = 0; i < specialWaste.size(); ++i) {
        if (specialWaste[i].get() == object) {
            specialWasteCollected.push_back(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

const std::vector<eng::Ref<eng::GameObject>>& SaveManager::WasteOfArea(int area) {
    return WasteArray(area);
}

// The index is a position in WasteArray(area) and is not checked here; a load drops those outside
// the array. An area outside 0-7 throws std::out_of_range.
void SaveManager::RecordWaste(int area, int index) {
    CollectedWastePositions(area).push_back(index);
}

eng::GameObject* SaveManager::TrackedBoat() const {
    return boat.get();
}

void SaveManager::RequestSave() {
    saveToSAVEFILE();
}

// Changes only the lists in memory and removes stored keys; the scene keeps its old look.
// SaveAndReloadForAreaStart has to follow, to write the lists and rebuild the scene from them.
void SaveManager::RewriteProgressForAreaStart(const AreaStartProgress& start) {
    // The area counts from 1 here while the lists count from 0, so area 3 means that slots 0 and 1
    // are done and slot 2 is the one being started.
    const int area = std::clamp(start.area, 1, kAreaCount);
    // 1. The stored progress goes.
    deleteAlmostAllPlayerPrefs();
    // 2. The waste of every earlier area counts as collected, that of the others not.
    for (int level = 0; level < kAreaCount; ++level) {
        std::vector<int>& collected = CollectedWastePositions(level);
        collected.clear();
        // The list has just been emptied, so the started area and the later ones begin with
        // nothing collected. For area 3 this skips slots 2 to 7.
        if (level >= area - 1) continue;
        const std::vector<eng::Ref<eng::GameObject>>& waste = WasteArray(level);
        for (std::size_t i = 0; i < waste.size(); ++i) {
            const eng::GameObject* piece = waste[i].get();
            // With leaveOilObjects set, pieces tagged "Oil" stay uncollected. An empty entry is
            // still recorded, as the test needs an object to look at.
            if (start.leaveOilObjects && piece && piece->CompareTag("Oil")) continue;
            collected.push_back(static_cast<int>(i));
        }
    }
    // 3. The grid oil of the earlier areas counts as cleaned.
    try {
        // The argument is the number of finished areas: area 1 passes 0, which collects no cell.
        // The call throws when the source grid is absent.
        ClearAndCollectAllOilGridCellsUpToArea(area - 1);
    } catch (const std::exception& e) {
        // Drops the cells of the running game, which the failed call may have left in the list, so
        // that they do not reach the new one.
        collectedOilGridCells.clear();
        eng::Log::Error(fmt::format("Start at area {}: no grid oil counts as cleaned: {}", area, e.what()),
                        gameObject());
    }
    // 4. Two animals freed per earlier area.
    animalsCollected.clear();
    // The ids run from 0: area 1 frees none, area 3 frees 0, 1, 2 and 3.
    for (int id = 0; id < 2 * (area - 1); ++id) animalsCollected.push_back(id);
    // 5. Quests, special waste and hint triggers as the area's start has them. The hint triggers are
    // replaced too: the running game's would otherwise reach the new one (and grow with every start).
    questsCompleted = start.questsCompleted;
    specialWasteCollected = start.specialWasteCollected;
    hintTriggersCollected = start.hintTriggersCollected;
}

void SaveManager::SaveAndReloadForAreaStart() {
    // Must come first: it writes the new lists and also the current upgrade levels, which the
    // block below then overwrites.
    saveToSAVEFILE();
    if (SaveStore* store = Store()) {
        SaveStore::Batch batch(*store);
        // -1 means that no upgrade was bought, so the load replays none. A 0 would not do, since
        // loadUpgradeLevels runs the first upgrade for level 0.
        for (const std::string* key :
             {&playerPrefsKeySpeedLevel, &playerPrefsKeyTankLevel, &playerPrefsKeyCollectorLevel})
            store->SetInt(*key, -1);
        batch.Commit();
    }
    // Rebuilds the scene and the coins from the lists just written. It runs after the block above,
    // whose Batch is closed by then.
    loadFromSAVEFILE();
}

// ---------------------------------------------------------------------------------------------------------------
// Access

SaveStore* SaveManager::Store() {
    // The remembered component is used when there is one; otherwise it is looked up on this object
    // and remembered, so the method also works before Start has run. Null means there is no store,
    // and callers test for it.
    if (CustomSaveSystem* s = saveSystem.get()) return s;
    if (CustomSaveSystem* s = GetComponent<CustomSaveSystem>()) {
        saveSystem = s;
        return s;
    }
    return nullptr;
}

BoatScript* SaveManager::Boat() {
    return boatScript.get();
}

// Falls back to the boat script's object when the boat field is empty, and gives null only when
// neither is there.
eng::GameObject* SaveManager::BoatObject() {
    if (eng::GameObject* b = boat.get()) return b;
    if (BoatScript* b = boatScript.get()) return b->gameObject();
    return nullptr;
}

namespace {

// Each area's waste array, collected list and store key, in area order.
using WasteList = std::vector<eng::Ref<eng::GameObject>>;
// This table and the two after it are indexed by the same area number. Their order must match, or
// the waste of one area would be stored under the key of another.
constexpr std::array<WasteList SaveManager::*, SaveManager::kAreaCount> kWasteArrays = {
    &SaveManager::allWasteLvl1, &SaveManager::allWasteLvl2, &SaveManager::allWasteLvl3,
    &SaveManager::allWasteLvl4, &SaveManager::allWasteLvl5, &SaveManager::allWasteLvl6,
    &SaveManager::allWasteLvl7, &SaveManager::allWasteLvl8};
constexpr std::array<std::vector<int> SaveManager::*, SaveManager::kAreaCount> kCollectedLists = {
    &SaveManager::collectedWasteArrayPositionsLvl1, &SaveManager::collectedWasteArrayPositionsLvl2,
    &SaveManager::collectedWasteArrayPositionsLvl3, &SaveManager::collectedWasteArrayPositionsLvl4,
    &SaveManager::collectedWasteArrayPositionsLvl5, &SaveManager::collectedWasteArrayPositionsLvl6,
    &SaveManager::collectedWasteArrayPositionsLvl7, &SaveManager::collectedWasteArrayPositionsLvl8};
constexpr std::array<std::string SaveManager::*, SaveManager::kAreaCount> kCollectedKeys = {
    &SaveManager::playerPrefsKeyCollectedWasteLvl1, &SaveManager::playerPrefsKeyCollectedWasteLvl2,
    &SaveManager::playerPrefsKeyCollectedWasteLvl3, &SaveManager::playerPrefsKeyCollectedWasteLvl4,
    &SaveManager::playerPrefsKeyCollectedWasteLvl5, &SaveManager::playerPrefsKeyCollectedWasteLvl6,
    &SaveManager::playerPrefsKeyCollectedWasteLvl7, &SaveManager::playerPrefsKeyCollectedWasteLvl8};

// The slot of an area index; throws std::out_of_range naming `what` for another index.
std::size_t AreaSlot(int area, const char* what) {
    // The exception carries the name of the table in its message. During a load RunLoadStep
    // catches it and logs it, so one bad index does not end the load.
    if (area < 0 || area >= SaveManager::kAreaCount)
        throw std::out_of_range(fmt::format("No {} for area index {}", what, area));
    return static_cast<std::size_t>(area);
}

}  // namespace

std::vector<eng::Ref<eng::GameObject>>& SaveManager::WasteArray(int area) {
    return this->*kWasteArrays[AreaSlot(area, "waste array")];
}

std::vector<int>& SaveManager::CollectedWastePositions(int area) {
    return this->*kCollectedLists[AreaSlot(area, "collected-waste list")];
}

const std::string& SaveManager::CollectedWasteKey(int area) const {
    return this->*kCollectedKeys[AreaSlot(area, "collected-waste key")];
}

// Gives one number to every index list: 0 to 7 for the waste of an area, -1 to -4 for the other
// four. SaveIntListToPlayerPrefs passes the same code here and to IntListKeyByCode, so both
// switches must agree; a difference would write one list under the key of another.
std::vector<int>* SaveManager::IntListByCode(int code) {
    if (code >= 0 && code < kAreaCount) return &CollectedWastePositions(code);
    switch (code) {
        case -1:
            return &animalsCollected;
        case -2:
            return &specialWasteCollected;
        case -3:
            return &hintTriggersCollected;
        case -4:
            return &questsCompleted;
        default:
            return nullptr;
    }
}

// The key that belongs to IntListByCode's list. A new code has to be added in both; a code known
// to only one of them gives a null, and the list is not saved.
const std::string* SaveManager::IntListKeyByCode(int code) const {
    if (code >= 0 && code < kAreaCount) return &CollectedWasteKey(code);
    switch (code) {
        case -1:
            return &playerPrefsKeyCollectedAnimals;
        case -2:
            return &playerPrefsKeySpecialWasteCollected;
        case -3:
            return &playerPrefsKeyHintTriggersCollected;
        case -4:
            return &playerPrefsKeyQuestState;
        default:
            return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saving

void SaveManager::saveToSAVEFILE() {
    // Only memory and the store are read here, and nothing in the scene changes, so a save can be
    // repeated. What is written is what the Record methods have gathered since the last load,
    // along with what that load restored.
    SaveStore* store = Store();
    if (!store) {
        eng::Log::Error("The save manager has no save store; the game is not saved.", gameObject());
        return;
    }
    // Every set below changes the table in the order given and the file is written once, at the end: a save
    // cut short anywhere leaves the whole previous save on disk, never a part of each.
    SaveStore::Batch batch(*store);
    // 1. Progress keys out.
    deleteAlmostAllPlayerPrefs();
    // 2. The area.
    saveCurrentLevel();
    // 3. The waste of the eight areas.
    for (int level = 0; level < kAreaCount; ++level) SaveIntListToPlayerPrefs(level);
    // 4. The cleaned cells (the key was just removed, so the text is exactly the list).
    SaveVector2IntList(playerPrefsKeyCollectedOilGridCells, collectedOilGridCells);
    // 5. The boat's pose; 6. the upgrade levels.
    saveBoatTransform();
    // The levels come from static members of UpgradeStation, so no particular station has to be at
    // hand.
    saveUpgradeLevels();
    // 7. Animals, quests, special waste, hint triggers.
    saveAnimalsCollected();
    saveQuestState(0);
    saveSpecialWasteCollected();
    saveHintTriggersCollected();
    // 8. Volumes; 9. key bindings; 10. options.
    saveVolume();
    saveInputKeys();
    saveBackwardsMovement();
    saveShadowSetting();
    saveDetailSetting();
    savePropulsionSetting();
    saveFullscreenSetting();
    // Commit is the point where the save reaches the file. There is no catch here, so a failure to
    // write goes on to the caller, and PerformAutoSave then logs no success.
    batch.Commit();
}

void SaveManager::deleteAlmostAllPlayerPrefs() {
    SaveStore* store = Store();
    if (!store) return;
    // kCurrentLevel is left out on purpose of the list's users: saveCurrentLevel may have to read
    // it back when there is no level manager. Volumes, key bindings and options are not here
    // either, so they outlive an area start.
    const std::string keys[] = {playerPrefsKeyCollectedAnimals,
                                playerPrefsKeySpecialWasteCollected,
                                playerPrefsKeyHintTriggersCollected,
                                playerPrefsKeyCollectedWasteLvl1,
                                playerPrefsKeyCollectedWasteLvl2,
                                playerPrefsKeyCollectedWasteLvl3,
                                playerPrefsKeyCollectedWasteLvl4,
                                playerPrefsKeyCollectedWasteLvl5,
                                playerPrefsKeyCollectedWasteLvl6,
                                playerPrefsKeyCollectedWasteLvl7,
                                playerPrefsKeyCollectedWasteLvl8,
                                playerPrefsKeyCollectedOilGridCells,
                                playerPrefsKeyXPosition,
                                playerPrefsKeyZPosition,
                                playerPrefsKeyYRotation,
                                playerPrefsKeySpeedLevel,
                                playerPrefsKeyTankLevel,
                                playerPrefsKeyCollectorLevel,
                                playerPrefsKeyQuestState,
                                hasLaunchedGame,
                                savekeys::kSelectedLevel};
    for (const std::string& key : keys) store->DeleteKey(key);
    // Also runs inside the Batch of saveToSAVEFILE. There the file must not be written yet, or for
    // a moment it would hold a save without progress.
    store->Save();
}

void SaveManager::SaveIntListToPlayerPrefs(int level) {
    SaveStore* store = Store();
    const std::vector<int>* list = IntListByCode(level);
    const std::string* key = IntListKeyByCode(level);
    // A code without a list or key is skipped in silence, just like a manager without a store.
    if (!store || !list || !key) return;
    store->SetString(*key, savelist::IntListString(*list));
}

void SaveManager::SaveVector2IntList(const std::string& key, const std::vector<eng::Vector2Int>& list) {
    SaveStore* store = Store();
    if (!store) return;
    // Appends to what the key holds; a full save removed the key first, so there is nothing to copy.
    std::string text = store->GetString(key, "");
    // Joining two texts needs no separator, because each cell brings its own closing comma: "4;9,"
    // and "5;9," make "4;9,5;9,".
    text += savelist::CellListString(list);
    store->SetString(key, text);
}

std::vector<int> SaveManager::LoadIntListFromPlayerPrefs(const std::string& key) {
    SaveStore* store = Store();
    if (!store) return {};
    // Pieces that are not numbers are dropped without a message. The range is not checked here, as
    // only the caller knows which array the indices belong to.
    std::vector<int> values = savelist::ParseIntListString(store->GetString(key, ""));
    // An index names one object: listed twice (an edited or damaged save), it still counts once.
    if (const size_t repeats = savelist::DropRepeats(values); repeats > 0) {
        eng::Log::Warning(fmt::format("Saved \"{}\" lists {} entries more than once; each counts once.", key,
                                      savelist::GroupedCount(repeats)),
                          gameObject());
    }
    return values;
}

// The strict reader: it throws at the first bad piece and leaves repeats in. Loading the oil cells
// takes the skipping reader instead.
std::vector<eng::Vector2Int> SaveManager::LoadVector2IntList(const std::string& key) {
    SaveStore* store = Store();
    if (!store) return {};
    return savelist::ParseCellListString(store->GetString(key, ""));
}

void SaveManager::saveCurrentLevel() {
    SaveStore* store = Store();
    if (!store) return;
    // Without an area manager the stored area is written back unchanged.
    const LevelManager* levels = levelManagerScript.get();
    // StoredCurrentLevel replaces a number that is not an area with 0, so without a level manager
    // a valid area is kept and an invalid one becomes 0.
    store->SetInt(savekeys::kCurrentLevel, levels ? levels->currentLevel : StoredCurrentLevel());
}

void SaveManager::saveBoatTransform() {
    SaveStore* store = Store();
    eng::GameObject* b = BoatObject();
    if (!store) return;
    if (!b) {
        eng::Log::Warning("The save manager has no boat; its position is not saved.", gameObject());
        return;
    }
    const eng::Vector3 position = b->transform()->position();
    // This key is also the mark of a saved game: Start loads only when it exists. The height is
    // not stored, and a load keeps the one the boat has in the scene.
    store->SetFloat(playerPrefsKeyXPosition, position.x);
    store->SetFloat(playerPrefsKeyZPosition, position.z);
    store->SetFloat(playerPrefsKeyYRotation, b->transform()->eulerAngles().y);
}

void SaveManager::saveUpgradeLevels() {
    SaveStore* store = Store();
    if (!store) return;
    store->SetInt(playerPrefsKeySpeedLevel, UpgradeStation::speedLevel);
    store->SetInt(playerPrefsKeyTankLevel, UpgradeStation::tankLevel);
    store->SetInt(playerPrefsKeyCollectorLevel, UpgradeStation::collectorLevel);
}

void SaveManager::saveVolume() {
    SaveStore* store = Store();
    if (!store) return;
    // A volume never set (first start without the options) is full volume, not silence.
    store->SetFloat(playerPrefsKeyMusicVolume, store->GetFloat(playerPrefsKeyMusicVolume, 1.0f));
    store->SetFloat(playerPrefsKeySFXVolume, store->GetFloat(playerPrefsKeySFXVolume, 1.0f));
}

void SaveManager::saveInputKeys() {
    SaveStore* store = Store();
    if (!store) return;
    for (const SavedBinding& saved : kSavedBindings) {
        // Starts from the stored path, so that it is written back unchanged when there are no
        // input actions yet or the action has fewer bindings than the table asks for.
        std::string path = store->GetString(saved.key, "");
        if (InputActions* actions = InputManager::inputActions) {
            auto player = actions->Player();
            eng::InputAction& action = (player.*saved.action)();
            const auto bindings = action.bindings();
            if (static_cast<size_t>(saved.binding) < bindings.size())
                path = bindings[static_cast<size_t>(saved.binding)].effectivePath();
        }
        store->SetString(saved.key, path);
    }
}

void SaveManager::saveBackwardsMovement() {
    SaveStore* store = Store();
    if (!store) return;
    // Without a boat the stored choice is written back, with 0 for a key that does not exist.
    const BoatScript* b = Boat();
    store->SetInt(savekeys::kBackwardsMovement,
                  b ? (b->reverseBackwards ? 1 : 0) : store->GetInt(savekeys::kBackwardsMovement, 0));
}

void SaveManager::saveShadowSetting() {
    // The menus hold the current value, so it is asked for through the hook; the same goes for
    // details and full screen below.
    if (SaveStore* store = Store()) store->SetInt(savekeys::kShadows, GameHooks::MenuShadows(uIManager));
}

void SaveManager::saveDetailSetting() {
    if (SaveStore* store = Store()) store->SetInt(savekeys::kDetails, GameHooks::MenuDetails(uIManager));
}

void SaveManager::savePropulsionSetting() {
    SaveStore* store = Store();
    if (!store) return;
    const BoatScript* b = Boat();
    store->SetInt(savekeys::kPropulsion,
                  b ? (b->holdPropulsion() ? 1 : 0) : store->GetInt(savekeys::kPropulsion, 1));
}

void SaveManager::saveFullscreenSetting() {
    if (SaveStore* store = Store())
        store->SetInt(savekeys::kFullscreen, GameHooks::MenuFullscreen(uIManager) ? 1 : 0);
}

void SaveManager::saveAnimalsCollected() {
    SaveIntListToPlayerPrefs(-1);
}

// The argument has no effect: the whole list of finished quests is written each time.
void SaveManager::saveQuestState(int /*area*/) {
    SaveIntListToPlayerPrefs(-4);
}

void SaveManager::saveSpecialWasteCollected() {
    SaveIntListToPlayerPrefs(-2);
}

void SaveManager::saveHintTriggersCollected() {
    SaveIntListToPlayerPrefs(-3);
}

void SaveManager::PerformAutoSave() {
    // While the hook reports one of these scenes, the autosave is dropped and not put off; the
    // caller has to ask again later.
    if (GameHooks::StoryBossOrCreditsRunning(uIManager)) return;
    saveToSAVEFILE();
    eng::Log::Info("Game autosaved at: " + LocalDateTime(), gameObject());
}

void SaveManager::CleanUpWasteArrays() {
    // Removes empty entries, which moves the later ones forward: with the second of three entries
    // empty, the third goes from index 2 to 1. Saved and recorded indices are positions in these
    // arrays, so this may run only while no index of the old order is in use.
    for (int area = 0; area < kAreaCount; ++area) {
        std::vector<eng::Ref<eng::GameObject>>& list = WasteArray(area);
        std::vector<eng::Ref<eng::GameObject>> kept;
        kept.reserve(list.size());
        for (const auto& entry : list) {
            if (entry) kept.push_back(entry);
        }
        list = std::move(kept);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Loading

void SaveManager::RunLoadStep(const char* name, const std::function<void()>& step) {
    // Keeps one failing part of a load from stopping the others. What the step did before it threw
    // stays done. It can be nested, as the waste step does for each area.
    try {
        step();
    } catch (const std::exception& e) {
        eng::Log::Error(fmt::format("Loading the saved {} failed: {}", name, e.what()), gameObject());
    }
}

void SaveManager::ClearProgress() {
    for (int area = 0; area < kAreaCount; ++area) CollectedWastePositions(area).clear();
    collectedOilGridCells.clear();
    animalsCollected.clear();
    questsCompleted.clear();
    specialWasteCollected.clear();
    hintTriggersCollected.clear();
    // Sets the amounts to zero but keeps the size, because later steps test an area against that
    // size before adding to it.
    if (BoatScript* b = Boat()) std::fill(b->testOilCollected.begin(), b->testOilCollected.end(), 0.0f);
}

// Gives 0 without a store, without the key or for a number outside 0-7, so the result can be used
// directly as an index into tables of eight areas.
int SaveManager::StoredCurrentLevel() {
    SaveStore* store = Store();
    if (!store) return 0;
    const int level = store->GetInt(savekeys::kCurrentLevel, 0);
    if (level < 0 || level >= kAreaCount) {
        eng::Log::Error(fmt::format("Saved area {} is not an area (0-7); starting in the first area.", level),
                        gameObject());
        return 0;
    }
    return level;
}

int SaveManager::StoredUpgradeLevel(const std::string& key) {
    SaveStore* store = Store();
    if (!store) return 0;
    const int level = store->GetInt(key, 0);
    // The limit also bounds the replay, which runs once for each level up to the stored one; a
    // huge number from an edited file would otherwise loop that long. The result for such a number
    // is 0, the same as for an absent key.
    if (level < -1 || level > kMaxUpgradeLevel) {
        eng::Log::Error(fmt::format("Saved \"{}\" {} is outside -1..{}; treated as not saved.", key, level,
                                    kMaxUpgradeLevel),
                        gameObject());
        return 0;
    }
    return level;
}

void SaveManager::loadFromSAVEFILE() {
    // Whatever the rebuild stores reaches the file in one write at its end.
    std::optional<SaveStore::Batch> batch;
    // The Batch needs a store, hence the optional. Without a store the load still goes on: the
    // lists are emptied and the steps that read keys do nothing.
    if (SaveStore* store = Store()) batch.emplace(*store);
    // Start from nothing, so a second load in the same scene does not count anything twice.
    ClearProgress();
    // The boat is about to jump: no wake trail.
    RunLoadStep("ripples", [this] {
        // The routine is started only on an active object. It first sets the wake to nothing,
        // which has to happen before the boat step moves the boat.
        if (gameObject()->activeInHierarchy()) StartRoutine(RipplesDisableEnable());
    });
    // The area; coins are rebuilt from here on.
    RunLoadStep("area", [this] { LoadCurrentLevel(); });
    // Must come before the steps for waste, oil cells, quests and special waste, which all add to
    // it. The area is already set by now, because loadSpecialWasteCollected pays by it.
    UpgradeStation::coins = 0.0f;
    // Collected waste of every area.
    RunLoadStep("waste", [this] {
        int counted = 0;
        for (int level = 0; level < kAreaCount; ++level) {
            // Each area is a step of its own, so an area that fails is logged under its key and
            // the remaining ones are still restored.
            RunLoadStep(CollectedWasteKey(level).c_str(), [&] { counted += loadSaveWaste(level); });
        }
        // The recycling tank shows the restored waste once; the boat is not in the delivery zone.
        if (BoatScript* b = Boat()) b->inDelivery = false;
        if (LevelManager* levels = levelManagerScript.get();
            levels && counted > 0 && levels->isActiveAndEnabled())
            levels->fillUpRCTank();
    });
    // Cleaned oil cells.
    RunLoadStep("oil cells", [this] { ResetAndLoadSavedOilGridWaste(); });
    // Pose, upgrades, animals, quests, special waste, hint triggers.
    RunLoadStep("boat position", [this] { loadBoatTransform(); });
    RunLoadStep("upgrades", [this] { loadUpgradeLevels(); });
    RunLoadStep("animals", [this] { loadAnimalsCollected(); });
    RunLoadStep("quests", [this] { loadQuestState(); });
    RunLoadStep("special waste", [this] { loadSpecialWasteCollected(); });
    RunLoadStep("hint triggers", [this] { loadHintTriggersCollected(); });
    // Volumes, key bindings, options.
    RunLoadStep("volumes", [this] { loadVolume(); });
    RunLoadStep("key bindings", [this] { loadInputKeys(); });
    RunLoadStep("backwards movement", [this] { loadBackwardsMovement(); });
    RunLoadStep("shadow setting", [this] { loadShadowSetting(); });
    RunLoadStep("detail setting", [this] { loadDetailSetting(); });
    RunLoadStep("propulsion setting", [this] { loadPropulsionSetting(); });
    RunLoadStep("fullscreen setting", [this] { loadFullscreenSetting(); });
    // Gates of areas whose oil reached the opening share, with the rule of play.
    RunLoadStep("gates", [this] {
        // Has to follow the waste and oil-cell steps, since both add to testOilCollected and the
        // gates are judged by the sum.
        LevelManager* levels = levelManagerScript.get();
        BoatScript* b = Boat();
        if (!levels || !b) return;
        for (int i = 0; i < kAreaCount; ++i) {
            if (static_cast<size_t>(i) >= b->testOilCollected.size()) break;
            if (GateOpensAt(i, b->testOilCollected[static_cast<size_t>(i)],
                            static_cast<float>(levels->neededOil[static_cast<size_t>(i)])))
                SetActive(At(levels->barriers, i), false);
        }
    });
    // Waste of the current area and the next two.
    RunLoadStep("waste areas", [this] {
        LevelManager* levels = levelManagerScript.get();
        if (!levels) return;
        // The loop starts at area 0, so earlier areas are switched on as well. With current area 2
        // it covers 0 to 4; with 6 the limit is min(8, 7), the last area.
        const int last = std::min(levels->currentLevel + 2, kAreaCount - 1);
        for (int i = 0; i <= last; ++i) SetActive(At(levels->wasteAreas, i), true);
    });
    // Ends the Batch opened at the top; when Start is the caller, this one lies inside Start's
    // own.
    if (batch) batch->Commit();
}

void SaveManager::LoadCurrentLevel() {
    const int level = StoredCurrentLevel();
    LevelManager* levels = levelManagerScript.get();
    if (!levels) return;
    // StoredCurrentLevel gives only 0-7, so the level fits neededOil, whose entry becomes the
    // amount the boat still has to reach.
    levels->currentLevel = level;
    if (BoatScript* b = Boat())
        b->currentNeeded = static_cast<float>(levels->neededOil[static_cast<size_t>(level)]);
}

int SaveManager::loadSaveWaste(int level) {
    std::vector<eng::Ref<eng::GameObject>>& waste = WasteArray(level);
    std::vector<int>& collected = CollectedWastePositions(level);
    BoatScript* b = Boat();
    int counted = 0;
    for (int v : LoadIntListFromPlayerPrefs(CollectedWasteKey(level))) {
        // An index beyond the array, as after the scene lost some waste, is left out of the list
        // too, so the next save no longer contains it.
        if (v < 0 || static_cast<size_t>(v) >= waste.size()) continue;
        collected.push_back(v);
        SetActive(waste[static_cast<size_t>(v)].get(), false);
        // A piece of waste counts as 1 towards its area's oil, the same total that the cleaned
        // grid cells add to and the gates are tested against.
        if (b && static_cast<size_t>(level) < b->testOilCollected.size())
            b->testOilCollected[static_cast<size_t>(level)] += 1.0f;
        ++counted;
    }
    // Each piece restored is worth a quarter coin, so 8 pieces give 2 coins. The count is returned
    // so that the caller can fill the tank once for all areas.
    UpgradeStation::coins += 0.25f * static_cast<float>(counted);
    return counted;
}

void SaveManager::ResetAndLoadSavedOilGridWaste() {
    // 1. The saved cells; a bad piece is reported and skipped, the good cells around it are kept.
    SaveStore* store = Store();
    if (!store) return;
    // A broken or repeated list is reported in a few lines, however long it is; a cell listed twice counts
    // once.
    savelist::RepeatedMessages badPieces;
    std::vector<std::string> shown;
    // The reader keeps only the first three messages in shown and counts the rest, so what follows
    // logs at most four lines for a broken list.
    std::vector<eng::Vector2Int> cells = savelist::ParseCellListStringSkippingBad(
        store->GetString(playerPrefsKeyCollectedOilGridCells, ""), badPieces, shown);
    for (const std::string& problem : shown) eng::Log::Error(problem, gameObject());
    if (badPieces.hidden() > 0) eng::Log::Error(badPieces.MoreText(), gameObject());
    if (const size_t repeats = savelist::DropRepeats(cells); repeats > 0) {
        eng::Log::Warning(fmt::format("Saved \"{}\" lists {} cells more than once; each counts once.",
                                      playerPrefsKeyCollectedOilGridCells, savelist::GroupedCount(repeats)),
                          gameObject());
    }
    savelist::RepeatedMessages outsideAreas;
    savelist::RepeatedMessages outsideGrid;

    // 2. A fresh working grid from the authored one.
    OilGridManager* manager = OilGridManager::instance.get();
    // Needed on every load: the loop below clears oil in the working texture, and a second load
    // must not start from cells cleared by the first. The grid is fetched only after this call for
    // the same reason.
    if (manager) manager->InstantiateOilGrid();
    WorldGrid* working = manager ? manager->grid.get() : nullptr;
    eng::Texture2D* texture = working && working->data ? working->data->texture.get() : nullptr;
    // The authored grid decides the value of a cell, then the working one; with neither, a cell
    // counts as 1.
    const float oilValuePerCell = manager && manager->sourceGrid
                                      ? manager->sourceGrid->oilValuePerCell
                                      : (working ? working->oilValuePerCell : 1.0f);
    BoatScript* b = Boat();
    if (!texture) {
        // Without a grid the cells still pay and stay listed, so the next save keeps them.
        eng::Log::Error("oil grid has not been instantiated yet!", gameObject());
        for (const eng::Vector2Int& cell : cells) {
            UpgradeStation::coins += oilValuePerCell * 0.25f;
            collectedOilGridCells.push_back(cell);
        }
        return;
    }

    // 3. Clear each saved cell's oil and credit it.
    const int w = texture->width();
    const int h = texture->height();
    const eng::Vector2Int dims = working->data->cellDimensions;
    std::span<eng::Color32> texels = texture->GetPixelData32();
    for (const eng::Vector2Int& cell : cells) {
        // Both sizes are tested: the texture's, and the grid's, which keeps the mirrored
        // coordinates below from going negative.
        const bool inside =
            cell.x >= 0 && cell.x < w && cell.y >= 0 && cell.y < h && cell.x < dims.x && cell.y < dims.y;
        if (inside) {
            // Saved cells run against the texture on both axes. With cellDimensions.x of 100,
            // saved x 4 is texel column 95. ClearAndCollectAllOilGridCellsUpToArea makes the same
            // turn the other way, so the two must change together.
            const size_t index = OilGridTexel::TexelIndex(dims.x - 1 - cell.x, dims.y - 1 - cell.y, w);
            eng::Color32& texel = texels[index];
            // The area of a texel is decoded from its green channel; the red one is what gets
            // cleared below.
            const int area = OilGridTexel::DecodeArea(texel.g);
            if (b && area >= 0 && static_cast<size_t>(area) < b->testOilCollected.size()) {
                b->testOilCollected[static_cast<size_t>(area)] += oilValuePerCell;
            } else if (outsideAreas.Take()) {
                eng::Log::Error(
                    "Saved cell area index out of bounds of known areas. Will skip adding water progress, "
                    "but will "
                    "still add coins.",
                    gameObject());
            }
            texel.r = 0;
        } else if (outsideGrid.Take()) {
            eng::Log::Error(
                "Saved cell out of bounds of current oil grid. Will skip loading this cell, but will still "
                "add "
                "coins.",
                gameObject());
        }
        // Runs for cells outside the grid as well: they pay a quarter of the cell value and stay
        // in the list, so the next save still has them.
        UpgradeStation::coins += oilValuePerCell * 0.25f;
        collectedOilGridCells.push_back(cell);
    }
    if (outsideAreas.hidden() > 0) eng::Log::Error(outsideAreas.MoreText(), gameObject());
    if (outsideGrid.hidden() > 0) eng::Log::Error(outsideGrid.MoreText(), gameObject());

    // 4. Upload and let the drawn oil follow.
    texture->Apply();
    // The manager cannot be null here, since the texture was reached through it and the method has
    // returned already when there was none.
    manager->UpdateRenderTexture(manager->slurpFadeTime);
}

void SaveManager::loadBoatTransform() {
    SaveStore* store = Store();
    eng::GameObject* b = BoatObject();
    if (!store || !b) return;
    // A value that is there but not a finite number (an edited file) leaves the pose alone; a missing one
    // counts as 0.
    auto read = [&](const std::string& key) {
        // HasKey splits the two cases: an absent key gives 0, while a key whose value cannot be
        // read gives the NaN that the test below rejects.
        return store->HasKey(key) ? store->GetFloat(key, kNaN) : 0.0f;
    };
    const float x = read(playerPrefsKeyXPosition);
    const float z = read(playerPrefsKeyZPosition);
    const float yaw = read(playerPrefsKeyYRotation);
    // All three values are tested before any is used, so the boat is not moved to a new place with
    // an old heading or the reverse.
    if (!std::isfinite(x) || !std::isfinite(z) || !std::isfinite(yaw)) {
        eng::Log::Error("The saved boat position is not a number; the boat stays where it is.", gameObject());
        return;
    }
    eng::Transform* t = b->transform();
    const eng::Vector3 position = t->position();
    const eng::Vector3 euler = t->eulerAngles();
    // Only x, z and the turn about y come from the save; the height and the other two angles stay
    // as they are in the scene.
    t->SetPosition({x, position.y, z});
    t->SetEulerAngles({euler.x, yaw, euler.z});
}

// Prefers the assigned station when its name fits, then searches for one with that name. If none
// has it, the assigned station is returned although its name differs, and that may be null.
UpgradeStation* SaveManager::StationFor(std::string_view kind) {
    UpgradeStation* fallback = upgradeStationScript.get();
    if (fallback && fallback->upgradeStationName == kind) return fallback;
    for (UpgradeStation* station : eng::Object::FindObjectsOfType<UpgradeStation>(true)) {
        if (station->upgradeStationName == kind) return station;
    }
    return fallback;
}

void SaveManager::loadUpgradeLevels() {
    const int speed = StoredUpgradeLevel(playerPrefsKeySpeedLevel);
    const int tank = StoredUpgradeLevel(playerPrefsKeyTankLevel);
    const int collector = StoredUpgradeLevel(playerPrefsKeyCollectorLevel);
    // Each kind through the station that sells it, so the replay grows the same parts a purchase grows.
    struct Replay {
        const char* kind;
        int level;
        const char* line;
        void (UpgradeStation::*run)();
    };
    const Replay replays[] = {
        {"Speed", speed, "loadUpgradeSpeed called from savemanager", &UpgradeStation::loadUpgradeSpeed},
        {"Tank", tank, "loadUpgradeTank called from savemanager", &UpgradeStation::loadUpgradeTank},
        {"Collector", collector, "loadUpgradeCollector called from savemanager",
         &UpgradeStation::loadUpgradeCollector},
    };
    for (const Replay& replay : replays) {
        // -1 stands for no upgrade bought, so there is nothing to replay.
        if (replay.level < 0) continue;
        UpgradeStation* station = StationFor(replay.kind);
        if (!station) {
            eng::Log::Error(
                fmt::format("The save manager has no upgrade station; {} upgrades are not restored.",
                            replay.kind),
                gameObject());
            continue;
        }
        // Levels count from 0, so the loop includes the stored level: 0 runs the upgrade once and
        // 2 runs it three times.
        for (int i = 0; i <= replay.level; ++i) {
            eng::Log::Info(replay.line, gameObject());
            (station->*replay.run)();
        }
    }
}

void SaveManager::loadAnimalsCollected() {
    // A freed animal stays freed whether or not the scene has a progress icon for it.
    for (int v : LoadIntListFromPlayerPrefs(playerPrefsKeyCollectedAnimals)) {
        if (v < 0 || static_cast<size_t>(v) >= animals.size()) continue;
        animalsCollected.push_back(v);
        SetActive(animals[static_cast<size_t>(v)].get(), false);
        // The icon list may be shorter than the animal list, so it is tested by itself, after the
        // animal has been recorded and hidden.
        if (static_cast<size_t>(v) >= animalsProgressUI.size()) continue;
        if (eng::Image* icon = animalsProgressUI[static_cast<size_t>(v)].get())
            icon->color = eng::Color(1.0f, 1.0f, kFreedAnimalBlue, 1.0f);
    }
}

// The path gives a child index for each level below the giver: {1, 0, 1} is the second child, then
// its first child, then that one's second. If a level has too few children, a warning is logged
// and nothing is hidden. An empty path would hide the giver itself.
void SaveManager::HideQuestChild(int npc, std::initializer_list<int> path) {
    eng::GameObject* giver = At(questNPCs, npc);
    if (!giver) {
        eng::Log::Warning(fmt::format("Quest giver {} is missing; its markers stay.", npc), gameObject());
        return;
    }
    eng::Transform* t = giver->transform();
    for (int index : path) {
        if (index >= t->childCount()) {
            eng::Log::Warning(fmt::format("Quest giver {} lacks a marker object; it stays.", npc),
                              gameObject());
            return;
        }
        t = t->GetChild(index);
    }
    t->gameObject()->SetActive(false);
}

void SaveManager::loadQuestState() {
    for (int v : LoadIntListFromPlayerPrefs(playerPrefsKeyQuestState)) {
        // A reward of 0 marks a number that is no quest, which is then neither kept nor paid. This
        // also means that the last branch below sees only numbers with a reward.
        if (QuestCoins(v) == 0.0f) continue;
        questsCompleted.push_back(v);
        UpgradeStation::coins += QuestCoins(v);
        // Quest 3 belongs to giver 0, quest 5 to giver 1, and any other quest with a reward to
        // giver 2. The paths follow how the children of each giver are arranged, so rearranging a
        // giver in the scene means changing its paths here.
        if (v == 3) {
            HideQuestChild(0, {0});
            HideQuestChild(0, {1, 0, 1});
        } else if (v == 5) {
            HideQuestChild(1, {0});
            HideQuestChild(1, {1});
        } else {
            HideQuestChild(2, {0, 0});
            HideQuestChild(2, {0, 1});
        }
    }
}

void SaveManager::loadSpecialWasteCollected() {
    const LevelManager* levels = levelManagerScript.get();
    // Read once, after the area step has set the current level; each restored piece is then paid
    // at this one rate.
    const int area = levels ? levels->currentLevel : StoredCurrentLevel();
    for (int v : LoadIntListFromPlayerPrefs(playerPrefsKeySpecialWasteCollected)) {
        if (v < 0 || static_cast<size_t>(v) >= specialWaste.size()) continue;
        specialWasteCollected.push_back(v);
        SetActive(specialWaste[static_cast<size_t>(v)].get(), false);
        UpgradeStation::coins += SpecialWasteCoins(area);
    }
}

void SaveManager::loadHintTriggersCollected() {
    for (int v : LoadIntListFromPlayerPrefs(playerPrefsKeyHintTriggersCollected)) {
        if (v < 0 || static_cast<size_t>(v) >= hintTriggers.size()) continue;
        hintTriggersCollected.push_back(v);
        SetActive(hintTriggers[static_cast<size_t>(v)].get(), false);
    }
    LevelManager* levels = levelManagerScript.get();
    if (!levels) return;
    // Looks at the object, not at the saved list, so the loop above must have switched off the
    // collected triggers first. An absent trigger counts as not collected and unlocks nothing.
    auto inactive = [this](int i) {
        eng::GameObject* trigger = At(hintTriggers, i);
        return trigger && !trigger->activeSelf();
    };
    // Positions 1 and 2 in hintTriggers stand for the cannon and the snow cannon, so these two
    // places in the list are fixed.
    if (inactive(1)) {
        levels->cannonUnlocked = true;
        SetActive(levels->spacebarKey.get(), false);
        SetActive(levels->controllerButtonSpray.get(), false);
    }
    if (inactive(2)) {
        levels->snowCannonUnlocked = true;
        SetActive(levels->spacebarKey.get(), false);
        SetActive(levels->controllerButtonSpray.get(), false);
    }
}

void SaveManager::loadVolume() {
    SaveStore* store = Store();
    if (!store) return;
    // The menus' mixer, else the boat's: both are the game's main mixer.
    eng::AudioMixer* mixer = GameHooks::MenuMainMixer(uIManager);
    if (!mixer && Boat()) mixer = Boat()->mainMixer.get();
    if (!mixer) {
        eng::Log::Warning("The save manager has no audio mixer; the saved volumes are not applied.",
                          gameObject());
        return;
    }
    // A volume that was never saved is full volume.
    mixer->SetFloat("MusicVolume",
                    SavedVolumeToMixerDecibels(store->GetFloat(playerPrefsKeyMusicVolume, 1.0f)));
    mixer->SetFloat("SFXVolume", SavedVolumeToMixerDecibels(store->GetFloat(playerPrefsKeySFXVolume, 1.0f)));
}

void SaveManager::loadInputKeys() {
    SaveStore* store = Store();
    InputActions* actions = InputManager::inputActions;
    if (!store || !actions) return;
    auto player = actions->Player();
    for (const SavedBinding& saved : kSavedBindings) {
        // An absent key leaves the default binding in place, and so does a path that names no
        // usable control.
        if (!store->HasKey(saved.key)) continue;
        const std::string path = store->GetString(saved.key, "");
        if (!IsBindablePath(path)) {
            eng::Log::Warning(
                fmt::format("Saved binding \"{}\" = '{}' names no keyboard or gamepad control; the "
                            "default binding stays.",
                            saved.key, path),
                gameObject());
            continue;
        }
        // Each override is a step of its own, so one that throws is logged under its key and the
        // others are still applied. The lambda runs before the call returns, which lets it capture
        // the loop's variables by reference.
        RunLoadStep(saved.key, [&] { (player.*saved.action)().ApplyBindingOverride(saved.binding, path); });
    }
}

void SaveManager::loadBackwardsMovement() {
    SaveStore* store = Store();
    BoatScript* b = Boat();
    if (!store || !b) return;
    // The default -1 matches neither test, so an absent key, or a number other than 0 and 1,
    // leaves the boat's setting alone.
    const int value = store->GetInt(savekeys::kBackwardsMovement, -1);
    if (value == 0) b->reverseBackwards = false;
    if (value == 1) b->reverseBackwards = true;
}

void SaveManager::loadShadowSetting() {
    SaveStore* store = Store();
    if (!store) return;
    // The game always runs with the mobile defaults.
    const int shadows = store->GetInt(savekeys::kShadows, 1);
    eng::Log::Info(fmt::format("QM: Loaded shadow quality: {}", shadows), gameObject());
    GameHooks::SetMenuShadowQuality(uIManager, shadows);
}

void SaveManager::loadDetailSetting() {
    if (SaveStore* store = Store())
        GameHooks::SetMenuDetails(uIManager, store->GetInt(savekeys::kDetails, 0));
}

void SaveManager::loadPropulsionSetting() {
    SaveStore* store = Store();
    BoatScript* b = Boat();
    if (!store || !b) return;
    // A save without the key holds propulsion off, the game's default.
    const int value = store->GetInt(savekeys::kPropulsion, 0);
    // A stored number other than 0 or 1 changes nothing.
    if (value == 0) b->SetHoldPropulsion(false);
    if (value == 1) b->SetHoldPropulsion(true);
}

void SaveManager::loadFullscreenSetting() {
    SaveStore* store = Store();
    if (!store) return;
    // As with backwards movement, -1 for an absent key leaves the screen mode as it is.
    const int value = store->GetInt(savekeys::kFullscreen, -1);
    if (value == 0) GameHooks::SetMenuFullscreen(uIManager, false);
    if (value == 1) GameHooks::SetMenuFullscreen(uIManager, true);
}

eng::Routine SaveManager::RipplesDisableEnable() {
    eng::GameObject* emitter = ripples.get();
    eng::ParticleSystem* system = emitter ? emitter->GetComponent<eng::ParticleSystem>() : nullptr;
    if (!system) co_return;
    // The emitter may be destroyed during the wait below. The Ref is asked again afterwards, where
    // the bare pointer could point at an object that is gone.
    eng::Ref<eng::ParticleSystem> held = system;
    // The wake is emitted by distance travelled, so the jump to the saved place would leave a long
    // trail: at a rate of 2, a jump of 300 units asks for 600 particles.
    system->emission.rateOverDistance = 0.0f;
    co_await eng::Seconds(0.1f);
    // Sets a fixed rate and not one remembered from before: if the routine is started twice within
    // the wait, the second would remember 0 and leave the wake off.
    if (eng::ParticleSystem* s = held.get()) s->emission.rateOverDistance = 2.0f;
}

// Fills the list with every oil cell of the areas below the given number: 2 takes areas 0 and 1.
// It reads the source grid, because the working one may already have cells cleared by play or by a
// load. Without a source grid it throws before touching the list, even for area 0.
void SaveManager::ClearAndCollectAllOilGridCellsUpToArea(int area) {
    OilGridManager* manager = OilGridManager::instance.get();
    const WorldGrid* source = manager ? manager->sourceGrid.get() : nullptr;
    if (!source || !source->data || !source->data->texture)
        throw std::runtime_error("source grid is missing!");
    collectedOilGridCells.clear();
    if (area <= 0) return;
    const eng::Texture2D& texture = *source->data->texture;
    const int w = texture.width();
    const int h = texture.height();
    const eng::Vector2Int dims = source->data->cellDimensions;
    std::span<const eng::Color32> texels = texture.GetPixelData32();
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const eng::Color32& texel = texels[OilGridTexel::TexelIndex(j, i, w)];
            const int a = OilGridTexel::DecodeArea(texel.g);
            // The texel's column and row are turned into saved coordinates: with cellDimensions.x
            // of 100, column 95 becomes x 4, which the load turns back into column 95.
            if (a >= 0 && a < area && OilGridTexel::HasOil(texel))
                collectedOilGridCells.push_back({dims.x - 1 - j, dims.y - 1 - i});
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Rules

bool SaveManager::GateOpensAt(int area, float collected, float needed) {
    // The first area opens at 80 percent and the others at 90. With 200 needed, that is 160 in
    // area 0 and 180 elsewhere, and reaching the share exactly is enough.
    const float share = area == 0 ? 0.8f : 0.9f;
    return collected >= needed * share;
}

// A finished piece of special waste is worth what the helicopter pays for it in that area.
float SaveManager::SpecialWasteCoins(int currentArea) {
    return HelicopterScript::Reward(currentArea);
}

// A quest is numbered after the area it is played in, so a finished one is worth what its giver pays there.
float SaveManager::QuestCoins(int quest) {
    return QuestScript::RewardForArea(quest);
}

float SaveManager::VolumeToDecibels(float volume) {
    // Full volume 1 gives 0 dB, 0.5 gives about -6 dB and 0 gives minus infinity; a negative
    // volume gives NaN. SavedVolumeToMixerDecibels deals with the last two.
    return 20.0f * std::log10(volume);
}

float SaveManager::SavedVolumeToMixerDecibels(float volume) {
    const float decibels = VolumeToDecibels(volume);
    // NaN needs its own test, because comparing it with the minimum is false. Minus infinity from
    // volume 0 is caught by the comparison. There is no upper limit: a stored 2 gives about +6 dB.
    return std::isnan(decibels) || decibels < eng::AudioMixer::kMinDecibels ? eng::AudioMixer::kMinDecibels
                                                                            : decibels;
}

bool SaveManager::IsBindablePath(std::string_view path) {
    // A path that resolves to nothing gives an empty result and is refused, as is a control on any
    // other kind of device.
    const std::optional<eng::ControlRef> control = eng::InputControlPath::Resolve(path);
    return control &&
           (control->kind == eng::DeviceKind::Keyboard || control->kind == eng::DeviceKind::Gamepad);
}
