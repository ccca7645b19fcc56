/*
 * Raises the frame and camera notifications for derived pipelines by forwarding to the events of
 * RenderPipelineManager, and clears a camera's leftover transient draws before its begin event.
 */
#include "engine/gfx/pipeline/RenderPipeline.h"

#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/TransientDraws.h"

namespace eng {

void RenderPipeline::BeginFrameRendering(ScriptableRenderContext& context, std::span<Camera* const> cameras) {
    RenderPipelineManager::beginFrameRendering(context, cameras);
}

void RenderPipeline::EndFrameRendering(ScriptableRenderContext& context, std::span<Camera* const> cameras) {
    RenderPipelineManager::endFrameRendering(context, cameras);
}

void RenderPipeline::BeginCameraRendering(ScriptableRenderContext& context, Camera& camera) {
    // The handlers queue this camera's own draws afresh.
    TransientDraws::ClearCamera(&camera);
    // Must follow the clear: in the opposite order, the draws that handlers queue here would be
    // wiped before the camera renders.
    RenderPipelineManager::beginCameraRendering(context, camera);
}

void RenderPipeline::EndCameraRendering(ScriptableRenderContext& context, Camera& camera) {
    RenderPipelineManager::endCameraRendering(context, camera);
}

}  // namespace eng
