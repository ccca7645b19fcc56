/*
 * Runs the save manager inside a small but complete game scene and compares the scene, the economy
 * statics, the log and the file on disk with what a save or a load should leave. A typical test
 * writes a save file, builds the scene and runs one frame, in which the start-up loads the file;
 * the order matters, because the load belongs to that first frame. Restart stands for a new run of
 * the program: it drops the scene and the statics but leaves the file, so a second build reads
 * what the first one saved. The later tests start the game at a chosen area and check the
 * rewritten file and the scene rebuilt from it.
 */
#include "shell/SaveManager.h"

#include "common/LoadedSaveEvent.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/EventBus.h"
#include "engine/core/ExecutionOrder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Culture.h"
#include "engine/platform/Paths.h"
#include "engine/ui/Image.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/GameHooks.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WorldGrid.h"
#include "gameplay/WorldGridData.h"
#include "input/InputManager.h"
#include "shell/CustomSaveSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using eng::GameObject;
using eng::Vector2Int;

constexpr int kGridSize = 10;
// Serves both as the number of waste pieces per area and as the amount an area needs, so one piece
// is 5 % of an area.
constexpr int kWastePerArea = 20;

// The saved file as key -> typed value.
std::map<std::string, std::string> ReadSave(const fs::path& path) {
    // Reads the file anew on each call, so the result shows what reached the disk and not what the
    // store holds in memory.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const SerializationWrapper w = SerializationWrapper::FromJson(text.str());
    std::map<std::string, std::string> table;
    // Keys and values are parallel lists. The map sorts the keys, so a test about the order in the
    // file has to look at the wrapper's keys instead.
    for (size_t i = 0; i < w.keys.size(); ++i) table[w.keys[i]] = w.values[i];
    return table;
}

