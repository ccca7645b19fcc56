/*
 * Turns a label's settings into positioned glyph quads and caches them until a setting, the font
 * or the size of its atlas changes.
 */
#include "engine/text/TextMesh3D.h"

#include "engine/core/Reflection.h"
#include "engine/text/Font.h"

namespace eng {

// Leaves out the cache, so the copy shapes its own text on the first shaped() call.
TextMesh3D::TextMesh3D(const TextMesh3D& other)
    : Behaviour(other),
      text(other.text),
      color(other.color),
      fontSize(other.fontSize),
      characterSize(other.characterSize),
      anchor(other.anchor),
      alignment(other.alignment),
      lineSpacing(other.lineSpacing),
      rightToLeft(other.rightToLeft),
      font(other.font) {}

std::shared_ptr<Font> TextMesh3D::activeFont() const {
    return font ? font : Font::Default();
}

const TextMesh3D::Output& TextMesh3D::shaped() {
    std::shared_ptr<Font> f = activeFont();
    // The color is not part of the key because the quads do not carry it. The raw font pointer is
    // a reliable key because output_.font keeps that font alive, so its address cannot be reused
    // by another one.
    Key key{text,
            fontSize,
            characterSize,
            anchor,
            alignment,
            lineSpacing,
            rightToLeft,
            f.get(),
            f ? f->atlas().width() : 0,
            f ? f->atlas().height() : 0};
    if (cached_ && key == cachedKey_) return output_;
    output_ = Output{};
    output_.font = f;
    if (f) {
        ShapeOptions options;
        options.fontSize = fontSize > 0 ? static_cast<float>(fontSize) : 0.0f;
        options.rightToLeft = rightToLeft;
        options.alignment = alignment;
        options.lineSpacing = lineSpacing;
        output_.layout = Shape(text, *f, options);
        // With characterSize 0.5 a pixel is 0.05 units, so 32 pixels span 1.6 units. The anchor
        // offset is passed in pixels and scaled along with the glyphs.
        const float unitsPerPixel = characterSize * 0.1f;
        output_.quads =
            BuildGlyphQuads(output_.layout, *f, AnchorOffset(anchor, output_.layout.size()), unitsPerPixel);
        output_.size = output_.layout.size() * unitsPerPixel;
        // Building may have grown the atlas; remember the size the quads were made for.
        key.atlasWidth = f->atlas().width();
        key.atlasHeight = f->atlas().height();
    }
    cachedKey_ = key;
    cached_ = true;
    return output_;
}

void TextMesh3D::Fields(FieldVisitor& v) {
    v.Field("text", text);
    v.Field("color", color);
    v.Field("fontSize", fontSize);
    v.Field("characterSize", characterSize);
    v.Field("anchor", anchor);
    v.Field("alignment", alignment);
    v.Field("lineSpacing", lineSpacing);
    v.Field("rightToLeft", rightToLeft);
    v.Field("font", font);
}

}  // namespace eng
