/*
 * Computes a camera's viewport, matrices and culling inputs on demand from its public fields, and
 * keeps the registry from which the frame's camera list is built. OnEnable and OnDisable add and
 * remove the camera; allCameras filters and sorts that registry into a fresh list. Viewport size
 * feeds aspect, which feeds the projection, which feeds culling, so a field change takes effect at
 * the next call. A custom view or projection matrix replaces the computed one until it is reset.
 */
#include "engine/gfx/scene/Camera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

struct CameraRegistry {
    std::vector<Camera*> cameras;
    unsigned long long nextSequence = 1;
};

CameraRegistry& Registry() {
    static CameraRegistry registry;
    return registry;
}

}  // namespace

int Camera::targetWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width();
}
int Camera::targetHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height();
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(targetWidth());
    const float h = static_cast<float>(targetHeight());
    const float x0 = Mathf::Clamp01(rect.xMin()) * w;
    const float y0 = Mathf::Clamp01(rect.yMin()) * h;
    const float x1 = Mathf::Clamp01(rect.xMax()) * w;
    const float y1 = Mathf::Clamp01(rect.yMax()) * h;
    // Edges are rounded rather than sizes, so cameras that share an edge neither overlap nor leave
    // a gap. On a target 321 pixels wide split at 0.5, the edge at 160.5 rounds to 161 for both,
    // giving widths of 161 and 160.
    return Rect::MinMaxRect(std::round(x0), std::round(y0), std::round(x1), std::round(y1));
}

int Camera::pixelWidth() const {
    return static_cast<int>(pixelRect().width);
}
int Camera::pixelHeight() const {
    return static_cast<int>(pixelRect().height);
}

float Camera::aspect() const {
    const int w = pixelWidth();
    const int h = pixelHeight();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::projectionMatrix() const {
    // While a custom matrix is set, changes to the clip planes, field of view or viewport do not
    // alter the result.
    if (customProjection_) return customProjectionMatrix_;
    const float a = aspect();
    if (orthographic) {
        const float h = orthographicSize;
        return Matrix4x4::Ortho(-h * a, h * a, -h, h, nearClipPlane, farClipPlane);
    }
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

void Camera::SetProjectionMatrix(const Matrix4x4& projection) {
    customProjectionMatrix_ = projection;
    customProjection_ = true;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    if (customView_) return customViewMatrix_;
    const Transform* t = transform();
    // Unit scale keeps the object's own scale from stretching the view.
    const Matrix4x4 cameraToWorld = Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
    // The flip applies after the move into camera space: a point 10 units ahead has z = 10 there
    // and -10 in the view.
    return Matrix4x4::Scale({1.0f, 1.0f, -1.0f}) * cameraToWorld.inverse();
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4& view) {
    customViewMatrix_ = view;
    customView_ = true;
}

bool Camera::TryGetCullingParameters(ScriptableCullingParameters& parameters) const {
    // Tested explicitly because aspect falls back to 1 for an empty viewport, which would still
    // give a usable matrix.
    if (pixelWidth() <= 0 || pixelHeight() <= 0) return false;
    // Written as a negated comparison so that a NaN plane is rejected too.
    if (!(farClipPlane > nearClipPlane)) return false;
    const Matrix4x4 view = worldToCameraMatrix();
    const Matrix4x4 projection = projectionMatrix();
    const Matrix4x4 clip = projection * view;
    // A singular or non-finite matrix has no usable inverse or frustum planes. The output is still
    // untouched at this point, so a failed call leaves the caller's parameters as they were.
    if (!std::isfinite(clip.determinant()) || clip.determinant() == 0.0f) return false;
    parameters = ScriptableCullingParameters{};
    parameters.camera = this;
    parameters.cullingMatrix = clip;
    parameters.cullingPlanes = Culling::ExtractPlanes(clip);
    parameters.cullingMask = cullingMask;
    parameters.shadowDistance = farClipPlane;
    parameters.position = transform()->position();
    parameters.forward = transform()->forward();
    parameters.nearClip = nearClipPlane;
    parameters.farClip = farClipPlane;
    parameters.orthographic = orthographic;
    // Inverts the view used above, so it follows a custom view matrix, while position and forward
    // come from the transform.
    parameters.cameraToWorld = view.inverse();
    parameters.projection = projection;
    return true;
}

Camera* Camera::main() {
    for (Camera* camera : allCameras()) {
        // The list is sorted, so among several tagged cameras the one with the lowest depth wins.
        if (camera->CompareTag("MainCamera")) return camera;
    }
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> result;
    for (Camera* camera : Registry().cameras) {
        if (camera->isActiveAndEnabled()) result.push_back(camera);
    }
    // Depths 0, 0 and -1 with sequences 3, 5 and 9 come out as sequences 9, 3, 5.
    std::stable_sort(result.begin(), result.end(), [](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return a->registrationSequence_ < b->registrationSequence_;
    });
    return result;
}

int Camera::allCamerasCount() {
    return static_cast<int>(allCameras().size());
}

void Camera::OnEnable() {
    auto& registry = Registry();
    if (std::find(registry.cameras.begin(), registry.cameras.end(), this) != registry.cameras.end()) return;
    // A camera that is disabled and enabled again gets a new number, which moves it behind others
    // of equal depth.
    registrationSequence_ = registry.nextSequence++;
    registry.cameras.push_back(this);
}

void Camera::OnDisable() {
    auto& cameras = Registry().cameras;
    cameras.erase(std::remove(cameras.begin(), cameras.end(), this), cameras.end());
}

void Camera::Fields(FieldVisitor& visitor) {
    visitor.Field("cameraType", cameraType);
    visitor.Field("clearFlags", clearFlags);
    visitor.Field("backgroundColor", backgroundColor);
    visitor.Field("allowHDR", allowHDR);
    visitor.Field("orthographic", orthographic);
    visitor.Field("orthographicSize", orthographicSize);
    visitor.Field("fieldOfView", fieldOfView);
    visitor.Field("nearClipPlane", nearClipPlane);
    visitor.Field("farClipPlane", farClipPlane);
    visitor.Field("cullingMask", cullingMask);
    visitor.Field("depth", depth);
}

}  // namespace eng

namespace eng {

// Works from the fields and the transform, so custom matrices have no effect here. With a 60
// degree field of view and z = 10, the half height is about 5.77: y = 1 lands that far above the
// axis and y = 0.5 on it. The z value is measured along forward, not along the ray through the
// point.
Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    // Half extents of the view at the point's depth; the camera looks along its object's +Z.
    const float halfHeight =
        orthographic ? orthographicSize : viewport.z * std::tan(0.5f * fieldOfView * Mathf::Deg2Rad);
    const float halfWidth = halfHeight * aspect();
    const Transform* t = transform();
    return t->position() + t->right() * ((2.0f * viewport.x - 1.0f) * halfWidth) +
           t->up() * ((2.0f * viewport.y - 1.0f) * halfHeight) + t->forward() * viewport.z;
}

}  // namespace eng
