/*
 * Lets decals write into the normal-segment buffer that OpaquePrePass fills, then publishes the
 * changed buffer under the same global texture. Record declares the uses and stores the list and
 * the two targets; Render later binds them, draws the list and submits.
 */
#include "render/pipeline/passes/DecalSegmentPrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

const eng::ProfilingSampler& DecalSegmentPrePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Decal Segment Pre-Pass");
    return sampler;
}

const std::vector<std::string>& DecalSegmentPrePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"VantrelDecalSegmentPrePass"};
    return tags;
}

void DecalSegmentPrePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                                 const eng::CullingResults& culling, int renderingLayerMask,
                                 const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<DecalSegmentPrePass>(_Sampler().name, &_Sampler());
    DecalSegmentPrePass& pass = builder.Data();
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(
        MakeRendererListDesc(_ShaderTagIds(), culling, camera, renderingLayerMask, false)));
    // Read and write, because the decals change only the pixels they cover and the rest must
    // survive from the earlier passes.
    pass._normalSegmentBuffer = builder.ReadWriteTexture(textures.normalSegmentBuffer);
    pass._prePassDepthBuffer = builder.ReadWriteTexture(textures.prePassDepthBuffer);
    builder.ReadTexture(textures.renderingLayerMaskBuffer);
    // The depth buffer itself is bound as a target during the draw, so it is the separate copy
    // that is declared for reading.
    builder.ReadTexture(textures.prePassDepthCopy);
    builder.SetRenderFunc(&DecalSegmentPrePass::Render);
}

void DecalSegmentPrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    cmd.SetRenderTarget(_normalSegmentBuffer, _prePassDepthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    // The buffer is emptied after each submission because it is filled again below; otherwise the
    // target binding would be submitted twice.
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.DrawRendererList(_list);
    // Comes after the draw, so that the pass does not itself bind the buffer as a shader input
    // while still drawing into it.
    cmd.SetGlobalTexture(ids.CameraNormalSegmentTexture, _normalSegmentBuffer);
    cmd.EnableShaderKeyword(ShaderKeywords::DecalTexture);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
