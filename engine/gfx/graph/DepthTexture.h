#pragma once
// A 32-bit float depth texture of the render graph (camera depth buffers, their copies, shadow maps), with a
// pool of temporaries keyed by size. Without a device it only keeps its size; with one it is a
// GL_DEPTH_COMPONENT32F texture made on first use, holding the far depth (1). Shadow maps sample with depth
// comparison.

#include "engine/gfx/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace eng {

class DepthTexture final : public Texture {
public:
    DepthTexture(int width, int height, bool shadowMap = false);
    ~DepthTexture() override;

    bool shadowMap() const { return shadowMap_; }
    // The GL texture (made when missing or from an older device); 0 without a device.
    unsigned GlTexture();

    // A free pooled texture of this size and kind, or a new one; the caller's until ReleaseTemporary.
    static std::shared_ptr<DepthTexture> GetTemporary(int width, int height, bool shadowMap = false);
    static void ReleaseTemporary(const std::shared_ptr<DepthTexture>& texture);
    static std::size_t TemporariesInUse();
    static std::size_t TemporariesFree();

private:
    bool shadowMap_;
    unsigned gl_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace eng
