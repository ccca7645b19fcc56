#include "render/pipeline/RenderSettings.h"

#include "engine/core/Ref.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <stdexcept>

namespace vantrel {

CameraRenderSettings RenderSettings::DefaultCameraRenderSettings;

RenderSettings RenderSettings::Create(const PipelineRenderSettings* pipelineSettings, eng::Camera* camera,
                                      VantrelAdditionalCameraData* cameraData) {
    if (!pipelineSettings)
        throw std::invalid_argument("Value cannot be null. (Parameter 'pipelineSettings')");
    if (!camera || !eng::Ref<eng::Camera>(camera).alive() || camera->IsDestroyPending()) {
        throw std::invalid_argument("Value cannot be null. (Parameter 'camera')");
    }
    RenderSettings settings;
    settings.pipelineSettings_ = pipelineSettings;
    settings.camera_ = camera;
    settings.cameraData_ = cameraData;
    settings.Build();
    return settings;
}

eng::Vector2Int RenderSettings::GetCameraBufferSize() const {
    if (cameraData_) return cameraData_->renderResolution();
    return {camera_->pixelWidth(), camera_->pixelHeight()};
}

void RenderSettings::Build() {
    const CameraRenderSettings& c = cameraData_ ? cameraData_->renderSettings : DefaultCameraRenderSettings;
    const PipelineRenderSettings& p = *pipelineSettings_;
    const eng::CameraType kind = camera_->cameraType;

    skyboxMesh = p.skyboxMesh;
    renderLinePrePass = p.allowLinePrePass && c.renderLinePrePass;
    renderOpaquePrePass = p.allowOpaquePrePass && c.renderOpaquePrePass;
    renderWater = c.renderWaterPrePass;
    // Decals are drawn over the opaque pre-pass's normals and depth, so they need it.
    renderDecals = p.allowDecals && c.renderDecals && renderOpaquePrePass;
    if (kind == eng::CameraType::Reflection) {
        renderDecals = false;
        renderLinePrePass = false;
        renderOpaquePrePass = false;
    }
    colorPalette = p.colorPalette;
    allowHDR = p.allowHDR && camera_->allowHDR;
    allowSnapping = p.allowSnapping && cameraData_ != nullptr && cameraData_->allowSnapping;
    defaultSnapSettings = p.defaultSnapSettings;
    upscaleSmoothness = p.upscaleSmoothness;
    colorLUTResolution = p.colorLUTResolution;
    useLightsPerObject = p.useLightsPerObject;
    sourceBlend = c.sourceBlend;
    destinationBlend = c.destinationBlend;
    renderingLayerMask = c.renderingLayerMask;
    maskLights = c.maskLights;
    shadowSettings = c.shadowSettingsOverride ? c.shadowSettingsOverride : p.defaultShadowSettings;
    renderShadows = shadowSettings != nullptr && shadowSettings->enable;
    drawMode = (kind == eng::CameraType::SceneView || c.useSceneDebugDrawMode)
                   ? CameraRenderer::sceneDrawMode
                   : CameraRenderer::DrawMode::Shaded;
    occludingLayers = p.occludingLayers;
    occludedLayers = p.occludedLayers;
    occludedObjectsMaterial = p.occludedObjectsMaterial;
    renderOccludedGeometry = occludingLayers != 0 && occludedLayers != 0 &&
                             occludedObjectsMaterial != nullptr && kind != eng::CameraType::Preview;
    cameraBufferSize = GetCameraBufferSize();
    // The scene depth reaches the camera target only where it can be read afterwards: a target texture with
    // a depth buffer. Nothing reads the screen's depth after the pipeline (the upscale, later cameras and the
    // UI draw without a depth test), and a target texture without one has nowhere to keep it, so writing it
    // would only cost a full-resolution pass.
    renderCameraTargetDepth = camera_->targetTexture && camera_->targetTexture->depthBufferBits() > 0;
    doPostProcessing = drawMode == CameraRenderer::DrawMode::Shaded;
}

}  // namespace vantrel
