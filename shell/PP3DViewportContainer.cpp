/*
 * Passes the container's size to the camera and lays out the two nested UI objects that show its
 * picture. Update resends the size after a resize or when checkChildrenOnUpdate is set, which
 * makes the camera rebuild its texture; LateUpdate then copies the camera's resolutions, ratio and
 * offset into the rectangles. Both do nothing until the camera and the parts SetupChildObjects
 * takes are all set.
 */
#include "shell/PP3DViewportContainer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "shell/PP3DCamera.h"

namespace {

template <class T>
T* GetOrAdd(eng::GameObject* go) {
    T* c = go->GetComponent<T>();
    return c ? c : go->AddComponent<T>();
}

}  // namespace

// Can run again without doubling anything: existing objects and components are reused, and only
// the positions and the mask colour are set back.
void PP3DViewportContainer::SetupChildObjects() {
    if (!viewportObject) {
        eng::GameObject* go = eng::GameObject::Create("PP3D Viewport", transform());
        viewportObject = go;
    }
    eng::GameObject* viewport = viewportObject.get();
    GetOrAdd<eng::RectTransform>(viewport)->anchoredPosition = eng::Vector2();
    viewportMask = GetOrAdd<eng::Mask>(viewport);
    viewportMaskImage = GetOrAdd<eng::RawImage>(viewport);
    viewportMaskImage->color = eng::Color(0.0f, 0.0f, 0.0f, 0.003f);
    if (!renderObject) {
        eng::GameObject* go = eng::GameObject::Create("PP3D Render", viewport->transform());
        renderObject = go;
    }
    eng::GameObject* render = renderObject.get();
    GetOrAdd<eng::RectTransform>(render)->anchoredPosition = eng::Vector2();
    renderImage = GetOrAdd<eng::RawImage>(render);
}

bool PP3DViewportContainer::Valid() const {
    return pixelPerfectCamera && viewportObject && renderObject && viewportMask && viewportMaskImage &&
           renderImage;
}

void PP3DViewportContainer::Start() {
    // Forces one send even when the size equals lastContainerSize.
    checkChildrenOnUpdate = true;
}

void PP3DViewportContainer::OnTransformParentChanged() {
    checkChildrenOnUpdate = true;
}

void PP3DViewportContainer::Update() {
    // An early return leaves checkChildrenOnUpdate set, so the request waits until everything is
    // there.
    if (!Valid()) return;
    if (!rectTransform) rectTransform = gameObject()->GetComponent<eng::RectTransform>();
    if (!rectTransform) return;
    const eng::Vector2 size = rectTransform->size();
    const float dx = size.x - lastContainerSize.x, dy = size.y - lastContainerSize.y;
    const bool resized = dx * dx + dy * dy >= 1e-10f;
    if (!checkChildrenOnUpdate && !resized) return;
    // Changes under 0.00001 units are not stored, so a slow drift adds up until it counts as a
    // resize.
    if (resized) lastContainerSize = size;
    PP3DCamera* camera = pixelPerfectCamera.get();
    camera->viewportContainerSize = size;
    camera->UpdateViewportData();
    checkChildrenOnUpdate = false;
}

void PP3DViewportContainer::LateUpdate() {
    if (!Valid()) return;
    PP3DCamera* camera = pixelPerfectCamera.get();
    // The mask shows the visible pixels, each pixelRatio screen pixels wide.
    auto* maskRect = viewportObject->GetComponent<eng::RectTransform>();
    if (maskRect) {
        maskRect->sizeDelta = {static_cast<float>(camera->visibleResolution().x),
                               static_cast<float>(camera->visibleResolution().y)};
        // A 1280 × 720 container and a 320 × 180 reference give ratio 4 in continuous mode: a 320
        // × 180 mask scaled by 4 fills the container.
        maskRect->transform()->SetLocalScale({camera->pixelRatio, camera->pixelRatio, camera->pixelRatio});
    }
    // The picture, margin included, moved back by the camera's sub-pixel offset.
    auto* imageRect = renderObject->GetComponent<eng::RectTransform>();
    if (imageRect) {
        imageRect->sizeDelta = {camera->imageZoom * static_cast<float>(camera->renderResolution().x),
                                camera->imageZoom * static_cast<float>(camera->renderResolution().y)};
        // The offset is in render pixels and the viewport's scale enlarges it: 0.25 at zoom 1 and
        // ratio 4 moves the picture by one screen pixel.
        imageRect->anchoredPosition = camera->pixelOffset() * -camera->imageZoom;
    }
    eng::Camera* cam = camera->cam();
    // UpdateViewportData puts a new texture on the camera and releases the old one, so the image
    // has to pick up the change here.
    if (cam && renderImage->texture != cam->targetTexture) renderImage->texture = cam->targetTexture;
}

void PP3DViewportContainer::Fields(eng::FieldVisitor& v) {
    v.Field("pixelPerfectCamera", pixelPerfectCamera);
    v.Field("viewportObject", viewportObject);
    v.Field("renderObject", renderObject);
    v.Field("viewportMask", viewportMask);
    v.Field("viewportMaskImage", viewportMaskImage);
    v.Field("renderImage", renderImage);
    v.Field("lastContainerSize", lastContainerSize);
    v.Field("checkChildrenOnUpdate", checkChildrenOnUpdate);
}
