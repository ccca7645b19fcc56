/*
 * Shapes a label's text, places the block in its rectangle and builds glyph quads, caching the
 * result. Build serves two layouts, one in canvas units and one in screen pixels, each with its
 * own cache so that asking for both in turn does not rebuild either. A key of all the inputs
 * decides whether a cached output still holds, so setters need not invalidate anything.
 */
#include "engine/ui/TextLabel.h"

#include "engine/core/Reflection.h"
#include "engine/text/Font.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

TextAlignment ColumnAlignment(TextAnchor anchor) {
    // Anchor values run row by row, three to a row: 5 is column 5 % 3 = 2, right, and row 5 / 3 =
    // 1, the middle.
    switch (static_cast<int>(anchor) % 3) {
        case 1:
            return TextAlignment::Center;
        case 2:
            return TextAlignment::Right;
        default:
            return TextAlignment::Left;
    }
}

}  // namespace

TextLabel::TextLabel(const TextLabel& other)
    : Graphic(other),
      text(other.text),
      fontSize(other.fontSize),
      isRightToLeftText(other.isRightToLeftText),
      alignment(other.alignment),
      enableWordWrapping(other.enableWordWrapping),
      lineSpacing(other.lineSpacing),
      font(other.font) {}

std::shared_ptr<Font> TextLabel::activeFont() const {
    return font ? font : Font::Default();
}

const TextLabel::Output& TextLabel::shaped() {
    return Build(cache_, 0.0f);
}

const TextLabel::Output& TextLabel::shapedForPixels(float pixelsPerUnit) {
    // The negated test also catches NaN. A 0 must not get through, as Build would take it for the
    // canvas-unit layout.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit)) pixelsPerUnit = 1.0f;
    return Build(pixelCache_, pixelsPerUnit);
}

// pixelsPerUnit 0: the label's own layout in canvas units with its font as it is; above 0: in pixels with
// the font at the label's pixel size.
const TextLabel::Output& TextLabel::Build(Cache& cache, float pixelsPerUnit) {
    std::shared_ptr<Font> f = activeFont();
    const float ppu = pixelsPerUnit > 0.0f ? pixelsPerUnit : 1.0f;
    float size = fontSize;
    if (f && pixelsPerUnit > 0.0f) {
        // Size 14 at 1.5 pixels per unit gives 21. Rounding gives a whole pixel size, and the
        // minimum of 1 keeps tiny text from reaching 0.
        const int pixels = std::max(1, static_cast<int>(std::lround(fontSize * ppu)));
        f = f->AtPixelSize(pixels);
        size = static_cast<float>(pixels);
    }
    const RectTransform* rt = rectTransform();
    const Rect local = rt ? rt->rect() : Rect{};
    // Scaled like the font, so wrapping and placement use the same unit as the glyphs.
    const Rect r{local.x * ppu, local.y * ppu, local.width * ppu, local.height * ppu};
    std::uint64_t atlasVersion = 0;
    if (f) {
        // The versions of the font's atlas and its fallbacks' atlases are summed, so a new version
        // in one of them changes the key. Only the pixel layout uses the sum; the canvas layout
        // keeps 0 there.
        atlasVersion = f->atlas().version();
        for (const auto& fallback : f->fallbacks())
            atlasVersion += fallback ? fallback->atlas().version() : 0;
    }
    Key key{text,
            size,
            isRightToLeftText,
            alignment,
            enableWordWrapping,
            lineSpacing,
            r.x,
            r.y,
            r.width,
            r.height,
            f.get(),
            f ? f->atlas().width() : 0,
            f ? f->atlas().height() : 0,
            pixelsPerUnit,
            pixelsPerUnit > 0.0f ? atlasVersion : 0};
    if (cache.valid && key == cache.key) return cache.output;
    Output& out = cache.output;
    // Drops the old quads, so a label without a font caches an empty output.
    out = Output{};
    out.font = f;
    if (f) {
        ShapeOptions options;
        options.fontSize = size;
        options.rightToLeft = isRightToLeftText;
        options.alignment = ColumnAlignment(alignment);
        options.maxWidth = enableWordWrapping ? r.width : 0.0f;
        options.lineSpacing = lineSpacing;
        out.layout = Shape(text, *f, options);
        const Vector2 blockSize = out.layout.size();
        // Place the block in the rectangle by the anchor's column and row.
        const int column = static_cast<int>(alignment) % 3;
        const int row = static_cast<int>(alignment) / 3;
        // In a rectangle from x -50 to 50, a block 40 wide starts at -50, -20 or 10 for left,
        // centre and right.
        float left = column == 0 ? r.xMin()
                                 : (column == 1 ? r.center().x - blockSize.x * 0.5f : r.xMax() - blockSize.x);
        // This is the block's top edge with y up, so the bottom row adds the block's height to
        // yMin.
        float top =
            row == 0 ? r.yMax() : (row == 1 ? r.center().y + blockSize.y * 0.5f : r.yMin() + blockSize.y);
        if (pixelsPerUnit > 0.0f) {
            // Whole pixels from the pivot, so the baselines land on pixel rows.
            left = std::round(left);
            top = std::round(top);
        }
        out.quads = BuildGlyphQuads(out.layout, *f, Vector2{left, top}, 1.0f);
        // Read again because shaping and building quads may change the atlases. With the earlier
        // figures in the key, the next call would miss the cache and build the same text again.
        key.atlasWidth = f->atlas().width();
        key.atlasHeight = f->atlas().height();
        if (pixelsPerUnit > 0.0f) {
            atlasVersion = f->atlas().version();
            for (const auto& fallback : f->fallbacks())
                atlasVersion += fallback ? fallback->atlas().version() : 0;
            key.atlasVersion = atlasVersion;
        }
    }
    cache.key = key;
    cache.valid = true;
    return out;
}

// Measures in canvas units and leaves maxWidth at its default, so neither the rectangle's width
// nor enableWordWrapping affects the result. Nothing is cached; each call measures again.
Vector2 TextLabel::preferredSize() {
    std::shared_ptr<Font> f = activeFont();
    if (!f) return Vector2::zero();
    ShapeOptions options;
    options.fontSize = fontSize;
    options.rightToLeft = isRightToLeftText;
    options.lineSpacing = lineSpacing;
    return Measure(text, *f, options);
}

void TextLabel::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v.Field("text", text);
    v.Field("fontSize", fontSize);
    v.Field("isRightToLeftText", isRightToLeftText);
    v.Field("alignment", alignment);
    v.Field("enableWordWrapping", enableWordWrapping);
    v.Field("lineSpacing", lineSpacing);
    v.Field("font", font);
}

}  // namespace eng
