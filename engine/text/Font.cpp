/*
 * Opens font files with FreeType, gives each face a HarfBuzz font for shaping, and renders glyphs
 * into coverage bitmaps on demand. Load() does the real opening; LoadShared() puts a cache keyed
 * by path and clamped size in front of it, and Default() and AtPixelSize() go through that cache.
 * FaceAt() turns a font index into a face, whose GetGlyph() fills that face's own atlas. The
 * FreeType library handle and the font cache are shared by the whole process.
 */
#include "engine/text/Font.h"

#include "engine/core/Log.h"

#include <fmt/format.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <span>
#include <system_error>
#include <unordered_set>
#include <utility>

namespace eng {
namespace {

// Glyphs are rasterised without hinting so that their shapes agree with HarfBuzz's unhinted advances.
constexpr FT_Int32 kLoadFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING;

// The static initialiser runs once, so FreeType starts on first use. A failed start is remembered
// rather than retried, and later calls report the same error.
FT_Library Library(std::string* error) {
    static FT_Library library = nullptr;
    static FT_Error initError = FT_Init_FreeType(&library);
    if (initError != 0 && error) *error = fmt::format("FreeType could not start (error {})", initError);
    return initError == 0 ? library : nullptr;
}

}  // namespace

struct Font::Impl {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    // Glyph indexes that could not be rendered or packed. GetGlyph() returns null for them at
    // once, so neither the work nor the log line repeats.
    std::unordered_set<std::uint32_t> failed;

