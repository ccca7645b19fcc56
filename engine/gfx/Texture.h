#pragma once
// GPU textures with their CPU state. Texture is the common base (size, format, sampling, name); Texture2D
// keeps a live CPU copy of its texels that game code reads and writes in place and uploads with Apply().
// Textures are assets (engine Objects) shared by materials and the global property store through
// std::shared_ptr.

#include "engine/core/Object.h"
#include "engine/gfx/GraphicsFormat.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class GraphicsBackend;

enum class TextureDimension { Tex2D, RenderTarget };

class Texture : public Object {
public:
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    std::string name;
    // Sampling state, applied whenever the texture is bound.
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    int width() const { return width_; }
    int height() const { return height_; }
    GraphicsFormat graphicsFormat() const { return format_; }
    TextureDimension dimension() const { return dimension_; }
    bool mipChain() const { return mipChain_; }
    // (1/width, 1/height, width, height); zeros for an empty texture.
    Vector4 texelSize() const;
    std::string GetName() const override { return name; }

protected:
    Texture(TextureDimension dimension, int width, int height, GraphicsFormat format, bool mipChain);

    // Frees the GPU objects if they belong to the current device (the CPU state stays).
    void ReleaseGpu();

    int width_ = 0;
    int height_ = 0;
    GraphicsFormat format_ = GraphicsFormat::None;
    bool mipChain_ = false;

private:
    friend class GraphicsBackend;

    TextureDimension dimension_;
    // GPU side, managed by GraphicsBackend: texture and framebuffer names of device generation
    // gpuGeneration_.
    unsigned gpuTexture_ = 0;
    unsigned gpuDepth_ = 0;
    unsigned gpuFramebuffer_ = 0;
    std::uint64_t gpuGeneration_ = 0;
    // Sampling state last given to the GPU texture.
    int appliedFilter_ = -1;
    int appliedWrap_ = -1;
    // A clear asked for and not done yet (depth textures clear to 1, colour ones to this colour): done as
    // the texture is first bound as a render target, or before anything else reads it.
    bool pendingClear_ = false;
    float pendingClearColor_[4] = {0, 0, 0, 0};
};

// A 2D texture whose texels live in CPU memory, row 0 first (the bottom row in texture coordinates), each row
// left to right. Texels start cleared to zero. Apply() uploads them; writes before Apply() stay CPU-only.
class Texture2D final : public Texture {
public:
    // Width and height at least 1 (smaller values are raised to 1 with an error logged).
    Texture2D(int width, int height, GraphicsFormat format = GraphicsFormat::R8G8B8A8_SRGB,
              bool mipChain = false);
    ~Texture2D() override;

    // New size (and format); every texel is cleared. The GPU copy is remade on the next Apply().
    // False, with nothing changed, for a size below 1 or the format None.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, GraphicsFormat format, bool mipChain);

    // The live CPU texels of an 8-bit RGBA texture, element tx + ty * width(); writes go straight into the
    // texture's CPU copy. Valid until the next Reinitialize. Empty for other formats.
    std::span<Color32> GetPixelData32();
    std::span<const Color32> GetPixelData32() const;
    // The raw CPU bytes of any format, rows packed.
    std::span<std::byte> GetRawData();
    std::span<const std::byte> GetRawData() const;

    // One texel of an 8-bit RGBA texture; coordinates are clamped into the texture.
    Color32 GetPixel32(int x, int y) const;
    void SetPixel32(int x, int y, Color32 color);
    // Every texel of an 8-bit RGBA texture set to color.
    void Fill(Color32 color);

    // Copies level 0 of source into this texture's CPU texels (not uploaded). False, with an error logged,
    // when the sizes or formats differ.
    bool CopyPixels(const Texture2D& source);

    // Uploads the CPU texels to the GPU (creating the GPU texture when needed); with updateMipmaps and a mip
    // chain, also rebuilds the smaller levels. Without a device only the count below changes; the texels are
    // uploaded when the texture is first used on a device.
    void Apply(bool updateMipmaps = true);
    // Uploads rows [firstRow, firstRow + rowCount) of level 0 only (clamped into the texture; the smaller
    // levels are left as they were): a texture used as a table of records refreshes the part that changed.
    // A texture not yet on the GPU, or remade by Reinitialize, is uploaded whole. Counts as an Apply().
    void ApplyRows(int firstRow, int rowCount);
    // Number of Apply() calls since creation (tests check that a pass uploads at most once).
    std::uint64_t applyCount() const { return applyCount_; }

private:
    friend class GraphicsBackend;

    // 8-bit RGBA formats keep their texels as Color32; the others as packed bytes.
    std::vector<Color32> texels32_;
    std::vector<std::byte> raw_;
    std::uint64_t applyCount_ = 0;
    // The CPU state was changed by Reinitialize and the GPU texture must be remade, not just refilled.
    bool gpuLayoutStale_ = true;
};

}  // namespace eng
