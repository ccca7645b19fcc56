#pragma once
// VantrelUICameraOutput: shows a render camera's picture in the UI. It owns a render texture sized to its
// raw image's rectangle in screen pixels, makes the render camera draw into it, and can keep the render
// camera's zoom and pixels per unit in step with another camera's.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/VectorInt.h"

#include <memory>

namespace eng {
class CanvasScaler;
class RawImage;
class RectTransform;
class RenderTexture;
}  // namespace eng

namespace vantrel {

class VantrelAdditionalCameraData;

class VantrelUICameraOutput : public eng::Behaviour {
    ENG_COMPONENT(VantrelUICameraOutput)

    // "Assign a camera to output to the image."
    eng::Ref<VantrelAdditionalCameraData> renderCamera;
    // "Assign a canvas scaler to get the correct texture size."
    eng::Ref<eng::CanvasScaler> canvasScaler;
    bool applyActiveStateToRenderCamera = true;
    // Camera Sync
    eng::Ref<VantrelAdditionalCameraData> syncCamera;
    bool setRenderZoomToSyncPixelRatio = false;

    // The texture the render camera draws into (null while the size is not positive).
    const std::shared_ptr<eng::RenderTexture>& texture() const { return _texture; }
    eng::Vector2Int rectSize() const { return _rectSize; }

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

    VantrelUICameraOutput() = default;
    VantrelUICameraOutput(const VantrelUICameraOutput& other);

private:
    void ValidateTexture();
    void ReleaseTexture();

    eng::Ref<eng::RectTransform> _rect;
    eng::Ref<eng::RawImage> _image;
    std::shared_ptr<eng::RenderTexture> _texture;
    eng::Vector2Int _rectSize;
};

}  // namespace vantrel
