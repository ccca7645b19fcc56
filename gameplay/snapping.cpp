/*
 * Snaps this object to a pixel grid turned with the camera, then offsets the picture by what the
 * snapping removed. A position is rotated into grid space, rounded per axis and rotated back.
 * Start must set unitsPerPixel first; while it is 0, snapping and offset do nothing.
 */
#include "gameplay/snapping.h"

#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/ui/RectTransform.h"

namespace {

float SnapValue(float value, float step) {
    // A zero step would divide by zero.
    if (step == 0.0f) return value;
    // With a step of 0.05, 0.13 becomes 2.6 steps, rounds to 3 and returns 0.15.
    return eng::Mathf::Round(value / step) * step;
}

}  // namespace

void snapping::Start() {
    if (!pixelCamera) return;
    // orthographicSize is half the view height: a size of 6 gives 12 / 240 = 0.05 units per pixel.
    unitsPerPixel = 2.0f * pixelCamera->orthographicSize / kPictureHeightPixels;
    pixelCamera->clearFlags = eng::CameraClearFlags::SolidColor;
    pixelCamera->backgroundColor = eng::Color(0.0f, 0.0f, 0.0f, 0.0f);
}

void snapping::LateUpdate() {
    if (!mount) return;
    const eng::Vector3 followed = mount->position();
    transform()->SetPosition(SnapPosition(followed));
    // The camera is read after the move above, so one attached to this object is measured at its
    // snapped place.
    if (rawImage && pixelCamera)
        rawImage->anchoredPosition = GetPixelOffset(followed, pixelCamera->transform()->position());
}

void snapping::Fields(eng::FieldVisitor& v) {
    v.Field("pixelCamera", pixelCamera);
    v.Field("mount", mount);
    v.Field("unitsPerPixel", unitsPerPixel);
    v.Field("rawImage", rawImage);
}

eng::Vector3 snapping::SnapPosition(const eng::Vector3& position) const {
    return GridToWorldSpace(SnapPositionInGridSpace(WorldToGridSpace(position)));
}

eng::Vector2 snapping::GetPixelOffset(const eng::Vector3& from, const eng::Vector3& to) const {
    if (unitsPerPixel == 0.0f) return eng::Vector2::zero();
    const eng::Vector3 a = WorldToGridSpace(from);
    const eng::Vector3 b = WorldToGridSpace(to);
    // Target minus source: from 0.13 to 0.15 at 0.05 units per pixel is 0.4 pixel.
    return {(b.x - a.x) / unitsPerPixel, (b.y - a.y) / unitsPerPixel};
}

eng::Vector3 snapping::WorldToGridSpace(const eng::Vector3& position) const {
    if (!pixelCamera) return position;
    // Rotation only, no translation, so the grid stays anchored at the world origin while the
    // camera moves. GridToWorldSpace must remain its exact inverse.
    return eng::Quaternion::Inverse(pixelCamera->transform()->rotation()) * position;
}

eng::Vector3 snapping::SnapPositionInGridSpace(const eng::Vector3& position) const {
    return {SnapValue(position.x, unitsPerPixel), SnapValue(position.y, unitsPerPixel),
            SnapValue(position.z, unitsPerPixel)};
}

eng::Vector3 snapping::GridToWorldSpace(const eng::Vector3& position) const {
    if (!pixelCamera) return position;
    return pixelCamera->transform()->rotation() * position;
}
