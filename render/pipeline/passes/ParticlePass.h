#pragma once
// The particle pass: the live particles of every visible particle renderer, drawn into the colour and depth
// buffers after the transparent geometry, renderers back to front and each renderer's billboards back to
// front. Billboards face the camera, or lie flat on the water; mesh particles draw their mesh once each.
// Every particle's centre sits on the camera's pixel grid (as snapped objects do), so particles step by whole
// art pixels and never shimmer against the scenery around them. The geometry is built on the CPU when the
// pass is recorded, into meshes the pass keeps and reuses from camera to camera.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/math/Matrix4x4.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Camera;
class CullingResults;
class Material;
class Mesh;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
class RenderSettings;

class ParticlePass {
public:
    static const eng::ProfilingSampler& _Sampler();
    // The pass tags a particle material is drawn with (the geometry passes' own).
    static const std::vector<std::string>& _ShaderTagIds();

    static void Record(eng::RenderGraph& renderGraph, eng::Camera& camera, const eng::CullingResults& culling,
                       const RenderSettings& settings, const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    // One draw: a mesh with a matrix through one pass of a material.
    struct Draw {
        eng::Mesh* mesh = nullptr;
        eng::Matrix4x4 matrix;
        eng::Material* material = nullptr;
        int pass = 0;
    };
    std::vector<Draw> _draws;
    eng::TextureHandle _colorBuffer;
    eng::TextureHandle _depthBuffer;

    // Billboard meshes made so far (reused by every later recording), and one of them (tests read both).
    static std::size_t pooledMeshCount();
    static const eng::Mesh* pooledMesh(std::size_t index);
    // Frees the pooled meshes (when the pipeline is disposed, before its device goes).
    static void ReleasePooledMeshes();
    // Builds the particles' geometry even without a graphics device, for tests that read the pooled meshes
    // on a machine without one (off by default: without a device nothing draws it).
    static inline bool buildWithoutDevice = false;
};

}  // namespace vantrel
