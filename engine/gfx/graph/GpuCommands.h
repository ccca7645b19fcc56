#pragma once
// Inside engine/gfx only: the GL side of command-buffer replay (render targets, clears, copies, draws, debug
// groups). Every function is a no-op that counts a skipped draw when there is no device.

#include "engine/gfx/graph/CommandBuffer.h"

#include <memory>

namespace eng {

class Camera;
class Texture;

namespace gpu {

// Resets the cached target and state at the start of a camera (the camera whose target "CameraTarget" means).
void BeginCamera(Camera* camera);
void PushDebugGroup(const std::string& name);
void PopDebugGroup();
void SetRenderTarget(const command::SetRenderTarget& c);
void SetViewport(const Rect& rect);
void Clear(const command::ClearRenderTarget& c);
void Copy(const command::CopyTexture& c);
void SetDepthBias(float bias, float slopeBias);
void DrawMesh(const command::DrawMesh& c);
void DrawProcedural(const command::DrawProcedural& c);
void DrawRendererList(const command::DrawRendererList& c);

// The texture an identifier stands for now (graph handles of the executing graph; the camera target's
// texture, null for the screen).
std::shared_ptr<Texture> Resolve(const RenderTargetIdentifier& id);

// Draws issued to the GPU, and draws skipped (no device or nothing to draw), since start.
uint64_t drawCount();
uint64_t skippedDrawCount();
// Triangles of the draws issued since start (triangle topology only; before clipping and culling).
uint64_t triangleCount();
// Binds that changed the draw framebuffer, and texture copies, since start. A software renderer waits for
// all queued drawing before a copy, and hands its queued work to its threads at every change of target.
uint64_t targetSwitchCount();
uint64_t copyCount();

}  // namespace gpu
}  // namespace eng
