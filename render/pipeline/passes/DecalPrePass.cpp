/*
 * Draws the renderers that have a decal pre-pass shader pass into the decal buffer, using the
 * pre-pass depth, and then makes that buffer visible to later shaders. Record builds the renderer
 * list and declares the textures; Render runs when the graph executes and uses only the handles
 * stored in the pass data. GeometryPass reads the result when decals are on.
 */
#include "render/pipeline/passes/DecalPrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

const eng::ProfilingSampler& DecalPrePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Decal Pre-Pass");
    return sampler;
}

const std::vector<std::string>& DecalPrePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"VantrelDecalPrePass"};
    return tags;
}

void DecalPrePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                          const eng::CullingResults& culling, int renderingLayerMask,
                          const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<DecalPrePass>(_Sampler().name, &_Sampler());
    DecalPrePass& pass = builder.Data();
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(
        MakeRendererListDesc(_ShaderTagIds(), culling, camera, renderingLayerMask, false)));
    pass._decalBuffer = builder.ReadWriteTexture(textures.decalBuffer);
    pass._prePassDepthBuffer = builder.ReadWriteTexture(textures.prePassDepthBuffer);
    // These four are declared without keeping their handles, since Render binds none of them; the
    // declaration tells the graph that their contents are needed here.
    builder.ReadTexture(textures.normalSegmentBuffer);
    builder.ReadTexture(textures.renderingLayerMaskBuffer);
    builder.ReadTexture(textures.waterDepthBuffer);
    builder.ReadTexture(textures.prePassDepthCopy);
    builder.SetRenderFunc(&DecalPrePass::Render);
}

void DecalPrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // Load keeps what is already in both buffers, so the decals are added to it.
    cmd.SetRenderTarget(_decalBuffer, _prePassDepthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.DrawRendererList(_list);
    // Published after the draw, so the decal shaders do not run with their own render target bound
    // as an input by this pass.
    cmd.SetGlobalTexture(ids.CameraDecalTexture, _decalBuffer);
    cmd.EnableShaderKeyword(ShaderKeywords::DecalTexture);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
