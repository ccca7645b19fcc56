#pragma once
// Font: a TrueType/OpenType face loaded through FreeType at one pixel size (its raster size), with a
// HarfBuzz font for shaping and a glyph atlas of the glyphs rasterised so far. Text at other sizes is shaped
// at this size and scaled, so one Font serves every size of a label. Fonts are assets shared through
// std::shared_ptr. Main thread only.

#include "engine/core/Object.h"
#include "engine/text/GlyphAtlas.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace eng {

// Raised by Font::LoadOrThrow; carries the same message Load reports.
class FontLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Font : public Object, public std::enable_shared_from_this<Font> {
public:
    // The system font the engine uses when a label names none (DejaVu Sans).
    static constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr int kDefaultPixelSize = 48;
    // The fonts the default font falls back to, in order, for characters it lacks: Chinese and Japanese,
    // then Korean. A missing file is logged once and skipped.
    static constexpr const char* kFallbackFontPaths[] = {
        "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
        "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"};

    // Loads the face at `path` rasterised at pixelSize (clamped to 4..512). On failure returns null and puts
    // the reason in *error (when given): "Font file not found: <path>", "Font file is not a font FreeType can
    // read: <path>", ...
    static std::shared_ptr<Font> Load(const std::string& path, int pixelSize, std::string* error = nullptr);
    // Load, or throw FontLoadError with the message.
    static std::shared_ptr<Font> LoadOrThrow(const std::string& path, int pixelSize);
    // The default font at kDefaultPixelSize with the fallback fonts, loaded once and shared; null (with an
    // error logged once) when the system font is missing.
    static std::shared_ptr<Font> Default();
    // Load with a cache: the same path and pixel size give the same shared font.
    static std::shared_ptr<Font> LoadShared(const std::string& path, int pixelSize,
                                            std::string* error = nullptr);

    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    std::string GetName() const override { return familyName_; }
    const std::string& path() const { return path_; }
    const std::string& familyName() const { return familyName_; }
    int pixelSize() const { return pixelSize_; }
    // Metrics at the pixel size, in pixels: ascender above the baseline (positive), descender below
    // (negative), and the distance between baselines.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineHeight() const { return lineHeight_; }

    // True when the face maps the code point to a glyph.
    bool HasGlyph(char32_t codePoint) const;

    // Fonts tried in order for a character this face lacks (the shaper picks the first that has it; when
    // none has it, this face draws its missing-glyph box). Set before the font is used.
    void SetFallbacks(std::vector<std::shared_ptr<Font>> fallbacks) { fallbacks_ = std::move(fallbacks); }
    const std::vector<std::shared_ptr<Font>>& fallbacks() const { return fallbacks_; }
    // The face that a shaped glyph's font index names: 0 this one, k the fallback k - 1 (this one for an
    // index out of range).
    Font& FaceAt(int fontIndex);
    // This face, with its fallbacks, rasterised at another pixel size (clamped to 4..512); loaded once and
    // shared, so labels drawn at their screen size get crisp glyphs. Returns this font when the size is its
    // own, or when the face cannot be loaded again.
    std::shared_ptr<Font> AtPixelSize(int pixelSize);
    // Rasterises the glyph into the atlas if it is not there yet; returns its entry, or null when it cannot
    // be rasterised or packed (logged once per glyph).
    const AtlasGlyph* GetGlyph(std::uint32_t glyphIndex);
    GlyphAtlas& atlas() { return atlas_; }
    const GlyphAtlas& atlas() const { return atlas_; }

    // The FreeType face and HarfBuzz font (FT_Face, hb_font_t*) for the shaper; opaque to everyone else.
    void* ftFace() const;
    void* hbFont() const;

private:
    struct Impl;
    Font(std::unique_ptr<Impl> impl, std::string path, int pixelSize);

    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::string familyName_;
    int pixelSize_ = 0;
    float ascender_ = 0.0f;
    float descender_ = 0.0f;
    float lineHeight_ = 0.0f;
    GlyphAtlas atlas_;
    std::vector<std::shared_ptr<Font>> fallbacks_;
    std::vector<std::pair<int, std::weak_ptr<Font>>> sizes_;
};

}  // namespace eng
