#pragma once
// A starting point for a command-buffer render step: a named buffer and the context and camera it draws for.

#include "engine/gfx/graph/CommandBuffer.h"

#include <string>

namespace eng {
class Camera;
class ScriptableRenderContext;
}  // namespace eng

namespace vantrel {

class RenderStepTemplate {
public:
    RenderStepTemplate() : buffer(bufferName) {}

    void Setup(eng::ScriptableRenderContext& context_, eng::Camera& camera_) {
        context = &context_;
        camera = &camera_;
    }

    std::string bufferName = "Template";
    eng::CommandBuffer buffer;
    eng::ScriptableRenderContext* context = nullptr;
    eng::Camera* camera = nullptr;
};

}  // namespace vantrel
