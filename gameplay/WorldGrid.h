#pragma once
// Places an oil grid in the world and converts between world positions, grid positions (in cells, from the
// rectangle's minimum corner) and cells. Also rasterises convex polygons into cells, which the cleaning pass
// does for every collector in every physics step, and carries the authoring tools (build, count oil).

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"
#include "gameplay/WorldGridData.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class SaveProgress;

// An argument outside what the operation accepts; carries the argument's name beside the message.
class ArgumentOutOfRangeError : public std::out_of_range {
public:
    ArgumentOutOfRangeError(std::string paramName, const std::string& message)
        : std::out_of_range(message), paramName_(std::move(paramName)) {}
    const std::string& paramName() const { return paramName_; }

private:
    std::string paramName_;
};

class WorldGrid : public eng::Behaviour {
    ENG_COMPONENT(WorldGrid)
public:
    // A polygon whose corner cells span more than this many cells (bounding box) is refused: no collector is
    // that large, and the spans would not fit in memory.
    static constexpr long long kMaxPolygonCells = 1ll << 26;

    WorldGrid();
    WorldGrid(const WorldGrid& other) = default;

    std::shared_ptr<WorldGridData> data;
    // Oil value of one cell (credited per cleaned cell).
    float oilValuePerCell = 1.0f;
    // Source of the per-area waste arrays for CountObjectOil.
    eng::Ref<SaveProgress> saveManager;
    // Inputs of the next build.
    float newCellSize = 1.0f;
    eng::Rect newRect{-100.0f, -100.0f, 200.0f, 200.0f};
    // Count tool outputs, index = area.
    std::vector<int> oilCountPerArea;
    std::vector<int> objectWaterOilPerArea;
    std::vector<int> bottlesPerArea;
    std::vector<int> landOilPerArea;

    void Fields(eng::FieldVisitor& visitor) override;

    // --- geometry (T = this object's position, cs = data->cellSize, rect = data->rect) ---
    // ((p.x - T.x - rect.x) / cs, (p.z - T.z - rect.y) / cs); the height is ignored.
    eng::Vector2 WorldPositionToGridPosition(const eng::Vector3& position) const;
    // (floor(x), floor(y)): -0.5 goes to -1.
    static eng::Vector2Int GridPositionToGridCell(const eng::Vector2& gridPosition);
    eng::Vector2Int WorldPositionToGridCell(const eng::Vector3& position) const;
    // The cell's minimum corner, or its centre when centered.
    static eng::Vector2 GridCellToGridPosition(const eng::Vector2Int& cell, bool centered);
    // (rect.x + x * cs + T.x, T.y, rect.y + y * cs + T.z).
    eng::Vector3 GridPositionToWorldPosition(const eng::Vector2& gridPosition) const;
    eng::Vector3 GridCellToWorldPosition(const eng::Vector2Int& cell, bool centered) const;
    // 0 <= x < cellDimensions.x and 0 <= y < cellDimensions.y.
    bool IsGridCellWithinDimensions(const eng::Vector2Int& cell) const;

    // The cells covered by the convex polygon with these world corners: rows of increasing y, and within a
    // row every x from the row's leftmost to its rightmost covered cell. Cells outside the grid are kept
    // (callers test bounds). Fewer than three points throws ArgumentOutOfRangeError("points", "Need at least
    // 3 points to form a polygon."); a corner that is not finite throws std::invalid_argument; a polygon
    // spanning more than kMaxPolygonCells throws std::length_error.
    std::vector<eng::Vector2Int> GetCellsFromWorldConvexPolygon(std::span<const eng::Vector3> points) const;
    // The same rasterisation of corner cells already in grid cells (the polygon's own geometry).
    static std::vector<eng::Vector2Int> RasterizeConvexPolygonCells(std::span<const eng::Vector2Int> corners);

    // --- authoring tools ---
    // When data differs from the data last seen, remembers it and fills newRect and newCellSize from it.
    void CheckNewDataSet();
    // Rebuilds data from newRect and newCellSize (clearing its texels), or creates a new asset named after
    // the object when there is none.
    void BuildGridInspector();
    // Fills oilCountPerArea with the oily texels per area; warns about oil without an area.
    void CountOil();
    // Counts the save manager's eight per-area waste arrays (when set) with CountObjectOil(wasteArrays).
    void CountObjectOil();
    // Counts objects tagged "Oil", "landOil" and "Plastic" into objectWaterOilPerArea, landOilPerArea and
    // bottlesPerArea at the index of their oilID component's id; warns about tagged objects without one.
    void CountObjectOil(std::span<const std::vector<eng::Ref<eng::GameObject>>> wasteArrays);

private:
    std::shared_ptr<WorldGridData> prevData;
};
