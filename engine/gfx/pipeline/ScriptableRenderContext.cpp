/*
 * Turns recorded command buffers into immediate GPU calls and global shader state, and publishes
 * the per-camera globals. ExecuteCommandBuffer visits each command with Replay, which sends
 * targets, copies and draws to gpu, and globals and keywords to Shader. Commands that refer to the
 * camera's target need SetupCameraProperties or SetCurrentCamera to run first, since both tell gpu
 * which camera is current. The matrix globals go through one static helper, whether they come from
 * camera setup or from a command.
 */
#include "engine/gfx/pipeline/ScriptableRenderContext.h"

#include "engine/core/Transform.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/GpuCommands.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/scene/Camera.h"

#include <cmath>
#include <type_traits>

namespace eng {

namespace {

// Visitor with one overload per command type. std::visit needs a match for each alternative, so a
// command type added to the variant does not compile until it is handled here.
struct Replay {
    ScriptableRenderContext& context;

    void operator()(const command::BeginSample& c) {
        FrameReport::NoteSample(c.name);
        gpu::PushDebugGroup(c.name);
    }
    void operator()(const command::EndSample&) { gpu::PopDebugGroup(); }
    void operator()(const command::SetGlobalFloat& c) { Shader::SetGlobalFloat(c.id, c.value); }
    void operator()(const command::SetGlobalInt& c) { Shader::SetGlobalInt(c.id, c.value); }
    void operator()(const command::SetGlobalVector& c) { Shader::SetGlobalVector(c.id, c.value); }
    void operator()(const command::SetGlobalColor& c) { Shader::SetGlobalColor(c.id, c.value); }
    void operator()(const command::SetGlobalMatrix& c) { Shader::SetGlobalMatrix(c.id, c.value); }
    void operator()(const command::SetGlobalVectorArray& c) { Shader::SetGlobalVectorArray(c.id, c.values); }
    void operator()(const command::SetGlobalFloatArray& c) { Shader::SetGlobalFloatArray(c.id, c.values); }
    void operator()(const command::SetGlobalMatrixArray& c) { Shader::SetGlobalMatrixArray(c.id, c.values); }
    void operator()(const command::SetGlobalTexture& c) {
        // An identifier that resolves to no texture gets the default colour texture, so the global
        // is still overwritten and does not keep what an earlier pass bound.
        std::shared_ptr<Texture> texture = gpu::Resolve(c.texture);
        Shader::SetGlobalTexture(c.id, texture ? texture : RenderGraph::DefaultColorTexture());
    }
    void operator()(const command::SetKeyword& c) {
        if (c.enabled) {
            Shader::EnableKeyword(c.keyword);
        } else {
            Shader::DisableKeyword(c.keyword);
        }
    }
    void operator()(const command::SetRenderTarget& c) { gpu::SetRenderTarget(c); }
    void operator()(const command::SetViewport& c) { gpu::SetViewport(c.rect); }
    void operator()(const command::ClearRenderTarget& c) { gpu::Clear(c); }
    void operator()(const command::CopyTexture& c) { gpu::Copy(c); }
    void operator()(const command::DrawProcedural& c) { gpu::DrawProcedural(c); }
    void operator()(const command::DrawMesh& c) { gpu::DrawMesh(c); }
    void operator()(const command::DrawRendererList& c) { gpu::DrawRendererList(c); }
    void operator()(const command::SetViewProjectionMatrices& c) {
        ScriptableRenderContext::SetViewProjectionGlobals(c.view, c.projection);
    }
    void operator()(const command::SetGlobalDepthBias& c) { gpu::SetDepthBias(c.bias, c.slopeBias); }
};

void SetMatrix(const char* name, const Matrix4x4& m) {
    const int id = Shader::PropertyToID(name);
    Shader::SetGlobalMatrix(id, m);
}

void SetVector(const char* name, const Vector4& v) {
    const int id = Shader::PropertyToID(name);
    Shader::SetGlobalVector(id, v);
}

}  // namespace

void ScriptableRenderContext::ExecuteCommandBuffer(CommandBuffer& buffer) {
    ++executedBuffers_;
    Replay replay{*this};
    // Recorded order matters: a draw picks up the target, globals and keywords set by the commands
    // before it.
    for (const Command& command : buffer.commands()) std::visit(replay, command);
}

void ScriptableRenderContext::Submit() {
    // Every command already went to GL in ExecuteCommandBuffer; nothing is queued here.
}

CullingResults ScriptableRenderContext::Cull(const ScriptableCullingParameters& parameters) {
    return Culling::Cull(parameters);
}

Matrix4x4 ScriptableRenderContext::GetGPUProjectionMatrix(const Matrix4x4& projection,
                                                          bool /*renderIntoTexture*/) {
    return projection;
}

void ScriptableRenderContext::SetViewProjectionGlobals(const Matrix4x4& view, const Matrix4x4& projection) {
    // Matrices act on column vectors, so the view applies first and the projection second. The
    // inverse of this product takes clip space back to world space.
    const Matrix4x4 viewProjection = projection * view;
    SetMatrix("_MatrixV", view);
    SetMatrix("_MatrixP", projection);
    SetMatrix("_MatrixVP", viewProjection);
    SetMatrix("_MatrixInvV", view.inverse());
    SetMatrix("_MatrixInvP", projection.inverse());
    SetMatrix("_MatrixInvVP", viewProjection.inverse());
}

void ScriptableRenderContext::SetCurrentCamera(Camera* camera) {
    camera_ = camera;
    gpu::BeginCamera(camera);
}

void ScriptableRenderContext::SetupCameraProperties(Camera& camera) {
    camera_ = &camera;
    gpu::BeginCamera(&camera);
    const Matrix4x4 projection = GetGPUProjectionMatrix(camera.projectionMatrix(), true);
    SetViewProjectionGlobals(camera.worldToCameraMatrix(), projection);
    // Read from the transform, so a custom view matrix changes the matrix globals but not this
    // position.
    const Vector3 p = camera.transform()->position();
    SetVector("_WorldSpaceCameraPos", {p.x, p.y, p.z, 1.0f});
    const float n = camera.nearClipPlane;
    const float f = camera.farClipPlane;
    SetVector("_ProjectionParams", {1.0f, n, f, 1.0f / f});
    const float w = static_cast<float>(camera.pixelWidth());
    const float h = static_cast<float>(camera.pixelHeight());
    SetVector("_ScreenParams", {w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h});
    // Factors that linearise a perspective depth value d in 0..1. With near 0.3 and far 1000, x is
    // about -3332.33 and y about 3333.33, so 1 / (x * d + y) runs from 0.0003 (near / far) at d =
    // 0 to 1 at d = 1. The z and w entries, divided by far, give the distance in world units the
    // same way: 0.3 to 1000.
    const float zx = 1.0f - f / n;
    const float zy = f / n;
    SetVector("_ZBufferParams", {zx, zy, zx / f, zy / f});
    // The half extents of the projection actually used: a custom orthographic matrix (a pixel-art camera
    // sizes its own) holds them as 2 / width and 2 / height on its diagonal.
    const Matrix4x4 proj = camera.projectionMatrix();
    float halfHeight = camera.orthographicSize;
    float halfWidth = halfHeight * camera.aspect();
    if (camera.orthographic && proj.m[0] != 0.0f && proj.m[5] != 0.0f) {
        // Inverts 2 / width: a diagonal entry of 0.1 means a view 20 units wide, so the half width
        // is 10. The absolute value keeps the extent positive when the matrix mirrors an axis, and
        // the zero tests above prevent a division by zero.
        halfWidth = 1.0f / std::fabs(proj.m[0]);
        halfHeight = 1.0f / std::fabs(proj.m[5]);
    }
    // A perspective camera still publishes extents derived from orthographicSize, so w tells a
    // shader whether x and y apply.
    SetVector("_OrthoParams", {halfWidth, halfHeight, 0.0f, camera.orthographic ? 1.0f : 0.0f});
}

}  // namespace eng
