#pragma once
// The opaque pre-pass: draws the "VantrelOpaquePrePass" passes of opaque renderers into the normal-segment
// and rendering-layer-mask buffers with the pre-pass depth, then publishes them and a copy of that depth to
// the shaders and switches "_OPAQUE_TEXTURE" on for the camera.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/gfx/graph/RendererList.h"

#include <string>
#include <vector>

namespace eng {
class Camera;
class CullingResults;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;

class OpaquePrePass {
public:
    static const eng::ProfilingSampler& _Sampler();
    static const std::vector<std::string>& _ShaderTagIds();

    OpaquePrePass();

    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const eng::CullingResults& culling,
                       int renderingLayerMask, const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    eng::RendererList _list;
    eng::TextureHandle _normalSegmentBuffer;
    eng::TextureHandle _renderingLayerMaskBuffer;
    eng::TextureHandle _prePassDepthBuffer;
    eng::TextureHandle _prePassDepthCopy;
    // Made once per pass-data instance; the render function only refills them.
    std::vector<eng::RenderTargetIdentifier> _colorBufferIds;
    std::vector<eng::RenderBufferLoadAction> _colorLoadActions;
    std::vector<eng::RenderBufferStoreAction> _colorStoreActions;
};

}  // namespace vantrel
