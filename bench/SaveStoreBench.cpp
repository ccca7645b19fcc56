// The save store rewrites its whole file on every set outside a batch. These measure that on a late-game
// table, whose grid-cell list holds 60,000 cells (about 600 KB): one SetInt; a full save's 34 sets in the
// game's order each writing the file (the store without batches); the same sets in one batch, one write; and
// the game's own full save (SaveManager::saveToSAVEFILE) of the same progress.

#include "shell/CustomSaveSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/platform/Paths.h"
#include "shell/SaveManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Measures saving against a table built once per benchmark. MakeLateGame makes the lists as text
// from a fixed seed, Fixture points the persistent path at a folder of its own and writes a first
// full save there, and the timed loops then repeat one operation on that state. FullSave replays
// the game's sets straight on the store, while the save manager's benchmark fills the manager's
// own lists and goes through its save call. The file's size is read after the loop, while the
// fixture still holds the folder.
constexpr int kCells = 60000;

// Entry i is the key for LateGame::waste[i], so the order here must match that array.
const char* const kWasteKeys[] = {"CollectedWasteLvl1", "CollectedWasteLvl2", "CollectedWasteLvl3",
                                  "CollectedWasteLvl4", "CollectedWasteLvl5", "CollectedWasteLvl6",
                                  "CollectedWasteLvl7", "CollectedWasteLvl8"};

// Each entry lies between 0 and 399 and is followed by a comma, the last one too, as in
// "17,250,3,". Entries may repeat. The generator is passed by reference and moves on, so the order
// of the calls decides what each list holds.
std::string IndexList(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += std::to_string(random() % 400) + ",";
    return text;
}

std::string CellList(std::mt19937& random) {
    std::string text;
    for (int i = 0; i < kCells; ++i) {
        // The longest piece, "4095;4095,", has 10 characters, so 60,000 cells take at most 600,000
        // bytes.
        text += std::to_string(random() % 4096) + ";" + std::to_string(random() % 4096) + ",";
    }
    return text;
}

// The lists are kept as finished text, so the benchmarks that pass them to the store do not time
// the number formatting.
struct LateGame {
    std::string waste[8];
    std::string cells;
    std::string animals, quests, special, hints;
};

LateGame MakeLateGame() {
    // The fixed seed gives repeated runs of one build the same lists, so their times compare like
    // with like.
    std::mt19937 random(1234u);
    LateGame game;
    for (std::string& list : game.waste) list = IndexList(random, 120);
    game.cells = CellList(random);
    game.animals = IndexList(random, 16);
    game.quests = "0,1,2,";
    game.special = IndexList(random, 15);
    game.hints = "0,1,2,3,";
    return game;
}

// The full save: the deletions and their one write, then the 33 sets in the game's order.
void FullSave(SaveStore& store, const LateGame& game) {
    // The volume keys must stay out of this list, because their values are read back further down.
    // hasLaunchedGame and SelectedLevel are deleted but not set again, so they are absent when the
    // function returns.
    for (const char* key : {"CollectedAnimals",
                            "SpecialWasteCollected",
                            "hintTriggersCollected",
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
                            "questsCompleted",
                            "hasLaunchedGame",
                            "SelectedLevel"}) {
        store.DeleteKey(key);
    }
    store.Save();
    store.SetInt("currentLevel", 7);
    for (int i = 0; i < 8; ++i) store.SetString(kWasteKeys[i], game.waste[i]);
    // The nine sets before this one work on a table whose cell list has just been deleted. This
    // set and the 23 after it work on the table with the full list, so they carry most of the cost
    // when each one writes the file.
    store.SetString("CollectedOilGridCells", game.cells);
    store.SetFloat("xPosition", 412.5617f);
    store.SetFloat("zPosition", -88.03125f);
    store.SetFloat("yRotation", 271.4f);
    store.SetInt("speedLevel", 3);
    store.SetInt("tankLevel", 4);
    store.SetInt("collectorLevel", 2);
    store.SetString("CollectedAnimals", game.animals);
    store.SetString("questsCompleted", game.quests);
    store.SetString("SpecialWasteCollected", game.special);
    store.SetString("hintTriggersCollected", game.hints);
    // Stores back the value already held, so the volumes must be set before the first call. They
    // then stay the same through every repeat.
    store.SetFloat("MusicVolume", store.GetFloat("MusicVolume"));
    store.SetFloat("SFXVolume", store.GetFloat("SFXVolume"));
    store.SetString("upgradeKeyKBM", "<Keyboard>/e");
    store.SetString("sprayKeyKBM", "<Keyboard>/space");
    store.SetString("magnetKeyKBM", "<Keyboard>/q");
    store.SetString("useKeyController", "<Gamepad>/buttonWest");
    store.SetString("sprayKeyController", "<Gamepad>/rightTrigger");
    store.SetString("magnetController", "<Gamepad>/leftTrigger");
    store.SetInt("backwardsMovement", 0);
    store.SetInt("shadows", 2);
    store.SetInt("details", 2);
    store.SetInt("propulsion", 1);
    store.SetInt("fullscreen", 1);
}

