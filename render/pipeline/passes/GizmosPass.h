#pragma once
// Passes kept for the editor's views: gizmos and the look of renderers whose shaders the pipeline does not
// support. The player has no editor views, so they record nothing.

namespace eng {
class Camera;
class CullingResults;
class RenderGraph;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
class RenderSettings;

class GizmosPass {
public:
    static void Record(eng::RenderGraph&, eng::Camera&, const CameraRendererTextures&) {}
};

class VantrelGizmosPass {
public:
    static void Record(eng::RenderGraph&, eng::Camera&, const eng::CullingResults&, const RenderSettings&,
                       const CameraRendererTextures&) {}
};

class UnsupportedShadersPass {
public:
    static void Record(eng::RenderGraph&, eng::Camera&, const eng::CullingResults&) {}
};

}  // namespace vantrel
