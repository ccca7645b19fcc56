#pragma once
// Textures the GPU draws into, and a pool of temporary ones keyed by their description. A render texture has
// no CPU texels: without a device it only keeps its description and created state; with one it is a GL
// texture with a framebuffer (and a depth buffer when asked).

#include "engine/gfx/Texture.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace eng {

struct RenderTextureDescriptor {
    int width = 0;
    int height = 0;
    GraphicsFormat graphicsFormat = GraphicsFormat::R8G8B8A8_SRGB;
    // 0 for none, else a 32-bit float depth buffer.
    int depthBufferBits = 0;
    bool useMipMap = false;

    RenderTextureDescriptor() = default;
    RenderTextureDescriptor(int w, int h, GraphicsFormat format = GraphicsFormat::R8G8B8A8_SRGB,
                            int depthBits = 0)
        : width(w), height(h), graphicsFormat(format), depthBufferBits(depthBits) {}
    friend bool operator==(const RenderTextureDescriptor&, const RenderTextureDescriptor&) = default;
};

class RenderTexture final : public Texture {
public:
    // Sizes below 1 are raised to 1 with an error logged. Not created until Create() or first use.
    explicit RenderTexture(const RenderTextureDescriptor& descriptor);
    RenderTexture(int width, int height, int depthBufferBits = 0,
                  GraphicsFormat format = GraphicsFormat::R8G8B8A8_SRGB);
    ~RenderTexture() override;

    const RenderTextureDescriptor& descriptor() const { return descriptor_; }
    int depthBufferBits() const { return descriptor_.depthBufferBits; }

    // Makes the texture (its GPU objects when a device is there). Drawing into a texture that is not created
    // creates it first. Returns IsCreated().
    bool Create();
    bool IsCreated() const { return created_; }
    // Frees the GPU objects; the texture can be created again.
    void Release();

    // The texels as the GPU holds them, row 0 first like Texture2D's CPU array, for 8-bit RGBA formats.
    // False without a device, for other formats, or when the texture is not created.
    bool ReadPixels(std::vector<Color32>& texels);

    // --- temporary pool ---
    // A free pooled texture with exactly this description, or a new one; it stays the caller's until
    // ReleaseTemporary. The texture is created.
    static std::shared_ptr<RenderTexture> GetTemporary(const RenderTextureDescriptor& descriptor);
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBufferBits = 0,
                                                       GraphicsFormat format = GraphicsFormat::R8G8B8A8_SRGB);
    // Hands a temporary back to the pool; its content is undefined at its next GetTemporary. Releasing null,
    // a texture twice or one that is not from the pool logs a warning and does nothing.
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);
    // Destroys pooled textures that have been free for more than maxIdleFrames frames (the frame hook calls
    // it).
    static void ReleaseIdleTemporaries(int maxIdleFrames);
    // Frees every pooled texture that is not handed out.
    static void ClearTemporaryPool();
    // Textures in the pool: handed out / free.
    static std::size_t TemporariesInUse();
    static std::size_t TemporariesFree();

private:
    friend class GraphicsBackend;

    RenderTextureDescriptor descriptor_;
    bool created_ = false;
};

}  // namespace eng
