/*
 * Copies the camera's depth buffer into the depth of the camera target. Record only declares the
 * textures and stores what Render needs; the graph calls Render later, which draws and submits the
 * copy.
 */
#include "render/pipeline/passes/CameraTargetDepthWritePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"

namespace vantrel {

const eng::ProfilingSampler& CameraTargetDepthWritePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Camera Target Depth Write");
    return sampler;
}

void CameraTargetDepthWritePass::Record(eng::RenderGraph& renderGraph, const CameraRendererCopier& copier,
                                        const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<CameraTargetDepthWritePass>(_Sampler().name, &_Sampler());
    CameraTargetDepthWritePass& pass = builder.Data();
    // Held by value, because Render runs after Record has returned and its `copier` reference may
    // be gone.
    pass._copier = copier;
    pass._depthBuffer = builder.ReadTexture(textures.depthBuffer);
    builder.WriteTexture(renderGraph.ImportBackbuffer());
    // Keeps the graph from dropping the pass when no later pass reads what it writes.
    builder.AllowPassCulling(false);
    builder.SetRenderFunc(&CameraTargetDepthWritePass::Render);
}

void CameraTargetDepthWritePass::Render(eng::RenderGraphContext& context) {
    _copier.CopyByDrawing(context.cmd, _depthBuffer, eng::RenderTargetIdentifier::CameraTarget(), true);
    context.renderContext.ExecuteCommandBuffer(context.cmd);
    context.cmd.Clear();
}

}  // namespace vantrel
