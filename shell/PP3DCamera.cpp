#include "shell/PP3DCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

std::weak_ptr<PP3DGrid> PP3DGrid::defaultGrid;

// --- the grid ---

int PP3DGrid::CeilToEven(float a) {
    return 2 * static_cast<int>(std::ceil(a / 2.0f));
}

float PP3DGrid::Snap(float value, float step) {
    if (step == 0.0f) return value;
    return std::nearbyint(value / step) * step;
}

void PP3DGrid::SetGrid(float unitsPerPixel_, const eng::Quaternion& rotation_) {
    unitsPerPixel = unitsPerPixel_;
    rotation = rotation_;
}

eng::Vector3 PP3DGrid::SnapPosition(const eng::Vector3& position) const {
    if (unitsPerPixel == 0.0f)
        throw std::logic_error(
            "Tried to call SnapPositionToPixelGrid() without ever having used SetGrid() before.");
    eng::Vector3 q = eng::Quaternion::Inverse(rotation) * position;
    q = {Snap(q.x, unitsPerPixel), Snap(q.y, unitsPerPixel), Snap(q.z, unitsPerPixel)};
    return rotation * q;
}

eng::Vector2 PP3DGrid::GetPixelOffset(const eng::Vector3& from, const eng::Vector3& to) const {
    const eng::Quaternion inverse = eng::Quaternion::Inverse(rotation);
    const eng::Vector3 a = inverse * from;
    const eng::Vector3 b = inverse * to;
    return {(b.x - a.x) / unitsPerPixel, (b.y - a.y) / unitsPerPixel};
}

// --- the camera ---

PP3DCamera::PP3DCamera() : pixelGrid(std::make_shared<PP3DGrid>()) {}

PP3DCamera::PP3DCamera(const PP3DCamera& o)
    : eng::Behaviour(o),
      cameraMount(o.cameraMount),
      referenceResolution(o.referenceResolution),
      pixelsPerUnit(o.pixelsPerUnit),
      pixelSnap(o.pixelSnap),
      subpixelPanning(o.subpixelPanning),
      scaleMode(o.scaleMode),
      fillMode(o.fillMode),
      pixelRatio(o.pixelRatio),
      imageZoom(o.imageZoom),
      viewportContainerSize(o.viewportContainerSize),
      renderResolutionMargin(o.renderResolutionMargin),
      pixelGrid(std::make_shared<PP3DGrid>()) {}

void PP3DCamera::UpdateViewportData() {
    // 1. The camera, and a reference of at least 2 × 2.
    cam_ = gameObject()->GetComponent<eng::Camera>();
    referenceResolution.x = std::max(referenceResolution.x, 2);
    referenceResolution.y = std::max(referenceResolution.y, 2);
    // 2. No container yet.
    const eng::Vector2 container = viewportContainerSize;
    if (container.x < 1.0f && container.y < 1.0f) return;
    // 3. Screen pixels per render pixel.
    referenceResolution = {PP3DGrid::CeilToEven(static_cast<float>(referenceResolution.x)),
                           PP3DGrid::CeilToEven(static_cast<float>(referenceResolution.y))};
    const float refX = static_cast<float>(referenceResolution.x);
    const float refY = static_cast<float>(referenceResolution.y);
    float ratio = 1.0f;
    if (scaleMode != ScaleMode::Disabled) {
        ratio = std::min(container.x / refX, container.y / refY);
        if (scaleMode == ScaleMode::PixelPerfect) ratio = std::floor(ratio);
    }
    pixelRatio = std::max(ratio, 1.0f);
    // 4. What is visible, widened to fill the container when asked.
    visibleResolution_ = referenceResolution;
    // (container / (ratio × reference) × reference, taken as container / ratio: the same number without the
    // rounding that would lift an exact fit such as 1200 / 6 to the next even size.)
    if (fillMode == FillMode::Width || fillMode == FillMode::Both)
        visibleResolution_.x = PP3DGrid::CeilToEven(container.x / pixelRatio);
    if (fillMode == FillMode::Height || fillMode == FillMode::Both)
        visibleResolution_.y = PP3DGrid::CeilToEven(container.y / pixelRatio);
    // 5. The texture keeps a one-pixel margin for sub-pixel panning.
    renderResolutionMargin = subpixelPanning ? 1 : 0;
    renderResolution_ = {visibleResolution_.x + 2 * renderResolutionMargin,
                         visibleResolution_.y + 2 * renderResolutionMargin};
    // 6. A new point-filtered texture with depth; the one it replaces is freed now rather than left to pile
    // up with every container resize.
    if (cam_) {
        std::shared_ptr<eng::RenderTexture> old = cam_->targetTexture;
        auto texture = std::make_shared<eng::RenderTexture>(renderResolution_.x, renderResolution_.y, 24);
        texture->name = "PP3D Camera Target";
        texture->filterMode = eng::FilterMode::Point;
        cam_->targetTexture = texture;
        if (old) old->Release();
    }
    // 7. The orthographic size.
    ApplyOrthographicSize();
}

