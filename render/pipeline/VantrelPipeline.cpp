/*
 * Builds, activates and tears down the pipeline through the render pipeline manager. Installing
 * sets the asset before the frame is hooked in, and shutdown unhooks the frame before the manager
 * shuts down.
 */
#include "render/pipeline/VantrelPipeline.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/passes/WorldTextPass.h"

namespace vantrel {

std::shared_ptr<PixelArtRenderPipelineAsset> CreateDefaultPipelineAsset() {
    auto asset = std::make_shared<PixelArtRenderPipelineAsset>();
    asset->coreReferences.cameraRenderer =
        eng::Shader::Find(PixelArtRenderPipelineAsset::DefaultShaderPath::CameraRenderer);
    asset->coreReferences.postFXStack =
        eng::Shader::Find(PixelArtRenderPipelineAsset::DefaultShaderPath::PostFXStack);
    // Each call makes new snap and shadow settings, so editing those of one default asset leaves
    // another default asset untouched.
    auto snap = std::make_shared<PixelArtSnapSettings>();
    snap->name = "Vantrel Default Snap Settings";
    asset->renderSettings.defaultSnapSettings = snap;
    auto shadows = std::make_shared<ShadowSettings>();
    shadows->name = "Vantrel Default Shadow Settings";
    asset->renderSettings.defaultShadowSettings = shadows;
    asset->ValidateRenderingLayerNames();
    return asset;
}

std::shared_ptr<PixelArtRenderPipelineAsset> InstallPipeline(
    std::shared_ptr<PixelArtRenderPipelineAsset> asset) {
    // The parameter itself is replaced, so the caller gets back the asset really in use, whether
    // passed in or built here.
    if (!asset) asset = CreateDefaultPipelineAsset();
    eng::RenderPipelineManager::SetRenderPipelineAsset(asset);
    eng::RenderPipelineManager::Install();
    return asset;
}

void ShutdownPipeline() {
    // The shared world text resources go first, while the pipeline is still installed.
    WorldTextPass::ReleaseShared();
    eng::RenderPipelineManager::Uninstall();
    eng::RenderPipelineManager::Shutdown();
}

}  // namespace vantrel
