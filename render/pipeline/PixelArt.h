#pragma once
// The global shader data step that runs for every camera before it is culled: the camera's pixel grid
// globals and the snapping of the registered snappers onto that grid (undone by AfterRender). The palette,
// environment and water globals join this step with the environment data work.

#include "engine/gfx/graph/CommandBuffer.h"

#include <memory>

namespace eng {
class Camera;
class Material;
class ScriptableRenderContext;
}  // namespace eng

namespace vantrel {

class RenderSettings;
class VantrelAdditionalCameraData;

class PixelArt {
public:
    static constexpr const char* BufferName = "Pixel Art";

    // The material the skybox pass draws (the environment sky unless a sky override is in effect).
    static std::shared_ptr<eng::Material> skyboxMaterial;

    // Publishes the pixel-grid globals and snaps the snappers (orthographic cameras with camera data whose
    // resolved settings allow snapping); the buffer runs at once.
    void BeforeRender(eng::ScriptableRenderContext& context, eng::Camera& camera,
                      const RenderSettings& settings, VantrelAdditionalCameraData* cameraData);
    // Puts the snappers back when snapping ran for the current camera. Safe to call twice.
    void AfterRender();

    bool snappingAllowed() const { return _snappingAllowed; }

private:
    void SetPixelArtData();
    void ProcessSnappers();

    eng::CommandBuffer _buffer{BufferName};
    eng::Camera* _camera = nullptr;
    VantrelAdditionalCameraData* _additionalCameraData = nullptr;
    const RenderSettings* _renderSettings = nullptr;
    std::shared_ptr<class PixelArtSnapSettings> _snapSettings;
    bool _snappingAllowed = false;
};

}  // namespace vantrel
