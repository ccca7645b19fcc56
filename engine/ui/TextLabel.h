#pragma once
// TextLabel: a UI text element. It keeps the text, colour, size, writing direction and alignment inside its
// RectTransform, and shapes the text on demand for the UI renderer (wrapping at the rectangle's width when
// word wrapping is on).

#include "engine/text/TextShaper.h"
#include "engine/ui/Graphic.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Font;

class TextLabel : public Graphic {
    ENG_COMPONENT(TextLabel)

    std::string text;
    // Canvas units per em (the shaping pixel size).
    float fontSize = 36.0f;
    // Right-to-left paragraph direction (Arabic, Hebrew).
    bool isRightToLeftText = false;
    // Where the text block sits in the rectangle; its column also aligns the lines.
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool enableWordWrapping = true;
    float lineSpacing = 1.0f;
    // Null uses Font::Default().
    std::shared_ptr<Font> font;

    // What the renderer draws: quads in the RectTransform's own space (relative to its pivot, canvas units).
    struct Output {
        ShapedText layout;
        std::vector<GlyphQuad> quads;
        std::shared_ptr<Font> font;
    };
    // Rebuilt when the text, layout settings, rectangle size or font atlas size changed since the last call.
    const Output& shaped();
    // The layout the renderer draws at `pixelsPerUnit` screen pixels per canvas unit: shaped with the font
    // rasterised at the label's size in pixels (so glyphs land 1:1 on screen pixels), quads in pixels
    // relative to the pivot (the rectangle's own space times pixelsPerUnit).
    const Output& shapedForPixels(float pixelsPerUnit);
    // The text's size (canvas units) as it would be laid out now.
    Vector2 preferredSize();

    std::shared_ptr<Font> activeFont() const;

    TextLabel() = default;
    TextLabel(const TextLabel& other);

    void Fields(FieldVisitor& v) override;

private:
    struct Key {
        std::string text;
        float fontSize = -1.0f;
        bool rightToLeft = false;
        TextAnchor alignment = TextAnchor::UpperLeft;
        bool wrap = false;
        float lineSpacing = 0.0f;
        float rectX = 0.0f, rectY = 0.0f, rectW = 0.0f, rectH = 0.0f;
        const Font* font = nullptr;
        int atlasWidth = 0;
        int atlasHeight = 0;
        float pixelsPerUnit = 0.0f;
        std::uint64_t atlasVersion = 0;
        bool operator==(const Key&) const = default;
    };
    struct Cache {
        Key key;
        bool valid = false;
        Output output;
    };
    const Output& Build(Cache& cache, float pixelsPerUnit);
    Cache cache_;
    Cache pixelCache_;
};

}  // namespace eng
