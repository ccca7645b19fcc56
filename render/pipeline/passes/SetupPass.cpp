/*
 * Starts a camera's frame: Record describes and creates the textures that the other passes share,
 * and Render sets the global shader state they start from. Record picks formats and clears from
 * the settings and the camera's clear flags, then returns the handles bundled in a
 * CameraRendererTextures. Clears are requested in the texture descriptions, so Render issues none
 * itself. Render must run before the camera's pre-passes, since it switches off the keywords and
 * the water flag that they switch on.
 */
#include "render/pipeline/passes/SetupPass.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/ShaderKeywords.h"

namespace vantrel {

namespace {

// Builds the description shared by all camera textures: point filtered and clamped. With depth
// set, the colour format is ignored, so callers may pass any.
eng::TextureDesc Describe(const eng::Vector2Int& size, const char* name, bool depth,
                          eng::GraphicsFormat colorFormat) {
    eng::TextureDesc desc(size.x, size.y);
    desc.name = name;
    desc.filterMode = eng::FilterMode::Point;
    desc.wrapMode = eng::TextureWrapMode::Clamp;
    if (depth) {
        desc.depthBufferBits = eng::DepthBits::Depth32;
    } else {
        desc.colorFormat = colorFormat;
    }
    return desc;
}

// Takes the description by value and returns the changed copy, so the caller's own is untouched
// unless it assigns the result.
eng::TextureDesc Cleared(eng::TextureDesc desc, const eng::Color& color = eng::Color::clear()) {
    desc.clearBuffer = true;
    desc.clearColor = color;
    return desc;
}

}  // namespace

// The graph is handed this object's address, so it has to be a static rather than a temporary.
const eng::ProfilingSampler& SetupPass::_Sampler() {
    static const eng::ProfilingSampler sampler("Setup");
    return sampler;
}

// The name is looked up on the first call only; later calls return the stored id.
int SetupPass::AttachmentSizeId() {
    static const int id = eng::Shader::PropertyToID("_CameraBufferSize");
    return id;
}

CameraRendererTextures SetupPass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                                         const RenderSettings& settings) {
    auto builder = renderGraph.AddRenderPass<SetupPass>(_Sampler().name, &_Sampler());
    SetupPass& pass = builder.Data();
    // 1. Camera and buffer size.
    pass._camera = &camera;
    // Copied into the pass so that Render publishes the same size the textures were created with.
    pass._bufferSize = settings.cameraBufferSize;
    // 2. Preview cameras always clear to a colour.
    if (camera.cameraType == eng::CameraType::Preview) camera.clearFlags = eng::CameraClearFlags::SolidColor;
    // 3. Formats and clears.
    const eng::GraphicsFormat color =
        settings.allowHDR ? eng::GraphicsFormat::R16G16B16A16_SFloat : eng::GraphicsFormat::R8G8B8A8_SRGB;
    // Has to be read after the preview override above, which changes the camera itself and stays
    // in force after recording.
    const eng::CameraClearFlags clear = camera.clearFlags;
    const eng::Vector2Int size = pass._bufferSize;
    eng::TextureDesc colorDesc = Describe(size, "Color Buffer", false, color);
    // Any other clear flag leaves the colour buffer without a clear request.
    if (clear == eng::CameraClearFlags::Skybox || clear == eng::CameraClearFlags::SolidColor) {
        const eng::Color background = camera.backgroundColor;
        // The background colour is converted to linear for the clear. A sky camera clears to
        // transparent black instead, and SkyboxPass draws over it.
        const eng::Color linear =
            clear == eng::CameraClearFlags::SolidColor ? background.linear() : eng::Color::clear();
        colorDesc = Cleared(colorDesc, linear);
    }
    eng::TextureDesc depthDesc = Describe(size, "Depth Buffer", true, color);
    // Depth is cleared more often than colour: only the Nothing flag keeps it.
    if (clear != eng::CameraClearFlags::Nothing) depthDesc = Cleared(depthDesc);
    // 4. The textures, in their creation order.
    const eng::TextureHandle colorBuffer = renderGraph.CreateTexture(colorDesc);
    const eng::TextureHandle depthBuffer = renderGraph.CreateTexture(depthDesc);
    // The copies carry no clear request, so their contents mean nothing until a pass fills them.
    const eng::TextureHandle colorCopy =
        renderGraph.CreateTexture(Describe(size, "Color Copy", false, color));
    const eng::TextureHandle depthCopy = renderGraph.CreateTexture(Describe(size, "Depth Copy", true, color));
    const eng::TextureHandle waterColor =
        renderGraph.CreateTexture(Cleared(Describe(size, "Water Color Buffer", false, color)));
    const eng::TextureHandle waterDepth =
        renderGraph.CreateTexture(Cleared(Describe(size, "Water Depth Buffer", true, color)));
    // Without the opaque pre-pass these two stay default handles, so passes that use the pre-pass
    // depth depend on renderOpaquePrePass.
    eng::TextureHandle prePassDepth;
    eng::TextureHandle prePassDepthCopy;
    if (settings.renderOpaquePrePass) {
        prePassDepth =
            renderGraph.CreateTexture(Cleared(Describe(size, "Pre Pass Depth Buffer", true, color)));
        prePassDepthCopy = renderGraph.CreateTexture(Describe(size, "Pre Pass Depth Copy", true, color));
    }
    const eng::TextureHandle normalSegment =
        renderGraph.CreateTexture(Cleared(Describe(size, "Normal Segment Buffer", false, color)));
    const eng::TextureHandle renderingLayerMask =
        renderGraph.CreateTexture(Cleared(Describe(size, "Rendering Layer Mask Buffer", false, color)));
    const eng::TextureHandle decal =
        renderGraph.CreateTexture(Cleared(Describe(size, "Decal Buffer", false, color)));
    const eng::TextureHandle line =
        renderGraph.CreateTexture(Cleared(Describe(size, "Line Buffer", false, color)));
    // 5. No declared uses; the render function.
    builder.SetRenderFunc(&SetupPass::Render);
    // The arguments are matched by position and all have the same type, so a swapped pair would
    // still compile. The order is not the creation order: the water textures come last here.
    return CameraRendererTextures(colorBuffer, depthBuffer, colorCopy, depthCopy, prePassDepth,
                                  prePassDepthCopy, normalSegment, renderingLayerMask, decal, line,
                                  waterColor, waterDepth);
}

