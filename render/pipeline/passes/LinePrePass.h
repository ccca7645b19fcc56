#pragma once
// The line pre-pass: line renderers draw their "VantrelLinePrePass" passes into the line buffer against the
// pre-pass depth, and switch "_LINE_TEXTURE" on.
// Without the opaque pre-pass there is no pre-pass depth: the pass then draws without a depth buffer.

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

class LinePrePass {
public:
    static const eng::ProfilingSampler& _Sampler();
    static const std::vector<std::string>& _ShaderTagIds();

    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const eng::CullingResults& culling,
                       int renderingLayerMask, const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    eng::RendererList _list;
    eng::TextureHandle _lineBuffer;
    eng::TextureHandle _prePassDepthBuffer;
};

}  // namespace vantrel