// A small game scene: the oil grid (two oily cells in area 0, one in area 1), the boat with its wake, the
// area manager with gates and waste groups, one upgrade station, the full-clean checker and the save
// manager with its store and scene arrays.
class SaveManagerTest : public ::testing::Test {
protected:
    // Paths and execution order are set before any object exists, and the log listener and the
    // event subscription come after Restart, so they see only what the test itself causes.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test keeps save files apart. For a parameterized test the name contains a
        // slash and the parameter's name, which gives each case its own subfolder.
        folder = fs::path(SKIMMER_TEST_TMP) / "SaveManagerTest" / info->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        eng::Paths::SetPersistentDataPath(folder);
        eng::Culture::SetCurrent(eng::Culture::Default());
        // The numbers rise from the oil grid to the save manager, which comes last because its
        // load pushes values into the other four. If the boat started after it, its own
        // first-frame values would replace the loaded ones.
        eng::ExecutionOrder::Set("OilGridManager", -600);
        eng::ExecutionOrder::Set("BoatScript", -500);
        eng::ExecutionOrder::Set("UpgradeStation", -400);
        eng::ExecutionOrder::Set("LevelManager", -200);
        eng::ExecutionOrder::Set("SaveManager", -100);
        Restart();
        eng::Log::SetQuiet(true);
        logToken = eng::Log::AddListener([this](eng::LogLevel level, std::string_view line) {
            log.emplace_back(line);
            // Errors are kept a second time on their own, so a test can demand that there were
            // none without knowing the other lines.
            if (level == eng::LogLevel::Error) errors.emplace_back(line);
        });
        eventToken = eng::EventBus::Subscribe<LoadedSaveEvent>(eng::Delegate<const LoadedSaveEvent&>(
            [this](const LoadedSaveEvent& e) { loadedEvents.push_back(e.Manager); }));
    }
    // The subscription and the log listener capture this fixture, so both must be gone before it
    // is destroyed.
    void TearDown() override {
        eng::EventBus::Unsubscribe<LoadedSaveEvent>(eventToken);
        // Drops a hook left behind by a test that ended early; such a hook refers to local
        // variables that no longer exist.
        eng::AtomicFile::SetBeforeRenameHook({});
        ShutDownScene();
        // The input actions are owned through a raw static pointer. It is set to null after the
        // delete because the next test's Restart deletes it again, and deleting null does nothing.
        delete InputManager::inputActions;
        InputManager::inputActions = nullptr;
        eng::Log::RemoveListener(logToken);
        eng::Log::SetQuiet(false);
        eng::ExecutionOrder::Clear();
    }

    // What a new run of the program starts from: no objects, fresh economy statics and input actions.
    void Restart() {
        // Leaves the save folder alone: the file is the one thing that passes from one run to the
        // next.
        ShutDownScene();
        // With 0.02 s per frame, a delay of 0.1 s takes five frames; the tests that wait for one
        // run a few more.
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Shader::ResetGlobals();
        // Coins, upgrade levels and prices are static and outlive the scene's objects. Without the
        // reset a loaded level would be added to the one already there.
        UpgradeStation::ResetEconomy();
        GameHooks::StandInMenuSettings() = {};
        delete InputManager::inputActions;
        // Fresh actions carry no binding overrides, so a rebound key seen after a restart must
        // have come from the file.
        InputManager::inputActions = new InputActions();
        // Cleared so that Logged and the event count speak of the new run alone.
        log.clear();
        errors.clear();
        loadedEvents.clear();
    }
    void ShutDownScene() {
        eng::PlayerLoop::ResetForTests();
        eng::RenderTexture::ClearTemporaryPool();
    }

    // Writes a save file of typed values (before the scene is built, as a previous run would have).
    void WriteSave(const std::map<std::string, std::string>& values) {
        // Values carry their type in front, such as "int:1", "float:6" or "string:3,5,". Nothing
        // is checked here, which lets a test write values the game itself would not store.
        SerializationWrapper w;
        for (const auto& [k, v] : values) {
            w.keys.push_back(k);
            w.values.push_back(v);
        }
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the scene is built.
        std::ofstream(folder / "saveData99.json", std::ios::binary) << w.ToJson();
    }
    std::map<std::string, std::string> Saved() { return ReadSave(folder / "saveData99.json"); }

    GameObject* Child(GameObject* parent, const char* name) {
        return GameObject::Create(name, parent->transform());
    }

    // Only builds and wires the scene; the saved game is loaded in the first Frame. Between the
    // two calls a test may still change the scene, for example remove the progress icons or a
    // quest giver.
    void Build() {
        // The oil grid: cells (1, 1) and (2, 1) oily in area 0, (5, 5) oily in area 1.
        GameObject* managerObject = GameObject::Create("OilGridManager");
        oilGrid = managerObject->AddComponent<OilGridManager>();
        source = GameObject::Create("Oil Grid")->AddComponent<WorldGrid>();
        source->data = WorldGridData::Create("Test", eng::Rect(0, 0, kGridSize, kGridSize), 1.0f);
        // Clears each texel to red 0, no oil, so that just the three painted cells count as oily.
        for (eng::Color32& t : source->data->texture->GetPixelData32()) t = eng::Color32(0, 0, 0, 255);
        PaintOil({1, 1}, 0);
        PaintOil({2, 1}, 0);
        PaintOil({5, 5}, 1);
        // A cell is worth two units of oil. At 0.25 coins a unit it pays 0.5 coins, and it adds 2
        // to its area's progress.
        source->oilValuePerCell = 2.0f;
        oilGrid->sourceGrid = source;
        checker = GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
        checker->oilGridManager = oilGrid;

        // The boat, under the story's rig, with its wake and the game's mixer.
        story = GameObject::Create("Story");
        middleCutScene = GameObject::Create("MiddleCutScene");
        boatObject = GameObject::Create("Boat", story->transform());
        // Tests for an unusable or incomplete saved pose rely on these numbers: x 3 and z 4 when
        // the boat must stay, y 0.5 because the height is not among the saved keys.
        boatObject->transform()->SetPosition({3.0f, 0.5f, 4.0f});
        boat = boatObject->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
        boat->mainMixer = eng::AudioMixer::CreateDefault();
        ripples = Child(boatObject, "Ripples");
        // A rate other than zero is needed to see the wake muted by the load and then restored.
        ripples->AddComponent<eng::ParticleSystem>()->emission.rateOverDistance = 2.0f;
        oilGrid->boat = boat;

        // The areas: a gate and a waste group per area; small needs so the tests can reach them.
        levels = GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        levels->boat = boatObject;
        for (int i = 0; i < 8; ++i) {
            levels->barriers.push_back(GameObject::Create("Barrier" + std::to_string(i)));
            GameObject* group = GameObject::Create("WasteArea" + std::to_string(i));
            // The groups start inactive, so a group found active later was woken by the load.
            group->SetActive(false);
            levels->wasteAreas.push_back(group);
            levels->neededOil[static_cast<size_t>(i)] = kWastePerArea;
        }
        levels->spacebarKey = GameObject::Create("SpacebarKey");
        levels->controllerButtonEmpty = GameObject::Create("ControllerButtonEmpty");

        station = GameObject::Create("Station")->AddComponent<UpgradeStation>();
        // The scene sells speed upgrades only. Tank and collector levels have no station of their
        // own here unless a test adds one.
        station->upgradeStationName = "Speed";

        // The save manager beside its store, with the scene's arrays.
        GameObject* saveObject = GameObject::Create("SaveManager");
        store = saveObject->AddComponent<CustomSaveSystem>();
        // The store and the manager share one object, and nothing here hands the store to the
        // manager; it has to find it without help.
        save = saveObject->AddComponent<SaveManager>();
        save->boatScript = boat;
        save->ripples = ripples;
        save->levelManagerScript = levels;
        save->upgradeStationScript = station;
        save->story = story;
        save->middleCutScene = middleCutScene;
        // The boat and the manager point at each other, so both must exist before this line.
        boat->saveManagerScript = save;
        boat->levelManagerScript = levels;
        // A piece is saved as its position in its area's list, not by name, so the order of
        // creation decides what a saved index means.
        for (int area = 0; area < 8; ++area) {
            for (int i = 0; i < kWastePerArea; ++i)
                save->WasteArray(area).push_back(
                    GameObject::Create("Waste" + std::to_string(area) + "_" + std::to_string(i)));
        }
        GameObject* canvas = GameObject::Create("Canvas");
        // Three of each, so 0 to 2 are the valid indices and saved values such as 7, 9 or -1 name
        // nothing in the scene.
        for (int i = 0; i < 3; ++i) {
            save->animals.push_back(GameObject::Create("Animal" + std::to_string(i)));
            save->animalsProgressUI.push_back(Child(canvas, "Icon")->AddComponent<eng::Image>());
            save->specialWaste.push_back(GameObject::Create("Special" + std::to_string(i)));
            save->hintTriggers.push_back(GameObject::Create("Hint" + std::to_string(i)));
        }
        // Quest givers with the marker layouts the load hides.
        GameObject* q0 = GameObject::Create("Quest0");
        Child(q0, "Marker");
        // Quest 0's giver has its marker as child 0 and a second one two levels down. Loading
        // quest 3 hides the marker and B but leaves A, so the order in which these children are
        // created matters.
        GameObject* q0b = Child(Child(q0, "Board"), "Inner");
        Child(q0b, "A");
        Child(q0b, "B");
        GameObject* q1 = GameObject::Create("Quest1");
        Child(q1, "Marker");
        Child(q1, "Sign");
        GameObject* q2 = GameObject::Create("Quest2");
        // This giver has no marker at the top level; both objects to hide sit under its first
        // child.
        GameObject* q2a = Child(q2, "Group");
        Child(q2a, "A");
        Child(q2a, "B");
        save->questNPCs = {q0, q1, q2};
    }
    // Red 255 means oil and green holds the area. The blue value 7 has no part in that and is
    // there so a test can see that cleaning changes red and leaves the rest of the texel. The
    // source grid must already exist.
    void PaintOil(Vector2Int cell, int area) {
        const Vector2Int t = OilGridTexel::CellToTexel(cell, source->data->cellDimensions);
        source->data->texture->SetPixel32(t.x, t.y,
                                          eng::Color32(255, OilGridTexel::EncodeArea(area), 7, 255));
    }
    // Reads the grid manager's own grid instead of the painted source, because cleaning during a
    // load is looked for there.
    eng::Color32 WorkingTexel(Vector2Int cell) {
        const WorldGridData& d = *oilGrid->grid->data;
        const Vector2Int t = OilGridTexel::CellToTexel(cell, d.cellDimensions);
        return d.texture->GetPixel32(t.x, t.y);
    }
    // Each frame advances the game by the fixed 0.02 s.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    // Matches any part of a line, so a test need not repeat the whole wording. Only lines since
    // the last Restart are searched.
    bool Logged(const std::string& part) const {
        for (const auto& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Binding 0 is the keyboard path and binding 1 the gamepad path, which is how the tests index
    // them.
    eng::InputAction& Upgrade() { return InputManager::inputActions->Player().Upgrade(); }

    fs::path folder;
    // These pointers are not owned here. Build sets them, and after Restart they point at objects
    // that are gone until Build runs again.
    OilGridManager* oilGrid = nullptr;
    WorldGrid* source = nullptr;
    FullCleanChecker* checker = nullptr;
    GameObject* story = nullptr;
    GameObject* middleCutScene = nullptr;
    GameObject* boatObject = nullptr;
    BoatScript* boat = nullptr;
    GameObject* ripples = nullptr;
    LevelManager* levels = nullptr;
    UpgradeStation* station = nullptr;
    CustomSaveSystem* store = nullptr;
    SaveManager* save = nullptr;
    std::vector<std::string> log;
    std::vector<std::string> errors;
    // Holds the store each event carried; its size is the number of times the event was raised.
    std::vector<CustomSaveSystem*> loadedEvents;
    int logToken = 0;
    eng::EventToken eventToken{};
};

// ---- start-up without a save ----

TEST_F(SaveManagerTest, AFirstStartWritesOnlyTheLaunchFlagAndRaisesTheEventOnce) {
    Build();
    Frame();
    // Comparing the whole table also proves that no progress key was written, which single lookups
    // would miss.
    EXPECT_EQ(Saved(), (std::map<std::string, std::string>{{"hasLaunchedGame", "int:1"}}));
    EXPECT_TRUE(story->activeSelf());
    EXPECT_EQ(boatObject->transform()->parent(), story->transform());  // the story still holds the boat
    ASSERT_EQ(loadedEvents.size(), 1u);
    EXPECT_EQ(loadedEvents[0], store);
    EXPECT_EQ(LoadedSaveEvent::e.Level, 0);
    EXPECT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_FLOAT_EQ(boat->currentNeeded, 165.0f);  // the boat's own first frame, untouched
    // Further frames must not raise the event again.
    Frame(3);
    EXPECT_EQ(loadedEvents.size(), 1u);
}

TEST_F(SaveManagerTest, AStaleSelectedLevelIsDroppedAtStart) {
    // The files meant to load a played game carry xPosition; this one does not, so it shows that
    // the key is dropped even when there is no game to bring back.
    WriteSave({{"SelectedLevel", "int:1"}, {"SkippedLevel", "int:1"}});
    Build();
    Frame();
    EXPECT_FALSE(store->HasKey("SelectedLevel"));
    // The start-up writes once, after the removal, so the file has lost the key as well.
    EXPECT_EQ(Saved().count("SelectedLevel"), 0u);
    EXPECT_EQ(Saved().at("hasLaunchedGame"), "int:1");
    EXPECT_EQ(Saved().at("SkippedLevel"), "int:1");
}

// ---- saving ----

TEST_F(SaveManagerTest, ASaveIsOneWriteOfItsSetsInTheFixedOrder) {
    Build();
    Frame();
    // Set before the hook is installed, because a set outside a save writes the file at once and
    // would be counted. The save is expected to drop this key and to keep SkippedLevel.
    store->SetInt("SelectedLevel", 1);
    store->SetInt("SkippedLevel", 1);
    std::vector<std::string> files;
    // The hook runs once the new content is complete in the temporary file and before it replaces
    // the target. Reading the temporary file therefore captures each write by itself, even if a
    // later one would overwrite it.
    eng::AtomicFile::SetBeforeRenameHook([&](const fs::path& target, const fs::path& temp) {
        if (target.filename() == "saveData99.json") {
            std::ifstream in(temp, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            files.push_back(text.str());
        }
        // Returning true lets the rename go on.
        return true;
    });
    save->saveToSAVEFILE();
    eng::AtomicFile::SetBeforeRenameHook({});
    // The save sets 33 keys, so a write per set would give 33 files here.
    ASSERT_EQ(files.size(), 1u);

    // The sets ran in memory in the game's order: the progress keys left the table first and came back in
    // that order after the keys that stayed.
    const std::vector<std::string> order = {"SkippedLevel",
                                            "currentLevel",
                                            "CollectedWasteLvl1",
                                            "CollectedWasteLvl2",
                                            "CollectedWasteLvl3",
                                            "CollectedWasteLvl4",
                                            "CollectedWasteLvl5",
                                            "CollectedWasteLvl6",
                                            "CollectedWasteLvl7",
                                            "CollectedWasteLvl8",
                                            "CollectedOilGridCells",
                                            "xPosition",
                                            "zPosition",
                                            "yRotation",
                                            "speedLevel",
                                            "tankLevel",
                                            "collectorLevel",
                                            "CollectedAnimals",
                                            "questsCompleted",
                                            "SpecialWasteCollected",
                                            "hintTriggersCollected",
                                            "MusicVolume",
                                            "SFXVolume",
                                            "upgradeKeyKBM",
                                            "sprayKeyKBM",
                                            "magnetKeyKBM",
                                            "useKeyController",
                                            "sprayKeyController",
                                            "magnetController",
                                            "backwardsMovement",
                                            "shadows",
                                            "details",
                                            "propulsion",
                                            "fullscreen"};
    // The keys are compared as the list stored in the file, since ReadSave would sort them.
    EXPECT_EQ(SerializationWrapper::FromJson(files[0]).keys, order);

    // A set outside a save still writes at once.
    store->SetInt("SkippedLevel", 0);
    EXPECT_EQ(Saved().at("SkippedLevel"), "int:0");
    // Puts the value back for the check of SkippedLevel below.
    store->SetInt("SkippedLevel", 1);

    const auto table = Saved();
    EXPECT_EQ(table.count("hasLaunchedGame"), 0u);
    EXPECT_EQ(table.count("SelectedLevel"), 0u);
    EXPECT_EQ(table.at("SkippedLevel"), "int:1");
    // An empty list is stored as an empty string and its key is still there, so a reader can tell
    // it from a key that was never saved.
    for (const char* list :
         {"CollectedWasteLvl1", "CollectedWasteLvl8", "CollectedOilGridCells", "CollectedAnimals",
          "questsCompleted", "SpecialWasteCollected", "hintTriggersCollected"})
        EXPECT_EQ(table.at(list), "string:") << list;
    EXPECT_EQ(table.at("upgradeKeyKBM"), "string:" + Upgrade().bindings()[0].effectivePath());
    // -1 means that no upgrade was bought; the first purchase makes the level 0.
    EXPECT_EQ(table.at("speedLevel"), "int:-1");
    EXPECT_EQ(table.at("MusicVolume"), "float:1");  // never set: full volume
}

TEST_F(SaveManagerTest, IndexListCodesPickTheirListAndOtherCodesWriteNothing) {
    Build();
    Frame();
    // Code 2 stands for the list of area 3, as areas count from zero, and the quests have a
    // negative code, -4.
    save->collectedWasteArrayPositionsLvl3 = {3, 5, 7};
    save->questsCompleted = {5};
    save->SaveIntListToPlayerPrefs(2);
    save->SaveIntListToPlayerPrefs(-4);
    const auto before = Saved();
    // 8 and -5 are the first values beyond the codes on either side. The whole file is compared,
    // so a write under an unexpected key would show as well.
    save->SaveIntListToPlayerPrefs(8);
    save->SaveIntListToPlayerPrefs(-5);
    EXPECT_EQ(Saved(), before);
    EXPECT_EQ(before.at("CollectedWasteLvl3"), "string:3,5,7,");
    EXPECT_EQ(before.at("questsCompleted"), "string:5,");
    // The cell list appends to what the key holds.
    save->SaveVector2IntList("CollectedOilGridCells", {{4, 9}});
    save->SaveVector2IntList("CollectedOilGridCells", {{5, 9}});
    EXPECT_EQ(Saved().at("CollectedOilGridCells"), "string:4;9,5;9,");
}

// ---- what gameplay records through its interface ----

TEST_F(SaveManagerTest, WhatGameplayRecordsLandsInTheSavedLists) {
    Build();
    Frame();
    // Gameplay sees the manager only through this interface, so the calls below go through the
    // base reference.
    SaveProgress& progress = *save;
    EXPECT_EQ(SaveProgress::Instance.get(), &progress);
    EXPECT_EQ(progress.TrackedBoat(), boatObject);

    progress.RecordAnimal(2);
    progress.RecordQuest(5);
    progress.RecordOilCell({4, 9});
    progress.RecordWaste(3, 1);
    progress.RecordWaste(3, -1);  // a piece in no list stays recorded as such
    // The trigger is looked up among the scene's hint triggers and its position, 1, is recorded.
    // An object outside the list, or null, returns false and records nothing.
    EXPECT_TRUE(progress.RecordHintTrigger(save->hintTriggers[1].get()));
    EXPECT_FALSE(progress.RecordHintTrigger(GameObject::Create("Unlisted")));
    EXPECT_FALSE(progress.RecordHintTrigger(nullptr));
    // Recorded as 2 and then 0; the file keeps the order of recording and is not sorted.
    EXPECT_TRUE(progress.RecordSpecialWaste(save->specialWaste[2].get()));
    EXPECT_TRUE(progress.RecordSpecialWaste(save->specialWaste[0].get()));
    EXPECT_FALSE(progress.RecordSpecialWaste(GameObject::Create("UnlistedFire")));
    EXPECT_FALSE(progress.RecordSpecialWaste(nullptr));
    // Areas count from zero here, so area 6 is the list named Lvl7 and area 8 is already out of
    // range.
    EXPECT_EQ(&progress.WasteOfArea(6), &save->allWasteLvl7);
    EXPECT_THROW(progress.WasteOfArea(8), std::out_of_range);
    EXPECT_THROW(progress.RecordWaste(-1, 0), std::out_of_range);
    EXPECT_EQ(progress.AnimalsRecorded(), 1u);

    // The calls above only filled the lists; this one brings them to the file.
    progress.RequestSave();
    const auto saved = Saved();
    EXPECT_EQ(saved.at("CollectedAnimals"), "string:2,");
    EXPECT_EQ(saved.at("questsCompleted"), "string:5,");
    EXPECT_EQ(saved.at("CollectedOilGridCells"), "string:4;9,");
    EXPECT_EQ(saved.at("CollectedWasteLvl4"), "string:1,-1,");
    EXPECT_EQ(saved.at("hintTriggersCollected"), "string:1,");
    EXPECT_EQ(saved.at("SpecialWasteCollected"), "string:2,0,");

    // The stored values gameplay reads go through the store's own interface.
    const SavedValues& values = *store;
    EXPECT_TRUE(values.HasKey("xPosition"));
    // A key that was never set gives the fallback passed in.
    EXPECT_EQ(values.GetInt("NoSuchKey", 42), 42);
}

// ---- round trip ----

TEST_F(SaveManagerTest, APlayedGameComesBackAfterARestart) {
    Build();
    Frame();
    // Play: waste collected in areas 1 and 2, cleaned cells, an animal, quest 5, special waste, the water
    // cannon's hint, a speed upgrade, a rebound key, options.
    levels->currentLevel = 4;
    save->collectedWasteArrayPositionsLvl1 = {0, 3, 5};
    save->collectedWasteArrayPositionsLvl2 = {7};
    save->collectedOilGridCells = {{1, 1}, {5, 5}};
    save->animalsCollected = {2};
    save->questsCompleted = {5};
    save->specialWasteCollected = {1};
    save->hintTriggersCollected = {1};
    // Buying speed leaves 80 coins, but coins are not among the saved keys. After the restart they
    // are worked out again from what the lists say was collected and bought, which gives 32.
    UpgradeStation::coins = 100.0f;
    UpgradeStation::BuySpeedUpgrade();
    // In a played game the boat has left the story rig. The world position is kept on leaving and
    // then replaced, so the saved pose is the one set here.
    boatObject->transform()->SetParent(nullptr, true);
    boatObject->transform()->SetPosition({12.5f, 0.5f, -7.25f});
    boatObject->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
    boat->reverseBackwards = true;
    Upgrade().ApplyBindingOverride(0, "<Keyboard>/q");
    GameHooks::StandInMenuSettings() = {2, 1, true};
    // Volume is the one option set straight in the store; the save must keep it and not put back
    // the full volume used for a missing key.
    store->SetFloat("MusicVolume", 0.5f);
    save->saveToSAVEFILE();

    // From here the file is the only source: statics, key bindings and menu settings are back at
    // their starting values.
    Restart();
    Build();
    Frame();
    EXPECT_EQ(loadedEvents.size(), 1u);
    EXPECT_FALSE(story->activeSelf());
    EXPECT_FALSE(middleCutScene->activeSelf());  // area 4
    // The story is switched off by the load, so a boat still parented to it would vanish with it.
    EXPECT_EQ(boatObject->transform()->parent(), nullptr);
    EXPECT_EQ(levels->currentLevel, 4);
    // 20 is the need of the loaded area; the boat's own starting value of 165 must have been
    // replaced.
    EXPECT_FLOAT_EQ(boat->currentNeeded, static_cast<float>(kWastePerArea));
    EXPECT_EQ(save->collectedWasteArrayPositionsLvl1, (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(save->collectedWasteArrayPositionsLvl2, std::vector<int>{7});
    // Index 3 is in the saved list and index 1 is not, which proves that the indices are used and
    // not merely their number.
    EXPECT_FALSE(save->allWasteLvl1[3]->activeSelf());
    EXPECT_TRUE(save->allWasteLvl1[1]->activeSelf());
    EXPECT_EQ(save->collectedOilGridCells, (std::vector<Vector2Int>{{1, 1}, {5, 5}}));
    EXPECT_EQ(WorkingTexel({1, 1}).r, 0);
    EXPECT_EQ(WorkingTexel({5, 5}).r, 0);
    EXPECT_EQ(WorkingTexel({2, 1}).r, 255);  // not cleaned
    // The blue value painted in Build survived, so cleaning took only the oil.
    EXPECT_EQ(WorkingTexel({1, 1}).b, 7);
    // Progress: 3 pieces + one 2-oil cell in area 0, 1 piece + one cell in area 1.
    EXPECT_FLOAT_EQ(boat->testOilCollected[0], 5.0f);
    EXPECT_FLOAT_EQ(boat->testOilCollected[1], 3.0f);
    // Coins: 0.25 per piece (4) and per cell oil (2 x 2), minus the replayed speed upgrade (20), plus quest 5
    // (40) and one special waste piece in area 4 (10).
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 1.0f + 1.0f - 20.0f + 40.0f + 10.0f);
    // One replay takes the level from -1 to 0, and no replay leaves the tank at -1.
    EXPECT_EQ(UpgradeStation::speedLevel, 0);
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_TRUE(Logged("loadUpgradeSpeed called from savemanager"));
    EXPECT_FALSE(Logged("loadUpgradeTank called from savemanager"));
    EXPECT_FLOAT_EQ(boatObject->transform()->position().x, 12.5f);
    // Only x, z and the turn about y are saved; the height is the scene's.
    EXPECT_FLOAT_EQ(boatObject->transform()->position().y, 0.5f);
    EXPECT_FLOAT_EQ(boatObject->transform()->position().z, -7.25f);
    EXPECT_NEAR(boatObject->transform()->eulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(save->animalsCollected, std::vector<int>{2});
    EXPECT_FALSE(save->animals[2]->activeSelf());
    EXPECT_FLOAT_EQ(save->animalsProgressUI[2]->color.b, 225.0f / 255.0f);
    EXPECT_EQ(save->questsCompleted, std::vector<int>{5});
    // Quest 5 belongs to the second giver, whose two children are both hidden. The first giver
    // belongs to quest 3, which was not finished, so its marker stays.
    EXPECT_FALSE(save->questNPCs[1]->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(save->questNPCs[1]->transform()->GetChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(save->questNPCs[0]->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(save->specialWaste[1]->activeSelf());
    // Hint trigger 1 unlocks the water cannon. The snow cannon depends on trigger 2, which is not
    // in this save.
    EXPECT_TRUE(levels->cannonUnlocked);
    EXPECT_FALSE(levels->snowCannonUnlocked);
    EXPECT_FALSE(levels->spacebarKey->activeSelf());
    EXPECT_TRUE(boat->reverseBackwards);
    EXPECT_EQ(Upgrade().bindings()[0].effectivePath(), "<Keyboard>/q");
    EXPECT_EQ(GameHooks::StandInMenuSettings().shadows, 2);
    EXPECT_EQ(GameHooks::StandInMenuSettings().details, 1);
    EXPECT_TRUE(GameHooks::StandInMenuSettings().fullscreen);
    EXPECT_TRUE(Logged("QM: Loaded shadow quality: 2"));
    float db = 0.0f;
    ASSERT_TRUE(boat->mainMixer->GetFloat("MusicVolume", db));
    // Half volume is 20 * log10(0.5), about -6.02 dB.
    EXPECT_NEAR(db, 20.0f * std::log10(0.5f), 1e-4f);
    // Waste areas 0 to 6 (area 4 + 2) are awake.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(levels->wasteAreas[static_cast<size_t>(i)]->activeSelf(), i <= 6) << i;
    EXPECT_FALSE(boat->inDelivery);
    // The wake is muted for 0.1 s, then back.
    EXPECT_EQ(ripples->GetComponent<eng::ParticleSystem>()->emission.rateOverDistance, 0.0f);
    // Eight frames are 0.16 s, enough to pass the 0.1 s of muting.
    Frame(8);
    EXPECT_EQ(ripples->GetComponent<eng::ParticleSystem>()->emission.rateOverDistance, 2.0f);

    // The next save writes the same progress back.
    save->saveToSAVEFILE();
    const auto table = Saved();
    EXPECT_EQ(table.at("CollectedWasteLvl1"), "string:0,3,5,");
    EXPECT_EQ(table.at("CollectedOilGridCells"), "string:1;1,5;5,");
    EXPECT_EQ(table.at("currentLevel"), "int:4");
    EXPECT_EQ(table.at("speedLevel"), "int:0");
}

// ---- the load's rules and mended faults, each with a crafted file ----

TEST_F(SaveManagerTest, ABadCellListLosesOnlyItsBadPieces) {
    // Two of the four cell pieces are bad. The upgrade levels are written as -1 because a missing
    // level counts as not saved and is replayed once; the other files that check coins do the
    // same.
    WriteSave({{"xPosition", "float:6"},
               {"zPosition", "float:2"},
               {"CollectedOilGridCells", "string:1;1,x;2,5;5,7;7;7,"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"},
               {"CollectedAnimals", "string:0,"}});
    Build();
    Frame();
    EXPECT_TRUE(Logged("Failed parsing Vector2Int!"));
    EXPECT_TRUE(Logged("Was 3 instead"));
    EXPECT_EQ(save->collectedOilGridCells, (std::vector<Vector2Int>{{1, 1}, {5, 5}}));
    // The cell before the bad piece was not only listed but also cleaned in the grid.
    EXPECT_EQ(WorkingTexel({1, 1}).r, 0);
    // The later steps ran, and the start-up finished.
    EXPECT_FLOAT_EQ(boatObject->transform()->position().x, 6.0f);
    EXPECT_EQ(save->animalsCollected, std::vector<int>{0});
    EXPECT_EQ(loadedEvents.size(), 1u);
}

TEST_F(SaveManagerTest, ASecondLoadInTheSameSceneCountsNothingTwice) {
    // Holds one entry or more for each list that a load could add to: waste, cells, animals and
    // hint triggers.
    WriteSave({{"xPosition", "float:0"},
               {"CollectedWasteLvl1", "string:1,2,"},
               {"CollectedOilGridCells", "string:1;1,"},
               {"CollectedAnimals", "string:0,1,"},
               {"hintTriggersCollected", "string:0,"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    Build();
    Frame();
    // Taken after the first load, so any payment made again by the second one shows as a
    // difference.
    const float coins = UpgradeStation::coins;
    save->loadFromSAVEFILE();
    EXPECT_EQ(save->collectedWasteArrayPositionsLvl1, (std::vector<int>{1, 2}));
    EXPECT_EQ(save->collectedOilGridCells.size(), 1u);
    EXPECT_EQ(save->animalsCollected.size(), 2u);
    EXPECT_EQ(save->hintTriggersCollected.size(), 1u);
    // Two pieces of waste and one cell worth 2 make 4. Adding the second load on top would give 8.
    EXPECT_FLOAT_EQ(boat->testOilCollected[0], 4.0f);
    EXPECT_FLOAT_EQ(UpgradeStation::coins, coins);
}

// Every kind of upgrade is replayed through the scene's station of that kind, so a loaded collector level
// grows the collector and moves both catchers exactly as buying it did.
TEST_F(SaveManagerTest, UpgradesReplayThroughTheStationThatSellsThem) {
    // Makes the boat's collector parts and the station that changes them. It has to be called
    // after Build and before Frame, because the load looks for a station of the kind it replays.
    const auto buildCollectorStation = [this] {
        GameObject* parts = GameObject::Create("BoatParts");
        GameObject* collector = Child(parts, "Collector");
        GameObject* left = Child(parts, "LeftCatcher");
        GameObject* right = Child(parts, "RightCatcher");
        // The catchers start at mirrored places, so a replay that moved them the wrong way or
        // moved only one would be noticed.
        left->transform()->SetLocalPosition({-1.0f, 0.0f, 0.5f});
        right->transform()->SetLocalPosition({1.0f, 0.0f, 0.5f});
        auto* sells = GameObject::Create("Collector Station")->AddComponent<UpgradeStation>();
        sells->upgradeStationName = "Collector";
        sells->collector = collector;
        sells->leftCatcher = left;
        sells->rightCatcher = right;
        return sells;
    };
    Build();
    UpgradeStation* collectorStation = buildCollectorStation();
    Frame();
    // Enough coins for the three purchases, which take the level from -1 to 2.
    UpgradeStation::coins = 1000.0f;
    for (int i = 0; i < 3; ++i) collectorStation->BuyCollectorUpgrade();
    // What buying produced is stored as the measure, so the test does not depend on the exact size
    // of each step.
    const eng::Vector3 boughtScale = collectorStation->collector->transform()->localScale();
    const eng::Vector3 boughtLeft = collectorStation->leftCatcher->transform()->localPosition();
    const eng::Vector3 boughtRight = collectorStation->rightCatcher->transform()->localPosition();
    save->saveToSAVEFILE();
    EXPECT_EQ(Saved().at("collectorLevel"), "int:2");

    // Two reloads in a row: each starts from the scene's parts and ends where buying ended.
    for (int reload = 0; reload < 2; ++reload) {
        Restart();
        Build();
        // The old station went with the scene, so the pointer has to be renewed before the frame
        // that loads.
        collectorStation = buildCollectorStation();
        Frame();
        EXPECT_EQ(UpgradeStation::collectorLevel, 2) << reload;
        EXPECT_FLOAT_EQ(UpgradeStation::collectorUpgradeCost, 160.0f) << reload;
        EXPECT_EQ(collectorStation->collector->transform()->localScale(), boughtScale) << reload;
        EXPECT_EQ(collectorStation->leftCatcher->transform()->localPosition(), boughtLeft) << reload;
        EXPECT_EQ(collectorStation->rightCatcher->transform()->localPosition(), boughtRight) << reload;
        EXPECT_FLOAT_EQ(collectorStation->collectorCatcherUpgradeIncr, 0.875f) << reload;
        EXPECT_TRUE(Logged("loadUpgradeCollector called from savemanager")) << reload;
        // The next round reads a file written by a loaded game, so an error of one level per load
        // and save would add up and be seen.
        save->saveToSAVEFILE();
    }
}

// The speed and tank replays still run where the scene has only the save manager's station.
TEST_F(SaveManagerTest, UpgradesOfAKindWithoutItsStationReplayThroughTheSaveManagersStation) {
    WriteSave({{"xPosition", "float:0"},
               {"speedLevel", "int:1"},
               {"tankLevel", "int:0"},
               {"collectorLevel", "int:-1"}});
    // Build's only station is the save manager's, which sells speed, so the tank level has to be
    // replayed through a station of another kind.
    Build();
    Frame();
    // Level 1 takes two replays, from -1 over 0 to 1.
    EXPECT_EQ(UpgradeStation::speedLevel, 1);
    EXPECT_EQ(UpgradeStation::tankLevel, 0);
    EXPECT_FLOAT_EQ(UpgradeStation::maxOil, 33.0f);
    // The text after the check is evaluated only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A scene without progress icons keeps every freed animal through any number of reloads.
TEST_F(SaveManagerTest, FreedAnimalsSurviveReloadsWithoutProgressIcons) {
    // Two valid indices and two that name no animal; the invalid ones must be dropped without
    // taking the others along.
    WriteSave({{"xPosition", "float:0"}, {"CollectedAnimals", "string:0,2,7,-1,"}});
    for (int reload = 0; reload < 3; ++reload) {
        // The first round needs no restart, as SetUp has already made one.
        if (reload > 0) Restart();
        Build();
        // Done before the first frame, so the load finds animals without icons to colour.
        save->animalsProgressUI.clear();
        Frame();
        EXPECT_EQ(save->animalsCollected, (std::vector<int>{0, 2})) << reload;  // 7 and -1 name no animal
        EXPECT_FALSE(save->animals[0]->activeSelf());
        EXPECT_TRUE(save->animals[1]->activeSelf());
        EXPECT_FALSE(save->animals[2]->activeSelf());
        // Writes the filtered list back. From the second round on the file holds just 0 and 2, and
        // neither may get lost.
        save->saveToSAVEFILE();
        EXPECT_EQ(Saved().at("CollectedAnimals"), "string:0,2,") << reload;
    }
}

TEST_F(SaveManagerTest, GatesOpenOnLoadAtTheSharesOfPlay) {
    // 17 of 20 (85 %) in areas 0 and 1: area 0's gate opens (80 %), area 1's does not (90 %); 18 of 20 in
    // area 2 opens its gate although the boat is in area 0.
    std::string seventeen, eighteen;
    // Gives "0,1,...,16,", which is 17 pieces; the line after it adds index 17 for the eighteenth.
    for (int i = 0; i < 17; ++i) seventeen += std::to_string(i) + ",";
    eighteen = seventeen + "17,";
    WriteSave({{"xPosition", "float:0"},
               {"CollectedWasteLvl1", "string:" + seventeen},
               {"CollectedWasteLvl2", "string:" + seventeen},
               {"CollectedWasteLvl3", "string:" + eighteen}});
    Build();
    Frame();
    // 17 of 20 is 85 %, above the 80 % of area 0 but below the 90 % of area 1. 18 of 20 is exactly
    // 90 %, and reaching the share is enough.
    EXPECT_FALSE(levels->barriers[0]->activeSelf());
    EXPECT_TRUE(levels->barriers[1]->activeSelf());
    EXPECT_FALSE(levels->barriers[2]->activeSelf());
    EXPECT_TRUE(levels->barriers[3]->activeSelf());
    EXPECT_FALSE(boat->inDelivery);
    // No area is saved, so the boat is in area 0 and the groups up to 0 + 2 are awake.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(levels->wasteAreas[static_cast<size_t>(i)]->activeSelf(), i <= 2) << i;
}

TEST_F(SaveManagerTest, ValuesOutsideWhatTheGameHoldsAreTreatedAsAbsent) {
    // 2147483647 is the largest 32-bit int: adding 2 to it as an area would overflow, and as a
    // level it would ask for about two billion replays. The magnet key and the controller key are
    // valid, to show that good values next to bad ones are still used.
    WriteSave({{"xPosition", "float:NaN"},
               {"zPosition", "float:1"},
               {"currentLevel", "int:2147483647"},
               {"speedLevel", "int:2147483647"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-7"},
               {"upgradeKeyKBM", "string:<Mouse>/leftButton"},
               {"sprayKeyKBM", "string:not a path"},
               {"magnetKeyKBM", "string:<Keyboard>/m"},
               {"useKeyController", "string:<Gamepad>/buttonNorth"}});
    Build();
    // The replays below go through without any coins, so a replay does not depend on being able to
    // pay.
    UpgradeStation::coins = 0.0f;
    Frame();
    EXPECT_EQ(levels->currentLevel, 0);
    // The middle cut scene is switched off for a save in area 4 or 6; falling back to area 0
    // leaves it on.
    EXPECT_TRUE(middleCutScene->activeSelf());
    EXPECT_TRUE(Logged("Saved area 2147483647 is not an area"));
    // Speed and collector count as not saved (one replay each), the tank as saved (none).
    EXPECT_EQ(UpgradeStation::speedLevel, 0);
    // -1 is a proper saved value meaning none bought, while -7 is outside the range and treated
    // like a missing key.
    EXPECT_EQ(UpgradeStation::tankLevel, -1);
    EXPECT_EQ(UpgradeStation::collectorLevel, 0);
    EXPECT_TRUE(Logged("\"speedLevel\" 2147483647 is outside"));
    // The pose is not a number: the boat stays.
    EXPECT_FLOAT_EQ(boatObject->transform()->position().x, 3.0f);
    EXPECT_FLOAT_EQ(boatObject->transform()->position().z, 4.0f);
    // Only the keyboard and gamepad paths are applied.
    EXPECT_FALSE(Upgrade().bindings()[0].hasOverrides());
    EXPECT_FALSE(InputManager::inputActions->Player().Spray().bindings()[0].hasOverrides());
    EXPECT_EQ(InputManager::inputActions->Player().Magnet().bindings()[0].effectivePath(), "<Keyboard>/m");
    EXPECT_EQ(Upgrade().bindings()[1].effectivePath(), "<Gamepad>/buttonNorth");
    // Missing volumes are full volume.
    float music = -1.0f, sfx = -1.0f;
    // Both variables started at -1, so the zeros below were really read from the mixer. Full
    // volume, 1, is 0 dB.
    ASSERT_TRUE(boat->mainMixer->GetFloat("MusicVolume", music));
    ASSERT_TRUE(boat->mainMixer->GetFloat("SFXVolume", sfx));
    EXPECT_EQ(music, 0.0f);
    EXPECT_EQ(sfx, 0.0f);
    EXPECT_EQ(loadedEvents.size(), 1u);
}

TEST_F(SaveManagerTest, CellsOutsideTheGridOrItsAreasStillPayAndStayListed) {
    // (10, 0) is past the grid; (0, 0) has no area; (1, 1) twice is one cell, credited and listed once.
    WriteSave({{"xPosition", "float:0"},
               {"CollectedOilGridCells", "string:10;0,0;0,1;1,1;1,"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    Build();
    Frame();
    EXPECT_TRUE(Logged("Saved cell out of bounds of current oil grid."));
    EXPECT_TRUE(Logged("Saved cell area index out of bounds of known areas."));
    EXPECT_TRUE(Logged("lists 1 cells more than once; each counts once."));
    // The order of the file is kept, and the repeat of (1, 1) is dropped in favour of its first
    // place.
    EXPECT_EQ(save->collectedOilGridCells, (std::vector<Vector2Int>{{10, 0}, {0, 0}, {1, 1}}));
    // Three different cells at 0.5 coins each make 1.5, though two of them match no area.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 3 * 2.0f * 0.25f);
    // Only (1, 1) belongs to area 0, so progress counts one cell where the coins count three.
    EXPECT_FLOAT_EQ(boat->testOilCollected[0], 2.0f);
}

// A save with long, repeated and broken lists: every cell, index and quest counts once, and the log gets a
// few lines and a count, not a line per entry.
TEST_F(SaveManagerTest, LongRepeatedListsCountOnceAndLogAFewLines) {
    constexpr int kRepeats = 100000;
    std::string cells, animals, quests;
    // Each pass adds one repeat, one new cell and one broken piece, so the three ways of handling
    // a piece are mixed along the whole list.
    for (int i = 0; i < kRepeats; ++i) {
        cells += "1;1,";                           // one oily cell of area 0, again and again
        cells += std::to_string(100 + i) + ";0,";  // outside the grid, each different
        cells += "x;1,";                           // not a cell
        animals += "0,";
        quests += "3,";
    }
    WriteSave({{"xPosition", "float:0"},
               {"CollectedOilGridCells", "string:" + cells},
               {"CollectedAnimals", "string:" + animals},
               {"questsCompleted", "string:" + quests},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    Build();
    Frame();

    // Stops the test if the size is wrong, as the next line reads the first element. One repeated
    // cell plus 100,000 different ones are expected.
    ASSERT_EQ(save->collectedOilGridCells.size(), 1u + kRepeats);
    EXPECT_EQ(save->collectedOilGridCells[0], (Vector2Int{1, 1}));
    EXPECT_FLOAT_EQ(boat->testOilCollected[0], 2.0f);
    EXPECT_EQ(save->animalsCollected, std::vector<int>{0});
    EXPECT_EQ(save->questsCompleted, std::vector<int>{3});
    // One cell's oil, the cells outside the grid, one quest.
    EXPECT_NEAR(UpgradeStation::coins, (1 + kRepeats) * 2.0f * 0.25f + 10.0f, 1.0f);

    // Bytes and lines are both limited: few lines could still be huge if a message quoted the full
    // list.
    size_t bytes = 0;
    for (const std::string& line : log) bytes += line.size();
    EXPECT_LT(bytes, 4096u);
    EXPECT_LT(log.size(), 40u);
    // 100,000 broken pieces less the three that are shown.
    EXPECT_TRUE(Logged("\u2026 and 99,997 more"));
    // Of 100,000 entries the first counts, so 99,999 are repeats; the same holds for the animals
    // and the quest.
    EXPECT_TRUE(Logged("lists 99,999 cells more than once; each counts once."));
    EXPECT_TRUE(Logged("\"CollectedAnimals\" lists 99,999 entries more than once"));
    EXPECT_TRUE(Logged("\"questsCompleted\" lists 99,999 entries more than once"));
}

// The propulsion setting reads as 0 when the save does not have it, so the boat's hold replay runs.
TEST_F(SaveManagerTest, AMissingPropulsionKeyReadsAsOff) {
    // No option is in the file, so propulsion takes its fallback of 0, and 0 selects hold.
    WriteSave({{"xPosition", "float:0"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    Build();
    Frame();
    EXPECT_TRUE(Logged("QM: Forcing HOLD propulsion"));
    EXPECT_TRUE(boat->holdPropulsion());
}

// The start-up's writes, the load among them, reach the file in one write.
TEST_F(SaveManagerTest, TheStartUpWritesOnce) {
    // The file gives the start-up several reasons to write: a key to remove, the launch flag to
    // set and a game to load.
    WriteSave({{"xPosition", "float:1"},
               {"SelectedLevel", "int:1"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    int writes = 0;
    // Counts writes to any file, not just the save, so a second file written during start-up would
    // fail the test too.
    eng::AtomicFile::SetBeforeRenameHook([&](const fs::path&, const fs::path&) {
        ++writes;
        return true;
    });
    Build();
    Frame();
    // The hook refers to a local counter, so it is removed before the test can end.
    eng::AtomicFile::SetBeforeRenameHook({});
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(Saved().at("hasLaunchedGame"), "int:1");
    EXPECT_EQ(Saved().at("xPosition"), "float:1");
}

TEST_F(SaveManagerTest, QuestsPayAndHideTheirMarkers) {
    // Quest 4 and the special waste entries 9 and -1 are expected to be dropped. Area 6 matters
    // for the pay, because the price of special waste depends on the area.
    WriteSave({{"xPosition", "float:0"},
               {"currentLevel", "int:6"},
               {"questsCompleted", "string:3,4,7,"},
               {"SpecialWasteCollected", "string:0,2,9,-1,"},
               {"hintTriggersCollected", "string:2,"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"}});
    Build();
    Frame();
    EXPECT_EQ(save->questsCompleted, (std::vector<int>{3, 7}));
    EXPECT_EQ(save->specialWasteCollected, (std::vector<int>{0, 2}));
    // Quest 3 pays 10, quest 7 pays 160, and each of the two valid pieces of special waste pays 30
    // in area 6, together 230.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 10.0f + 160.0f + 2 * 30.0f);
    eng::Transform* q0 = save->questNPCs[0]->transform();
    EXPECT_FALSE(q0->GetChild(0)->gameObject()->activeSelf());
    // Follows child 1, then child 0, to the pair A and B built for this giver: the second is
    // hidden and the first stays.
    EXPECT_FALSE(q0->GetChild(1)->GetChild(0)->GetChild(1)->gameObject()->activeSelf());
    EXPECT_TRUE(q0->GetChild(1)->GetChild(0)->GetChild(0)->gameObject()->activeSelf());
    eng::Transform* q2 = save->questNPCs[2]->transform();
    EXPECT_FALSE(q2->GetChild(0)->GetChild(0)->gameObject()->activeSelf());
    EXPECT_FALSE(q2->GetChild(0)->GetChild(1)->gameObject()->activeSelf());
    // Hint trigger 2 unlocks the snow cannon by itself; the water cannon needs trigger 1.
    EXPECT_TRUE(levels->snowCannonUnlocked);
    EXPECT_FALSE(levels->cannonUnlocked);
    EXPECT_TRUE(middleCutScene->activeSelf() == false);
}

TEST_F(SaveManagerTest, AMissingQuestMarkerDoesNotStopTheLoad) {
    WriteSave({{"xPosition", "float:8"}, {"questsCompleted", "string:5,"}});
    Build();
    // Leaves only the first giver, so the one whose markers quest 5 hides does not exist.
    save->questNPCs.resize(1);
    Frame();
    // The quest still counts as done although nothing could be hidden for it.
    EXPECT_EQ(save->questsCompleted, std::vector<int>{5});
    EXPECT_FLOAT_EQ(boatObject->transform()->position().x, 8.0f);
    EXPECT_EQ(loadedEvents.size(), 1u);
}

TEST_F(SaveManagerTest, ClearAndCollectTakesTheOilyCellsOfTheEarlierAreas) {
    Build();
    Frame();
    // A cell that is not oily, placed first to show that the old list is replaced and not added
    // to.
    save->collectedOilGridCells = {{9, 9}};
    save->ClearAndCollectAllOilGridCellsUpToArea(1);
    // The limit is exclusive: 1 takes area 0 only. The higher x comes first in the result, and the
    // comparison depends on that order.
    EXPECT_EQ(save->collectedOilGridCells, (std::vector<Vector2Int>{{2, 1}, {1, 1}}));
    save->ClearAndCollectAllOilGridCellsUpToArea(2);
    // Areas 0 and 1 have two and one oily cells. Without clearing first, the list would now hold
    // five.
    EXPECT_EQ(save->collectedOilGridCells.size(), 3u);
    save->ClearAndCollectAllOilGridCellsUpToArea(0);
    EXPECT_TRUE(save->collectedOilGridCells.empty());
    // The cells come from the source grid, so without it the call throws, even though the manager
    // still has its working grid.
    oilGrid->sourceGrid = nullptr;
    try {
        save->ClearAndCollectAllOilGridCellsUpToArea(3);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "source grid is missing!");
    }
}

TEST(SaveManagerRulesTest, LoadRules) {
    // Arguments are the area, the amount collected and the amount needed. Reaching the share
    // exactly opens the gate: 80 % in area 0, 90 % in areas 1 and 7.
    EXPECT_TRUE(SaveManager::GateOpensAt(0, 80.0f, 100.0f));
    EXPECT_FALSE(SaveManager::GateOpensAt(1, 89.0f, 100.0f));
    EXPECT_TRUE(SaveManager::GateOpensAt(7, 90.0f, 100.0f));
    EXPECT_EQ(SaveManager::SpecialWasteCoins(3), 0.0f);
    // Special waste pays nothing in area 3 and 40 in area 7; the scene tests above use the 10 of
    // area 4 and the 30 of area 6.
    EXPECT_EQ(SaveManager::SpecialWasteCoins(7), 40.0f);
    EXPECT_EQ(SaveManager::VolumeToDecibels(1.0f), 0.0f);
    // The plain conversion has no lower limit, since the logarithm of 0 is minus infinity. That is
    // why saved volumes go through the limited one tested below.
    EXPECT_TRUE(std::isinf(SaveManager::VolumeToDecibels(0.0f)));
    // What reaches the mixer never lies below its floor, whatever the save held.
    const struct {
        // 0.0001 lies exactly on the floor of -80 dB. 0.00001 would be -100 dB and is raised to
        // it, and zero, negative and non-numeric volumes end there as well.
        float stored;
        float decibels;
    } volumes[] = {{1.0f, 0.0f},
                   {0.1f, -20.0f},
                   {0.0001f, -80.0f},
                   {0.0f, -80.0f},
                   {0.00001f, -80.0f},
                   {-0.5f, -80.0f},
                   {std::numeric_limits<float>::quiet_NaN(), -80.0f},
                   {-std::numeric_limits<float>::infinity(), -80.0f}};
    for (const auto& v : volumes)
        EXPECT_NEAR(SaveManager::SavedVolumeToMixerDecibels(v.stored), v.decibels, 1e-4f) << v.stored;
    // Device and key names are matched without regard to case, as the last entry shows.
    for (const char* good : {"<Keyboard>/e", "<Gamepad>/buttonWest", "<keyboard>/SPACE"})
        EXPECT_TRUE(SaveManager::IsBindablePath(good)) << good;
    // A path needs a keyboard or gamepad in front and a control that exists on it; a bare key name
    // is refused.
    for (const char* bad : {"", "<Mouse>/leftButton", "<Keyboard>/noSuchKey", "e", "<Touchscreen>/press"})
        EXPECT_FALSE(SaveManager::IsBindablePath(bad)) << bad;
}

}  // namespace

// ---- a game started at an area ----

namespace {

// "0,1,...,n-1," as the store writes an index list.
std::string IndexList(int n, int skipEvery = 0) {
    // The prefix is the type mark of the saved values, so the result compares directly with a
    // table entry. For n = 0 only the prefix remains, which is an empty list.
    std::string text = "string:";
    for (int i = 0; i < n; ++i) {
        // With skipEvery 4 and n 20 the indices 0, 4, 8, 12 and 16 are left out and 15 remain. 0
        // turns skipping off and also keeps the remainder from dividing by zero.
        if (skipEvery > 0 && i % skipEvery == 0) continue;
        text += std::to_string(i) + ",";
    }
    return text;
}

// What is expected for one start. The area counts from 1 as the player's choice does, while
// currentLevel is the saved value and counts from 0. The three lists are written without the
// "string:" in front, and a negative barrels value means it is not checked.
struct AreaStartCase {
    int area;
    float x, z;
    int currentLevel;
    const char* quests;
    const char* special;
    const char* hints;
    float barrels;
};

}  // namespace

// Takes the scene from the fixture above and adds the area case, so the parameterized test can use
// Build, Frame and Saved as the others do.
class StartAtArea : public SaveManagerTest, public ::testing::WithParamInterface<AreaStartCase> {};

// The save file the start writes: the earlier areas' waste collected (in area 8 without their oil objects),
// the later areas' not, the earlier areas' grid oil cleaned, two animals per earlier area, the area's
// quests, special waste and hint triggers (never those of the game that ran), the start pose and area, the
// upgrades unbought, the skip mark. The scene is rebuilt from it without counting anything twice, and 0.1 s
// later the reset scene is asked for.
TEST_P(StartAtArea, RewritesTheSaveAsIfTheEarlierAreasWereFinished) {
    const AreaStartCase& c = GetParam();
    Build();
    // Only the tests that start at an area need the level manager to reach the store and the save
    // manager, so these links are not made in Build.
    levels->saveSystem = store;
    levels->saveManager = save;
    // Every fourth piece of waste is an oil object.
    for (int area = 0; area < 8; ++area) {
        // Tags pieces 0, 4, 8, 12 and 16 of each area, the same ones IndexList leaves out with a
        // step of 4.
        for (int i = 0; i < kWastePerArea; i += 4)
            save->WasteArray(area)[static_cast<size_t>(i)]->tag = "Oil";
    }
    Frame();
    // The game that ran had found things the new one must not inherit.
    save->hintTriggersCollected = {0, 1, 2, 2};
    save->collectedWasteArrayPositionsLvl8 = {1, 2};
    save->animalsCollected = {0, 1, 2};
    // An upgrade level left in the store by the old game; the start must write -1 over it.
    store->SetInt("speedLevel", 3);

    levels->SkipToAreaX(c.area);

    // Read before another frame runs, so the file must have been rewritten within the call itself.
    const auto table = Saved();
    for (int area = 1; area <= 8; ++area) {
        const std::string key = "CollectedWasteLvl" + std::to_string(area);
        // Areas count from 1 in this loop. The chosen area and the later ones are empty; earlier
        // ones are complete, except that a start in area 8 leaves out the oil objects.
        const std::string expected =
            area >= c.area ? "string:" : IndexList(kWastePerArea, c.area == 8 ? 4 : 0);
        EXPECT_EQ(table.at(key), expected) << key;
    }
    // Two animals per earlier area: a start in area 6 lists 0 to 9. The scene has only three, so
    // the list in the file follows from the area number and not from the objects present.
    EXPECT_EQ(table.at("CollectedAnimals"), IndexList(2 * (c.area - 1)));
    EXPECT_EQ(table.at("questsCompleted"), std::string("string:") + c.quests);
    EXPECT_EQ(table.at("SpecialWasteCollected"), std::string("string:") + c.special);
    EXPECT_EQ(table.at("hintTriggersCollected"), std::string("string:") + c.hints);
    EXPECT_EQ(table.at("currentLevel"), "int:" + std::to_string(c.currentLevel));
    // The saved area is two below the chosen one and not less than 0: 1 gives 0, 4 gives 2, 6
    // gives 4 and 8 gives 6.
    EXPECT_EQ(table.at("currentLevel"), "int:" + std::to_string(std::max(c.area - 2, 0)));
    for (const char* upgrade : {"speedLevel", "tankLevel", "collectorLevel"})
        EXPECT_EQ(table.at(upgrade), "int:-1") << upgrade;
    EXPECT_EQ(table.at("SkippedLevel"), "int:1");
    // This mark belongs to the reset that follows 0.1 s later, so it must not be in the file yet.
    EXPECT_EQ(table.count("SelectedLevel"), 0u);

    // The boat at the area's start, the scene rebuilt once from the file.
    const eng::Vector3 p = boatObject->transform()->position();
    EXPECT_NEAR(p.x, c.x, 1e-3f);
    EXPECT_NEAR(p.z, c.z, 1e-3f);
    if (c.area == 1) {
        // The remainder folds whole turns away, so -124.5 and 235.5 degrees both count as the
        // expected heading.
        EXPECT_NEAR(std::remainder(boatObject->transform()->eulerAngles().y + 124.5f, 360.0f), 0.0f, 1e-2f);
    }
    EXPECT_EQ(levels->currentLevel, c.currentLevel);
    // Areas 1 and 2 of the small grid hold two and one oily cells.
    const size_t earlierOil = c.area >= 3 ? 3u : c.area == 2 ? 2u : 0u;
    EXPECT_EQ(save->collectedOilGridCells.size(), earlierOil) << "the grid oil of the earlier areas";
    for (int area = 0; area < 8; ++area) {
        // Here areas count from 0, hence the + 1. The lists are those of the rebuilt scene, so
        // entries from the game before or from a double load would raise the number.
        const size_t expected = area + 1 >= c.area ? 0u : c.area == 8 ? 15u : 20u;
        EXPECT_EQ(save->CollectedWastePositions(area).size(), expected)
            << "area " << area + 1 << ", no duplicates";
    }
    // Each index is one digit and a comma, so half the length of the text is the number of
    // entries: "0,1," gives 2.
    EXPECT_EQ(save->hintTriggersCollected.size(), std::string(c.hints).size() / 2);
    if (c.barrels >= 0.0f) {
        EXPECT_EQ(boat->barrels, c.barrels);
    }
    EXPECT_TRUE(errors.empty()) << errors.front();

    // 0.1 s later the reset scene restarts the game from the rewritten file.
    Frame(6);
    // Six frames are 0.12 s, just past the delay, and the mark is now in the file.
    EXPECT_EQ(Saved().at("SelectedLevel"), "int:1");
}

INSTANTIATE_TEST_SUITE_P(
    Areas, StartAtArea,
    ::testing::Values(AreaStartCase{1, -513.7f, 221.53f, 0, "", "", "", -1.0f},
                      AreaStartCase{4, -476.1713f, 225.66518f, 2, "", "", "", 6.0f},
                      AreaStartCase{6, -415.46f, 258.07f, 4, "3,", "0,1,2,", "0,1,", 10.0f},
                      AreaStartCase{8, -456.05f, 285.61f, 6, "3,5,", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,",
                                    "0,1,2,", 14.0f}),
    [](const ::testing::TestParamInfo<AreaStartCase>& info) {
        // The name becomes part of the test's name, and through SetUp of its folder, so it must be
        // unique for each case.
        return "Area" + std::to_string(info.param.area);
    });

// An area outside 1-8 only marks the game as skipped: nothing is rewritten and no reset follows.
TEST_F(SaveManagerTest, StartingAtAnAreaThatDoesNotExistOnlyMarksTheSkip) {
    Build();
    levels->saveSystem = store;
    levels->saveManager = save;
    Frame();
    save->animalsCollected = {0};
    // Puts a full set of progress keys in the file, so that an unwanted rewrite would have
    // something to change.
    save->saveToSAVEFILE();
    for (int area : {0, 9}) {
        const auto before = Saved();
        levels->SkipToAreaX(area);
        // Ten frames are 0.2 s, twice the delay after which a valid start asks for the reset.
        Frame(10);
        auto after = Saved();
        EXPECT_EQ(after.at("SkippedLevel"), "int:1") << area;
        // The mark is removed from both sides because the first round has none before the call,
        // while the second already finds the one left by the first. The remaining keys must match
        // exactly.
        after.erase("SkippedLevel");
        auto expected = before;
        expected.erase("SkippedLevel");
        EXPECT_EQ(after, expected) << area;
        EXPECT_EQ(after.count("SelectedLevel"), 0u) << area;
        EXPECT_EQ(save->animalsCollected, std::vector<int>{0}) << area;
    }
}
