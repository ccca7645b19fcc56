#pragma once
// Small value types shared by command buffers and the render graph: graph texture handles, render-target
// identifiers, texture descriptions and load/store actions.

#include "engine/gfx/GraphicsFormat.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class RenderTexture;
class Texture;

// A texture of one render-graph execution. Valid only while that graph executes; the empty handle is invalid.
struct TextureHandle {
    int index = -1;
    uint32_t graph = 0;  // the execution it belongs to
    bool IsValid() const { return index >= 0; }
    friend bool operator==(const TextureHandle&, const TextureHandle&) = default;
};

// Where commands draw, or a texture they read: nothing, the current camera's target (its target texture or
// the screen), a texture, or a graph texture.
struct RenderTargetIdentifier {
    enum class Kind { None, CameraTarget, Texture, GraphTexture };
    Kind kind = Kind::None;
    std::shared_ptr<Texture> texture;
    TextureHandle handle;

    RenderTargetIdentifier() = default;
    RenderTargetIdentifier(std::shared_ptr<Texture> t)
        : kind(t ? Kind::Texture : Kind::None), texture(std::move(t)) {}
    RenderTargetIdentifier(std::shared_ptr<RenderTexture> t);
    RenderTargetIdentifier(TextureHandle h)
        : kind(h.IsValid() ? Kind::GraphTexture : Kind::None), handle(h) {}
    static RenderTargetIdentifier CameraTarget() {
        RenderTargetIdentifier id;
        id.kind = Kind::CameraTarget;
        return id;
    }
    bool IsNone() const { return kind == Kind::None; }
};

enum class RenderBufferLoadAction { Load = 0, Clear = 1, DontCare = 2 };
enum class RenderBufferStoreAction { Store = 0, DontCare = 1 };

enum class DepthBits { None = 0, Depth32 = 32 };

// A graph texture: explicit size and format; a depth texture when depthBufferBits is set.
struct TextureDesc {
    int width = 0;
    int height = 0;
    GraphicsFormat colorFormat = GraphicsFormat::R8G8B8A8_SRGB;
    DepthBits depthBufferBits = DepthBits::None;
    // A depth texture sampled with comparison (shadow maps).
    bool isShadowMap = false;
    FilterMode filterMode = FilterMode::Point;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
    // Cleared to clearColor (colour) or to depth 1 (depth) before its first use in the graph.
    bool clearBuffer = false;
    Color clearColor = Color::clear();
    std::string name;

    TextureDesc() = default;
    TextureDesc(int w, int h) : width(w), height(h) {}
    bool IsDepth() const { return depthBufferBits != DepthBits::None; }
    GraphicsFormat ResolvedFormat() const { return IsDepth() ? GraphicsFormat::D32_SFloat : colorFormat; }
};

}  // namespace eng
