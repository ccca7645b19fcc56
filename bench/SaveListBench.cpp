// A damaged or edited save can hold lists of millions of entries. These measure what the start-up does with
// one: reading a grid-cell list of 1,312,000 pieces (one cell over and over, with broken pieces among them)
// and dropping the repeats, reading an index list of the same length, and loading the whole save file
// (about 6 MB) into the store.

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "shell/CustomSaveSystem.h"
#include "shell/SaveListText.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kPieces = 1312000;

std::string FloodedCells() {
    std::string text;
    for (int i = 0; i < kPieces; ++i) text += (i % 8 == 7) ? "x;1," : "126;30,";
    return text;
}

std::string FloodedIndices() {
    std::string text;
    for (int i = 0; i < kPieces; ++i) text += "3,";
    return text;
}

void BM_ReadFloodedCellList(benchmark::State& state) {
    const std::string text = FloodedCells();
    for (auto _ : state) {
        savelist::RepeatedMessages messages;
        std::vector<std::string> shown;
        std::vector<eng::Vector2Int> cells = savelist::ParseCellListStringSkippingBad(text, messages, shown);
        savelist::DropRepeats(cells);
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["pieces"] = kPieces;
}
BENCHMARK(BM_ReadFloodedCellList)->Unit(benchmark::kMillisecond);

void BM_ReadFloodedIndexList(benchmark::State& state) {
    const std::string text = FloodedIndices();
    for (auto _ : state) {
        std::vector<int> values = savelist::ParseIntListString(text);
        savelist::DropRepeats(values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["pieces"] = kPieces;
}
BENCHMARK(BM_ReadFloodedIndexList)->Unit(benchmark::kMillisecond);

void BM_LoadFloodedSaveFile(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    const fs::path folder = fs::current_path() / "bench-tmp" / ("SaveList-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    eng::Paths::SetPersistentDataPath(folder);
    {
        SaveStore writer;
        writer.Wake();
        SaveStore::Batch batch(writer);
        writer.SetString("CollectedOilGridCells", FloodedCells());
        writer.SetString("CollectedAnimals", FloodedIndices());
        writer.SetFloat("xPosition", 1.0f);
        batch.Commit();
    }
    for (auto _ : state) {
        SaveStore store;
        store.Wake();
        benchmark::DoNotOptimize(store.data.Size());
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(folder / "saveData99.json"));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::remove(folder.parent_path(), ignored);
}
BENCHMARK(BM_LoadFloodedSaveFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
