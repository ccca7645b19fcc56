#pragma once
// The oil grid's data asset: an RGBA8 sRGB texture of one texel per cell (see OilGridTexel) and the grid's
// geometry on the world's X/Z plane. Owns its texture and its editor display material. A grid asset is stored
// as a JSON file of its geometry beside a PNG of its texture, so tools and the default world can author it.

#include "engine/core/Object.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Rect.h"
#include "engine/math/VectorInt.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

class WorldGridData : public eng::Object {
public:
    // The shader of the editor display material.
    static constexpr const char* EditorShaderName = "Vantrel/WorldGridEditor";
    // Shader property id of "_WorldGridTexture".
    static inline const int TextureShaderID = eng::Shader::PropertyToID("_WorldGridTexture");
    // Largest grid side in cells; larger requests are refused (a texture that size would not fit in memory).
    static constexpr int kMaxCellsPerSide = 16384;

    std::string name;
    // RGBA 8-bit sRGB, width cellDimensions.x, height cellDimensions.y, no mipmaps, clamped.
    std::shared_ptr<eng::Texture2D> texture;
    // Display material of EditorShaderName with "_WorldGridTexture" = texture.
    std::shared_ptr<eng::Material> material;
    // The snapped rectangle relative to the owning grid's position: x and width along world X, y and height
    // along world Z; x and y are whole multiples of cellSize.
    eng::Rect rect;
    // The rectangle as requested before snapping.
    eng::Rect originalRect;
    // Edge of one square cell, world units.
    float cellSize = 1.0f;
    // Cells along X and along Z.
    eng::Vector2Int cellDimensions;

    std::string GetName() const override { return name; }

    // A new asset named gridName + " World Grid Data" with the snapped geometry and a cleared texture.
    // Throws std::invalid_argument for a cell size that is not a positive finite number, a rectangle that is
    // not finite, or one that snaps to no cells or to more than kMaxCellsPerSide along a side.
    static std::shared_ptr<WorldGridData> Create(const std::string& gridName, const eng::Rect& newRect,
                                                 float newCellSize);
    // A new asset named source.name + " (Copy)" with the source's geometry (rebuilt from its originalRect and
    // cellSize) and a copy of its texels.
    static std::shared_ptr<WorldGridData> Create(const WorldGridData& source);

    // Rebuilds the geometry and clears every texel (RebuildInternal).
    void Rebuild(const eng::Rect& newRect, float newCellSize);
    // Snaps the rectangle to whole cells, then CreateOrResetTexture(). Throws as Create does, leaving the
    // asset unchanged.
    void RebuildInternal(const eng::Rect& newRect, float newCellSize);
    // Makes (or re-initialises) the texture at cellDimensions, clears it to (0, 0, 0, 0), clamps it, uploads
    // it, and makes a new display material; names them name + " Texture" / name + " Material".
    void CreateOrResetTexture();
    // As CreateOrResetTexture, but the texels come from the source's texture (level 0), which must have the
    // same size.
    void CreateTextureFromSource(const WorldGridData& source);

    // Editor-side asset hooks; nothing to do in the game.
    void CreateAsset() {}
    void Record(std::string_view /*verb*/) {}
    void Save() {}

    // --- files ---
    // Reads a grid asset: the JSON geometry file and the PNG it names (a plain file name in the same folder).
    // The stored rect and cellDimensions must match the snapping of originalRect and cellSize, and the PNG's
    // size must equal cellDimensions. The texture is uploaded. Null with *error set on any problem.
    static std::shared_ptr<WorldGridData> Load(const std::filesystem::path& jsonPath, std::string* error);
    // Writes the JSON geometry to jsonPath and the texture as the PNG beside it (same stem, ".png"), each
    // file replaced atomically. False with *error set on failure.
    bool SaveFiles(const std::filesystem::path& jsonPath, std::string* error) const;

private:
    void MakeDisplayMaterial();
};
