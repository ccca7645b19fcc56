/*
 * Packs glyph coverage bitmaps into one growing 8-bit image and remembers where each landed. Add()
 * asks Reserve() for a spot, then copies the pixels in; Reserve() fills shelves from left to right
 * and top to bottom and calls Grow() when nothing fits. Stored positions are in pixels and survive
 * growth, while the result of UvRect() depends on the current size. version_ rises whenever the
 * image or its entries change.
 */
#include "engine/text/GlyphAtlas.h"

#include <algorithm>
#include <cstdlib>

namespace eng {
namespace {

// Rounds up from a minimum of 64: 100 gives 128.
int PowerOfTwoSize(int value) {
    int size = 64;
    while (size < value && size < GlyphAtlas::kMaxSize) size *= 2;
    return size;
}

}  // namespace

GlyphAtlas::GlyphAtlas(int width, int height)
    : width_(PowerOfTwoSize(width)),
      height_(PowerOfTwoSize(height)),
      alpha_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0) {}

std::vector<Color32> GlyphAtlas::ToRGBA() const {
    std::vector<Color32> rgba(alpha_.size());
    for (std::size_t i = 0; i < alpha_.size(); ++i) rgba[i] = Color32(255, 255, 255, alpha_[i]);
    return rgba;
}

const AtlasGlyph* GlyphAtlas::Find(std::uint32_t glyphIndex) const {
    auto it = glyphs_.find(glyphIndex);
    return it == glyphs_.end() ? nullptr : &it->second;
}

void GlyphAtlas::Grow() {
    // Doubles the shorter side, or the height when both are equal: 64 x 64 becomes 64 x 128, then
    // 128 x 128.
    const int newWidth = height_ > width_ ? std::min(width_ * 2, kMaxSize) : width_;
    const int newHeight = height_ > width_ ? height_ : std::min(height_ * 2, kMaxSize);
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight),
                                    0);
    // Copied row by row because the row length may change; each pixel keeps its x and y.
    for (int y = 0; y < height_; ++y) {
        std::copy_n(alpha_.begin() + static_cast<std::ptrdiff_t>(y) * width_, width_,
                    grown.begin() + static_cast<std::ptrdiff_t>(y) * newWidth);
    }
    alpha_ = std::move(grown);
    width_ = newWidth;
    height_ = newHeight;
    ++version_;
}

bool GlyphAtlas::Reserve(int w, int h, int& outX, int& outY) {
    if (w + 2 > kMaxSize || h + 2 > kMaxSize) return false;
    for (;;) {
        if (shelfX_ + w + 1 > width_) {
            // The shelf is full: start a new one below it.
            shelfY_ += shelfHeight_ + 1;
            shelfX_ = 1;
            shelfHeight_ = 0;
        }
        if (shelfX_ + w + 1 <= width_ && shelfY_ + h + 1 <= height_) break;
        if (width_ >= kMaxSize && height_ >= kMaxSize) return false;
        Grow();
    }
    outX = shelfX_;
    outY = shelfY_;
    // One empty pixel stays between neighbours. From (1, 1), a 10 x 12 glyph moves shelfX_ to 12,
    // and a shelf no taller than that is followed by one at y = 14.
    shelfX_ += w + 1;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const AtlasGlyph* GlyphAtlas::Add(std::uint32_t glyphIndex, int width, int height,
                                  std::span<const std::uint8_t> bitmap, int pitch, float bearingX,
                                  float bearingY) {
    if (const AtlasGlyph* existing = Find(glyphIndex)) return existing;
    AtlasGlyph glyph;
    glyph.bearingX = bearingX;
    glyph.bearingY = bearingY;
    // A blank glyph skips this and takes no space, but still gets an entry with its bearings.
    if (width > 0 && height > 0) {
        const int rowBytes = std::abs(pitch);
        if (rowBytes < width ||
            bitmap.size() < static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height)) {
            return nullptr;
        }
        int x = 0;
        int y = 0;
        // This may grow the atlas and replace alpha_ and width_, so destinations are computed only
        // afterwards.
        if (!Reserve(width, height, x, y)) return nullptr;
        for (int row = 0; row < height; ++row) {
            // A negative pitch means the bitmap's rows run bottom-up.
            const int sourceRow = pitch >= 0 ? row : height - 1 - row;
            std::copy_n(bitmap.begin() + static_cast<std::ptrdiff_t>(sourceRow) * rowBytes, width,
                        alpha_.begin() + static_cast<std::ptrdiff_t>(y + row) * width_ + x);
        }
        glyph.x = x;
        glyph.y = y;
        glyph.width = width;
        glyph.height = height;
    }
    ++version_;
    return &glyphs_.emplace(glyphIndex, glyph).first->second;
}

Rect GlyphAtlas::UvRect(const AtlasGlyph& glyph) const {
    // In a 128 x 256 atlas, a 16 x 16 glyph at (32, 64) gives 0.25, 0.25, 0.125, 0.0625. Growth
    // makes earlier results stale.
    return {static_cast<float>(glyph.x) / static_cast<float>(width_),
            static_cast<float>(glyph.y) / static_cast<float>(height_),
            static_cast<float>(glyph.width) / static_cast<float>(width_),
            static_cast<float>(glyph.height) / static_cast<float>(height_)};
}

void GlyphAtlas::Clear() {
    // Pointers returned earlier by Find() or Add() are invalid after this.
    glyphs_.clear();
    std::fill(alpha_.begin(), alpha_.end(), 0);
    shelfX_ = 1;
    shelfY_ = 1;
    shelfHeight_ = 0;
    ++version_;
}

}  // namespace eng
