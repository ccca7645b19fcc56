#pragma once
// A glyph atlas: one 8-bit coverage texture into which a font rasterises the glyphs it has been asked for,
// packed in shelves (rows) with a one-texel gap. Renderers upload the texels when version() changes and draw
// each glyph as a quad with its texel rectangle; RGBA copies (white with the coverage as alpha) are provided
// for textures that want four channels. Row 0 is the top row of the texture image.

#include "engine/math/Color.h"
#include "engine/math/Rect.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace eng {

// Where one glyph sits in the atlas and how to place it against the pen position.
struct AtlasGlyph {
    // Texel rectangle (x, y of the top-left texel, width, height); zero size for blank glyphs (space).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // From the pen position on the baseline to the bitmap's left edge and top edge (pixels, y up), at the
    // font's pixel size.
    float bearingX = 0.0f;
    float bearingY = 0.0f;
};

class GlyphAtlas {
public:
    // Sizes are powers of two from 64 to kMaxSize; others are raised to the next one (and clamped).
    explicit GlyphAtlas(int width = 256, int height = 256);

    static constexpr int kMaxSize = 4096;

    int width() const { return width_; }
    int height() const { return height_; }
    // Changes whenever texels are added or the atlas grows.
    std::uint64_t version() const { return version_; }
    // Coverage, element x + y * width(), row 0 at the top.
    std::span<const std::uint8_t> alpha() const { return alpha_; }
    // The same texels as white RGBA with the coverage as alpha (row 0 at the top).
    std::vector<Color32> ToRGBA() const;

    // The glyph's entry, or null when it has not been added.
    const AtlasGlyph* Find(std::uint32_t glyphIndex) const;
    // Packs a bitmap of width × height coverage bytes (rows `pitch` bytes apart, top row first). Grows the
    // atlas (doubling height, then width) when full. Returns null when it cannot fit even at kMaxSize.
    const AtlasGlyph* Add(std::uint32_t glyphIndex, int width, int height,
                          std::span<const std::uint8_t> bitmap, int pitch, float bearingX, float bearingY);
    // UV rectangle of a glyph (0..1, v measured from the top row like the texels).
    Rect UvRect(const AtlasGlyph& glyph) const;
    int glyphCount() const { return static_cast<int>(glyphs_.size()); }
    // Forgets every glyph and clears the texels (size kept).
    void Clear();

private:
    bool Reserve(int w, int h, int& outX, int& outY);
    void Grow();

    int width_;
    int height_;
    std::vector<std::uint8_t> alpha_;
    std::unordered_map<std::uint32_t, AtlasGlyph> glyphs_;
    // Shelf packing state.
    int shelfX_ = 1;
    int shelfY_ = 1;
    int shelfHeight_ = 0;
    std::uint64_t version_ = 1;
};

}  // namespace eng
