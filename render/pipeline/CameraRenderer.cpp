#include "render/pipeline/CameraRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/CameraRendererCopier.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/post/PostFXPass.h"
#include "engine/gfx/scene/Light.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/LightingPass.h"
#include "render/pipeline/ShadowTextures.h"
#include "render/pipeline/passes/CameraTargetDepthWritePass.h"
#include "render/pipeline/passes/GeometryPass.h"
#include "render/pipeline/passes/ParticlePass.h"
#include "render/pipeline/passes/OpaquePrePass.h"
#include "render/pipeline/passes/ScenePrePass.h"
#include "render/pipeline/passes/SetupPass.h"
#include "render/pipeline/passes/SkyboxPass.h"
#include "render/pipeline/passes/WorldTextPass.h"

#include <exception>

namespace vantrel {

CameraRenderer::DrawMode CameraRenderer::sceneDrawMode = CameraRenderer::DrawMode::Shaded;
CameraRenderer::RecordHook CameraRenderer::recordHookForTests;

namespace {

// The sampler of a camera without camera data, by its kind.
const eng::ProfilingSampler& KindSampler(eng::CameraType type) {
    static const eng::ProfilingSampler game("Game Camera");
    static const eng::ProfilingSampler sceneView("Scene Camera");
    static const eng::ProfilingSampler preview("Preview Camera");
    static const eng::ProfilingSampler reflection("Reflection Camera");
    switch (type) {
        case eng::CameraType::SceneView:
            return sceneView;
        case eng::CameraType::Preview:
            return preview;
        case eng::CameraType::Reflection:
            return reflection;
        case eng::CameraType::Game:
            break;
    }
    return game;
}

// Runs the after-render steps however the camera's frame ends: snapped objects go back and the debug keyword
// goes off even when recording or executing a pass throws.
class AfterRenderGuard {
public:
    AfterRenderGuard(PixelArt& pixelArt, DebugDraw& debugDraw) : pixelArt_(pixelArt), debugDraw_(debugDraw) {}
    ~AfterRenderGuard() {
        try {
            pixelArt_.AfterRender();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("Restoring the snapped objects failed: ") + e.what());
        }
        try {
            debugDraw_.AfterRender();
        } catch (const std::exception& e) {
            eng::Log::Error(std::string("Switching the debug draw off failed: ") + e.what());
        }
    }
    AfterRenderGuard(const AfterRenderGuard&) = delete;
    AfterRenderGuard& operator=(const AfterRenderGuard&) = delete;

private:
    PixelArt& pixelArt_;
    DebugDraw& debugDraw_;
};

// Gives the pooled recording buffer back however the frame ends.
struct PooledBuffer {
    eng::CommandBuffer* buffer;
    explicit PooledBuffer(std::string_view name) : buffer(eng::CommandBufferPool::Get(name)) {}
    ~PooledBuffer() { eng::CommandBufferPool::Release(buffer); }
    PooledBuffer(const PooledBuffer&) = delete;
    PooledBuffer& operator=(const PooledBuffer&) = delete;
};

}  // namespace

CameraRenderer::CameraRenderer(std::shared_ptr<eng::Shader> cameraRendererShader,
                               std::shared_ptr<eng::Shader> postFXStackShader)
    : _postFXStackShader(postFXStackShader), _postFXStack(std::move(postFXStackShader)) {
    // The copy material: hidden, never saved.
    _material = std::make_shared<eng::Material>(std::move(cameraRendererShader));
    _material->name = "Hidden/Vantrel/Camera Renderer (copy material)";
}

CameraRenderer::~CameraRenderer() = default;

void CameraRenderer::Dispose() {
    _material.reset();
    // The particle geometry lives on the device the pipeline drew with.
    ParticlePass::ReleasePooledMeshes();
}