// A data folder beside the build, on the disk the game would use, not a RAM-backed /tmp.
fs::path BenchFolder() {
    // The process id gives each running benchmark program its own folder, so two runs side by side
    // do not write the same file.
    fs::path folder = fs::current_path() / "bench-tmp" / ("SaveStore-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// Members are initialised in the order declared and before the constructor's body, so the folder
// exists and the lists are ready when the body uses them.
struct Fixture {
    fs::path folder = BenchFolder();
    LateGame game = MakeLateGame();
    SaveStore store;

    Fixture() {
        eng::Log::SetQuiet(true);
        // Must come before Wake, so that the store works on the file in this folder.
        eng::Paths::SetPersistentDataPath(folder);
        store.Wake();
        // FullSave reads both volumes back, so they are given values first.
        store.SetFloat("MusicVolume", 0.8f);
        store.SetFloat("SFXVolume", 0.6f);
        FullSave(store, game);
    }
    ~Fixture() {
        // The error_code overloads report a failure instead of throwing, since an exception
        // leaving a destructor would end the program.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove(folder.parent_path(), ignored);  // only when no other run is using it
    }
};

void BM_SetIntOnLateGameTable(benchmark::State& state) {
    Fixture fixture;
    int value = 0;
    // The mask cycles the value through 0 to 7. The fixture leaves 7 behind and the first pass
    // sets 0, so every set changes the value, and it stays one digit long.
    for (auto _ : state) fixture.store.SetInt("currentLevel", value++ & 7);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fixture.store.filePath));
}
BENCHMARK(BM_SetIntOnLateGameTable)->Unit(benchmark::kMillisecond);

void BM_FullSaveOfLateGame(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) FullSave(fixture.store, fixture.game);
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fixture.store.filePath));
}
BENCHMARK(BM_FullSaveOfLateGame)->Unit(benchmark::kMillisecond);

void BM_FullSaveOfLateGameInOneBatch(benchmark::State& state) {
    Fixture fixture;
    for (auto _ : state) {
        // A new batch for each pass, with its Commit inside the timed loop, so the single write is
        // part of the measured time.
        SaveStore::Batch batch(fixture.store);
        FullSave(fixture.store, fixture.game);
        batch.Commit();
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fixture.store.filePath));
}
BENCHMARK(BM_FullSaveOfLateGameInOneBatch)->Unit(benchmark::kMillisecond);

// The game's save: a save manager beside its store, with the late game's lists and a boat.
void BM_SaveToSaveFileOfLateGame(benchmark::State& state) {
    Fixture fixture;
    eng::GameObject* object = eng::GameObject::Create("SaveManager");
    object->AddComponent<CustomSaveSystem>();
    SaveManager* save = object->AddComponent<SaveManager>();
    save->boat = eng::GameObject::Create("Boat");
    std::mt19937 random(99u);
    for (int area = 0; area < SaveManager::kAreaCount; ++area) {
        // The same list length and index range as IndexList gives the waste lists in MakeLateGame.
        for (int i = 0; i < 120; ++i)
            save->CollectedWastePositions(area).push_back(static_cast<int>(random() % 400));
    }
    for (int i = 0; i < kCells; ++i)
        save->collectedOilGridCells.push_back(
            {static_cast<int>(random() % 4096), static_cast<int>(random() % 4096)});
    for (int i = 0; i < 16; ++i) save->animalsCollected.push_back(i);
    save->questsCompleted = {3, 5, 7};
    // One untimed save first, so the loop measures repeated saves and not the first one.
    save->saveToSAVEFILE();
    for (auto _ : state) save->saveToSAVEFILE();
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fixture.store.filePath));
    // Runs before the fixture's destructor, so the scene is reset while the data folder still
    // exists.
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_SaveToSaveFileOfLateGame)->Unit(benchmark::kMillisecond);

// The in-memory part of one write: the table's JSON text.
void BM_SerialiseLateGameTable(benchmark::State& state) {
    Fixture fixture;
    // Kept outside the loop so its storage can be reused between passes, and so its final size is
    // at hand for the byte rate.
    std::string text;
    for (auto _ : state) {
        fixture.store.data.WriteJson(text);
        benchmark::DoNotOptimize(text.data());
    }
    // Widened to 64 bits before multiplying: 10,000 passes over 600,000 bytes are already
    // 6,000,000,000, too many for 32 bits.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SerialiseLateGameTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
