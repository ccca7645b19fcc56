/*
 * Wraps a GL depth texture made on first use and lends such textures out from one process-wide
 * pool. Constructing one only records size and kind; GL work starts in GlTexture, which makes the
 * texture again after a device change. GetTemporary moves an entry from the free list to the
 * in-use list, or makes one, and ReleaseTemporary moves it back. The pool takes no lock, so its
 * calls must not overlap between threads.
 */
#include "engine/gfx/graph/DepthTexture.h"

#include "engine/core/Log.h"
#include "engine/gfx/GraphicsDevice.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <vector>

namespace eng {

namespace {
struct Pool {
    std::vector<std::shared_ptr<DepthTexture>> free;
    std::vector<std::shared_ptr<DepthTexture>> inUse;
};
Pool& ThePool() {
    static Pool pool;
    return pool;
}
}  // namespace

DepthTexture::DepthTexture(int width, int height, bool shadowMap)
    : Texture(TextureDimension::RenderTarget, std::max(1, width), std::max(1, height),
              GraphicsFormat::D32_SFloat, false),
      shadowMap_(shadowMap) {
    filterMode = FilterMode::Point;
    wrapMode = TextureWrapMode::Clamp;
}

DepthTexture::~DepthTexture() {
    // A GL name means something only on the device that made it. After a device change the same
    // number could belong to another texture, so a name of an older generation is left alone.
    if (gl_ != 0 && generation_ == GraphicsDevice::Generation() && GraphicsDevice::Available()) {
        glDeleteTextures(1, &gl_);
        GraphicsDevice::NoteTextureDeleted();
    }
}

unsigned DepthTexture::GlTexture() {
    if (!GraphicsDevice::Available()) return 0;
    if (generation_ != GraphicsDevice::Generation()) {
        gl_ = 0;
        generation_ = GraphicsDevice::Generation();
    }
    if (gl_ == 0) {
        glCreateTextures(GL_TEXTURE_2D, 1, &gl_);
        glTextureStorage2D(gl_, 1, GL_DEPTH_COMPONENT32F, width_, height_);
        glTextureParameteri(gl_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTextureParameteri(gl_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTextureParameteri(gl_, GL_TEXTURE_MAX_LEVEL, 0);
        // With a comparison sampler, linear filtering blends comparison results and softens shadow
        // edges. Plain depth stays unfiltered, because a blend of two depths lies on neither
        // surface.
        const GLint filter = shadowMap_ ? GL_LINEAR : GL_NEAREST;
        glTextureParameteri(gl_, GL_TEXTURE_MIN_FILTER, filter);
        glTextureParameteri(gl_, GL_TEXTURE_MAG_FILTER, filter);
        if (shadowMap_) {
            glTextureParameteri(gl_, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTextureParameteri(gl_, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        // A new texture holds the far depth, so one sampled before anything drew into it shows no occluder.
        const float far = 1.0f;
        glClearTexImage(gl_, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
        if (!name.empty()) glObjectLabel(GL_TEXTURE, gl_, static_cast<GLsizei>(name.size()), name.data());
    }
    return gl_;
}

std::shared_ptr<DepthTexture> DepthTexture::GetTemporary(int width, int height, bool shadowMap) {
    Pool& pool = ThePool();
    // Clamped as in the constructor, so a request for 0 x 0 finds the pooled 1 x 1 texture again.
    width = std::max(1, width);
    height = std::max(1, height);
    auto it = std::find_if(pool.free.begin(), pool.free.end(), [&](const std::shared_ptr<DepthTexture>& t) {
        return t->width() == width && t->height() == height && t->shadowMap() == shadowMap;
    });
    std::shared_ptr<DepthTexture> texture;
    if (it != pool.free.end()) {
        texture = *it;
        pool.free.erase(it);
    } else {
        texture = std::make_shared<DepthTexture>(width, height, shadowMap);
    }
    pool.inUse.push_back(texture);
    return texture;
}

void DepthTexture::ReleaseTemporary(const std::shared_ptr<DepthTexture>& texture) {
    Pool& pool = ThePool();
    auto it = std::find(pool.inUse.begin(), pool.inUse.end(), texture);
    // Releasing the same texture twice ends here too, which keeps it from entering the free list
    // twice and being lent to two callers.
    if (!texture || it == pool.inUse.end()) {
        Log::Warning("DepthTexture::ReleaseTemporary: the texture is not a temporary in use");
        return;
    }
    pool.inUse.erase(it);
    // A small pool: the graph asks for the same few sizes every frame.
    if (pool.free.size() < 32) pool.free.push_back(texture);
}

std::size_t DepthTexture::TemporariesInUse() {
    return ThePool().inUse.size();
}
std::size_t DepthTexture::TemporariesFree() {
    return ThePool().free.size();
}

}  // namespace eng
