/*
 * Draws the line renderers' pre-pass into the line buffer and then offers that buffer to later
 * shaders. Record runs while the graph is being built and stores the list and handles; Render runs
 * at execution and works from those alone. GeometryPass declares a read of the line buffer for its
 * opaque kinds when the line pre-pass is on.
 */
#include "render/pipeline/passes/LinePrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

const eng::ProfilingSampler& LinePrePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Line Pre-Pass");
    return sampler;
}

const std::vector<std::string>& LinePrePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"VantrelLinePrePass"};
    return tags;
}

void LinePrePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                         const eng::CullingResults& culling, int renderingLayerMask,
                         const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<LinePrePass>(_Sampler().name, &_Sampler());
    LinePrePass& pass = builder.Data();
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(
        MakeRendererListDesc(_ShaderTagIds(), culling, camera, renderingLayerMask, false)));
    pass._lineBuffer = builder.ReadWriteTexture(textures.lineBuffer);
    // May be an invalid handle, which declares nothing and leaves Render without a depth target.
    pass._prePassDepthBuffer = builder.ReadWriteTexture(textures.prePassDepthBuffer);
    builder.SetRenderFunc(&LinePrePass::Render);
}

void LinePrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // Load keeps the earlier contents of the targets; this pass clears neither.
    cmd.SetRenderTarget(_lineBuffer, _prePassDepthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.DrawRendererList(_list);
    cmd.SetGlobalTexture(ids.CameraLineTexture, _lineBuffer);
    // Switched on together with the texture, so shaders compiled for the keyword find the buffer
    // bound.
    cmd.EnableShaderKeyword(ShaderKeywords::LineTexture);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
