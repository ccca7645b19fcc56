#pragma once
// The setup pass, recorded first for every rendered camera: creates the camera textures at the camera buffer
// size and, when it runs, publishes the camera's matrices and buffer size and switches the pre-pass keywords
// off for the camera.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/math/VectorInt.h"
#include "render/pipeline/CameraRendererTextures.h"

namespace eng {
class Camera;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

class RenderSettings;

class SetupPass {
public:
    static const eng::ProfilingSampler& _Sampler();
    // "_CameraBufferSize".
    static int AttachmentSizeId();

    static CameraRendererTextures Record(eng::RenderGraph& renderGraph, eng::Camera& camera,
                                         const RenderSettings& settings);
    void Render(eng::RenderGraphContext& context);

    eng::Camera* _camera = nullptr;
    eng::Vector2Int _bufferSize;
};

}  // namespace vantrel
