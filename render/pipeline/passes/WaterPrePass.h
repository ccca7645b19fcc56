#pragma once
// The water pre-pass: draws the "VantrelWaterPrePass" passes of transparent renderers into the water colour
// and depth buffers and publishes both, marking the water depth as valid for the camera.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/gfx/graph/RendererList.h"

#include <string>
#include <vector>

namespace eng {
class Camera;
class CullingResults;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;

class WaterPrePass {
public:
    static const eng::ProfilingSampler& _Sampler();
    static const std::vector<std::string>& _ShaderTagIds();

    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const eng::CullingResults& culling,
                       int renderingLayerMask, const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    eng::RendererList _list;
    eng::TextureHandle _waterColorBuffer;
    eng::TextureHandle _waterDepthBuffer;
};

}  // namespace vantrel
