/*
 * Draws the visible geometry into the camera's colour and depth buffers, with one class serving
 * all five kinds. Record turns the kind and the settings into a renderer list (shader tags,
 * sorting, queue, layers, material) and declares the textures that kind touches; the kind and the
 * handles are kept in the pass data. Render later branches on the same kind to make the copies it
 * needs before drawing. The two must agree: a texture that Render copies or binds has to be
 * declared for that kind in Record.
 */
#include "render/pipeline/passes/GeometryPass.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShadowTextures.h"

#include <stdexcept>

namespace vantrel {

namespace {

// The switch has no default, so a value cast from outside the enum falls out of it and reaches the
// throw. A new kind needs a case here as well as its own handling in Record.
const eng::ProfilingSampler& SamplerOf(GeometryPass::PassType type) {
    switch (type) {
        case GeometryPass::PassType::Opaque:
            return GeometryPass::_OpaqueSampler();
        case GeometryPass::PassType::OpaqueOccluding:
            return GeometryPass::_OpaqueOccludingSampler();
        case GeometryPass::PassType::Occluded:
            return GeometryPass::_OccludedSampler();
        case GeometryPass::PassType::OpaqueNonOccluding:
            return GeometryPass::_OpaqueNonOccludingSampler();
        case GeometryPass::PassType::Transparent:
            return GeometryPass::_TransparentSampler();
    }
    throw std::out_of_range("type");
}

}  // namespace

const eng::ProfilingSampler& GeometryPass::_OpaqueSampler() {
    static const eng::ProfilingSampler sampler("Opaque Geometry");
    return sampler;
}
const eng::ProfilingSampler& GeometryPass::_OpaqueOccludingSampler() {
    static const eng::ProfilingSampler sampler("Opaque Geometry (Occluding)");
    return sampler;
}
const eng::ProfilingSampler& GeometryPass::_OpaqueNonOccludingSampler() {
    static const eng::ProfilingSampler sampler("Opaque Geometry (Non-Occluding)");
    return sampler;
}
const eng::ProfilingSampler& GeometryPass::_OccludedSampler() {
    static const eng::ProfilingSampler sampler("Occluded Geometry");
    return sampler;
}
const eng::ProfilingSampler& GeometryPass::_TransparentSampler() {
    static const eng::ProfilingSampler sampler("Transparent Geometry");
    return sampler;
}

const std::vector<std::string>& GeometryPass::_ShaderTagIds() {
    static const std::vector<std::string> tags{"SRPDefaultUnlit", "VantrelLit", "VantrelUnlit"};
    return tags;
}

// The ordinary tags plus the preview one; Record picks this list only for cameras of the Preview
// type.
const std::vector<std::string>& GeometryPass::_PreviewShaderTagIds() {
    static const std::vector<std::string> tags{"SRPDefaultUnlit", "VantrelLit", "VantrelUnlit",
                                               "VantrelPreview"};
    return tags;
}

void GeometryPass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                          const eng::CullingResults& culling, const RenderSettings& settings,
                          const CameraRendererTextures& textures, const ShadowTextures& shadowTextures,
                          PassType type) {
    // The type is checked before a pass is added, so a bad value leaves nothing half-recorded.
    const eng::ProfilingSampler& sampler = SamplerOf(type);
    auto builder = renderGraph.AddRenderPass<GeometryPass>(sampler.name, &sampler);
    GeometryPass& pass = builder.Data();
    pass._type = type;
    // 1. The renderer list.
    const bool transparent = type == PassType::Transparent;
    eng::RendererListDesc desc(
        camera.cameraType == eng::CameraType::Preview ? _PreviewShaderTagIds() : _ShaderTagIds(), culling,
        &camera);
    // Blending depends on draw order, so transparent renderers need their own sorting; opaque ones
    // come out right in any order thanks to the depth test.
    desc.sortingCriteria =
        transparent ? eng::SortingCriteria::CommonTransparent : eng::SortingCriteria::CommonOpaque;
    desc.renderQueueRange =
        transparent ? eng::RenderQueueRange::transparent() : eng::RenderQueueRange::opaque();
    // The cast keeps the bits: a mask of -1 becomes 0xFFFFFFFF, which selects all 32 rendering
    // layers.
    desc.renderingLayerMask = static_cast<uint32_t>(settings.renderingLayerMask);
    using eng::PerObjectData;
    desc.rendererConfiguration = PerObjectData::LightProbe | PerObjectData::ReflectionProbes |
                                 PerObjectData::LightProbeProxyVolume | PerObjectData::Lightmaps |
                                 PerObjectData::OcclusionProbe | PerObjectData::OcclusionProbeProxyVolume |
                                 PerObjectData::ShadowMask;
    // Light data and indices are requested on top of the rest only when lights are chosen per
    // object.
    if (settings.useLightsPerObject)
        desc.rendererConfiguration =
            desc.rendererConfiguration | PerObjectData::LightData | PerObjectData::LightIndices;
    if (type == PassType::OpaqueOccluding) desc.layerMask = settings.occludingLayers;
    // The exact complement of the occluding mask, so a layer belongs to one of the two kinds and
    // never to both. With occludingLayers at 6 (layers 1 and 2), this kind draws every layer
    // except 1 and 2.
    if (type == PassType::OpaqueNonOccluding) desc.layerMask = ~settings.occludingLayers;
    if (type == PassType::Occluded) {
        // A separate setting, not derived from occludingLayers: a layer in it is drawn by this
        // kind in addition to the occluding or non-occluding kind it falls under, if those are
        // recorded too.
        desc.layerMask = settings.occludedLayers;
        // A raw pointer, so the description does not itself keep the material alive.
        desc.overrideMaterial = settings.occludedObjectsMaterial.get();
    }
    pass._list = builder.UseRendererList(renderGraph.CreateRendererList(desc));
    // 2. What every kind touches.
    pass._colorBuffer = builder.ReadWriteTexture(textures.colorBuffer);
    pass._depthBuffer = builder.ReadWriteTexture(textures.depthBuffer);
    builder.ReadTexture(shadowTextures.directionalAtlas);
    builder.ReadTexture(shadowTextures.otherAtlas);
    builder.ReadTexture(textures.waterColorBuffer);
    builder.ReadTexture(textures.waterDepthBuffer);
    // Reset first, so that a kind leaves the copies it does not use invalid even if the pass data
    // held handles from an earlier recording.
    pass._colorCopy = eng::TextureHandle();
    pass._depthCopy = eng::TextureHandle();
    pass._prePassDepthCopy = eng::TextureHandle();
    // 3. The kind's own uses (invalid handles declare nothing).
    if (type == PassType::Transparent) {
        // Declared for both reading and writing: Render copies into these textures, and the
        // shaders then sample them in the same pass.
        pass._colorCopy = builder.ReadWriteTexture(textures.colorCopy);
        pass._depthCopy = builder.ReadWriteTexture(textures.depthCopy);
    } else if (type == PassType::Occluded) {
        pass._depthCopy = builder.ReadWriteTexture(textures.depthCopy);
        // Stored because Render binds it again after the draw; when it is invalid, that step is
        // skipped.
        pass._prePassDepthCopy = builder.ReadTexture(textures.prePassDepthCopy);
    } else {
        // The opaque kinds only declare the pre-pass results. Render does not bind them, as the
        // pre-passes have already published them as global textures.
        if (settings.renderOpaquePrePass) {
            builder.ReadTexture(textures.prePassDepthCopy);
            builder.ReadTexture(textures.normalSegmentBuffer);
            builder.ReadTexture(textures.renderingLayerMaskBuffer);
        }
        if (settings.renderDecals) builder.ReadTexture(textures.decalBuffer);
        if (settings.renderLinePrePass) builder.ReadTexture(textures.lineBuffer);
    }
    builder.SetRenderFunc(&GeometryPass::Render);
}

