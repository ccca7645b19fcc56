#include "render/pipeline/PixelArtRenderPipeline.h"

#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/CameraRenderer.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace vantrel {

eng::Ref<PixelArtRenderPipelineAsset> PixelArtRenderPipeline::asset;

PixelArtRenderPipeline::PixelArtRenderPipeline(PixelArtRenderPipelineAsset* pipelineAsset) {
    // 1. The graph for the pipeline's life.
    _renderGraph = std::make_unique<eng::RenderGraph>("Custom SRP Render Graph");
    // 2. Reachable from anywhere.
    asset = pipelineAsset;
    // 3. Batching, light-intensity space and the run-time debug interface are fixed in this engine: draws are
    // not
    //    batched, light intensities count in gamma space (Light::finalColor), and there is no debug
    //    interface.
    // 4. The camera renderer with its copy and post-effect shaders.
    _renderer = std::make_unique<CameraRenderer>(
        pipelineAsset ? pipelineAsset->coreReferences.cameraRenderer : nullptr,
        pipelineAsset ? pipelineAsset->coreReferences.postFXStack : nullptr);
}

PixelArtRenderPipeline::~PixelArtRenderPipeline() {
    if (!disposed()) Dispose();
}

void PixelArtRenderPipeline::Dispose() {
    if (disposed()) return;
    eng::RenderPipeline::Dispose();
    if (_renderer) _renderer->Dispose();
    if (_renderGraph) _renderGraph->Cleanup();
}

void PixelArtRenderPipeline::Render(eng::ScriptableRenderContext& context,
                                    const std::vector<eng::Camera*>& cameras) {
    const std::span<eng::Camera* const> array(cameras.data(), cameras.size());
    BeginFrameRendering(context, array);
    for (eng::Camera* camera : cameras) {
        if (!camera) continue;
        BeginCameraRendering(context, *camera);
        if (camera->cameraType == eng::CameraType::Game) {
            VantrelAdditionalCameraData* data = CameraExtensions::GetVantrelAdditionalCameraData(*camera);
            if (data->cameraType == CameraRenderType::Overlay) continue;
        }
        PixelArtRenderPipelineAsset* current = asset.get();
        _renderer->Render(*_renderGraph, context, camera, current ? &current->renderSettings : nullptr);
        EndCameraRendering(context, *camera);
    }
    _renderGraph->EndFrame();
    EndFrameRendering(context, array);
}

}  // namespace vantrel
