/*
 * Gathers and stamps a camera's labels on the CPU, then draws the resulting overlay with a single
 * triangle. Record does the stamping and returns before adding a pass if there is nothing to draw.
 * The overlay and its material live in two static slots that outlast the graph, until
 * ReleaseShared empties them.
 */
#include "render/pipeline/passes/WorldTextPass.h"

#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Matrix4x4.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/WorldText.h"

namespace vantrel {
namespace {

std::unique_ptr<WorldText>& SharedSlot() {
    static std::unique_ptr<WorldText> shared;
    return shared;
}

std::shared_ptr<eng::Material>& MaterialSlot() {
    static std::shared_ptr<eng::Material> material;
    return material;
}

}  // namespace

const eng::ProfilingSampler& WorldTextPass::_Sampler() {
    static const eng::ProfilingSampler sampler("World Text");
    return sampler;
}

WorldText& WorldTextPass::Shared() {
    if (!SharedSlot()) SharedSlot() = std::make_unique<WorldText>();
    return *SharedSlot();
}

// References obtained from Shared() dangle after this call. The next Shared() builds a new
// WorldText, and the next Record that has labels looks the shader up again.
void WorldTextPass::ReleaseShared() {
    SharedSlot().reset();
    MaterialSlot().reset();
}

void WorldTextPass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const RenderSettings& settings,
                           const CameraRendererTextures& textures) {
    const eng::Vector2Int size = settings.cameraBufferSize;
    if (size.x <= 0 || size.y <= 0) return;
    WorldText& text = Shared();
    const eng::Matrix4x4 viewProjection = camera.projectionMatrix() * camera.worldToCameraMatrix();
    const std::vector<WorldText::Label> labels = WorldText::Collect(camera, viewProjection, size);
    // Stamp is not called for an empty list, and labels that stamp nothing also end the recording
    // here.
    if (labels.empty() || text.Stamp(labels, size) == 0) return;
    std::shared_ptr<eng::Material>& material = MaterialSlot();
    if (!material) {
        std::shared_ptr<eng::Shader> shader = eng::Shader::Find(kShaderName);
        // The slot stays empty when the shader is not found, so the next recording tries again.
        if (!shader) return;
        material = std::make_shared<eng::Material>(shader);
        material->name = "World Text";
    }
    // Set on each recording, so the material follows whatever texture overlay() returns now.
    material->SetTexture("_WorldTextTexture", text.overlay());

    auto builder = renderGraph.AddRenderPass<WorldTextPass>(_Sampler().name, &_Sampler());
    WorldTextPass& pass = builder.Data();
    pass._material = material;
    builder.ReadWriteTexture(textures.colorBuffer);
    builder.AllowPassCulling(false);
    builder.SetRenderFunc(&WorldTextPass::Render);
}

// Sets no target of its own: the triangle lands in the one bound when the pass runs.
void WorldTextPass::Render(eng::RenderGraphContext& context) {
    context.cmd.DrawProcedural(eng::Matrix4x4::identity(), *_material, 0, eng::MeshTopology::Triangles, 3);
    context.renderContext.ExecuteCommandBuffer(context.cmd);
    context.cmd.Clear();
}

}  // namespace vantrel
