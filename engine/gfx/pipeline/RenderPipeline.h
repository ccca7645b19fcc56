#pragma once
// The pipeline hook: an asset type whose CreatePipeline the engine calls, the pipeline object that draws the
// frame's ordered camera list, and the begin/end notifications for the frame and for each camera that a
// pipeline raises (other systems draw at begin-camera).

#include "engine/core/Event.h"
#include "engine/core/Object.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace eng {

class Camera;
class ScriptableRenderContext;

class RenderPipeline {
public:
    virtual ~RenderPipeline() = default;

    // Draws the cameras in list order.
    virtual void Render(ScriptableRenderContext& context, const std::vector<Camera*>& cameras) = 0;
    // The array form does nothing; pipelines draw from the list.
    virtual void Render(ScriptableRenderContext& /*context*/, std::span<Camera* const> /*cameras*/) {}

    // Frees what the pipeline holds; called once before the pipeline is destroyed.
    virtual void Dispose() { disposed_ = true; }
    bool disposed() const { return disposed_; }

protected:
    static void BeginFrameRendering(ScriptableRenderContext& context, std::span<Camera* const> cameras);
    static void EndFrameRendering(ScriptableRenderContext& context, std::span<Camera* const> cameras);
    static void BeginCameraRendering(ScriptableRenderContext& context, Camera& camera);
    static void EndCameraRendering(ScriptableRenderContext& context, Camera& camera);

private:
    bool disposed_ = false;
};

class RenderPipelineAsset : public Object {
public:
    std::string name = "Render Pipeline Asset";
    std::string GetName() const override { return name; }
    // A new pipeline built from this asset; the engine owns it until the asset is replaced.
    virtual std::unique_ptr<RenderPipeline> CreatePipeline() = 0;
};

}  // namespace eng
