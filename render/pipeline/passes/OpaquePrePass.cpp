/*
 * Fills the pre-pass buffers that the decal pre-passes and the opaque geometry kinds read. Record
 * declares the buffers and stores their handles; Render draws into two colour targets and the
 * depth at once, then copies the depth and publishes the results as global textures. The keyword
 * is set in the same submission as those textures.
 */
#include "render/pipeline/passes/OpaquePrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

const eng::ProfilingSampler& OpaquePrePass::_Sampler() {
    static const eng::ProfilingSampler sampler("Opaque Pre-Pass");
    return sampler;
}

const std::vector<std::string>& OpaquePrePass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"VantrelOpaquePrePass"};
    return tags;
}

// The three vectors run in parallel, one entry per colour target, so a third target would need all
// of them enlarged and another identifier filled in Render.
OpaquePrePass::OpaquePrePass()
    : _colorBufferIds(2),
      _colorLoadActions(2, eng::RenderBufferLoadAction::Load),
      _colorStoreActions(2, eng::RenderBufferStoreAction::Store) {}

void OpaquePrePass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                           const eng::CullingResults& culling, int renderingLayerMask,
                           const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<OpaquePrePass>(_Sampler().name, &_Sampler());
    OpaquePrePass& pass = builder.Data();
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(
        MakeRendererListDesc(_ShaderTagIds(), culling, camera, renderingLayerMask, false)));
    pass._prePassDepthBuffer = builder.ReadWriteTexture(textures.prePassDepthBuffer);
    pass._normalSegmentBuffer = builder.ReadWriteTexture(textures.normalSegmentBuffer);
    pass._renderingLayerMaskBuffer = builder.ReadWriteTexture(textures.renderingLayerMaskBuffer);
    // Write only, because the copy in Render replaces the whole texture and its old contents do
    // not matter.
    pass._prePassDepthCopy = builder.WriteTexture(textures.prePassDepthCopy);
    builder.SetRenderFunc(&OpaquePrePass::Render);
}

void OpaquePrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // The index is the shader's output slot: output 0 goes to the normal segments and output 1 to
    // the layer mask, so swapping the two lines would mix up the buffers.
    _colorBufferIds[0] = _normalSegmentBuffer;
    _colorBufferIds[1] = _renderingLayerMaskBuffer;
    cmd.SetRenderTarget(_colorBufferIds, _prePassDepthBuffer, _colorLoadActions, _colorStoreActions);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    cmd.DrawRendererList(_list);
    cmd.SetGlobalTexture(ids.CameraNormalSegmentTexture, _normalSegmentBuffer);
    cmd.SetGlobalTexture(ids.CameraRenderingLayerMaskTexture, _renderingLayerMaskBuffer);
    // Must follow the draw, or the copy would lack the depth of the renderers in this pass.
    cmd.CopyTexture(_prePassDepthBuffer, _prePassDepthCopy);
    // Shaders get the copy, which leaves the original free to stay bound as the depth target of
    // later pre-passes.
    cmd.SetGlobalTexture(ids.CameraDepthTexture, _prePassDepthCopy);
    cmd.EnableShaderKeyword(ShaderKeywords::OpaqueTexture);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
