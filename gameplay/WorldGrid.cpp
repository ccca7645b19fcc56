/*
 * Converts between world positions and cells of a grid asset, turns convex outlines into lists of
 * covered cells, and tallies oil and waste per area. The conversions read the asset's rect and
 * cell size and this object's position on each call, so moving the object moves the grid, while
 * its rotation and scale play no part. The authoring tools pass values through members:
 * CheckNewDataSet fills newRect and newCellSize from a newly assigned asset, and
 * BuildGridInspector then consumes them. CountOil reads the asset's texels and CountObjectOil
 * reads tagged scene objects, each into its own lists indexed by area.
 */
#include "gameplay/WorldGrid.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "gameplay/OilGridTexel.h"
#include "gameplay/SaveProgress.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// Reads one int field of a component through its field list (the area id of an "oilID" component), so the
// count tools work with whatever component carries it.
class IntFieldReader final : public eng::FieldVisitor {
public:
    // Keeps a view, not a copy, so the wanted name must outlive the reader; OilIdOf passes a
    // literal.
    explicit IntFieldReader(std::string_view wanted) : wanted_(wanted) {}
    bool found = false;
    int value = 0;

    // Depth 0 means the component's own fields, so an equally named int inside a list or nested
    // object is passed over. If two top-level ints matched, the later one would win.
    void Field(std::string_view name, int& v) override {
        if (depth_ == 0 && name == wanted_) {
            found = true;
            value = v;
        }
    }
    // Values of other types are ignored, so a wanted field that is not an int leaves found false.
    void Field(std::string_view, bool&) override {}
    void Field(std::string_view, long long&) override {}
    void Field(std::string_view, float&) override {}
    void Field(std::string_view, double&) override {}
    void Field(std::string_view, std::string&) override {}
    void Field(std::string_view, eng::Vector2&) override {}
    void Field(std::string_view, eng::Vector3&) override {}
    void Field(std::string_view, eng::Vector4&) override {}
    void Field(std::string_view, eng::Quaternion&) override {}
    void Field(std::string_view, eng::Color&) override {}
    void Field(std::string_view, eng::Color32&) override {}
    void Field(std::string_view, eng::Vector2Int&) override {}
    void Field(std::string_view, eng::Vector3Int&) override {}
    void Field(std::string_view, eng::RefBase&) override {}
    void Asset(std::string_view, const eng::Object*) override {}
    // List and object nesting share one counter, which returns to 0 only if each Begin call is
    // paired with its End.
    void BeginList(std::string_view, size_t) override { ++depth_; }
    void EndList() override { --depth_; }
    void BeginObject(std::string_view) override { ++depth_; }
    void EndObject() override { --depth_; }

private:
    std::string_view wanted_;
    int depth_ = 0;
};

// The area id of an object's "oilID" component, if it has one.
bool OilIdOf(const eng::GameObject& object, int& id) {
    // Stops at the first component of that type: if it has no int field "id", the answer is false
    // even when another follows. id is written only on success.
    for (eng::Component* c : object.GetAllComponents()) {
        if (std::string_view(c->TypeName()) != "oilID") continue;
        IntFieldReader reader("id");
        c->Fields(reader);
        if (!reader.found) return false;
        id = reader.value;
        return true;
    }
    return false;
}

// Grows the list with zeros up to index and adds one there: index 5 on an empty list gives six
// entries, the last being 1. The index must not be negative, so both counters filter ids before
// calling.
void AddAt(std::vector<int>& list, int index) {
    if (static_cast<int>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1, 0);
    ++list[static_cast<std::size_t>(index)];
}

// Area ids past this are authoring mistakes, not areas; counting them would only grow the lists.
constexpr int kMaxCountedArea = 256;

// Order is x, y, width, height, with the size rather than the far corner in z and w; Fields
// unpacks it the same way.
eng::Vector4 RectAsVector(const eng::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

}  // namespace

// Reserves capacity only. The lists still start empty and get their length from AddAt.
WorldGrid::WorldGrid() {
    oilCountPerArea.reserve(OilGridTexel::kAreaCount);
    objectWaterOilPerArea.reserve(OilGridTexel::kAreaCount);
    bottlesPerArea.reserve(OilGridTexel::kAreaCount);
    landOilPerArea.reserve(OilGridTexel::kAreaCount);
}

