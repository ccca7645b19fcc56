#pragma once
// The render context a pipeline draws one frame through: it runs command buffers (at once, in order), culls,
// and publishes a camera's built-in globals. One context serves a whole pipeline frame.
//
// Camera globals set by SetupCameraProperties (and by SetViewProjectionMatrices commands for the matrices):
//   "_MatrixV", "_MatrixP", "_MatrixVP", "_MatrixInvV", "_MatrixInvP", "_MatrixInvVP" (matrices);
//   "_WorldSpaceCameraPos" (xyz, 1); "_ProjectionParams" (1, near, far, 1 / far);
//   "_ScreenParams" (width, height, 1 + 1 / width, 1 + 1 / height);
//   "_ZBufferParams" (1 - far / near, far / near, x / far, y / far); "_OrthoParams" (half width, half height,
//   0, 1 when orthographic else 0).
// Per draw: "_ObjectToWorld" and "_WorldToObject", "_ObjectRenderingLayers" (a renderer list draw: the
// renderer's rendering layer mask as a float's bits); with per-object lights "_LightIndexCount" (int) and
// "_LightIndices" (two vec4s holding up to eight light slots).

#include "engine/gfx/scene/Culling.h"
#include "engine/math/Matrix4x4.h"

#include <functional>
#include <string>

namespace eng {

class Camera;
class CommandBuffer;

class ScriptableRenderContext {
public:
    ScriptableRenderContext() = default;
    ScriptableRenderContext(const ScriptableRenderContext&) = delete;
    ScriptableRenderContext& operator=(const ScriptableRenderContext&) = delete;

    // Replays the buffer's commands now, in order (the buffer keeps them; clear it to reuse it).
    void ExecuteCommandBuffer(CommandBuffer& buffer);
    // Marks the end of a camera's work. It does nothing: ExecuteCommandBuffer has already issued every
    // command to GL, and the driver flushes at the buffer swap or at a read-back.
    void Submit();
    CullingResults Cull(const ScriptableCullingParameters& parameters);

    // Publishes the camera's view, projection and built-in globals, and makes it the camera whose target
    // "CameraTarget" means for the commands that follow. The projection is the GPU form for rendering into a
    // texture (the same as the camera's in GL conventions).
    void SetupCameraProperties(Camera& camera);
    Camera* currentCamera() const { return camera_; }
    // Makes the camera the one "CameraTarget" means, without publishing its globals.
    void SetCurrentCamera(Camera* camera);

    // Publishes view and projection matrices and their products as globals (the command does the same).
    static void SetViewProjectionGlobals(const Matrix4x4& view, const Matrix4x4& projection);
    // The GPU form of a projection for rendering into a texture: the identity conversion in GL conventions.
    static Matrix4x4 GetGPUProjectionMatrix(const Matrix4x4& projection, bool renderIntoTexture);

    // Buffers run through this context (tests).
    int executedBufferCount() const { return executedBuffers_; }

private:
    Camera* camera_ = nullptr;
    int executedBuffers_ = 0;
};

}  // namespace eng
