/*
 * Brackets a camera's frame with global shader state: BeforeRender sets the draw mode, and
 * AfterRender turns the keyword off again through the same command buffer.
 */
#include "render/pipeline/DebugDraw.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "render/pipeline/RenderSettings.h"

namespace vantrel {

int DebugDraw::_drawModeId() {
    static const int id = eng::Shader::PropertyToID("_DrawMode");
    return id;
}

void DebugDraw::BeforeRender(eng::ScriptableRenderContext& renderContext, eng::Camera& renderCamera,
                             const RenderSettings& settings) {
    context = &renderContext;
    camera = &renderCamera;
    buffer.BeginSample(BufferName);
    if (settings.drawMode != CameraRenderer::DrawMode::Shaded) {
        buffer.EnableShaderKeyword(DebugKeyword);
        // Written only in this branch, so the property keeps its last mode while the keyword is
        // off.
        buffer.SetGlobalInt(_drawModeId(), static_cast<int>(settings.drawMode));
    } else {
        buffer.DisableShaderKeyword(DebugKeyword);
    }
    buffer.EndSample(BufferName);
    context->ExecuteCommandBuffer(buffer);
    buffer.Clear();
}

void DebugDraw::AfterRender() {
    // The context stays null until the first BeforeRender, so an earlier call does nothing.
    if (!context) return;
    buffer.DisableShaderKeyword(DebugKeyword);
    context->ExecuteCommandBuffer(buffer);
    buffer.Clear();
}

}  // namespace vantrel
