/*
 * Supplies the default oil grid and builds the scene objects that work on it. The grid is read
 * from the content folder or, if that fails, painted here: each area's band first gets its code
 * and its oil patch, then the harbour slick is laid over area 0. In the texture, red marks oil and
 * green carries the area code. BuildOilGridWorld then creates the manager, grid, save and
 * clean-checker objects and links them to one another.
 */
#include "content/OilGridWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Paths.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/UpgradeStation.h"
#include "shell/CustomSaveSystem.h"
#include "gameplay/WorldGrid.h"
#include "shell/SaveManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace content {
namespace {

// Where each area's patch sits within its band (cells from the band's lower-left corner), and how flat it is.
struct PatchShape {
    float centreX;
    float centreY;
    // Multiplies the distance along y, so values above 1 make the patch wider than it is deep.
    float flatten;
};

constexpr PatchShape kPatches[8] = {
    {128.0f, 48.0f, 1.2f}, {96.0f, 32.0f, 1.5f},  {160.0f, 30.0f, 1.4f}, {110.0f, 34.0f, 1.6f},
    {150.0f, 32.0f, 1.6f}, {120.0f, 32.0f, 1.7f}, {140.0f, 32.0f, 1.8f}, {128.0f, 32.0f, 1.9f},
};

// Gives every cell of the band the area's code; then oil to the `count` cells that score lowest: an ellipse
// about the patch centre, frayed by noise.
void PaintArea(WorldGridData& data, int area, int count) {
    const int width = data.cellDimensions.x;
    const int firstRow = area * kAreaBandCells;
    const std::uint8_t green = OilGridTexel::EncodeArea(area);
    const auto texels = data.texture->GetPixelData32();
    for (int y = 0; y < kAreaBandCells; ++y) {
        for (int x = 0; x < width; ++x) {
            const eng::Vector2Int t = OilGridTexel::CellToTexel({x, firstRow + y}, data.cellDimensions);
            // Writes the area code and clears any oil, so oil must be painted after this loop.
            texels[OilGridTexel::TexelIndex(t.x, t.y, width)] = eng::Color32(0, green, 0, 255);
        }
    }
    // Comes after the codes are written, so an area without oil still gets its code.
    if (count <= 0) return;
    const PatchShape& shape = kPatches[area];
    // Radius of a circle covering `count` cells: 314 cells give about 10. It only sets the scale
    // of the score; the ranking below fixes how many cells get oil.
    const float radius = std::sqrt(static_cast<float>(count) / eng::Mathf::PI);
    std::vector<float> score(static_cast<std::size_t>(width * kAreaBandCells));
    for (int y = 0; y < kAreaBandCells; ++y) {
        for (int x = 0; x < width; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - shape.centreX) / radius;
            const float dy = (static_cast<float>(y) + 0.5f - shape.centreY) * shape.flatten / radius;
            // The offsets by area make each patch sample a different part of the noise, so their
            // edges differ.
            const float noise =
                eng::Mathf::PerlinNoise(static_cast<float>(x) * 0.09f + static_cast<float>(area) * 31.7f,
                                        static_cast<float>(y) * 0.09f + static_cast<float>(area) * 13.1f);
            score[static_cast<std::size_t>(x + y * width)] =
                std::sqrt(dx * dx + dy * dy) + 0.8f * (noise - 0.5f);
        }
    }
    std::vector<int> order(score.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort settles equal scores by cell index, so the same input picks the same cells
    // each time.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return score[static_cast<std::size_t>(a)] < score[static_cast<std::size_t>(b)];
    });
    // Takes exactly `count` cells, or the whole band when it holds fewer.
    for (int i = 0; i < count && i < static_cast<int>(order.size()); ++i) {
        const int x = order[static_cast<std::size_t>(i)] % width;
        const int y = order[static_cast<std::size_t>(i)] / width;
        const eng::Vector2Int t = OilGridTexel::CellToTexel({x, firstRow + y}, data.cellDimensions);
        texels[OilGridTexel::TexelIndex(t.x, t.y, width)].r = 255;
    }
}

