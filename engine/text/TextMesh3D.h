#pragma once
// TextMesh3D: a text label placed in the 3D world (price tags, coin counters). It keeps the text, colour and
// layout settings, and shapes the text on demand for the renderer, which draws shaped().quads in the
// object's local XY plane facing -Z (like a sign read from the front), tinted by color.

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/text/TextShaper.h"

#include <memory>
#include <string>

namespace eng {

class Font;

class TextMesh3D : public Behaviour {
    ENG_COMPONENT(TextMesh3D)

    std::string text;
    Color color = Color::white();
    // Pixel size to shape at; 0 uses the font's own size.
    int fontSize = 0;
    // World units per 10 pixels of text: at characterSize 1, fontSize 10 text is about one unit per line.
    float characterSize = 1.0f;
    TextAnchor anchor = TextAnchor::UpperLeft;
    TextAlignment alignment = TextAlignment::Left;
    float lineSpacing = 1.0f;
    bool rightToLeft = false;
    // Null uses Font::Default().
    std::shared_ptr<Font> font;

    // What the renderer draws, rebuilt when any setting above changed since the last call. Quads are in the
    // object's local space (world units); `layout` is the pixel layout they came from.
    struct Output {
        ShapedText layout;
        std::vector<GlyphQuad> quads;
        Vector2 size;  // local units
        std::shared_ptr<Font> font;
    };
    const Output& shaped();

    // The font in use (font, or the default); null when none can be loaded.
    std::shared_ptr<Font> activeFont() const;

    void Fields(FieldVisitor& v) override;

    TextMesh3D() = default;
    TextMesh3D(const TextMesh3D& other);

private:
    struct Key {
        std::string text;
        int fontSize = -1;
        float characterSize = 0.0f;
        TextAnchor anchor = TextAnchor::UpperLeft;
        TextAlignment alignment = TextAlignment::Left;
        float lineSpacing = 0.0f;
        bool rightToLeft = false;
        const Font* font = nullptr;
        // The atlas may grow when other labels add glyphs; UVs depend on its size.
        int atlasWidth = 0;
        int atlasHeight = 0;
        bool operator==(const Key&) const = default;
    };
    Key cachedKey_;
    bool cached_ = false;
    Output output_;
};

}  // namespace eng
