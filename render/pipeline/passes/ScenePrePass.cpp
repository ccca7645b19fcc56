/*
 * Runs the water, decal segment, decal and line pre-passes through one Record and Render pair,
 * with the differences held in Kind tables. Record turns a kind's member pointers into this
 * camera's texture handles, declares them to the graph and stores them with a renderer list in the
 * pass data. Render later draws that list, then publishes the result through global shader state.
 * SetupPass must have made the textures first, and its Render resets the keywords and the water
 * flag that this code sets.
 */
#include "render/pipeline/passes/ScenePrePass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/passes/PrePassList.h"

namespace vantrel {

using T = CameraRendererTextures;

// Water draws into a depth buffer of its own, so the pre-pass depth stays as it was. It has no
// keyword: shaders learn of it through the valid flag.
const ScenePrePass::Kind& ScenePrePass::Water() {
    static const Kind kind{eng::ProfilingSampler("Water Pre-Pass"),
                           {"VantrelWaterPrePass"},
                           true,
                           &T::waterColorBuffer,
                           &T::waterDepthBuffer,
                           {&T::normalSegmentBuffer, &T::renderingLayerMaskBuffer, &T::prePassDepthCopy},
                           &ShaderIDs::CameraWaterColorTexture,
                           &ShaderIDs::CameraWaterDepthTexture,
                           nullptr,
                           true};
    return kind;
}

// The normal segment buffer is the target here, so it is missing from the reads, whereas Decal
// lists it.
const ScenePrePass::Kind& ScenePrePass::DecalSegment() {
    static const Kind kind{eng::ProfilingSampler("Decal Segment Pre-Pass"),
                           {"VantrelDecalSegmentPrePass"},
                           false,
                           &T::normalSegmentBuffer,
                           &T::prePassDepthBuffer,
                           {&T::renderingLayerMaskBuffer, &T::prePassDepthCopy},
                           &ShaderIDs::CameraNormalSegmentTexture,
                           nullptr,
                           ShaderKeywords::DecalTexture,
                           false};
    return kind;
}

// Shares its keyword with DecalSegment, so either kind leaves it on. SetupPass creates the water
// depth for every camera, so that handle exists even if Water was not recorded.
const ScenePrePass::Kind& ScenePrePass::Decal() {
    static const Kind kind{
        eng::ProfilingSampler("Decal Pre-Pass"),
        {"VantrelDecalPrePass"},
        false,
        &T::decalBuffer,
        &T::prePassDepthBuffer,
        {&T::normalSegmentBuffer, &T::renderingLayerMaskBuffer, &T::waterDepthBuffer, &T::prePassDepthCopy},
        &ShaderIDs::CameraDecalTexture,
        nullptr,
        ShaderKeywords::DecalTexture,
        false};
    return kind;
}

const ScenePrePass::Kind& ScenePrePass::Line() {
    static const Kind kind{eng::ProfilingSampler("Line Pre-Pass"),
                           {"VantrelLinePrePass"},
                           false,
                           &T::lineBuffer,
                           &T::prePassDepthBuffer,
                           {},
                           &ShaderIDs::CameraLineTexture,
                           nullptr,
                           ShaderKeywords::LineTexture,
                           false};
    return kind;
}

void ScenePrePass::Record(const Kind& kind, eng::RenderGraph& renderGraph, eng::Camera& camera,
                          const eng::CullingResults& culling, int renderingLayerMask,
                          const CameraRendererTextures& textures) {
    auto builder = renderGraph.AddRenderPass<ScenePrePass>(kind.sampler.name, &kind.sampler);
    ScenePrePass& pass = builder.Data();
    // A plain pointer is enough because the kinds are function-local statics that outlive the
    // graph.
    pass._kind = &kind;
    eng::RendererListDesc desc =
        MakeRendererListDesc(kind.shaderTagIds, culling, camera, renderingLayerMask, kind.transparent);
    // The lit pre-pass surfaces (the water) read their own lights, as the geometry passes do.
    desc.rendererConfiguration = eng::PerObjectData::LightData | eng::PerObjectData::LightIndices;
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(desc));
    // Declared as read and write because Render loads the old contents and draws over them. The
    // member access binds before the pointer-to-member operator, so this reads
    // textures.*(kind.color).
    pass._colorBuffer = builder.ReadWriteTexture(textures.*kind.color);
    pass._depthBuffer = builder.ReadWriteTexture(textures.*kind.depth);
    for (TextureField read : kind.reads) builder.ReadTexture(textures.*read);
    builder.SetRenderFunc(&ScenePrePass::Render);
}

void ScenePrePass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // Load keeps what earlier passes wrote, such as the normals under the decal segments; clearing
    // is left to the texture descriptions.
    cmd.SetRenderTarget(_colorBuffer, _depthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    context.renderContext.ExecuteCommandBuffer(cmd);
    // Emptied so that the second execute below does not submit the target change again.
    cmd.Clear();
    cmd.DrawRendererList(_list);
    // Published only after the draw, in the same buffer, so later passes see the finished texture.
    cmd.SetGlobalTexture(ids.*_kind->colorGlobal, _colorBuffer);
    if (_kind->depthGlobal) cmd.SetGlobalTexture(ids.*_kind->depthGlobal, _depthBuffer);
    if (_kind->keyword) cmd.EnableShaderKeyword(_kind->keyword);
    if (_kind->marksWaterDepthValid) cmd.SetGlobalInt(ids.CameraWaterDepthTextureValid, 1);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
