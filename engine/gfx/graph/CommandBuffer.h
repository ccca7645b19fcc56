#pragma once
// CommandBuffer: a named list of rendering commands, recorded now and replayed later, in strict order, when a
// render context executes it (global property and keyword changes take effect between the draws exactly where
// they were recorded). Executing does not clear the buffer. CommandBufferPool hands out reusable buffers.
//
// Without a device the replay still applies every global property and keyword change; draws, clears and
// copies are counted as skipped.

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/gfx/graph/RendererList.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector4.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {

class Material;
class Mesh;
class Texture;
enum class MeshTopology;

namespace command {
struct BeginSample {
    std::string name;
};
struct EndSample {
    std::string name;
};
struct SetGlobalFloat {
    int id;
    float value;
};
struct SetGlobalInt {
    int id;
    int value;
};
struct SetGlobalVector {
    int id;
    Vector4 value;
};
struct SetGlobalColor {
    int id;
    Color value;
};
struct SetGlobalMatrix {
    int id;
    Matrix4x4 value;
};
struct SetGlobalVectorArray {
    int id;
    std::vector<Vector4> values;
};
struct SetGlobalFloatArray {
    int id;
    std::vector<float> values;
};
struct SetGlobalMatrixArray {
    int id;
    std::vector<Matrix4x4> values;
};
// A null identifier sets the black texture.
struct SetGlobalTexture {
    int id;
    RenderTargetIdentifier texture;
};
struct SetKeyword {
    std::string keyword;
    bool enabled;
};
struct SetRenderTarget {
    std::vector<RenderTargetIdentifier> colors;
    RenderTargetIdentifier depth;
    std::vector<RenderBufferLoadAction> colorLoad;
    std::vector<RenderBufferStoreAction> colorStore;
    RenderBufferLoadAction depthLoad = RenderBufferLoadAction::Load;
    RenderBufferStoreAction depthStore = RenderBufferStoreAction::Store;
};
struct SetViewport {
    Rect rect;
};
struct ClearRenderTarget {
    bool clearDepth;
    bool clearColor;
    Color color;
    float depth;
};
struct CopyTexture {
    RenderTargetIdentifier source;
    RenderTargetIdentifier destination;
};
struct DrawProcedural {
    Matrix4x4 matrix;
    Material* material;
    int pass;
    MeshTopology topology;
    int vertexCount;
    int instanceCount;
    PropertySheet properties;
};
struct DrawMesh {
    Mesh* mesh;
    Matrix4x4 matrix;
    Material* material;
    int submesh;
    int pass;
    PropertySheet properties;
};
struct DrawRendererList {
    RendererList list;
};
struct SetViewProjectionMatrices {
    Matrix4x4 view;
    Matrix4x4 projection;
};
struct SetGlobalDepthBias {
    float bias;
    float slopeBias;
};
}  // namespace command

using Command =
    std::variant<command::BeginSample, command::EndSample, command::SetGlobalFloat, command::SetGlobalInt,
                 command::SetGlobalVector, command::SetGlobalColor, command::SetGlobalMatrix,
                 command::SetGlobalVectorArray, command::SetGlobalFloatArray, command::SetGlobalMatrixArray,
                 command::SetGlobalTexture, command::SetKeyword, command::SetRenderTarget,
                 command::SetViewport, command::ClearRenderTarget, command::CopyTexture,
                 command::DrawProcedural, command::DrawMesh, command::DrawRendererList,
                 command::SetViewProjectionMatrices, command::SetGlobalDepthBias>;

class CommandBuffer {
public:
    explicit CommandBuffer(std::string name_ = "Unnamed command buffer") : name(std::move(name_)) {}

    std::string name;

    void Clear() { commands_.clear(); }
    std::size_t commandCount() const { return commands_.size(); }
    const std::vector<Command>& commands() const { return commands_; }

    // Profiling: a GL debug group and a frame-report marker.
    void BeginSample(std::string_view sampleName) { Add(command::BeginSample{std::string(sampleName)}); }
    void EndSample(std::string_view sampleName) { Add(command::EndSample{std::string(sampleName)}); }

    // Global properties (the store of Shader::SetGlobal*), applied when the buffer runs.
    void SetGlobalFloat(int id, float value) { Add(command::SetGlobalFloat{id, value}); }
    void SetGlobalInt(int id, int value) { Add(command::SetGlobalInt{id, value}); }
    void SetGlobalInteger(int id, int value) { SetGlobalInt(id, value); }
    void SetGlobalVector(int id, const Vector4& value) { Add(command::SetGlobalVector{id, value}); }
    void SetGlobalColor(int id, const Color& value) { Add(command::SetGlobalColor{id, value}); }
    void SetGlobalMatrix(int id, const Matrix4x4& value) { Add(command::SetGlobalMatrix{id, value}); }
    void SetGlobalVectorArray(int id, std::span<const Vector4> values) {
        Add(command::SetGlobalVectorArray{id, {values.begin(), values.end()}});
    }
    void SetGlobalFloatArray(int id, std::span<const float> values) {
        Add(command::SetGlobalFloatArray{id, {values.begin(), values.end()}});
    }
    void SetGlobalMatrixArray(int id, std::span<const Matrix4x4> values) {
        Add(command::SetGlobalMatrixArray{id, {values.begin(), values.end()}});
    }
    void SetGlobalTexture(int id, RenderTargetIdentifier texture) {
        Add(command::SetGlobalTexture{id, std::move(texture)});
    }

    // Global keywords.
    void EnableShaderKeyword(std::string_view keyword) {
        Add(command::SetKeyword{std::string(keyword), true});
    }
    void DisableShaderKeyword(std::string_view keyword) {
        Add(command::SetKeyword{std::string(keyword), false});
    }
    void SetKeyword(std::string_view keyword, bool enabled) {
        Add(command::SetKeyword{std::string(keyword), enabled});
    }

    // Render targets: one colour target (with its own depth buffer when it has one), up to eight colour
    // targets plus a depth target, or a depth target alone (colors empty). Viewport resets to the whole
    // target.
    void SetRenderTarget(RenderTargetIdentifier color,
                         RenderBufferLoadAction load = RenderBufferLoadAction::Load,
                         RenderBufferStoreAction store = RenderBufferStoreAction::Store);
    void SetRenderTarget(RenderTargetIdentifier color, RenderTargetIdentifier depth,
                         RenderBufferLoadAction load = RenderBufferLoadAction::Load,
                         RenderBufferStoreAction store = RenderBufferStoreAction::Store);
    void SetRenderTarget(std::span<const RenderTargetIdentifier> colors, RenderTargetIdentifier depth,
                         std::span<const RenderBufferLoadAction> colorLoad = {},
                         std::span<const RenderBufferStoreAction> colorStore = {});
    void SetViewport(const Rect& pixelRect) { Add(command::SetViewport{pixelRect}); }
    void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& color, float depth = 1.0f) {
        Add(command::ClearRenderTarget{clearDepth, clearColor, color, depth});
    }

    // An exact copy between textures of the same size and format (colour or depth).
    void CopyTexture(RenderTargetIdentifier source, RenderTargetIdentifier destination) {
        Add(command::CopyTexture{std::move(source), std::move(destination)});
    }

    // Geometry. The material (and mesh) must stay alive until the buffer has run. `properties` override the
    // material's values for this draw only (copied now).
    void DrawProcedural(const Matrix4x4& matrix, Material& material, int shaderPass, MeshTopology topology,
                        int vertexCount, int instanceCount = 1, const PropertySheet* properties = nullptr);
    // Every pass of the material's shader when shaderPass is -1.
    void DrawMesh(Mesh& mesh, const Matrix4x4& matrix, Material& material, int submeshIndex = 0,
                  int shaderPass = -1, const PropertySheet* properties = nullptr);
    void DrawRendererList(const RendererList& list) { Add(command::DrawRendererList{list}); }

    // Camera matrices for the draws that follow ("_MatrixV", "_MatrixP" and their products).
    void SetViewProjectionMatrices(const Matrix4x4& view, const Matrix4x4& projection) {
        Add(command::SetViewProjectionMatrices{view, projection});
    }
    // Depth bias (constant, slope) for the draws that follow.
    void SetGlobalDepthBias(float bias, float slopeBias) {
        Add(command::SetGlobalDepthBias{bias, slopeBias});
    }

private:
    void Add(Command command) { commands_.push_back(std::move(command)); }
    std::vector<Command> commands_;
};

// Reusable command buffers. Get hands out a cleared, named buffer; Release gives it back (cleared).
class CommandBufferPool {
public:
    static CommandBuffer* Get(std::string_view name = "");
    static void Release(CommandBuffer* buffer);
    // Buffers handed out and not yet released (tests check that frames give theirs back).
    static int activeCount();
};

}  // namespace eng
