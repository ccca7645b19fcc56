/*
 * Draws the sky mesh centred on the camera, for cameras that clear to the sky. Record returns
 * without adding a pass when a condition fails; otherwise it stores what Render needs. Render sets
 * no target of its own, so it relies on the colour and depth buffers still being bound by the pass
 * before it.
 */
#include "render/pipeline/passes/SkyboxPass.h"

#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Quaternion.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"

namespace vantrel {

const eng::ProfilingSampler& SkyboxPass::_Sampler() {
    static const eng::ProfilingSampler sampler("Skybox");
    return sampler;
}

void SkyboxPass::Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const RenderSettings& settings,
                        const CameraRendererTextures& textures,
                        const std::shared_ptr<eng::Material>& material) {
    if (camera.clearFlags != eng::CameraClearFlags::Skybox || camera.cameraType == eng::CameraType::Preview ||
        !material || !settings.skyboxMesh)
        return;
    auto builder = renderGraph.AddRenderPass<SkyboxPass>(_Sampler().name, &_Sampler());
    SkyboxPass& pass = builder.Data();
    pass._camera = &camera;
    // Shared ownership keeps the mesh and material alive until the graph runs Render.
    pass._mesh = settings.skyboxMesh;
    pass._material = material;
    builder.ReadWriteTexture(textures.colorBuffer);
    builder.ReadTexture(textures.depthBuffer);
    builder.SetRenderFunc(&SkyboxPass::Render);
}

void SkyboxPass::Render(eng::RenderGraphContext& context) {
    // Following the position removes parallax, while the identity rotation keeps the sky fixed to
    // the world as the camera turns.
    const eng::Vector3 position = _camera->transform()->position();
    const eng::Matrix4x4 matrix =
        eng::Matrix4x4::TRS(position, eng::Quaternion::identity(), eng::Vector3(kScale, kScale, kScale));
    // Submesh 0, with -1 for every pass of the material.
    context.cmd.DrawMesh(*_mesh, matrix, *_material, 0, -1);
    context.renderContext.ExecuteCommandBuffer(context.cmd);
    context.cmd.Clear();
}

}  // namespace vantrel