    // Also runs for a half-finished Load(), hence the null checks. The HarfBuzz font holds its own
    // reference to the face, so the face is freed once both are released.
    ~Impl() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

Font::Font(std::unique_ptr<Impl> impl, std::string path, int pixelSize)
    : impl_(std::move(impl)), path_(std::move(path)), pixelSize_(pixelSize) {
    FT_Face face = impl_->face;
    familyName_ = face->family_name ? face->family_name : std::filesystem::path(path_).stem().string();
    // FreeType gives these metrics in 1/64 pixel: 2880 becomes 45.0.
    ascender_ = static_cast<float>(face->size->metrics.ascender) / 64.0f;
    descender_ = static_cast<float>(face->size->metrics.descender) / 64.0f;
    lineHeight_ = static_cast<float>(face->size->metrics.height) / 64.0f;
    // For a face that reports no height. The descender is negative, so 45 and -11 give 56.
    if (lineHeight_ <= 0.0f) lineHeight_ = ascender_ - descender_;
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path, int pixelSize, std::string* error) {
    auto fail = [&](std::string message) -> std::shared_ptr<Font> {
        if (error) *error = std::move(message);
        return nullptr;
    };
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return fail(fmt::format("Font file not found: {}", path));
    if (!std::filesystem::is_regular_file(path, ec))
        return fail(fmt::format("Font path is not a file: {}", path));
    std::string libraryError;
    FT_Library library = Library(&libraryError);
    if (!library) return fail(libraryError);

    const int size = std::clamp(pixelSize, 4, 512);
    auto impl = std::make_unique<Impl>();
    if (FT_Error e = FT_New_Face(library, path.c_str(), 0, &impl->face); e != 0) {
        impl->face = nullptr;
        return fail(
            fmt::format("Font file is not a font FreeType can read: {} (FreeType error {})", path, e));
    }
    // A width of 0 means the same as the height. The size has to be set before the HarfBuzz font
    // is created, because that takes its scale from the face.
    if (FT_Error e = FT_Set_Pixel_Sizes(impl->face, 0, static_cast<FT_UInt>(size)); e != 0) {
        return fail(fmt::format("Font cannot be sized to {} pixels: {} (FreeType error {})", size, path, e));
    }
    impl->hb = hb_ft_font_create_referenced(impl->face);
    if (!impl->hb) return fail(fmt::format("Font could not be prepared for shaping: {}", path));
    hb_ft_font_set_load_flags(impl->hb, kLoadFlags);
    return std::shared_ptr<Font>(new Font(std::move(impl), path, size));
}

std::shared_ptr<Font> Font::LoadOrThrow(const std::string& path, int pixelSize) {
    std::string error;
    auto font = Load(path, pixelSize, &error);
    if (!font) throw FontLoadError(error);
    return font;
}

std::shared_ptr<Font> Font::LoadShared(const std::string& path, int pixelSize, std::string* error) {
    static std::map<std::pair<std::string, int>, std::shared_ptr<Font>> cache;
    // Clamping before the lookup makes requests for 1 and 4 pixels share one entry.
    const int size = std::clamp(pixelSize, 4, 512);
    auto key = std::make_pair(path, size);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    std::shared_ptr<Font> font = Load(path, size, error);
    // Failures are not cached, so a later call tries the file again. A cached font is held for the
    // rest of the run.
    if (font) cache.emplace(std::move(key), font);
    return font;
}

std::shared_ptr<Font> Font::Default() {
    static std::shared_ptr<Font> font;
    static bool tried = false;
    if (!tried) {
        // Set before loading so that a failure is not retried; later calls return null without
        // logging again.
        tried = true;
        std::string error;
        font = LoadShared(kDefaultFontPath, kDefaultPixelSize, &error);
        if (!font) {
            Log::Error(fmt::format("The default font could not be loaded: {}", error));
            return font;
        }
        std::vector<std::shared_ptr<Font>> fallbacks;
        for (const char* path : kFallbackFontPaths) {
            if (auto fallback = LoadShared(path, kDefaultPixelSize, &error)) {
                fallbacks.push_back(std::move(fallback));
            } else {
                Log::Warning(fmt::format(
                    "A fallback font could not be loaded ({}); its scripts draw as missing glyphs", error));
            }
        }
        font->SetFallbacks(std::move(fallbacks));
    }
    return font;
}

Font& Font::FaceAt(int fontIndex) {
    if (fontIndex <= 0 || fontIndex > static_cast<int>(fallbacks_.size())) return *this;
    Font* face = fallbacks_[static_cast<std::size_t>(fontIndex - 1)].get();
    return face ? *face : *this;
}

std::shared_ptr<Font> Font::AtPixelSize(int pixelSize) {
    const int size = std::clamp(pixelSize, 4, 512);
    std::shared_ptr<Font> self = weak_from_this().lock();
    if (size == pixelSize_ && self) return self;
    for (auto& [s, weak] : sizes_) {
        if (s != size) continue;
        if (auto existing = weak.lock()) return existing;
    }
    std::shared_ptr<Font> sized = LoadShared(path_, size);
    if (!sized) return self;
    // The shared font may already have fallbacks, and those are left alone. Otherwise each
    // fallback is resized the same way and kept in the same order, since font indexes depend on
    // it.
    if (sized->fallbacks_.empty() && !fallbacks_.empty()) {
        std::vector<std::shared_ptr<Font>> fallbacks;
        for (const auto& f : fallbacks_) {
            if (f) fallbacks.push_back(f->AtPixelSize(size));
        }
        sized->SetFallbacks(std::move(fallbacks));
    }
    std::erase_if(sizes_, [](const auto& entry) { return entry.second.expired(); });
    sizes_.emplace_back(size, sized);
    return sized;
}

bool Font::HasGlyph(char32_t codePoint) const {
    // FreeType returns index 0 for a character the face does not map.
    return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(codePoint)) != 0;
}

const AtlasGlyph* Font::GetGlyph(std::uint32_t glyphIndex) {
    if (const AtlasGlyph* existing = atlas_.Find(glyphIndex)) return existing;
    if (impl_->failed.count(glyphIndex)) return nullptr;
    FT_Face face = impl_->face;
    FT_Error e = FT_Load_Glyph(face, glyphIndex, kLoadFlags);
    // An embedded bitmap is already pixels; an outline still has to be rendered.
    if (e == 0 && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        e = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // The atlas stores one byte per pixel, so other pixel modes are refused. A blank glyph such as
    // a space has no pixels and passes whatever its mode.
    if (e == 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 && bitmap.width > 0) e = -1;
    const AtlasGlyph* added = nullptr;
    if (e == 0) {
        const int rows = static_cast<int>(bitmap.rows);
        const int width = static_cast<int>(bitmap.width);
        const std::size_t bytes =
            static_cast<std::size_t>(std::abs(bitmap.pitch)) * static_cast<std::size_t>(rows);
        std::span<const std::uint8_t> data(bitmap.buffer, bitmap.buffer ? bytes : 0);
        // The bitmap belongs to the face's glyph slot, which the next glyph load overwrites, so
        // its pixels are copied now.
        added = atlas_.Add(glyphIndex, width, rows, data, bitmap.pitch,
                           static_cast<float>(face->glyph->bitmap_left),
                           static_cast<float>(face->glyph->bitmap_top));
    }
    if (!added) {
        impl_->failed.insert(glyphIndex);
        Log::Error(fmt::format("Glyph {} of font {} could not be rasterised into the atlas", glyphIndex,
                               familyName_));
    }
    return added;
}

void* Font::ftFace() const {
    return impl_->face;
}
void* Font::hbFont() const {
    return impl_->hb;
}

}  // namespace eng
