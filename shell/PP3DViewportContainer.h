#pragma once
// PP3DViewportContainer: the UI rectangle a pixel-perfect camera's picture is shown in. It tells the camera
// its size when that changes; each frame it sizes the mask to the visible resolution scaled by the pixel
// ratio, shows the camera's texture at the render resolution (times the image zoom) and shifts it against the
// camera's sub-pixel offset, so the view pans smoothly while the world stays on whole render pixels.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace eng {
class GameObject;
class Mask;
class RawImage;
class RectTransform;
}  // namespace eng

class PP3DCamera;

class PP3DViewportContainer : public eng::Behaviour {
    ENG_COMPONENT(PP3DViewportContainer)
public:
    eng::Ref<PP3DCamera> pixelPerfectCamera;
    eng::Ref<eng::GameObject> viewportObject;
    eng::Ref<eng::GameObject> renderObject;
    eng::Ref<eng::RectTransform> rectTransform;
    eng::Ref<eng::Mask> viewportMask;
    eng::Ref<eng::RawImage> viewportMaskImage;
    eng::Ref<eng::RawImage> renderImage;
    eng::Vector2 lastContainerSize;
    bool checkChildrenOnUpdate = false;

    // Makes "PP3D Viewport" (mask and faint raw image) under the container and "PP3D Render" (raw image)
    // under it, when missing, and takes their parts.
    void SetupChildObjects();

    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnTransformParentChanged() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    bool Valid() const;
};