void SetupPass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    // 1. The camera's matrices and built-in globals.
    context.renderContext.SetupCameraProperties(*_camera);
    // 2. Inverse view-projection for reconstructing positions from depth.
    const eng::Matrix4x4 projection =
        eng::ScriptableRenderContext::GetGPUProjectionMatrix(_camera->projectionMatrix(), true);
    // Projection times view takes world space to clip space, so the inverse takes clip space back
    // to world. The projection is the one for rendering into a texture.
    cmd.SetGlobalMatrix(ShaderIDs::Get().VantrelInvViewProj,
                        (projection * _camera->worldToCameraMatrix()).inverse());
    // 3. Buffer size.
    const float w = static_cast<float>(_bufferSize.x);
    const float h = static_cast<float>(_bufferSize.y);
    // The layout is (1/w, 1/h, w, h): a 320 by 180 buffer gives (0.003125, 0.00556, 320, 180). A
    // zero size gives a zero reciprocal instead of a division by zero.
    cmd.SetGlobalVector(AttachmentSizeId(), {w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f, w, h});
    // 4. The pre-passes of this camera switch these back on.
    cmd.DisableShaderKeyword(ShaderKeywords::OpaqueTexture);
    // Keywords are global and would otherwise stay on from the previous camera, pointing shaders
    // at textures this one may not have drawn.
    cmd.DisableShaderKeyword(ShaderKeywords::DecalTexture);
    cmd.DisableShaderKeyword(ShaderKeywords::LineTexture);
    cmd.SetGlobalInt(ShaderIDs::Get().CameraWaterDepthTextureValid, 0);
    // 5. Execute and clear.
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
