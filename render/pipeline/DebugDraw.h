#pragma once
// The debug draw switch: for a camera drawn in a debug mode, the global keyword "_DEBUG" is on and
// "_DrawMode" holds the mode for the camera's frame; otherwise (and after every frame) the keyword is off.

#include "engine/gfx/graph/CommandBuffer.h"

namespace eng {
class Camera;
class ScriptableRenderContext;
}  // namespace eng

namespace vantrel {

class RenderSettings;

class DebugDraw {
public:
    static constexpr const char* BufferName = "Debug";
    static constexpr const char* DebugKeyword = "_DEBUG";
    static int _drawModeId();

    eng::CommandBuffer buffer{BufferName};
    eng::ScriptableRenderContext* context = nullptr;
    eng::Camera* camera = nullptr;

    void BeforeRender(eng::ScriptableRenderContext& renderContext, eng::Camera& renderCamera,
                      const RenderSettings& settings);
    void AfterRender();
};

}  // namespace vantrel