void CameraRenderer::Render(eng::RenderGraph& renderGraph, eng::ScriptableRenderContext& context,
                            eng::Camera* camera, const PipelineRenderSettings* pipelineSettings) {
    // 1. Camera data (without adding it) and the profiling sampler.
    VantrelAdditionalCameraData* cameraData =
        camera ? camera->GetComponent<VantrelAdditionalCameraData>() : nullptr;
    // 2. Settings (throws for missing pipeline settings or camera).
    const RenderSettings settings = RenderSettings::Create(pipelineSettings, camera, cameraData);
    const eng::ProfilingSampler& sampler =
        cameraData ? cameraData->Sampler() : KindSampler(camera->cameraType);
    // 3. Volumes for this camera into the main stack.
    CameraExtensions::UpdateVolumeFramework(*camera, cameraData);
    // From here on the after-render steps run however this camera's frame ends.
    AfterRenderGuard afterRender(_pixelArt, _debugDraw);
    // 4. Global shader data, palette, snapping.
    _pixelArt.BeforeRender(context, *camera, settings, cameraData);
    // 5. Debug draw switch.
    _debugDraw.BeforeRender(context, *camera, settings);
    // 6. Culling parameters; without them nothing is drawn for this camera.
    eng::ScriptableCullingParameters cullingParameters;
    if (!camera->TryGetCullingParameters(cullingParameters)) return;
    // 7. Shadow distance, never beyond the far plane; no shadow settings means no shadows to cull for.
    const float maxShadowDistance = settings.shadowSettings ? settings.shadowSettings->maxDistance : 0.0f;
    cullingParameters.shadowDistance = eng::Mathf::Min(maxShadowDistance, camera->farClipPlane);
    const eng::CullingResults cullingResults = context.Cull(cullingParameters);
    // 8. Graph parameters.
    PooledBuffer recording(sampler.name);
    eng::RenderGraphParameters parameters;
    parameters.commandBuffer = recording.buffer;
    parameters.currentFrameIndex = eng::Time::frameCount();
    parameters.executionName = sampler.name;
    parameters.rendererListCulling = true;
    parameters.scriptableRenderContext = &context;
    context.SetCurrentCamera(camera);
    // 9. Record the passes (RecordPasses) inside a profiling scope; closing the block executes the graph.
    {
        auto block = renderGraph.RecordAndExecute(parameters);
        eng::RenderGraphProfilingScope profiling(renderGraph, sampler);
        RecordPasses(renderGraph, *camera, cullingResults, settings);
    }
    // 10. Execute what the graph left in the buffer, submit; the buffer goes back to the pool on scope exit.
    context.ExecuteCommandBuffer(*recording.buffer);
    context.Submit();
    // 11. The guard restores the snapped objects and switches the debug keyword off.
}

void CameraRenderer::RecordPasses(eng::RenderGraph& renderGraph, eng::Camera& camera,
                                  const eng::CullingResults& cullingResults, const RenderSettings& settings) {
    // Lighting first: the light arrays and shadow maps every later pass of the camera reads.
    const ShadowTextures shadowTextures = LightingPass::Record(renderGraph, cullingResults, settings);
    // Setup: the camera textures.
    const CameraRendererTextures textures = SetupPass::Record(renderGraph, camera, settings);
    // The copier.
    const CameraRendererCopier copier(_material, &camera);
    if (recordHookForTests) recordHookForTests(renderGraph, camera, cullingResults, settings, textures);
    // The pre-passes the settings allow.
    const int mask = settings.renderingLayerMask;
    if (settings.renderOpaquePrePass)
        OpaquePrePass::Record(renderGraph, camera, cullingResults, mask, textures);
    auto prePass = [&](const ScenePrePass::Kind& kind) {
        ScenePrePass::Record(kind, renderGraph, camera, cullingResults, mask, textures);
    };
    if (settings.renderWater) prePass(ScenePrePass::Water());
    if (settings.renderDecals) {
        prePass(ScenePrePass::DecalSegment());
        prePass(ScenePrePass::Decal());
    }
    if (settings.renderLinePrePass) prePass(ScenePrePass::Line());
    // Opaque geometry, split around the occluded objects when occlusion is on.
    using Type = GeometryPass::PassType;
    if (settings.renderOccludedGeometry) {
        for (Type type : {Type::OpaqueOccluding, Type::Occluded, Type::OpaqueNonOccluding})
            GeometryPass::Record(renderGraph, camera, cullingResults, settings, textures, shadowTextures,
                                 type);
    } else {
        GeometryPass::Record(renderGraph, camera, cullingResults, settings, textures, shadowTextures,
                             Type::Opaque);
    }
    // Sky, then transparent geometry.
    SkyboxPass::Record(renderGraph, camera, settings, textures, PixelArt::skyboxMaterial);
    GeometryPass::Record(renderGraph, camera, cullingResults, settings, textures, shadowTextures,
                         Type::Transparent);
    // Particles join the transparent queue after the transparent surfaces.
    ParticlePass::Record(renderGraph, camera, cullingResults, settings, textures);
    // World text (prices, prompts, counters) in the picture's own pixels.
    WorldTextPass::Record(renderGraph, camera, settings, textures);
    // Post effects and the upscale into the camera target.
    _postFXStack.camera = &camera;
    _postFXStack.additionalCameraData = settings.cameraData();
    _postFXStack.settings = &settings;
    PostFXPass::Record(renderGraph, _postFXStack, textures);
    // The scene depth into the camera target.
    if (settings.renderCameraTargetDepth) CameraTargetDepthWritePass::Record(renderGraph, copier, textures);
}

}  // namespace vantrel
