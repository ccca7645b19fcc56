/*
 * Builds render textures from a cleaned-up description and recycles temporary ones through one
 * process-wide pool. Descriptions go through Sanitised before they are stored or compared, so pool
 * matching works on the values a texture really has. GetTemporary marks an entry as used,
 * ReleaseTemporary marks it free and stamps it with the pool's frame, and ReleaseIdleTemporaries
 * compares that stamp with the clock that AdvanceTemporaryPoolFrame moves on. The pool holds its
 * own reference, so dropping the caller's pointer does not hand a texture back.
 */
#include "engine/gfx/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsBackend.h"

#include <fmt/format.h>

#include <algorithm>

namespace eng {
namespace {

// Running this on its own result changes and logs nothing, so GetTemporary can clean a description
// that the constructor then cleans again. Any nonzero depth becomes 32, so requests for 16 and 24
// bits match the same pooled textures.
RenderTextureDescriptor Sanitised(RenderTextureDescriptor d) {
    if (d.width < 1 || d.height < 1) {
        Log::Error(
            fmt::format("Render texture size {} x {} is below 1; using at least 1.", d.width, d.height));
        d.width = std::max(d.width, 1);
        d.height = std::max(d.height, 1);
    }
    if (d.graphicsFormat == GraphicsFormat::None || d.graphicsFormat == GraphicsFormat::D32_SFloat) {
        Log::Error("Render texture colour format None or depth; using RGBA8 sRGB.");
        d.graphicsFormat = GraphicsFormat::R8G8B8A8_SRGB;
    }
    if (d.depthBufferBits != 0) d.depthBufferBits = 32;
    return d;
}

struct PoolEntry {
    std::shared_ptr<RenderTexture> texture;
    bool inUse = false;
    std::uint64_t releasedFrame = 0;
};

struct Pool {
    std::vector<PoolEntry> entries;
    std::uint64_t frame = 0;
};

// Leaked on purpose: pooled textures must not be destroyed during static destruction after the device is
// gone.
Pool& ThePool() {
    static Pool* pool = new Pool;
    return *pool;
}

}  // namespace

// Graphics::EndFrame advances the pool's clock through this.
void AdvanceTemporaryPoolFrame() {
    ++ThePool().frame;
}

// The base class is built before descriptor_, so its arguments cannot read that member and are
// cleaned separately.
RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(TextureDimension::RenderTarget, Sanitised(descriptor).width, Sanitised(descriptor).height,
              Sanitised(descriptor).graphicsFormat, descriptor.useMipMap),
      descriptor_(Sanitised(descriptor)) {
    wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::RenderTexture(int width, int height, int depthBufferBits, GraphicsFormat format)
    : RenderTexture(RenderTextureDescriptor(width, height, format, depthBufferBits)) {}

RenderTexture::~RenderTexture() {
    ReleaseGpu();
}

bool RenderTexture::Create() {
    if (!created_) created_ = true;
    GraphicsBackend::EnsureRenderTarget(*this);
    return created_;
}

void RenderTexture::Release() {
    ReleaseGpu();
    created_ = false;
}

bool RenderTexture::ReadPixels(std::vector<Color32>& texels) {
    if (!created_ || !IsColor32Format(format_)) return false;
    return GraphicsBackend::ReadRenderTarget(*this, texels);
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(const RenderTextureDescriptor& descriptor) {
    const RenderTextureDescriptor wanted = Sanitised(descriptor);
    Pool& pool = ThePool();
    for (PoolEntry& entry : pool.entries) {
        if (!entry.inUse && entry.texture->descriptor() == wanted) {
            entry.inUse = true;
            entry.texture->Create();
            return entry.texture;
        }
    }
    auto texture = std::make_shared<RenderTexture>(wanted);
    texture->name = fmt::format("Temporary {} x {}", wanted.width, wanted.height);
    texture->Create();
    pool.entries.push_back({texture, true, pool.frame});
    return texture;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBufferBits,
                                                           GraphicsFormat format) {
    return GetTemporary(RenderTextureDescriptor(width, height, format, depthBufferBits));
}

// Matching is by pointer, not by description: a texture made directly with the same size and
// format is refused.
void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (!texture) {
        Log::Warning("ReleaseTemporary called with no texture.");
        return;
    }
    Pool& pool = ThePool();
    for (PoolEntry& entry : pool.entries) {
        if (entry.texture == texture) {
            if (!entry.inUse) {
                Log::Warning(fmt::format("Temporary render texture '{}' released twice.", texture->name));
                return;
            }
            entry.inUse = false;
            entry.releasedFrame = pool.frame;
            return;
        }
    }
    Log::Warning(fmt::format("Render texture '{}' is not a temporary; not released.", texture->name));
}

// With a limit of 3, a texture released at frame 10 stays at frame 13 (3 > 3 is false) and goes at
// frame 14. A negative limit counts as 0. Stamps are taken from the same clock and so are never
// ahead of it, which keeps the unsigned subtraction from wrapping.
void RenderTexture::ReleaseIdleTemporaries(int maxIdleFrames) {
    Pool& pool = ThePool();
    const std::uint64_t limit = static_cast<std::uint64_t>(std::max(maxIdleFrames, 0));
    std::erase_if(pool.entries,
                  [&](const PoolEntry& e) { return !e.inUse && pool.frame - e.releasedFrame > limit; });
}

// Textures in use must stay listed, or their later ReleaseTemporary would not find them.
void RenderTexture::ClearTemporaryPool() {
    std::erase_if(ThePool().entries, [](const PoolEntry& e) { return !e.inUse; });
}

std::size_t RenderTexture::TemporariesInUse() {
    const auto& entries = ThePool().entries;
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(), [](auto& e) { return e.inUse; }));
}

std::size_t RenderTexture::TemporariesFree() {
    return ThePool().entries.size() - TemporariesInUse();
}

}  // namespace eng
