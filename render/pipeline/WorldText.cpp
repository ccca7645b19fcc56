#include "render/pipeline/WorldText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Vector4.h"
#include "engine/text/Font.h"
#include "engine/text/TextMesh3D.h"
#include "engine/text/TextShaper.h"

#include <algorithm>
#include <cmath>

namespace vantrel {
namespace {

// Coverage at or above this is ink, below it nothing: hard pixel edges.
constexpr std::uint8_t kInk = 128;

// The overlay pixel of a world point (row 0 at the bottom), or false behind the camera.
bool ToPixel(const eng::Matrix4x4& viewProjection, eng::Vector2Int size, const eng::Vector3& world,
             eng::Vector2& pixel) {
    const eng::Vector4 clip = viewProjection * eng::Vector4(world.x, world.y, world.z, 1.0f);
    if (!(clip.w > 1e-6f)) return false;
    pixel = {(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(size.x),
             (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(size.y)};
    return std::isfinite(pixel.x) && std::isfinite(pixel.y);
}

}  // namespace

std::shared_ptr<eng::Font> WorldText::FontAt(int pixelSize) {
    auto it = fonts_.find(pixelSize);
    if (it != fonts_.end()) return it->second;
    std::string error;
    std::shared_ptr<eng::Font> font = eng::Font::Load(eng::Font::kDefaultFontPath, pixelSize, &error);
    if (!font) eng::Log::Error("World text has no font: " + error);
    fonts_[pixelSize] = font;
    return font;
}

std::vector<WorldText::Label> WorldText::Collect(const eng::Camera& camera,
                                                 const eng::Matrix4x4& viewProjection,
                                                 eng::Vector2Int bufferSize) {
    std::vector<Label> labels;
    const eng::Vector3 up = camera.transform()->up();
    const eng::Vector3 eye = camera.transform()->position();
    const eng::Vector3 forward = camera.transform()->forward();
    for (eng::TextMesh3D* text : eng::Object::FindObjectsOfType<eng::TextMesh3D>()) {
        if (!text->isActiveAndEnabled() || text->text.empty()) continue;
        if ((camera.cullingMask & (1u << static_cast<unsigned>(text->gameObject()->layer()))) == 0) continue;
        // How tall one line of the label is in the world, and so in buffer pixels where it stands.
        const eng::TextMesh3D::Output& shaped = text->shaped();
        if (!shaped.font || shaped.layout.lineCount() == 0) continue;
        const float unitsPerPixel = text->characterSize * 0.1f;
        // The label's quads live in its object's space, so its scale sizes the text too.
        const float worldLine =
            shaped.layout.lineHeight * unitsPerPixel * std::abs(text->transform()->lossyScale().y);
        const eng::Vector3 at = text->transform()->position();
        if (eng::Vector3::Dot(at - eye, forward) <= 0.0f) continue;  // behind the camera
        eng::Vector2 origin, above;
        if (!ToPixel(viewProjection, bufferSize, at, origin) ||
            !ToPixel(viewProjection, bufferSize, at + up * worldLine, above))
            continue;
        const float pixelLine = std::hypot(above.x - origin.x, above.y - origin.y);
        const float linePerSize = shaped.font->lineHeight() / static_cast<float>(shaped.font->pixelSize());
        const int pixelSize = static_cast<int>(std::lround(pixelLine / std::max(linePerSize, 0.5f)));
        if (pixelSize < kSmallestPixelSize) continue;
        // Off the buffer by more than a label's reach: skip.
        const float reach = pixelLine * static_cast<float>(shaped.layout.lineCount()) +
                            shaped.layout.width * pixelLine / std::max(shaped.layout.lineHeight, 1.0f);
        if (origin.x < -reach || origin.y < -reach || origin.x > static_cast<float>(bufferSize.x) + reach ||
            origin.y > static_cast<float>(bufferSize.y) + reach)
            continue;
        labels.push_back(
            {text,
             {static_cast<int>(std::floor(origin.x + 0.5f)), static_cast<int>(std::floor(origin.y + 0.5f))},
             std::min(pixelSize, kLargestPixelSize)});
    }
    return labels;
}

int WorldText::Stamp(const std::vector<Label>& labels, eng::Vector2Int bufferSize) {
    const int w = std::max(bufferSize.x, 1), h = std::max(bufferSize.y, 1);
    if (!overlay_) {
        overlay_ = std::make_shared<eng::Texture2D>(w, h);
        overlay_->name = "World Text";
        overlay_->filterMode = eng::FilterMode::Point;
        overlay_->wrapMode = eng::TextureWrapMode::Clamp;
    } else if (overlay_->width() != w || overlay_->height() != h) {
        overlay_->Reinitialize(w, h);
    }
    overlay_->Fill(eng::Color32(0, 0, 0, 0));
    std::span<eng::Color32> texels = overlay_->GetPixelData32();
    int written = 0;
    const eng::Color32 shadow(kShadowR, kShadowG, kShadowB, 255);
    for (const Label& label : labels) {
        std::shared_ptr<eng::Font> font = FontAt(label.pixelSize);
        if (!font) continue;
        eng::ShapeOptions options;
        options.fontSize = static_cast<float>(label.pixelSize);
        options.alignment = label.text->alignment;
        options.rightToLeft = label.text->rightToLeft;
        options.lineSpacing = label.text->lineSpacing;
        const eng::ShapedText shaped = eng::Shape(label.text->text, *font, options);
        // Whole-pixel offsets, so every glyph lands on the buffer's pixel grid.
        eng::Vector2 offset = eng::AnchorOffset(label.text->anchor, shaped.size());
        offset = {std::round(offset.x), std::round(offset.y)};
        const std::vector<eng::GlyphQuad> quads = eng::BuildGlyphQuads(shaped, *font, offset, 1.0f);
        const eng::Color32 ink(label.text->color);
        // The shadow first (one pixel right and down), then the ink over it.
        for (int layer = 0; layer < 2; ++layer) {
            const eng::Color32 colour = layer == 0 ? shadow : ink;
            const int shift = layer == 0 ? 1 : 0;
            for (const eng::GlyphQuad& quad : quads) {
                // The glyph's texels as its face's atlas holds them now (building may have grown the atlas; a
                // character the font lacks comes from a fallback face with an atlas of its own).
                const eng::GlyphAtlas& atlas = (quad.font != nullptr ? quad.font : font.get())->atlas();
                const std::span<const std::uint8_t> alpha = atlas.alpha();
                const eng::AtlasGlyph* glyph = atlas.Find(quad.glyphIndex);
                if (!glyph) continue;
                const int ax = glyph->x, ay = glyph->y, gw = glyph->width, gh = glyph->height;
                const int x0 = label.anchorPixel.x + static_cast<int>(std::lround(quad.min.x)) + shift;
                const int top = label.anchorPixel.y + static_cast<int>(std::lround(quad.max.y)) - shift;
                for (int r = 0; r < gh; ++r) {
                    const int y = top - 1 - r;
                    if (y < 0 || y >= h || ay + r < 0 || ay + r >= atlas.height()) continue;
                    for (int c = 0; c < gw; ++c) {
                        const int x = x0 + c;
                        if (x < 0 || x >= w || ax + c < 0 || ax + c >= atlas.width()) continue;
                        if (alpha[static_cast<size_t>(ax + c + (ay + r) * atlas.width())] < kInk) continue;
                        texels[static_cast<size_t>(x + y * w)] = colour;
                        ++written;
                    }
                }
            }
        }
    }
    // The overlay often stays the same from frame to frame: it is uploaded only when it changed.
    const eng::Vector2Int size(w, h);
    const bool same = uploadedTo_ == overlay_.get() && uploadedSize_ == size &&
                      uploaded_.size() == texels.size() &&
                      std::equal(texels.begin(), texels.end(), uploaded_.begin());
    if (!same) {
        overlay_->Apply(false);
        uploaded_.assign(texels.begin(), texels.end());
        uploadedTo_ = overlay_.get();
        uploadedSize_ = size;
    }
    return written;
}

}  // namespace vantrel
