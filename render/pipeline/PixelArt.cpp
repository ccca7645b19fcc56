#include "render/pipeline/PixelArt.h"

#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/ShaderIDs.h"
#include "render/pipeline/Snapping.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace vantrel {

std::shared_ptr<eng::Material> PixelArt::skyboxMaterial;

void PixelArt::BeforeRender(eng::ScriptableRenderContext& context, eng::Camera& camera,
                            const RenderSettings& settings, VantrelAdditionalCameraData* cameraData) {
    _camera = &camera;
    _additionalCameraData = cameraData;
    _renderSettings = &settings;
    _buffer.BeginSample(BufferName);
    SetPixelArtData();
    ProcessSnappers();
    _buffer.EndSample(BufferName);
    context.ExecuteCommandBuffer(_buffer);
    _buffer.Clear();
}

void PixelArt::SetPixelArtData() {
    const ShaderIDs& ids = ShaderIDs::Get();
    if (!_additionalCameraData) {
        _buffer.SetGlobalVector(ids.PixelSize, {1.0f, 1.0f, 1.0f, 1.0f});
        _buffer.SetGlobalVector(ids.PixelOffset, {0.0f, 0.0f, 0.0f, 0.0f});
        return;
    }
    const VantrelAdditionalCameraData& data = *_additionalCameraData;
    const CameraSnapInput input = Snapping::GetSnapInput(*_camera, data);
    const float upp = data.unitsPerPixel();
    const float ratio = data.pixelRatio();
    _buffer.SetGlobalVector(ids.PixelSize, {1.0f / upp, upp, 1.0f / ratio, ratio});
    const eng::Vector2 offset = data.pixelOffsetFromWorldOrigin();
    _buffer.SetGlobalVector(ids.PixelOffset, {offset.x, offset.y, 0.0f, 0.0f});
    _buffer.SetGlobalMatrix(ids.PixelSnapMatrix, input.rotationMatrix);
    _buffer.SetGlobalMatrix(ids.PixelSnapMatrixI, input.rotationMatrixInverted);
}

void PixelArt::ProcessSnappers() {
    _snappingAllowed =
        _additionalCameraData != nullptr && _renderSettings->allowSnapping && _camera->orthographic;
    _snapSettings = _renderSettings->defaultSnapSettings;
    if (_snappingAllowed) Snapping::SnapAllSnappers(_snapSettings, *_additionalCameraData, *_camera);
}

void PixelArt::AfterRender() {
    if (!_snappingAllowed || !_additionalCameraData) return;
    Snapping::UnsnapAllSnappers(_snapSettings, *_additionalCameraData);
    _snappingAllowed = false;
}

}  // namespace vantrel
