#pragma once
// The Vantrel pipeline object: one render graph ("Custom SRP Render Graph") and one camera renderer for its
// whole life. Each frame it raises the frame and camera notifications and renders every camera of the list
// that is not an overlay game camera.

#include "engine/core/Ref.h"
#include "engine/gfx/pipeline/RenderPipeline.h"

#include <memory>
#include <vector>

namespace eng {
class RenderGraph;
}

namespace vantrel {

class CameraRenderer;
class PixelArtRenderPipelineAsset;

class PixelArtRenderPipeline : public eng::RenderPipeline {
public:
    // The asset the last pipeline was created from; reads null once that asset is gone.
    static eng::Ref<PixelArtRenderPipelineAsset> asset;

    explicit PixelArtRenderPipeline(PixelArtRenderPipelineAsset* pipelineAsset);
    ~PixelArtRenderPipeline() override;

    void Render(eng::ScriptableRenderContext& context, const std::vector<eng::Camera*>& cameras) override;
    using eng::RenderPipeline::Render;
    void Dispose() override;

    eng::RenderGraph& renderGraph() { return *_renderGraph; }
    CameraRenderer& renderer() { return *_renderer; }

private:
    std::unique_ptr<eng::RenderGraph> _renderGraph;
    std::unique_ptr<CameraRenderer> _renderer;
};

}  // namespace vantrel
