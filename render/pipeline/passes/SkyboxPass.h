#pragma once
// The sky: the settings' sky mesh drawn with the sky material around the camera, scaled far out, into the
// colour and depth buffers that the opaque geometry bound, so it fills only what the depth test leaves.
// Recorded only for non-preview cameras that clear to the sky and when both mesh and material exist.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"

#include <memory>

namespace eng {
class Camera;
class Material;
class Mesh;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
class RenderSettings;

class SkyboxPass {
public:
    static constexpr float kScale = 1500.0f;
    static const eng::ProfilingSampler& _Sampler();

    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const RenderSettings& settings,
                       const CameraRendererTextures& textures,
                       const std::shared_ptr<eng::Material>& material);
    void Render(eng::RenderGraphContext& context);

    eng::Camera* _camera = nullptr;
    std::shared_ptr<eng::Mesh> _mesh;
    std::shared_ptr<eng::Material> _material;
};

}  // namespace vantrel
