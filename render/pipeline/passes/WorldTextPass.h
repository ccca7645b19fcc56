#pragma once
// World text: the camera's visible TextMesh3D labels, stamped into a pixel overlay of the buffer's size
// (render/pipeline/WorldText.h) while the pass is recorded, drawn over the colour buffer after the
// transparent geometry, so the labels go through the post effects and the upscale like every other pixel.
// Nothing is recorded when no label shows.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"

#include <memory>

namespace eng {
class Camera;
class Material;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
class RenderSettings;
class WorldText;

class WorldTextPass {
public:
    // The shader that lays the overlay over the colour buffer.
    static constexpr const char* kShaderName = "Hidden/Vantrel/World Text";
    static const eng::ProfilingSampler& _Sampler();

    // The labels are gathered and stamped here, on the CPU; the pass only draws the overlay.
    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const RenderSettings& settings,
                       const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    // The overlay and its font cache, shared by every camera (each camera's passes run before the next
    // camera records); freed with the pipeline.
    static WorldText& Shared();
    static void ReleaseShared();

    std::shared_ptr<eng::Material> _material;
};

}  // namespace vantrel
