#pragma once
// Runs the active render pipeline once per frame: makes the pipeline from the active asset when needed,
// hands it the enabled cameras ordered by depth, and carries the frame and camera notifications. Without an
// asset nothing is drawn. Main thread only.

#include "engine/core/Event.h"

#include <memory>
#include <span>

namespace eng {

class Camera;
class RenderPipeline;
class RenderPipelineAsset;
class ScriptableRenderContext;

class RenderPipelineManager {
public:
    static inline Event<ScriptableRenderContext&, std::span<Camera* const>> beginFrameRendering;
    static inline Event<ScriptableRenderContext&, std::span<Camera* const>> endFrameRendering;
    static inline Event<ScriptableRenderContext&, Camera&> beginCameraRendering;
    static inline Event<ScriptableRenderContext&, Camera&> endCameraRendering;

    // The asset the next frame renders with; replacing it disposes the current pipeline. Null renders
    // nothing.
    static void SetRenderPipelineAsset(std::shared_ptr<RenderPipelineAsset> asset);
    static const std::shared_ptr<RenderPipelineAsset>& renderPipelineAsset();
    // The pipeline made from the asset (null before the first frame or without an asset).
    static RenderPipeline* currentPipeline();

    // One pipeline frame: every enabled camera by depth through the pipeline, then the frame report is taken
    // (when enabled). Advances the render-frame clock that renderer visibility counts in. An exception from
    // the pipeline propagates after the frame's bookkeeping is finished.
    static void RenderFrame();
    // Hooks RenderFrame into the player loop's Render phase (once). Uninstall removes it.
    static void Install();
    static void Uninstall();
    // Disposes the pipeline and forgets the asset (program exit, tests).
    static void Shutdown();

    // Frames rendered since start.
    static int renderedFrameCount();
};

}  // namespace eng
