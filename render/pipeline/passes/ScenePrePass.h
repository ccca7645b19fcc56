#pragma once
// The water, decal segment, decal and line pre-passes: one pass class, parameterised by what each kind draws
// and publishes. Each draws the renderers whose shaders carry its pass tag into one colour buffer with a
// depth buffer bound, then points its global texture(s) at what it drew and switches its keyword on (the
// water pass marks the water depth as valid instead). The opaque pre-pass, with two colour targets and a
// depth copy, is its own class.
//
//   ScenePrePass::Record(ScenePrePass::Water(), graph, camera, culling, mask, textures);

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
struct ShaderIDs;

class ScenePrePass {
public:
    using TextureField = eng::TextureHandle CameraRendererTextures::*;
    using GlobalId = int ShaderIDs::*;

    // What one kind of pre-pass draws, reads and publishes. The four kinds are made once and live for the
    // program.
    struct Kind {
        eng::ProfilingSampler sampler;  // its name is the graph pass's name
        std::vector<std::string> shaderTagIds;
        bool transparent = false;  // sorting and queue range: transparent, else opaque
        TextureField color = nullptr;
        TextureField depth = nullptr;
        std::vector<TextureField> reads;  // read by the shaders while drawing
        GlobalId colorGlobal = nullptr;
        GlobalId depthGlobal = nullptr;  // none when null
        const char* keyword = nullptr;   // none when null
        bool marksWaterDepthValid = false;
    };
    // "Water Pre-Pass": transparent renderers into the water colour and depth buffers.
    static const Kind& Water();
    // "Decal Segment Pre-Pass": over the opaque pre-pass's normals, with its depth.
    static const Kind& DecalSegment();
    // "Decal Pre-Pass": into the decal buffer, with the pre-pass depth; reads the water depth.
    static const Kind& Decal();
    // "Line Pre-Pass": into the line buffer, with the pre-pass depth.
    static const Kind& Line();

    static void Record(const Kind& kind, eng::RenderGraph& renderGraph, eng::Camera& camera,
                       const eng::CullingResults& culling, int renderingLayerMask,
                       const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    const Kind* _kind = nullptr;
    eng::RendererList _list;
    eng::TextureHandle _colorBuffer;
    eng::TextureHandle _depthBuffer;
};

}  // namespace vantrel
