#pragma once
// The per-camera renderer of the Vantrel pipeline: resolves one camera's settings, evaluates its volumes,
// runs the global data step and the debug switch, culls, and records the camera's render-graph passes in
// their fixed order, then executes them. One instance serves every camera of every frame.

#include "render/pipeline/DebugDraw.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/post/PostFXStack.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Camera;
class CullingResults;
class Material;
class RenderGraph;
class ScriptableRenderContext;
class Shader;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
struct PipelineRenderSettings;
class RenderSettings;

class CameraRenderer {
public:
    // Declared in this order; the shaders interpret the values (12 is unused).
    enum class DrawMode {
        Shaded = 0,
        SurfaceNormals = 1,
        SurfaceVertexNormals = 2,
        SurfaceSegmentNormals = 7,
        SurfaceSegmentLines = 5,
        SurfaceOutlines = 6,
        BufferNormalSegmentRGB = 3,
        BufferNormalSegmentA = 4,
        BufferRenderingLayerMask = 9,
        BufferDecal = 8,
        BufferLinesVertexColor = 10,
        BufferLinesDoubleClip = 11,
        Whitebox = 13,
    };

    // The debug draw mode chosen for scene views (and for cameras that ask for it).
    static DrawMode sceneDrawMode;

    // Test seam: called while a camera's passes are recorded, after the setup pass (tests record probe passes
    // here, or throw to exercise the error path).
    using RecordHook = std::function<void(eng::RenderGraph&, eng::Camera&, const eng::CullingResults&,
                                          const RenderSettings&, const CameraRendererTextures&)>;
    static RecordHook recordHookForTests;

    CameraRenderer(std::shared_ptr<eng::Shader> cameraRendererShader,
                   std::shared_ptr<eng::Shader> postFXStackShader);
    ~CameraRenderer();
    CameraRenderer(const CameraRenderer&) = delete;
    CameraRenderer& operator=(const CameraRenderer&) = delete;

    void Render(eng::RenderGraph& renderGraph, eng::ScriptableRenderContext& context, eng::Camera* camera,
                const PipelineRenderSettings* pipelineSettings);
    // Destroys the copy material.
    void Dispose();

    const std::shared_ptr<eng::Material>& material() const { return _material; }
    PixelArt& pixelArt() { return _pixelArt; }
    DebugDraw& debugDraw() { return _debugDraw; }
    const std::shared_ptr<eng::Shader>& postFXStackShader() const { return _postFXStackShader; }
    PostFXStack& postFXStack() { return _postFXStack; }

private:
    void RecordPasses(eng::RenderGraph& renderGraph, eng::Camera& camera,
                      const eng::CullingResults& cullingResults, const RenderSettings& settings);
    std::shared_ptr<eng::Material> _material;
    PixelArt _pixelArt;
    std::shared_ptr<eng::Shader> _postFXStackShader;
    PostFXStack _postFXStack;
    DebugDraw _debugDraw;
};

}  // namespace vantrel