void WorldGrid::Fields(eng::FieldVisitor& v) {
    v.Field("data", data);
    v.Field("oilValuePerCell", oilValuePerCell);
    v.Field("saveManager", saveManager);
    v.Field("newCellSize", newCellSize);
    // The rectangle travels through a temporary vector. A visitor may write to it, so it is copied
    // back afterwards; without that, a loaded rectangle would be lost.
    eng::Vector4 rectValue = RectAsVector(newRect);
    v.Field("newRect", rectValue);
    newRect = eng::Rect(rectValue.x, rectValue.y, rectValue.z, rectValue.w);
    v.Field("prevData", prevData);
    v.Field("oilCountPerArea", oilCountPerArea);
    v.Field("objectWaterOilPerArea", objectWaterOilPerArea);
    v.Field("bottlesPerArea", bottlesPerArea);
    v.Field("landOilPerArea", landOilPerArea);
}

// ---------------------------------------------------------------------------------------------------------------
// Geometry

eng::Vector2 WorldGrid::WorldPositionToGridPosition(const eng::Vector3& position) const {
    if (!data) throw std::logic_error(fmt::format("World grid '{}' has no data.", GetName()));
    const eng::Vector3 t = transform()->position();
    const eng::Rect& r = data->rect;
    const float cs = data->cellSize;
    // With the object at x = 10, rect.x = -100 and cells of 2, world x = -80 gives (-80 - 10 +
    // 100) / 2 = 5.
    return {(position.x - t.x - r.x) / cs, (position.z - t.z - r.y) / cs};
}

// A plain int cast would round towards zero and put both -0.5 and 0.5 in cell 0, making that cell
// twice as wide as its neighbours.
eng::Vector2Int WorldGrid::GridPositionToGridCell(const eng::Vector2& gridPosition) {
    return {eng::Mathf::FloorToInt(gridPosition.x), eng::Mathf::FloorToInt(gridPosition.y)};
}

// The result is not clamped to the grid, so test it with IsGridCellWithinDimensions before using
// it as an index.
eng::Vector2Int WorldGrid::WorldPositionToGridCell(const eng::Vector3& position) const {
    return GridPositionToGridCell(WorldPositionToGridPosition(position));
}

eng::Vector2 WorldGrid::GridCellToGridPosition(const eng::Vector2Int& cell, bool centered) {
    eng::Vector2 p{static_cast<float>(cell.x), static_cast<float>(cell.y)};
    if (centered) p = {p.x + 0.5f, p.y + 0.5f};
    return p;
}

eng::Vector3 WorldGrid::GridPositionToWorldPosition(const eng::Vector2& gridPosition) const {
    if (!data) throw std::logic_error(fmt::format("World grid '{}' has no data.", GetName()));
    const eng::Vector3 t = transform()->position();
    const eng::Rect& r = data->rect;
    const float cs = data->cellSize;
    return {r.x + gridPosition.x * cs + t.x, t.y, r.y + gridPosition.y * cs + t.z};
}

eng::Vector3 WorldGrid::GridCellToWorldPosition(const eng::Vector2Int& cell, bool centered) const {
    return GridPositionToWorldPosition(GridCellToGridPosition(cell, centered));
}

bool WorldGrid::IsGridCellWithinDimensions(const eng::Vector2Int& cell) const {
    // Without data the dimensions count as 0 x 0, so each cell is outside and nothing is thrown,
    // unlike in the conversions.
    const eng::Vector2Int d = data ? data->cellDimensions : eng::Vector2Int{0, 0};
    return cell.x >= 0 && cell.x < d.x && cell.y >= 0 && cell.y < d.y;
}

