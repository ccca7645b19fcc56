/*
 * Manages the CPU side of textures and hands uploads and GPU release to GraphicsBackend.
 * Reinitialize sizes one of two texel stores by format, Color32 elements or packed bytes, and
 * empties the other; the accessors look at which one is filled instead of at the format. Edits
 * change only that store until Apply or ApplyRows passes the texture to the backend.
 */
#include "engine/gfx/Texture.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBackend.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {
namespace {

// Used in the constructor's base initialiser, so Reinitialize in its body receives a valid size: a
// width of 0 arrives there as 1.
int AtLeastOne(int value, const char* what) {
    if (value >= 1) return value;
    Log::Error(fmt::format("Texture {} {} is below 1; using 1.", what, value));
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Texture

Texture::Texture(TextureDimension dimension, int width, int height, GraphicsFormat format, bool mipChain)
    : width_(width), height_(height), format_(format), mipChain_(mipChain), dimension_(dimension) {}

Texture::~Texture() = default;

void Texture::ReleaseGpu() {
    GraphicsBackend::DestroyGpu(*this);
}

Vector4 Texture::texelSize() const {
    // Guards the two divisions below. A 256 x 128 texture gives (0.00390625, 0.0078125, 256, 128).
    if (width_ <= 0 || height_ <= 0) return Vector4::zero();
    return {1.0f / static_cast<float>(width_), 1.0f / static_cast<float>(height_), static_cast<float>(width_),
            static_cast<float>(height_)};
}

// ---------------------------------------------------------------------------------------------------------------
// Texture2D

Texture2D::Texture2D(int width, int height, GraphicsFormat format, bool mipChain)
    : Texture(TextureDimension::Tex2D, AtLeastOne(width, "width"), AtLeastOne(height, "height"),
              format == GraphicsFormat::None ? GraphicsFormat::R8G8B8A8_SRGB : format, mipChain) {
    // Tests the parameter, because format_ already holds the replacement by now.
    if (format == GraphicsFormat::None) Log::Error("Texture2D format None; using RGBA8 sRGB.");
    Reinitialize(width_, height_, format_, mipChain_);
    applyCount_ = 0;
}

// The base destructor releases nothing, so the derived class has to do it.
Texture2D::~Texture2D() {
    ReleaseGpu();
}

bool Texture2D::Reinitialize(int width, int height) {
    return Reinitialize(width, height, format_, mipChain_);
}

bool Texture2D::Reinitialize(int width, int height, GraphicsFormat format, bool mipChain) {
    // Checked before any member is written, so a refused call leaves size, format and texels
    // intact.
    if (width < 1 || height < 1 || format == GraphicsFormat::None) {
        Log::Error(fmt::format("Texture2D '{}' cannot be reinitialised to {} x {} ({}).", name, width, height,
                               FormatName(format)));
        return false;
    }
    width_ = width;
    height_ = height;
    format_ = format;
    mipChain_ = mipChain;
    // Widened before multiplying: 65536 x 65536 would overflow a 32-bit int.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Both are emptied so that a change of format cannot leave two filled stores; GetRawData
    // depends on this.
    texels32_.clear();
    raw_.clear();
    if (IsColor32Format(format)) {
        texels32_.assign(count, Color32{0, 0, 0, 0});
    } else {
        raw_.assign(count * BytesPerTexel(format), std::byte{0});
    }
    texels32_.shrink_to_fit();
    raw_.shrink_to_fit();
    gpuLayoutStale_ = true;
    return true;
}

std::span<Color32> Texture2D::GetPixelData32() {
    return texels32_;
}
std::span<const Color32> Texture2D::GetPixelData32() const {
    return texels32_;
}

std::span<std::byte> Texture2D::GetRawData() {
    // Works as a format test because a texture has at least one texel.
    if (!texels32_.empty()) return std::as_writable_bytes(std::span<Color32>(texels32_));
    return raw_;
}

std::span<const std::byte> Texture2D::GetRawData() const {
    if (!texels32_.empty()) return std::as_bytes(std::span<const Color32>(texels32_));
    return raw_;
}

Color32 Texture2D::GetPixel32(int x, int y) const {
    if (texels32_.empty()) return {};
    // With width 4, (-1, 1) reads element 0 + 1 * 4 = 4.
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return texels32_[static_cast<std::size_t>(x) +
                     static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)];
}

void Texture2D::SetPixel32(int x, int y, Color32 color) {
    // Unlike the read above, a write outside is dropped, so it cannot alter an edge texel.
    if (texels32_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    texels32_[static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)] =
        color;
}

void Texture2D::Fill(Color32 color) {
    std::fill(texels32_.begin(), texels32_.end(), color);
}

bool Texture2D::CopyPixels(const Texture2D& source) {
    // mipChain_ is not compared, as the CPU stores hold level 0 only.
    if (source.width_ != width_ || source.height_ != height_ || source.format_ != format_) {
        Log::Error(fmt::format("Cannot copy texels of '{}' ({} x {} {}) into '{}' ({} x {} {}).", source.name,
                               source.width_, source.height_, FormatName(source.format_), name, width_,
                               height_, FormatName(format_)));
        return false;
    }
    texels32_ = source.texels32_;
    raw_ = source.raw_;
    return true;
}

void Texture2D::Apply(bool updateMipmaps) {
    ++applyCount_;
    GraphicsBackend::UploadTexture2D(*this, updateMipmaps);
}

void Texture2D::ApplyRows(int firstRow, int rowCount) {
    ++applyCount_;
    const int first = std::clamp(firstRow, 0, height());
    // Using first as the lower bound keeps the range from being negative. With height 16, rows 14
    // + 5 end at 16, so two are uploaded; a start of -2 with 5 rows uploads rows 0 to 2.
    const int last = std::clamp(firstRow + std::max(rowCount, 0), first, height());
    if (last > first) GraphicsBackend::UploadTexture2DRows(*this, first, last - first);
}

}  // namespace eng
