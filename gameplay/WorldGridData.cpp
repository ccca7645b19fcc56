/*
 * Builds, copies, loads and saves a grid asset: a rectangle snapped to whole cells, a texture with
 * one texel per cell and a material that displays it. Creating, copying, rebuilding and loading
 * all derive rect and cellDimensions through Snap from the requested rectangle and cell size, and
 * only then size or check the texture. On disk a grid is a JSON file with a PNG beside it, and
 * Load refuses a pair whose stored geometry disagrees with a fresh snap. Creating and rebuilding
 * report bad input by throwing, while Load and SaveFiles return null or false and fill an optional
 * message.
 */
#include "gameplay/WorldGridData.h"

#include "engine/core/Log.h"
#include "engine/gfx/ImageFile.h"
#include "engine/math/Mathf.h"
#include "engine/platform/AtomicFile.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <limits>
#include <cstdint>
#include <stdexcept>

namespace {

// The two members describe the same area, rect in world units and cellDimensions in cells, and
// must be replaced together.
struct SnappedGeometry {
    eng::Rect rect;
    eng::Vector2Int cellDimensions;
};

bool Finite(const eng::Rect& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

// The requested rectangle snapped outwards to whole cells; a far edge less than 0.001 cell past a boundary
// stays at that boundary.
SnappedGeometry Snap(const eng::Rect& r, float cs) {
    // Checked before the divisions below, which a zero or NaN size would spoil.
    if (!std::isfinite(cs) || cs <= 0.0f) {
        throw std::invalid_argument(fmt::format("The cell size must be a positive number, not {}.", cs));
    }
    if (!Finite(r)) throw std::invalid_argument("The grid rectangle must have finite coordinates.");
    const double minX = std::floor(r.x / cs);
    const double minY = std::floor(r.y / cs);
    // Adding 0.999 before flooring acts as a rounding up that forgives tiny overshoots. For x =
    // -3, width 7 and cells of 2, the near edge is floor(-1.5) = -2 and the far edge floor(2 +
    // 0.999) = 2, giving 4 cells from -4 to 4. A width of 7.2 puts the far edge at floor(2.1 +
    // 0.999) = 3 and gives 5.
    const double maxX = std::floor((r.x + r.width) / cs + 0.999f);
    const double maxY = std::floor((r.y + r.height) / cs + 0.999f);
    const double w = maxX - minX;
    const double h = maxY - minY;
    // A zero width on a cell boundary ends here, but inside a cell it still covers that cell: at x
    // = 0.5 with cells of 1, the edges are 0 and floor(1.499) = 1.
    if (w < 1.0 || h < 1.0) {
        throw std::invalid_argument(
            fmt::format("The grid rectangle ({}, {}, {}, {}) covers no cells of size {}.", r.x, r.y, r.width,
                        r.height, cs));
    }
    // These limits must hold before the casts to int below. The bound on the near edge also
    // catches a division that overflowed to infinity.
    if (w > WorldGridData::kMaxCellsPerSide || h > WorldGridData::kMaxCellsPerSide || std::fabs(minX) > 1e9 ||
        std::fabs(minY) > 1e9) {
        throw std::invalid_argument(
            fmt::format("The grid would be {} x {} cells; at most {} per side are allowed.", w, h,
                        WorldGridData::kMaxCellsPerSide));
    }
    SnappedGeometry g;
    const float fMinX = static_cast<float>(minX);
    const float fMinY = static_cast<float>(minY);
    const float fMaxX = static_cast<float>(maxX);
    const float fMaxY = static_cast<float>(maxY);
    // The size is the difference of the two scaled edges. Load compares a stored rect with this
    // result, so another formula, such as cell count times cs, could round differently and make
    // saved files fail to match.
    g.rect = eng::Rect(fMinX * cs, fMinY * cs, fMaxX * cs - fMinX * cs, fMaxY * cs - fMinY * cs);
    g.cellDimensions = {static_cast<int>(w), static_cast<int>(h)};
    return g;
}

// The order x, y, width, height is the one ReadRect expects.
nlohmann::ordered_json RectJson(const eng::Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// A JSON number as a float, when it is one (a finite value within the float range).
std::optional<float> AsFloat(const nlohmann::ordered_json& value) {
    // Whole numbers pass as well, so 2 is as good as 2.0. The range is tested before narrowing
    // because converting a double beyond the float range is undefined.
    if (!value.is_number()) return std::nullopt;
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(d);
}

// A JSON whole number as an int, when it fits.
std::optional<int> AsInt(const nlohmann::ordered_json& value) {
    // A number written as 3.0 is a float to the parser and is refused.
    if (!value.is_number_integer()) return std::nullopt;
    // Unsigned values are tested in their own type first; read as signed 64-bit, a very large one
    // could turn negative and slip past the upper limit.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    const auto i = value.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(i);
}

// On failure error is filled and false returned. out is assigned only after all four numbers have
// been read.
bool ReadRect(const nlohmann::ordered_json& j, const char* key, eng::Rect& out, std::string& error) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_array() || it->size() != 4) {
        error = fmt::format("'{}' must be a list of four numbers", key);
        return false;
    }
    float v[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<float> number = AsFloat((*it)[i]);
        if (!number) {
            error = fmt::format("'{}' must be a list of four numbers", key);
            return false;
        }
        v[i] = *number;
    }
    out = eng::Rect(v[0], v[1], v[2], v[3]);
    if (!Finite(out)) {
        error = fmt::format("'{}' holds a number that is not finite", key);
        return false;
    }
    return true;
}

// A plain file name: no folders, nothing that leaves the asset's own folder.
bool IsPlainFileName(const std::string& name) {
    // Load joins this name to the JSON file's folder. The two dot names stand for folders, and
    // both kinds of slash are refused whatever the platform.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

std::shared_ptr<WorldGridData> WorldGridData::Create(const std::string& gridName, const eng::Rect& newRect,
                                                     float newCellSize) {
    auto data = std::make_shared<WorldGridData>();
    // Set before the rebuild, which derives the texture and material names from it.
    data->name = gridName + " World Grid Data";
    data->RebuildInternal(newRect, newCellSize);
    return data;
}

// Makes an independent copy with its own texture, so changes to its texels leave the source alone.
// The geometry is snapped anew instead of copied, and the call throws if the source's texture does
// not fit the result.
std::shared_ptr<WorldGridData> WorldGridData::Create(const WorldGridData& source) {
    auto data = std::make_shared<WorldGridData>();
    data->name = source.name + " (Copy)";
    const SnappedGeometry g = Snap(source.originalRect, source.cellSize);
    data->cellSize = source.cellSize;
    data->rect = g.rect;
    data->cellDimensions = g.cellDimensions;
    data->originalRect = source.originalRect;
    data->CreateTextureFromSource(source);
    return data;
}

void WorldGridData::Rebuild(const eng::Rect& newRect, float newCellSize) {
    RebuildInternal(newRect, newCellSize);
}

void WorldGridData::RebuildInternal(const eng::Rect& newRect, float newCellSize) {
    const SnappedGeometry g = Snap(newRect, newCellSize);  // throws before anything changes
    cellSize = newCellSize;
    rect = g.rect;
    cellDimensions = g.cellDimensions;
    originalRect = newRect;
    // Comes last because the texture takes its size from the cellDimensions just set.
    CreateOrResetTexture();
}

// An existing texture is resized in place, so those who hold its pointer keep the same object, but
// the material is replaced by a new one. Earlier texel contents are lost.
void WorldGridData::CreateOrResetTexture() {
    if (!texture) {
        texture = std::make_shared<eng::Texture2D>(cellDimensions.x, cellDimensions.y,
                                                   eng::GraphicsFormat::R8G8B8A8_SRGB, false);
    } else {
        texture->Reinitialize(cellDimensions.x, cellDimensions.y, eng::GraphicsFormat::R8G8B8A8_SRGB, false);
    }
    texture->Fill(eng::Color32{0, 0, 0, 0});
    // Clamping makes samples past the border repeat the edge texels instead of wrapping to the
    // opposite side.
    texture->wrapMode = eng::TextureWrapMode::Clamp;
    texture->Apply(false);
    MakeDisplayMaterial();
    texture->name = name + " Texture";
    // Needs MakeDisplayMaterial to have run, as a new grid has no material before it.
    material->name = name + " Material";
}

void WorldGridData::CreateTextureFromSource(const WorldGridData& source) {
    // One texel stands for one cell, so a source of another size cannot be copied cell for cell.
    // This is checked before the texture is touched.
    if (!source.texture || source.texture->width() != cellDimensions.x ||
        source.texture->height() != cellDimensions.y) {
        throw std::invalid_argument(fmt::format("Grid '{}' has no texture of {} x {} cells to copy.",
                                                source.name, cellDimensions.x, cellDimensions.y));
    }
    if (!texture) {
        texture = std::make_shared<eng::Texture2D>(cellDimensions.x, cellDimensions.y,
                                                   eng::GraphicsFormat::R8G8B8A8_SRGB, false);
    } else {
        texture->Reinitialize(cellDimensions.x, cellDimensions.y, eng::GraphicsFormat::R8G8B8A8_SRGB, false);
    }
    if (source.texture->graphicsFormat() == texture->graphicsFormat()) {
        texture->CopyPixels(*source.texture);
    } else {
        // An 8-bit texture of the other colour space: the bytes are the same texels.
        const auto from = source.texture->GetRawData();
        auto to = texture->GetRawData();
        // The smaller of the two sizes bounds the copy, so it neither reads nor writes past an
        // end.
        std::copy_n(from.begin(), std::min(from.size(), to.size()), to.begin());
    }
    texture->wrapMode = eng::TextureWrapMode::Clamp;
    texture->Apply(false);
    MakeDisplayMaterial();
    texture->name = name + " Texture";
    material->name = name + " Material";
}

// Shared by building, copying and loading. The texture must exist by now, since the new material
// is given its pointer here.
void WorldGridData::MakeDisplayMaterial() {
    material = std::make_shared<eng::Material>(eng::Shader::Find(EditorShaderName));
    material->SetTexture(TextureShaderID, texture);
}

// Works from the cheap checks to the costly one: JSON fields, then the snapped geometry, then the
// PNG. The grid object is made only after all have passed, so a failure returns null and no
// half-filled grid.
std::shared_ptr<WorldGridData> WorldGridData::Load(const std::filesystem::path& jsonPath,
                                                   std::string* error) {
    // Puts the JSON path before each message; callers may pass null for error.
    auto fail = [&](const std::string& message) -> std::shared_ptr<WorldGridData> {
        if (error) *error = fmt::format("{}: {}", jsonPath.string(), message);
        return nullptr;
    };
    std::string text;
    std::string readError;
    if (!eng::AtomicFile::Read(jsonPath, text, &readError)) return fail(readError);
    // With exceptions switched off, malformed text comes back as a discarded value, which the next
    // line turns into an ordinary failure.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");

    std::string message;
    eng::Rect originalRect;
    eng::Rect storedRect;
    if (!ReadRect(j, "originalRect", originalRect, message) || !ReadRect(j, "rect", storedRect, message)) {
        return fail(message);
    }
    // Indexing a const JSON object with a missing key is undefined in nlohmann, so contains is
    // asked first here and for "texture" and "name" below.
    const std::optional<float> cellSizeValue = j.contains("cellSize") ? AsFloat(j["cellSize"]) : std::nullopt;
    if (!cellSizeValue) return fail("'cellSize' must be a number");
    const float cellSize = *cellSizeValue;
    const auto dims = j.find("cellDimensions");
    const std::optional<int> dimX =
        dims != j.end() && dims->is_array() && dims->size() == 2 ? AsInt((*dims)[0]) : std::nullopt;
    // Read only when dimX succeeded, which also proves that the list exists and has two entries.
    const std::optional<int> dimY = dimX ? AsInt((*dims)[1]) : std::nullopt;
    if (!dimX || !dimY) return fail("'cellDimensions' must be a list of two whole numbers");
    const eng::Vector2Int storedDims{*dimX, *dimY};
    if (!j.contains("texture") || !j["texture"].is_string()) return fail("'texture' must name the PNG file");
    const std::string textureFile = j["texture"].get<std::string>();
    if (!IsPlainFileName(textureFile))
        return fail(fmt::format("'texture' must be a file name in the same folder, not '{}'", textureFile));

    SnappedGeometry g;
    // Snap reports unusable geometry by throwing; it is caught here so that the caller gets null
    // and a message.
    try {
        g = Snap(originalRect, cellSize);
    } catch (const std::invalid_argument& e) {
        return fail(e.what());
    }
    // The stored values serve as a cross-check. An originalRect of (-3, 0, 7, 2) with cellSize 2
    // must come with rect (-4, 0, 8, 2) and cellDimensions (4, 1).
    if (g.cellDimensions != storedDims || g.rect != storedRect) {
        return fail(
            fmt::format("the stored rect and cellDimensions ({} x {}) do not match the snapping of "
                        "originalRect with cellSize {} ({} x {})",
                        storedDims.x, storedDims.y, cellSize, g.cellDimensions.x, g.cellDimensions.y));
    }
    eng::Image32 image;
    std::string imageError;
    if (!eng::ReadPng(jsonPath.parent_path() / textureFile, image, &imageError)) return fail(imageError);
    // Beyond matching texels to cells, this makes the later copy into the texture fit.
    if (image.width != g.cellDimensions.x || image.height != g.cellDimensions.y) {
        return fail(fmt::format("the texture is {} x {}, the grid {} x {} cells", image.width, image.height,
                                g.cellDimensions.x, g.cellDimensions.y));
    }

    auto data = std::make_shared<WorldGridData>();
    // A missing or non-string name falls back to the file name without its extension, so bay.json
    // gives "bay".
    data->name =
        j.contains("name") && j["name"].is_string() ? j["name"].get<std::string>() : jsonPath.stem().string();
    data->cellSize = cellSize;
    data->rect = g.rect;
    data->originalRect = originalRect;
    data->cellDimensions = g.cellDimensions;
    data->texture = std::make_shared<eng::Texture2D>(image.width, image.height,
                                                     eng::GraphicsFormat::R8G8B8A8_SRGB, false);
    std::copy(image.texels.begin(), image.texels.end(), data->texture->GetPixelData32().begin());
    data->texture->wrapMode = eng::TextureWrapMode::Clamp;
    data->texture->Apply(false);
    data->MakeDisplayMaterial();
    data->texture->name = data->name + " Texture";
    data->material->name = data->name + " Material";
    return data;
}

bool WorldGridData::SaveFiles(const std::filesystem::path& jsonPath, std::string* error) const {
    if (!texture) {
        if (error) *error = fmt::format("{}: grid '{}' has no texture", jsonPath.string(), name);
        return false;
    }
    std::filesystem::path pngPath = jsonPath;
    // Saving to bay.json puts the texels in bay.png in the same folder. The JSON records the bare
    // file name, so the pair can be moved together.
    pngPath.replace_extension(".png");
    nlohmann::ordered_json j;
    j["name"] = name;
    j["originalRect"] = RectJson(originalRect);
    j["cellSize"] = cellSize;
    // Written although Load can derive it, to serve the check there. Floats widen to double
    // exactly and are dumped with enough digits to read back unchanged, so the comparison is not
    // upset by the round trip.
    j["rect"] = RectJson(rect);
    j["cellDimensions"] = {cellDimensions.x, cellDimensions.y};
    j["texture"] = pngPath.filename().string();
    // The PNG goes first and a failure stops here, so the JSON is not written for texels that
    // could not be saved.
    if (!eng::SaveTexturePng(*texture, pngPath, error)) return false;
    return eng::AtomicFile::Write(jsonPath, j.dump(2) + "\n", error);
}
