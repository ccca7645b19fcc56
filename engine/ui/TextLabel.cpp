#include "engine/ui/TextLabel.h"

#include "engine/core/Reflection.h"
#include "engine/text/Font.h"
#include "engine/ui/RectTransform.h"

namespace eng {
namespace {

TextAlignment ColumnAlignment(TextAnchor anchor) {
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
    std::shared_ptr<Font> f = activeFont();
    const RectTransform* rt = rectTransform();
    const Rect r = rt ? rt->rect() : Rect{};
    Key key{text,
            fontSize,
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
            f ? f->atlas().height() : 0};
    if (cached_ && key == cachedKey_) return output_;
    output_ = Output{};
    output_.font = f;
    if (f) {
        ShapeOptions options;
        options.fontSize = fontSize;
        options.rightToLeft = isRightToLeftText;
        options.alignment = ColumnAlignment(alignment);
        options.maxWidth = enableWordWrapping ? r.width : 0.0f;
        options.lineSpacing = lineSpacing;
        output_.layout = Shape(text, *f, options);
        const Vector2 size = output_.layout.size();
        // Place the block in the rectangle by the anchor's column and row.
        const int column = static_cast<int>(alignment) % 3;
        const int row = static_cast<int>(alignment) / 3;
        const float left =
            column == 0 ? r.xMin() : (column == 1 ? r.center().x - size.x * 0.5f : r.xMax() - size.x);
        const float top = row == 0 ? r.yMax() : (row == 1 ? r.center().y + size.y * 0.5f : r.yMin() + size.y);
        output_.quads = BuildGlyphQuads(output_.layout, *f, Vector2{left, top}, 1.0f);
        key.atlasWidth = f->atlas().width();
        key.atlasHeight = f->atlas().height();
    }
    cachedKey_ = key;
    cached_ = true;
    return output_;
}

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
