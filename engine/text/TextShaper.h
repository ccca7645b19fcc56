#pragma once
// Text shaping and layout: UTF-8 text is split into paragraphs at '\n', each paragraph's bidirectional runs
// are resolved with FriBidi (the paragraph direction is right-to-left when asked, else left-to-right),
// every run is shaped with HarfBuzz (ligatures, kerning, Arabic joining), lines are broken at spaces when a
// maximum width is given, and the runs of each line are put in visual order. The result is a list of glyphs
// with pen positions that renderers turn into quads (BuildGlyphQuads) and that Measure sums up.
//
// Coordinates are in pixels of the requested font size, x to the right and y up; the block's top-left corner
// is the origin, so the first baseline lies at y = -ascender and line i at y = -ascender - i × lineHeight.

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Font;

enum class TextAlignment { Left, Center, Right };

// Which point of the text block sits at the label's origin.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

struct ShapeOptions {
    // Pixel size of the text; 0 or less means the font's own pixel size.
    float fontSize = 0.0f;
    // Paragraph direction right-to-left (Arabic, Hebrew): the runs of a line are ordered from the right.
    // Alignment is separate (a right-to-left label usually wants TextAlignment::Right).
    bool rightToLeft = false;
    TextAlignment alignment = TextAlignment::Left;
    // Lines wider than this (pixels) break at the last space that fits; 0 or less never breaks.
    float maxWidth = 0.0f;
    // Multiplies the font's line height.
    float lineSpacing = 1.0f;
};

struct ShapedGlyph {
    std::uint32_t glyphIndex = 0;
    // Byte offset of the glyph's cluster in the UTF-8 text.
    std::uint32_t cluster = 0;
    // Pen position of the glyph on its baseline (pixels, see the header note).
    float x = 0.0f;
    float y = 0.0f;
    float advance = 0.0f;
    int line = 0;
    // The glyph belongs to a right-to-left run.
    bool rightToLeft = false;
    // The face the glyph index belongs to: 0 the font shaped with, k its fallback k - 1 (Font::FaceAt).
    int fontIndex = 0;
};

struct ShapedText {
    // In visual order: line by line, left to right within a line.
    std::vector<ShapedGlyph> glyphs;
    // Width of each line (after alignment every line lies within 0..width).
    std::vector<float> lineWidths;
    float width = 0.0f;
    // From the top of the first line's ascender to the bottom of the last line's descender.
    float height = 0.0f;
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;
    // Multiplies the font's pixel metrics up to the requested size (pixels per font pixel).
    float scale = 1.0f;
    int lineCount() const { return static_cast<int>(lineWidths.size()); }
    Vector2 size() const { return {width, height}; }
};

// One glyph as a textured quad: corners in the output space, texture rectangle in the font's atlas.
struct GlyphQuad {
    Vector2 min;  // lower-left
    Vector2 max;  // upper-right
    Rect uv;      // in the atlas, v from the top row
    std::uint32_t glyphIndex = 0;
    // The face whose atlas holds the glyph (the shaped font or one of its fallbacks); owned by that font.
    Font* font = nullptr;
};

// Shapes and lays out text. Invalid UTF-8 bytes become U+FFFD. Characters the font lacks are shaped with the
// first of its fallbacks that has them (Font::SetFallbacks); with none, the font's missing-glyph box.
ShapedText Shape(std::string_view utf8, Font& font, const ShapeOptions& options);
ShapedText Shape(std::string_view utf8, Font& font, bool rightToLeft = false);
// The block size of the shaped text (pixels).
Vector2 Measure(std::string_view utf8, Font& font, const ShapeOptions& options);

// Offset that moves a block of `size` so that its anchor point lands on the origin.
Vector2 AnchorOffset(TextAnchor anchor, Vector2 size);

// Quads for every visible glyph (rasterising missing ones into the font's atlas): positions are the shaped
// pixel positions plus `offset`, times `unitsPerPixel`. Blank glyphs (spaces) give no quad.
std::vector<GlyphQuad> BuildGlyphQuads(const ShapedText& shaped, Font& font, Vector2 offset = {},
                                       float unitsPerPixel = 1.0f);

// Code points of UTF-8 text, with U+FFFD for every invalid byte; byteOffsets (when given) receives the byte
// offset where each code point starts.
std::u32string DecodeUtf8(std::string_view utf8, std::vector<std::uint32_t>* byteOffsets = nullptr);

}  // namespace eng
