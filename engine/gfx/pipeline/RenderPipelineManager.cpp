/*
 * Keeps the active asset, the pipeline built from it and the player loop hook in one
 * function-local state. Setting an asset builds nothing: RenderFrame creates the pipeline on the
 * first frame that finds none. Replacing the asset and shutting down both dispose the pipeline
 * through the same helper.
 */
#include "engine/gfx/pipeline/RenderPipelineManager.h"

#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipeline.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"

namespace eng {

namespace {
struct State {
    std::shared_ptr<RenderPipelineAsset> asset;
    std::unique_ptr<RenderPipeline> pipeline;
    int loopToken = -1;
    int frames = 0;
};
State& S() {
    static State state;
    return state;
}

void DisposePipeline() {
    State& s = S();
    if (!s.pipeline) return;
    // The base Dispose sets this flag, so an override has to call it; otherwise a pipeline
    // disposed earlier by other code is disposed again here.
    if (!s.pipeline->disposed()) s.pipeline->Dispose();
    s.pipeline.reset();
}
}  // namespace

void RenderPipelineManager::SetRenderPipelineAsset(std::shared_ptr<RenderPipelineAsset> asset) {
    State& s = S();
    if (s.asset == asset) return;
    DisposePipeline();
    s.asset = std::move(asset);
}

const std::shared_ptr<RenderPipelineAsset>& RenderPipelineManager::renderPipelineAsset() {
    return S().asset;
}

RenderPipeline* RenderPipelineManager::currentPipeline() {
    return S().pipeline.get();
}

void RenderPipelineManager::RenderFrame() {
    State& s = S();
    RenderFrameClock::Advance();
    FrameReport::BeginFrame(Time::frameCount());
    // The destructor closes the report on both early returns below and when the pipeline throws.
    struct EndFrame {
        ~EndFrame() { FrameReport::EndFrame(); }
    } endFrame;
    ++s.frames;
    if (!s.asset) return;
    if (!s.pipeline) s.pipeline = s.asset->CreatePipeline();
    // A null result leaves the slot empty, so creation is tried again on the next frame.
    if (!s.pipeline) return;
    ScriptableRenderContext context;
    const std::vector<Camera*> cameras = Camera::allCameras();
    s.pipeline->Render(context, cameras);
    context.Submit();
}

void RenderPipelineManager::Install() {
    State& s = S();
    if (s.loopToken >= 0) return;
    s.loopToken = PlayerLoop::AddCallback(LoopPhase::Render, [] { RenderFrame(); });
}

void RenderPipelineManager::Uninstall() {
    State& s = S();
    if (s.loopToken < 0) return;
    PlayerLoop::RemoveCallback(s.loopToken);
    s.loopToken = -1;
}

void RenderPipelineManager::Shutdown() {
    DisposePipeline();
    S().asset.reset();
    if (FrameReport::enabled()) FrameReport::Write();
}

int RenderPipelineManager::renderedFrameCount() {
    return S().frames;
}

}  // namespace eng
