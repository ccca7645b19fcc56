#pragma once
// The geometry passes: the visible renderers whose shaders have an unlit or lit pass, drawn into the colour
// and depth buffers in one of five kinds (all opaque; the occluding, occluded and non-occluding thirds of an
// occlusion split; transparent). The occluded kind draws with the settings' override material against a copy
// of the occluders' depth; the transparent kind first copies colour and depth for the shaders to read.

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
struct ShadowTextures;
class RenderSettings;

class GeometryPass {
public:
    enum class PassType {
        Opaque = 0,
        OpaqueOccluding = 1,
        Occluded = 2,
        OpaqueNonOccluding = 3,
        Transparent = 4
    };

    static const eng::ProfilingSampler& _OpaqueSampler();
    static const eng::ProfilingSampler& _OpaqueOccludingSampler();
    static const eng::ProfilingSampler& _OpaqueNonOccludingSampler();
    static const eng::ProfilingSampler& _OccludedSampler();
    static const eng::ProfilingSampler& _TransparentSampler();
    static const std::vector<std::string>& _ShaderTagIds();
    static const std::vector<std::string>& _PreviewShaderTagIds();

    // Throws std::out_of_range naming "type" for a type outside 0-4; the builder is finished either way.
    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const eng::CullingResults& culling,
                       const RenderSettings& settings, const CameraRendererTextures& textures,
                       const ShadowTextures& shadowTextures, PassType type);
    void Render(eng::RenderGraphContext& context);

    eng::RendererList _list;
    PassType _type = PassType::Opaque;
    eng::TextureHandle _colorBuffer;
    eng::TextureHandle _depthBuffer;
    eng::TextureHandle _colorCopy;
    eng::TextureHandle _depthCopy;
    eng::TextureHandle _prePassDepthCopy;
};

}  // namespace vantrel