void PP3DCamera::ApplyOrthographicSize() {
    if (!cam_) return;
    cam_->orthographicSize =
        static_cast<float>(renderResolution_.y) / static_cast<float>(pixelsPerUnit) * 0.5f;
}

void PP3DCamera::Start() {
    UpdateViewportData();
}

void PP3DCamera::LateUpdate() {
    if (!cam_) cam_ = gameObject()->GetComponent<eng::Camera>();
    if (!cam_ || !cam_->targetTexture) return;
    if (viewportContainerSize.x <= 0.0f || viewportContainerSize.y <= 0.0f) return;
    // 1. The grid, published as the default one while this is the main camera.
    eng::Transform* mount = cameraMount.get();
    const float unitsPerPixel =
        2.0f * cam_->orthographicSize / static_cast<float>(cam_->targetTexture->height());
    pixelGrid->SetGrid(unitsPerPixel, (mount ? mount : transform())->rotation());
    if (eng::Camera::main() == cam_) {
        PP3DGrid::defaultGrid = pixelGrid;
    } else if (PP3DGrid::defaultGrid.lock() == pixelGrid) {
        PP3DGrid::defaultGrid.reset();
    }
    // 2. Follow the mount, on the grid when snapping, and keep what the snap took off as the pixel offset.
    if (mount && pixelSnap) {
        transform()->SetPosition(pixelGrid->SnapPosition(mount->position()));
        transform()->SetRotation(mount->rotation());
        pixelOffset_ = subpixelPanning ? pixelGrid->GetPixelOffset(transform()->position(), mount->position())
                                       : eng::Vector2();
    } else if (mount) {
        transform()->SetPosition(mount->position());
        transform()->SetRotation(mount->rotation());
        pixelOffset_ = eng::Vector2();
    } else {
        pixelOffset_ = eng::Vector2();
    }
    // 3. The orthographic size again (the resolution may have changed this frame).
    ApplyOrthographicSize();
}

void PP3DCamera::OnDestroy() {
    if (PP3DGrid::defaultGrid.lock() == pixelGrid) PP3DGrid::defaultGrid.reset();
}

void PP3DCamera::Fields(eng::FieldVisitor& v) {
    v.Field("cameraMount", cameraMount);
    v.Field("referenceResolution", referenceResolution);
    v.Field("pixelsPerUnit", pixelsPerUnit);
    v.Field("pixelSnap", pixelSnap);
    v.Field("subpixelPanning", subpixelPanning);
    v.Field("scaleMode", scaleMode);
    v.Field("fillMode", fillMode);
    v.Field("pixelRatio", pixelRatio);
    v.Field("imageZoom", imageZoom);
    v.Field("viewportContainerSize", viewportContainerSize);
    v.Field("visibleResolution", visibleResolution_);
    v.Field("renderResolution", renderResolution_);
    v.Field("pixelOffset", pixelOffset_);
    v.Field("renderResolutionMargin", renderResolutionMargin);
}