// Area 0: the lane's slick. Every cell of the core (|x| < kHarbourSlickHalfWidth, from kHarbourSlickMinZ to
// the band's north edge) holds oil; the cells left over fray the two columns either side, nearest first.
void PaintHarbourSlick(WorldGridData& data, int count) {
    // World positions become cell numbers by subtracting the grid's origin and dividing by the
    // cell size. Area 0's band starts at row 0, so rows need no band offset.
    const int width = data.cellDimensions.x;
    const int laneLeft = static_cast<int>((-kHarbourSlickHalfWidth - kGridX) / kGridCellSize);
    const int laneRight = static_cast<int>((kHarbourSlickHalfWidth - kGridX) / kGridCellSize);  // exclusive
    const int firstRow = static_cast<int>((kHarbourSlickMinZ - kGridZ) / kGridCellSize);
    std::vector<eng::Vector2Int> core;
    std::vector<std::pair<float, eng::Vector2Int>> fringe;
    for (int y = firstRow; y < kAreaBandCells; ++y) {
        for (int x = laneLeft; x < laneRight; ++x) core.push_back({x, y});
        for (int x : {laneLeft - 2, laneLeft - 1, laneRight, laneRight + 1}) {
            // 1 for the column touching the core and 2 for the one beyond it, on either side.
            const int away = x < laneLeft ? laneLeft - x : x - laneRight + 1;
            const float noise = eng::Mathf::PerlinNoise(static_cast<float>(x) * 0.37f + 3.1f,
                                                        static_cast<float>(y) * 0.23f + 7.7f);
            // The farther column scores 0.35 worse, so it fills later unless the noise outweighs
            // that.
            fringe.push_back({noise + 0.35f * static_cast<float>(away), {x, y}});
        }
    }
    std::stable_sort(fringe.begin(), fringe.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The core was collected row by row from firstRow, so a count smaller than the core fills its
    // lowest rows first and leaves the fringe untouched.
    std::vector<eng::Vector2Int> oily(
        core.begin(),
        core.begin() + std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(core.size())));
    // Tops up from the best-scored fringe cells. If the fringe runs out as well, fewer than
    // `count` cells hold oil.
    for (std::size_t i = 0; static_cast<int>(oily.size()) < count && i < fringe.size(); ++i)
        oily.push_back(fringe[i].second);
    auto texels = data.texture->GetPixelData32();
    for (const eng::Vector2Int cell : oily) {
        const eng::Vector2Int t = OilGridTexel::CellToTexel(cell, data.cellDimensions);
        // Changes red alone; the area code in green must already be there from PaintArea.
        texels[OilGridTexel::TexelIndex(t.x, t.y, width)].r = 255;
    }
}

}  // namespace

std::filesystem::path DefaultOilGridPath() {
    return eng::Paths::ContentPath() / "grids" / "OilGrid.json";
}

std::shared_ptr<WorldGridData> PaintDefaultOilGrid() {
    auto data =
        WorldGridData::Create("Sea", eng::Rect(kGridX, kGridZ, kGridWidth, kGridDepth), kGridCellSize);
    // Area 0 is passed a count of 0 to get its code only, as its oil has a shape of its own.
    for (int area = 0; area < 8; ++area)
        PaintArea(*data, area, area == 0 ? 0 : kNeededOilCells[static_cast<std::size_t>(area)]);
    // Must follow the loop, since PaintArea resets red over the whole band and would wipe the
    // slick.
    PaintHarbourSlick(*data, kNeededOilCells[0]);
    data->texture->Apply(false);
    return data;
}

std::shared_ptr<WorldGridData> LoadDefaultOilGrid() {
    std::string error;
    // A failed load is logged and replaced by the painted grid, so the game can still start
    // without the file.
    if (auto data = WorldGridData::Load(DefaultOilGridPath(), &error)) return data;
    eng::Log::Error(
        fmt::format("The authored oil grid cannot be read ({}); painting the default one.", error));
    return PaintDefaultOilGrid();
}

OilGridWorld BuildOilGridWorld(eng::Scene& scene) {
    OilGridWorld world;
    UpgradeStation::RegisterStaticFields();

    // The manager first, at the grid's own place: its working grid is measured from its own position.
    world.oilGridManager = scene.CreateGameObject("OilGridManager");
    auto* manager = world.oilGridManager->AddComponent<OilGridManager>();
    manager->slurpFadeTime = 1.0f;
    for (int area = 0; area < 8; ++area) {
        // Murky water that clears as each area is cleaned; the later areas lie in colder water.
        manager->areaWaterSettings.push_back(
            {1.0f, 0.6f + 0.04f * static_cast<float>(area), 1.0f - 0.08f * static_cast<float>(area)});
    }

    world.oilGrid = scene.CreateGameObject("Oil Grid");
    auto* grid = world.oilGrid->AddComponent<WorldGrid>();
    grid->data = LoadDefaultOilGrid();
    grid->oilValuePerCell = 1.0f;
    // Copied from the loaded data, not from the constants, so the component agrees with whatever
    // grid the file holds.
    grid->newRect = grid->data->originalRect;
    grid->newCellSize = grid->data->cellSize;

    world.saveManager = scene.CreateGameObject("SaveManager");
    // The save store sits on the save manager's object, as the save game looks for it there.
    world.saveManager->AddComponent<CustomSaveSystem>();
    auto* saveManager = world.saveManager->AddComponent<SaveManager>();
    grid->saveManager = saveManager;

    world.fullCleanChecker = scene.CreateGameObject("FullCleanChecker");
    world.fullCleanChecker->AddComponent<FullCleanChecker>()->oilGridManager = manager;

    // Linked last, once the grid has its data, its measures and its save manager.
    manager->sourceGrid = grid;
    return world;
}

}  // namespace content
