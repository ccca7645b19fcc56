#pragma once
// Writes the camera's low-resolution scene depth into the depth of its full-resolution target (after the post
// effects wrote its colour), by drawing through the copy shader's depth pass.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "render/pipeline/CameraRendererCopier.h"

namespace eng {
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;

class CameraTargetDepthWritePass {
public:
    static const eng::ProfilingSampler& _Sampler();

    static void Record(eng::RenderGraph& renderGraph, const CameraRendererCopier& copier,
                       const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    CameraRendererCopier _copier;
    eng::TextureHandle _depthBuffer;
};

}  // namespace vantrel
