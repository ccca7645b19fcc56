#pragma once
// The settings one camera renders with in one frame, resolved from the pipeline settings, the camera and its
// camera data. Built afresh for every camera of every frame and handed to every pass.

#include "engine/gfx/ShaderSource.h"
#include "engine/math/VectorInt.h"
#include "render/pipeline/CameraRenderSettings.h"
#include "render/pipeline/CameraRenderer.h"
#include "render/pipeline/PipelineRenderSettings.h"

#include <cstdint>
#include <memory>

namespace eng {
class Camera;
class Mesh;
class Material;
}  // namespace eng

namespace vantrel {

class ColorPalette;
class PixelArtSnapSettings;
class ShadowSettings;
class VantrelAdditionalCameraData;

class RenderSettings {
public:
    // Stands in for cameras without camera data; shared, so a change applies to all of them.
    static CameraRenderSettings DefaultCameraRenderSettings;

    // Throws std::invalid_argument naming "pipelineSettings" when they are missing (tested first), or
    // "camera" when the camera is missing or destroyed.
    static RenderSettings Create(const PipelineRenderSettings* pipelineSettings, eng::Camera* camera,
                                 VantrelAdditionalCameraData* cameraData);

    // The camera data's render resolution when there is camera data, else the camera's pixel size.
    eng::Vector2Int GetCameraBufferSize() const;

    std::shared_ptr<eng::Mesh> skyboxMesh;
    bool renderLinePrePass = false;
    bool renderOpaquePrePass = false;
    bool renderWater = false;
    bool renderDecals = false;
    bool renderShadows = false;
    std::shared_ptr<ShadowSettings> shadowSettings;
    std::shared_ptr<ColorPalette> colorPalette;
    bool allowHDR = false;
    eng::Vector2Int cameraBufferSize;
    bool allowSnapping = false;
    std::shared_ptr<PixelArtSnapSettings> defaultSnapSettings;
    float upscaleSmoothness = 0.0f;
    ColorLUTResolution colorLUTResolution = ColorLUTResolution::_64;
    eng::BlendFactor sourceBlend = eng::BlendFactor::One;
    eng::BlendFactor destinationBlend = eng::BlendFactor::Zero;
    CameraRenderer::DrawMode drawMode = CameraRenderer::DrawMode::Shaded;
    int renderingLayerMask = -1;
    bool maskLights = false;
    bool useLightsPerObject = false;
    uint32_t occludingLayers = 0;
    uint32_t occludedLayers = 0;
    std::shared_ptr<eng::Material> occludedObjectsMaterial;
    bool renderOccludedGeometry = false;
    bool doPostProcessing = false;
    bool renderCameraTargetDepth = false;

    // The inputs it was built from (valid for the camera's frame).
    const PipelineRenderSettings* pipelineSettings() const { return pipelineSettings_; }
    eng::Camera* camera() const { return camera_; }
    VantrelAdditionalCameraData* cameraData() const { return cameraData_; }

private:
    RenderSettings() = default;
    void Build();

    const PipelineRenderSettings* pipelineSettings_ = nullptr;
    eng::Camera* camera_ = nullptr;
    VantrelAdditionalCameraData* cameraData_ = nullptr;
};

}  // namespace vantrel
