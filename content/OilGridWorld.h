#pragma once
// The default world's oil: the authored grid (content/grids/OilGrid.json + .png), the object carrying it, the
// oil grid manager with its per-area water looks, plus the scene-wide pieces the cleaning reports to (the
// save manager with its store, the full-clean checker). The boat comes from content/BoatWorld.h.

#include "gameplay/WorldGridData.h"

#include <array>
#include <filesystem>
#include <memory>

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace content {

// The oil each area must yield before its gate opens, in cells at one oil per cell.
inline constexpr std::array<int, 8> kNeededOilCells = {150, 436, 717, 1065, 1516, 2107, 2635, 6243};

// The default grid's geometry: 128 x 256 world units from (-64, -16) on the X/Z plane, half-unit cells;
// area i is the band of 32 units along Z starting at z = -16 + 32 i.
inline constexpr float kGridCellSize = 0.5f;
inline constexpr float kGridX = -64.0f;
inline constexpr float kGridZ = -16.0f;
inline constexpr float kGridWidth = 128.0f;
inline constexpr float kGridDepth = 256.0f;
inline constexpr int kAreaBandCells = 64;

// Area 0's oil is a slick drifting up the harbour lane (the channel's middle, x = 0) from just ahead of the
// boat's start to the first gate: a core as wide as the boat's collector, frayed along its edges. A new
// player cleans it by sailing straight up the lane and back; the rest of the areas hold organic patches.
inline constexpr float kHarbourSlickHalfWidth = 1.0f;
inline constexpr float kHarbourSlickMinZ = -1.0f;

// Where the authored grid asset lives (the PNG is beside it).
std::filesystem::path DefaultOilGridPath();

// The default grid painted from scratch: every cell of an area's band carries the area's green code, and
// exactly kNeededOilCells[area] of them hold oil, in one organic patch per area. Deterministic.
std::shared_ptr<WorldGridData> PaintDefaultOilGrid();

// The authored grid read from DefaultOilGridPath(); when the asset is missing or damaged, an error is logged
// and the grid is painted afresh so the game stays playable.
std::shared_ptr<WorldGridData> LoadDefaultOilGrid();

// What BuildOilGridWorld made, for the scene builder to wire further.
struct OilGridWorld {
    eng::GameObject* oilGridManager = nullptr;
    eng::GameObject* oilGrid = nullptr;
    eng::GameObject* saveManager = nullptr;
    eng::GameObject* fullCleanChecker = nullptr;
};

// Adds the oil grid world to a scene being built. The manager is made first: its creation empties the
// collector list, so the collectors register after it.
OilGridWorld BuildOilGridWorld(eng::Scene& scene);

}  // namespace content