std::vector<eng::Vector2Int> WorldGrid::GetCellsFromWorldConvexPolygon(
    std::span<const eng::Vector3> points) const {
    if (points.size() < 3)
        throw ArgumentOutOfRangeError("points", "Need at least 3 points to form a polygon.");
    std::vector<eng::Vector2Int> corners;
    corners.reserve(points.size());
    for (const eng::Vector3& p : points) {
        // The height is not tested because the conversion ignores it. A NaN or infinite x or z has
        // no cell to floor to.
        if (!std::isfinite(p.x) || !std::isfinite(p.z)) {
            throw std::invalid_argument(
                fmt::format("Polygon corner ({}, {}, {}) is not a finite position.", p.x, p.y, p.z));
        }
        // Flooring the corners first drops their place within a cell, so a polygon lying inside
        // one cell yields exactly that cell.
        corners.push_back(WorldPositionToGridCell(p));
    }
    return RasterizeConvexPolygonCells(corners);
}

// Steps along each edge in integers, keeps the lowest and highest x met per row, then fills
// between them. That fill is right only for convex outlines, since a dent would be filled too.
// Corners must follow the outline, in either direction.
std::vector<eng::Vector2Int> WorldGrid::RasterizeConvexPolygonCells(
    std::span<const eng::Vector2Int> corners) {
    const std::size_t n = corners.size();
    if (n < 3) throw ArgumentOutOfRangeError("points", "Need at least 3 points to form a polygon.");
    // Held in 64 bits so that the differences below cannot overflow for corners near the int
    // limits.
    long long minX = LLONG_MAX, maxX = LLONG_MIN, minY = LLONG_MAX, maxY = LLONG_MIN;
    for (const eng::Vector2Int& c : corners) {
        minX = std::min<long long>(minX, c.x);
        maxX = std::max<long long>(maxX, c.x);
        minY = std::min<long long>(minY, c.y);
        maxY = std::max<long long>(maxY, c.y);
    }
    const long long rows = maxY - minY + 1;
    const long long columns = maxX - minX + 1;
    // The single-side tests come first so that the product is formed only when both sides are at
    // most 2^26, which keeps it within 64 bits.
    if (rows > kMaxPolygonCells || columns > kMaxPolygonCells || rows * columns > kMaxPolygonCells) {
        throw std::length_error(fmt::format("Polygon spans {} x {} cells; at most {} are rasterised.",
                                            columns, rows, kMaxPolygonCells));
    }

    // One span per row, widened by every cell the edges pass through.
    std::vector<int> left(static_cast<std::size_t>(rows), INT_MAX);
    // These start values let the first cell met in a row set both ends, and mark an untouched row
    // by left being greater than right.
    std::vector<int> right(static_cast<std::size_t>(rows), INT_MIN);
    for (std::size_t i = 0; i < n; ++i) {
        const eng::Vector2Int a = corners[i];
        // The modulo closes the outline: with four corners, the last edge runs from corner 3 to
        // corner 0.
        const eng::Vector2Int b = corners[(i + 1) % n];
        long long x = a.x;
        long long y = a.y;
        const long long dx = std::llabs(static_cast<long long>(b.x) - a.x);
        const long long dy = std::llabs(static_cast<long long>(b.y) - a.y);
        const long long sx = b.x > a.x ? 1 : -1;
        const long long sy = b.y > a.y ? 1 : -1;
        // Bresenham's error term. From (0,0) to (3,1) it starts at 2 and the walk visits (0,0),
        // (1,0), (2,1), (3,1), so row 0 spans 0 to 1 and row 1 spans 2 to 3.
        long long err = dx - dy;
        while (true) {
            const auto row = static_cast<std::size_t>(y - minY);
            left[row] = std::min(left[row], static_cast<int>(x));
            right[row] = std::max(right[row], static_cast<int>(x));
            // Tested after recording, so the end corner counts and an edge between two equal
            // corners still marks its cell.
            if (x == b.x && y == b.y) break;
            // Both tests below use this one value, taken before either step changes err; one pass
            // may move x and y together.
            const long long e2 = 2 * err;
            if (e2 >= -dy) {
                err -= dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }

    // A first pass sums the row widths so that the list is allocated once at its exact size.
    std::size_t count = 0;
    for (std::size_t row = 0; row < left.size(); ++row) {
        if (left[row] <= right[row])
            count += static_cast<std::size_t>(static_cast<long long>(right[row]) - left[row] + 1);
    }
    std::vector<eng::Vector2Int> cells;
    cells.reserve(count);
    for (std::size_t row = 0; row < left.size(); ++row) {
        const int y = static_cast<int>(minY + static_cast<long long>(row));
        // The 64-bit x lets the loop end even when right[row] is INT_MAX.
        for (long long x = left[row]; x <= right[row]; ++x) cells.emplace_back(static_cast<int>(x), y);
    }
    return cells;
}

// ---------------------------------------------------------------------------------------------------------------
// Authoring tools

void WorldGrid::CheckNewDataSet() {
    // Compares pointers, so repeated calls with the same asset leave edited inputs alone. The
    // inputs take originalRect, the rectangle as requested, not the snapped one. Clearing data is
    // remembered too but keeps the inputs.
    if (data == prevData) return;
    prevData = data;
    if (data) {
        newRect = data->originalRect;
        newCellSize = data->cellSize;
    }
}

// An existing asset is rebuilt in place, so other holders of the same pointer see the change.
// Unusable inputs throw from either branch.
void WorldGrid::BuildGridInspector() {
    if (data) {
        data->Rebuild(newRect, newCellSize);
    } else {
        data = WorldGridData::Create(gameObject()->name, newRect, newCellSize);
    }
}

void WorldGrid::CountOil() {
    // Cleared before the early return, so a grid without a texture ends with an empty list.
    // Otherwise its length is the highest area found plus one: 5 oily texels in area 0 and 3 in
    // area 2 give {5, 0, 3}.
    oilCountPerArea.clear();
    if (!data || !data->texture) return;
    const eng::Texture2D& texture = *data->texture;
    const auto texels = texture.GetPixelData32();
    const int width = texture.width();
    for (int ty = 0; ty < texture.height(); ++ty) {
        for (int tx = 0; tx < width; ++tx) {
            const eng::Color32 texel = texels[OilGridTexel::TexelIndex(tx, ty, width)];
            if (!OilGridTexel::HasOil(texel)) continue;
            const int area = OilGridTexel::DecodeArea(texel.g);
            if (area < 0) {
                eng::Log::Warning(fmt::format("Grid oil without area found at x:{}, y:{}.", tx, ty));
                continue;
            }
            AddAt(oilCountPerArea, area);
        }
    }
}

void WorldGrid::CountObjectOil() {
    // The clearing happens here and not in the overload, which adds to whatever the lists already
    // hold.
    objectWaterOilPerArea.clear();
    bottlesPerArea.clear();
    landOilPerArea.clear();
    SaveProgress* manager = saveManager.get();
    if (!manager) return;
    std::array<std::vector<eng::Ref<eng::GameObject>>, 8> arrays;
    for (int area = 0; area < 8; ++area) arrays[static_cast<std::size_t>(area)] = manager->WasteOfArea(area);
    CountObjectOil(arrays);
}

// The area comes from each object's component, not from the position of its array. Empty
// references and objects with other tags are skipped silently.
void WorldGrid::CountObjectOil(std::span<const std::vector<eng::Ref<eng::GameObject>>> wasteArrays) {
    for (const auto& array : wasteArrays) {
        for (const eng::Ref<eng::GameObject>& ref : array) {
            const eng::GameObject* object = ref.get();
            if (!object) continue;
            std::vector<int>* list = object->CompareTag("Oil")       ? &objectWaterOilPerArea
                                     : object->CompareTag("landOil") ? &landOilPerArea
                                     : object->CompareTag("Plastic") ? &bottlesPerArea
                                                                     : nullptr;
            if (!list) continue;
            int id = 0;
            if (!OilIdOf(*object, id)) {
                eng::Log::Warning("Tagged oil found without oil ID component.", object);
                continue;
            }
            // Accepts 0 to 255 and must precede AddAt, which relies on a non-negative index.
            if (id < 0 || id >= kMaxCountedArea) {
                eng::Log::Warning(fmt::format("Waste '{}' has the area id {}, which is no area; not counted.",
                                              object->GetPath(), id),
                                  object);
                continue;
            }
            AddAt(*list, id);
        }
    }
}
