/*
 * Draws a renderer list into the water colour and depth textures in two stages. Record runs while
 * the graph is being built: it declares the textures and stores their handles in the pass data.
 * Render runs later on that same data, draws the list and sets both textures as globals, so that
 * later draws can sample them.
 */
#include "render/pipeline/passes/WaterPrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

const eng::ProfilingSampler& WaterPrePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Water Pre-Pass");
    return sampler;
}

const std::vector<std::string>& WaterPrePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"VantrelWaterPrePass"};
    return tags;
}

void WaterPrePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                          const eng::CullingResults& culling, int renderingLayerMask,
                          const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<WaterPrePass>(_Sampler().name, &_Sampler());
    WaterPrePass& pass = builder.Data();
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(
        MakeRendererListDesc(_ShaderTagIds(), culling, camera, renderingLayerMask, true)));
    pass._waterColorBuffer = builder.ReadWriteTexture(textures.waterColorBuffer);
    pass._waterDepthBuffer = builder.ReadWriteTexture(textures.waterDepthBuffer);
    // These three handles are not kept, as Render never names them; declaring the reads makes the
    // graph run their writers first and keep the textures alive.
    builder.ReadTexture(textures.normalSegmentBuffer);
    builder.ReadTexture(textures.renderingLayerMaskBuffer);
    builder.ReadTexture(textures.prePassDepthCopy);
    builder.SetRenderFunc(&WaterPrePass::Render);
}

void WaterPrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // Load keeps what the buffers already hold, so the list is drawn over it and not over a
    // cleared target.
    cmd.SetRenderTarget(_waterColorBuffer, _waterDepthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.DrawRendererList(_list);
    cmd.SetGlobalTexture(ids.CameraWaterColorTexture, _waterColorBuffer);
    cmd.SetGlobalTexture(ids.CameraWaterDepthTexture, _waterDepthBuffer);
    // This pass only ever sets the flag to 1; putting it back to 0 for a frame without water is
    // not done here.
    cmd.SetGlobalInt(ids.CameraWaterDepthTextureValid, 1);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
