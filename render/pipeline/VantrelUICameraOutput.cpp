/*
 * Routes a camera's picture into a UI image through a texture that follows the image's size.
 * LateUpdate measures the rectangle, makes the texture match, hands it to camera and image, then
 * syncs the zoom and recomputes the camera's viewport. OnDisable undoes the hand-over before it
 * drops the texture.
 */
#include "render/pipeline/VantrelUICameraOutput.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <fmt/format.h>

#include <cmath>

namespace vantrel {
namespace {

// Nearest integer, halves to the even one (640.5 -> 640, 641.5 -> 642).
int RoundHalfEven(float x) {
    // nearbyint follows the current floating-point rounding mode; ties go to even under the
    // default one.
    return static_cast<int>(std::nearbyint(x));
}

}  // namespace

// The texture and the cached rectangle and image are left out on purpose: a copy finds its own
// components and creates its own texture, so two outputs never draw into one target.
VantrelUICameraOutput::VantrelUICameraOutput(const VantrelUICameraOutput& other)
    : eng::Behaviour(other),
      renderCamera(other.renderCamera),
      canvasScaler(other.canvasScaler),
      applyActiveStateToRenderCamera(other.applyActiveStateToRenderCamera),
      syncCamera(other.syncCamera),
      setRenderZoomToSyncPixelRatio(other.setRenderZoomToSyncPixelRatio) {}

void VantrelUICameraOutput::ReleaseTexture() {
    if (_texture) _texture->Release();
    _texture.reset();
}

// Keeps the texture while it is created and matches _rectSize exactly. Otherwise the old one is
// released first, so a zero or negative size ends with no texture at all.
void VantrelUICameraOutput::ValidateTexture() {
    if (_texture && _texture->IsCreated() && _texture->width() == _rectSize.x &&
        _texture->height() == _rectSize.y)
        return;
    ReleaseTexture();
    if (_rectSize.x <= 0 || _rectSize.y <= 0) return;
    eng::RenderTextureDescriptor desc(_rectSize.x, _rectSize.y, eng::GraphicsFormat::R16G16B16A16_SFloat, 24);
    _texture = std::make_shared<eng::RenderTexture>(desc);
    _texture->name = "UI Camera Output";
    _texture->filterMode = eng::FilterMode::Point;
    _texture->Create();
    eng::Log::Info(fmt::format("UI camera output texture: {} x {}", _rectSize.x, _rectSize.y), gameObject());
}

void VantrelUICameraOutput::LateUpdate() {
    if (!_rect.get()) _rect = GetComponent<eng::RectTransform>();
    if (!_image.get()) _image = GetComponent<eng::RawImage>();
    // 1-2: the rectangle's size in screen pixels.
    const eng::CanvasScaler* scaler = canvasScaler.get();
    const float scale = scaler ? scaler->scaleFactor() : 1.0f;
    const eng::Rect r = _rect.get() ? _rect->rect() : eng::Rect{};
    // With a scale factor of 4 and a width of 160.125 units the product is 640.5, which gives 640
    // pixels. Without a scaler the scale is 1; without a rectangle the default rect is measured.
    _rectSize = {RoundHalfEven(scale * r.width), RoundHalfEven(scale * r.height)};
    // 3: a texture of exactly that size.
    ValidateTexture();
    const bool created = _texture && _texture->IsCreated();
    // 4: the render camera draws into it, else to the screen.
    if (VantrelAdditionalCameraData* data = renderCamera.get()) {
        if (eng::Camera* camera = data->cam()) camera->targetTexture = created ? _texture : nullptr;
    }
    // 5: the image shows it.
    if (eng::RawImage* image = _image.get()) image->texture = created ? _texture : nullptr;
    // 6-7: zoom and pixels per unit follow the sync camera.
    VantrelAdditionalCameraData* render = renderCamera.get();
    VantrelAdditionalCameraData* sync = syncCamera.get();
    // For example, an image zoom of 1 and a pixel ratio of 6 give a render zoom of 6. This needs
    // the flag, whereas pixels per unit follow whenever a sync camera is set.
    if (render && sync && setRenderZoomToSyncPixelRatio)
        render->renderZoom = sync->imageZoom * sync->pixelRatio();
    if (render) {
        if (sync) render->pixelsPerUnit = sync->pixelsPerUnit;
        // Comes last so that the recomputation sees the target, zoom and pixels per unit set
        // above.
        render->UpdateViewportData();
    }
}

void VantrelUICameraOutput::OnEnable() {
    if (applyActiveStateToRenderCamera) {
        if (VantrelAdditionalCameraData* data = renderCamera.get()) data->gameObject()->SetActive(true);
    }
}

// Detaching happens whatever applyActiveStateToRenderCamera says; the flag only governs whether
// the camera's object is switched off.
void VantrelUICameraOutput::OnDisable() {
    if (applyActiveStateToRenderCamera) {
        if (VantrelAdditionalCameraData* data = renderCamera.get()) data->gameObject()->SetActive(false);
    }
    if (VantrelAdditionalCameraData* data = renderCamera.get()) {
        // Cleared only while it is still this component's texture, so a target assigned elsewhere
        // survives. The comparison needs _texture, which is why ReleaseTexture runs after it.
        if (eng::Camera* camera = data->cam(); camera && camera->targetTexture == _texture)
            camera->targetTexture = nullptr;
    }
    if (eng::RawImage* image = _image.get(); image && image->texture == _texture) image->texture = nullptr;
    ReleaseTexture();
}

void VantrelUICameraOutput::Fields(eng::FieldVisitor& v) {
    v.Field("renderCamera", renderCamera);
    v.Field("canvasScaler", canvasScaler);
    v.Field("applyActiveStateToRenderCamera", applyActiveStateToRenderCamera);
    v.Field("syncCamera", syncCamera);
    v.Field("setRenderZoomToSyncPixelRatio", setRenderZoomToSyncPixelRatio);
    // A stored size does not last: LateUpdate measures it afresh before the texture is validated.
    v.Field("_rectSize", _rectSize);
}

}  // namespace vantrel
