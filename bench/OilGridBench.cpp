// The oil grid's hot paths: the cleaning pass of one physics step (three collectors over a large grid) and
// the polygon rasterisation it runs per collector. The pass must cost O(covered cells): the grid-size
// arguments show the time per step staying flat as the grid grows.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridSlurper.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/WorldGrid.h"
#include "shell/SaveManager.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Cells per world unit; the collectors are 2 x 1 and 1 x 1 world units, so together they cover about 256
// cells.
constexpr float kCellSize = 0.125f;

struct CleaningScene {
    OilGridManager* manager = nullptr;
    BoatScript* boat = nullptr;
    SaveManager* saveManager = nullptr;
    eng::GameObject* boatObject = nullptr;
    float side = 0.0f;  // world units

    explicit CleaningScene(int cells) {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        UpgradeStation::ResetEconomy();
        side = static_cast<float>(cells) * kCellSize;
        manager = eng::GameObject::Create("OilGridManager")->AddComponent<OilGridManager>();
        eng::GameObject::Create("FullCleanChecker")->AddComponent<FullCleanChecker>();
        auto* source = eng::GameObject::Create("Oil Grid")->AddComponent<WorldGrid>();
        source->data = WorldGridData::Create("Bench", eng::Rect(0, 0, side, side), kCellSize);
        saveManager = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        boatObject = eng::GameObject::Create("Boat");
        boat = boatObject->AddComponent<BoatScript>();
        boat->testOilCollected.assign(8, 0.0f);
        boat->saveManagerScript = saveManager;
        manager->boat = boat;
        manager->sourceGrid = source;
        eng::PlayerLoop::RunFrame();  // the working grid is made
        auto collector = [&](const char* name, eng::Vector3 local, eng::Vector2 size) {
            eng::GameObject* go = eng::GameObject::Create(name, boatObject->transform());
            go->transform()->SetLocalPosition(local);
            go->AddComponent<OilGridSlurper>()->size = size;
        };
        collector("Collector", {0.0f, 0.0f, 1.6f}, {2.0f, 1.0f});
        collector("LeftCatcher", {-1.6f, 0.0f, 1.2f}, {1.0f, 1.0f});
        collector("RightCatcher", {1.6f, 0.0f, 1.2f}, {1.0f, 1.0f});
        boatObject->transform()->SetEulerAngles({0.0f, 30.0f, 0.0f});
        Refill();
    }
    ~CleaningScene() {
        eng::PlayerLoop::ResetForTests();
        eng::Log::SetQuiet(false);
    }

    void Refill() {
        const std::uint8_t green = OilGridTexel::EncodeArea(3);
        for (eng::Color32& t : manager->grid->data->texture->GetPixelData32())
            t = eng::Color32(255, green, 0, 255);
        saveManager->collectedOilGridCells.clear();
        UpgradeStation::oil = 0.0f;
        UpgradeStation::maxOil = 1e30f;
    }

    // The boat's place at step i: rows of 4 world units across the grid, 0.6 units a step, so each step meets
    // fresh oil in front of the collectors. False once the rows have covered the grid (time to refill).
    bool PlaceBoat(long long step) {
        const float margin = 4.0f;
        const float span = std::max(side - 2.0f * margin, 1.0f);
        const float travel = static_cast<float>(step) * 0.6f;
        const float row = std::floor(travel / span);
        if (row * 4.0f >= span) return false;
        boatObject->transform()->SetPosition({margin + std::fmod(travel, span), 0.0f, margin + row * 4.0f});
        return true;
    }

    // Cells under the three collectors, averaged over the first steps of the sweep.
    double AverageCoveredCells() {
        std::size_t covered = 0;
        constexpr int kSamples = 64;
        for (int i = 0; i < kSamples; ++i) {
            PlaceBoat(i);
            for (const auto& slurper : manager->slurpers) {
                covered +=
                    manager->grid->GetCellsFromWorldConvexPolygon(slurper->GetRectanglePoints()).size();
            }
        }
        return static_cast<double>(covered) / kSamples;
    }
};

// One physics step's cleaning pass over fresh oil.
void BM_CleaningPass(benchmark::State& state) {
    CleaningScene scene(static_cast<int>(state.range(0)));
    const double covered = scene.AverageCoveredCells();
    long long step = 0;
    std::size_t cleaned = 0;
    for (auto _ : state) {
        if (!scene.PlaceBoat(step++)) {
            state.PauseTiming();
            cleaned += scene.saveManager->collectedOilGridCells.size();
            scene.Refill();
            step = 0;
            scene.PlaceBoat(step++);
            state.ResumeTiming();
        }
        scene.manager->UpdateDataTexture();
    }
    cleaned += scene.saveManager->collectedOilGridCells.size();
    const double steps = static_cast<double>(state.iterations());
    state.counters["covered_per_step"] = covered;
    state.counters["cleaned_per_step"] = static_cast<double>(cleaned) / std::max(steps, 1.0);
    state.counters["time_per_covered_cell"] =
        benchmark::Counter(covered * steps, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CleaningPass)->Arg(256)->Arg(1024)->Arg(2048)->Unit(benchmark::kMicrosecond);

// The pass over cells already clean: detection only (the common case once an area is done).
void BM_CleaningPassNoOil(benchmark::State& state) {
    CleaningScene scene(static_cast<int>(state.range(0)));
    for (eng::Color32& t : scene.manager->grid->data->texture->GetPixelData32()) t.r = 0;
    const double covered = scene.AverageCoveredCells();
    long long step = 0;
    for (auto _ : state) {
        if (!scene.PlaceBoat(step++)) {
            step = 0;
            scene.PlaceBoat(step++);
        }
        scene.manager->UpdateDataTexture();
    }
    state.counters["time_per_covered_cell"] =
        benchmark::Counter(covered * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CleaningPassNoOil)->Arg(2048)->Unit(benchmark::kMicrosecond);

// The rasterisation alone: a rectangle turned 30 degrees covering about n x n / 2 cells.
void BM_Rasterisation(benchmark::State& state) {
    const float n = static_cast<float>(state.range(0));
    const float c = std::cos(0.5236f);
    const float s = std::sin(0.5236f);
    auto turn = [&](float x, float y) {
        return eng::Vector2Int(static_cast<int>(std::floor(1000.0f + x * c - y * s)),
                               static_cast<int>(std::floor(1000.0f + x * s + y * c)));
    };
    const std::vector<eng::Vector2Int> corners = {turn(-n / 2, -n / 4), turn(n / 2, -n / 4),
                                                  turn(n / 2, n / 4), turn(-n / 2, n / 4)};
    std::size_t cells = 0;
    for (auto _ : state) {
        std::vector<eng::Vector2Int> covered = WorldGrid::RasterizeConvexPolygonCells(corners);
        cells += covered.size();
        benchmark::DoNotOptimize(covered.data());
    }
    state.counters["time_per_cell"] = benchmark::Counter(
        static_cast<double>(cells), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rasterisation)->Arg(16)->Arg(64)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