void GeometryPass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const ShaderIDs& ids = ShaderIDs::Get();
    // 1. The camera's buffers.
    cmd.SetRenderTarget(_colorBuffer, _depthBuffer, eng::RenderBufferLoadAction::Load,
                        eng::RenderBufferStoreAction::Store);
    // 2. Copies for shaders that compare with or show through what was drawn so far.
    if (_type == PassType::Occluded || _type == PassType::Transparent) {
        // A buffer bound as the depth target cannot be relied on as a shader input at the same
        // time, so the shaders get a copy. It is taken before this pass draws, so it holds only
        // the depth of earlier passes.
        cmd.CopyTexture(_depthBuffer, _depthCopy);
        cmd.SetGlobalTexture(ids.CameraDepthTexture, _depthCopy);
    }
    if (_type == PassType::Transparent) {
        // Also taken before the draw, so a transparent surface sees what lies behind the whole
        // pass but not the other transparent surfaces drawn in it.
        cmd.CopyTexture(_colorBuffer, _colorCopy);
        cmd.SetGlobalTexture(ids.CameraColorTexture, _colorCopy);
    }
    // 3. Draw.
    context.renderContext.ExecuteCommandBuffer(cmd);
    // Emptied so that the copies above are not submitted again with the draw.
    cmd.Clear();
    cmd.DrawRendererList(_list);
    // 4. Later passes compare with the pre-pass depth again.
    if (_type == PassType::Occluded && _prePassDepthCopy.IsValid())
        cmd.SetGlobalTexture(ids.CameraDepthTexture, _prePassDepthCopy);
    // 5. Execute the draw.
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
