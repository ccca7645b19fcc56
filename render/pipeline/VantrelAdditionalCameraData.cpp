/*
 * Works out, for one camera, the pixel ratio, the low render resolution, the world size of a
 * pixel, the projection and the subpixel offset. A full viewport update runs these steps in order,
 * since each builds on earlier results; it happens on waking, on starting and when the screen size
 * changes. LateUpdate refreshes the offset and the projection on every call. The class also
 * borrows volume stacks from a pool shared by all cameras and hands them back when its stack is
 * set to null.
 */
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "render/pipeline/PixelArtRenderPipeline.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/Snapping.h"

#include <cmath>

namespace vantrel {

using eng::Mathf;
using eng::Matrix4x4;
using eng::Vector2;
using eng::Vector2Int;
using eng::Vector3;

namespace {

// The pool of volume stacks that cameras give back after each render (capacity 4 when first made).
std::vector<std::unique_ptr<eng::VolumeStack>>& CachedVolumeStacks() {
    static std::vector<std::unique_ptr<eng::VolumeStack>> pool = [] {
        std::vector<std::unique_ptr<eng::VolumeStack>> p;
        p.reserve(4);
        return p;
    }();
    return pool;
}

// The smallest reference resolution that keeps the ratio finite.
constexpr int kMinReferenceResolution = 2;

// Starts slowly: 0.5 gives 0.0625.
float EaseInQuart(float x) {
    return x * x * x * x;
}
// Starts fast: 0.5 gives 0.9375.
float EaseOutQuart(float x) {
    const float inv = 1.0f - x;
    return 1.0f - inv * inv * inv * inv;
}

}  // namespace

// Copies the settings but not the working state. The volume stack has a single owner, the cached
// camera belongs to the source's object, and the computed resolutions and offsets are worked out
// again when the copy updates its viewport.
VantrelAdditionalCameraData::VantrelAdditionalCameraData(const VantrelAdditionalCameraData& other)
    : Behaviour(other),
      referenceResolution(other.referenceResolution),
      pixelsPerUnit(other.pixelsPerUnit),
      renderResolutionMargin(other.renderResolutionMargin),
      orthoZOffset(other.orthoZOffset),
      perspectiveZOffset(other.perspectiveZOffset),
      perspectiveFov(other.perspectiveFov),
      orthoToPerspectiveBlend(other.orthoToPerspectiveBlend),
      snapper(other.snapper),
      allowSnapping(other.allowSnapping),
      subpixelPanning(other.subpixelPanning),
      pixelSnapBlendT(other.pixelSnapBlendT),
      allowRotationSnap(other.allowRotationSnap),
      scaleMode(other.scaleMode),
      fillMode(other.fillMode),
      renderZoom(other.renderZoom),
      imageZoom(other.imageZoom),
      renderSettings(other.renderSettings),
      cameraType(other.cameraType),
      cameraStack(other.cameraStack),
      volumeLayerMask(other.volumeLayerMask),
      volumeTrigger(other.volumeTrigger),
      environmentState(other.environmentState) {}

VantrelAdditionalCameraData::~VantrelAdditionalCameraData() = default;

// The sampler is made on first use with the object's name at that moment; a later rename does not
// rebuild it.
const eng::ProfilingSampler& VantrelAdditionalCameraData::Sampler() {
    if (!_sampler)
        _sampler = std::make_unique<eng::ProfilingSampler>(gameObject() ? gameObject()->name : "Camera");
    return *_sampler;
}

// Looks the camera up again when the cached one has died. The result is null when the object has
// no camera, so callers test it.
eng::Camera* VantrelAdditionalCameraData::cam() {
    if (!_cam.alive()) _cam = GetComponent<eng::Camera>();
    return _cam.get();
}

// Null hands the current stack back to the pool for another camera to use. A new stack replaces
// the current one, which is then destroyed rather than pooled.
void VantrelAdditionalCameraData::SetVolumeStack(std::unique_ptr<eng::VolumeStack> stack) {
    if (!stack && m_VolumeStack) CachedVolumeStacks().push_back(std::move(m_VolumeStack));
    m_VolumeStack = std::move(stack);
}

// Prefers the stack already held, then the one most recently returned to the pool, and creates one
// only when both are lacking. Nothing here resets a pooled stack, so it arrives as its last user
// left it.
eng::VolumeStack& VantrelAdditionalCameraData::GetOrCreateVolumeStack() {
    auto& pool = CachedVolumeStacks();
    if (!m_VolumeStack && !pool.empty()) {
        m_VolumeStack = std::move(pool.back());
        pool.pop_back();
    }
    if (!m_VolumeStack) m_VolumeStack = eng::VolumeManager::instance().CreateStack();
    return *m_VolumeStack;
}

std::size_t VantrelAdditionalCameraData::cachedVolumeStackCount() {
    return CachedVolumeStacks().size();
}

// Anything above an even number goes up to the next one: 7 gives 8, 8 stays 8 and 8.1 gives 10.
int VantrelAdditionalCameraData::CeilToEven(float x) {
    return 2 * Mathf::CeilToInt(x / 2.0f);
}

// Blends element by element; t is not clamped here, so the caller keeps it within 0 to 1.
Matrix4x4 VantrelAdditionalCameraData::MatrixLerp(const Matrix4x4& a, const Matrix4x4& b, float t) {
    Matrix4x4 result;
    for (int i = 0; i < 16; ++i) result.m[i] = a.m[i] + t * (b.m[i] - a.m[i]);
    return result;
}

// The order matters: the ratio feeds the visible resolution, that feeds the render resolution,
// that sets the projection, and the offset divides by the pixel size found along with it.
void VantrelAdditionalCameraData::UpdateViewportData() {
    CalculatePixelRatio();
    CalculateVisibleResolution();
    CalculateRenderAndOutputResolution();
    UpdatePixelSizeAndCameraProjection();
    UpdatePixelOffset();
    // Whatever reads the camera's own orthographic size sees the half height drawn at this viewport. It is
    // set here, not every frame, so a script that zooms by the size can still own it between viewport
    // changes.
    if (eng::Camera* camera = cam(); camera && pixelsPerUnit > 0)
        camera->orthographicSize =
            static_cast<float>(renderResolution_.y) / static_cast<float>(pixelsPerUnit) * 0.5f / renderZoom;
}

void VantrelAdditionalCameraData::CalculatePixelRatio() {
    // The rounded values are written back to the setting itself, so an odd 321 becomes 322 for
    // good.
    referenceResolution = {
        std::max(kMinReferenceResolution, CeilToEven(static_cast<float>(referenceResolution.x))),
        std::max(kMinReferenceResolution, CeilToEven(static_cast<float>(referenceResolution.y)))};
    eng::Camera* camera = cam();
    const float w = camera ? static_cast<float>(camera->pixelWidth()) : 0.0f;
    const float h = camera ? static_cast<float>(camera->pixelHeight()) : 0.0f;
    float ratio = 1.0f;
    if (scaleMode != ScaleMode::Disabled) {
        // The tighter axis decides, so the whole reference area fits. A 1000 by 600 target with a
        // 320 by 180 reference gives 3.125 and 3.33, hence 3.125, or 3 in pixel-perfect mode.
        ratio = Mathf::Min(w / static_cast<float>(referenceResolution.x),
                           h / static_cast<float>(referenceResolution.y));
        if (scaleMode == ScaleMode::PixelPerfect) ratio = std::floor(ratio);
    }
    // A target smaller than the reference, or a missing camera with its size of 0, would give less
    // than 1 and could end in a division by zero later.
    pixelRatio_ = Mathf::Max(ratio, 1.0f);
}

void VantrelAdditionalCameraData::CalculateVisibleResolution() {
    eng::Camera* camera = cam();
    const float w = camera ? static_cast<float>(camera->pixelWidth()) : 0.0f;
    const float h = camera ? static_cast<float>(camera->pixelHeight()) : 0.0f;
    // Axes that are not filled keep the reference size. At ratio 3, a filled width of 1000 gives
    // 333.3, rounded up to 334, so the image covers the target with a little to spare.
    visibleResolution_ = referenceResolution;
    // W / (ratio × ref) × ref is W / ratio; dividing once keeps a screen that fits exactly from gaining a
    // spurious extra row to float rounding (600 / 540 × 180 = 200.00002 would round up to 202).
    if (fillMode == FillMode::Width || fillMode == FillMode::Both)
        visibleResolution_.x = CeilToEven(w / pixelRatio_);
    if (fillMode == FillMode::Height || fillMode == FillMode::Both)
        visibleResolution_.y = CeilToEven(h / pixelRatio_);
}

void VantrelAdditionalCameraData::CalculateRenderAndOutputResolution() {
    // The margin is added on both sides, so the even sizes stay even: 334 by 200 with a margin of
    // 1 becomes 336 by 202.
    const int margin = 2 * renderResolutionMargin;
    renderResolution_ = {visibleResolution_.x + margin, visibleResolution_.y + margin};
}

void VantrelAdditionalCameraData::UpdatePixelSizeAndCameraProjection() {
    const float renderY = static_cast<float>(renderResolution_.y);
    // h is half the view height in world units. With 202 rows, 16 pixels per unit and zoom 1 it is
    // 6.3125, and a pixel is 0.0625 units; zoom 2 halves both. The pixel size is stored before the
    // early returns, so it is current even without a camera.
    const float h = renderY / static_cast<float>(pixelsPerUnit) * 0.5f / renderZoom;
    unitsPerPixel_ = 2.0f * h / renderY;
    eng::Camera* camera = cam();
    if (!camera) return;
    // A perspective camera with physical properties keeps its own projection and position.
    if (!camera->orthographic && camera->usePhysicalProperties) return;
    // Any blend above 0 counts as perspective, which also makes UpdatePixelOffset clear its
    // offsets.
    camera->orthographic = orthoToPerspectiveBlend <= 0.0f;
    const float aspect = static_cast<float>(renderResolution_.x) / renderY;
    const Matrix4x4 ortho =
        Matrix4x4::Ortho(-h * aspect, h * aspect, -h, h, camera->nearClipPlane, camera->farClipPlane);
    const Matrix4x4 perspective =
        Matrix4x4::Perspective(perspectiveFov, aspect, camera->nearClipPlane, camera->farClipPlane);
    // Both curves run over the blend from 0 to 1; a blend outside that range is the nearer end.
    const float blend = Mathf::Clamp01(orthoToPerspectiveBlend);
    // The matrix lags behind the movement: halfway through the blend it is only 6.25% perspective,
    // while the camera has covered 93.75% of the way between its two z offsets.
    const float t = Mathf::Clamp01(EaseInQuart(blend));
    camera->SetProjectionMatrix(MatrixLerp(ortho, perspective, t));
    const float s = Mathf::Clamp01(EaseOutQuart(blend));
    eng::Transform* transform = camera->transform();
    // Only the local z is replaced; x and y stay as other code set them.
    Vector3 local = transform->localPosition();
    local.z = orthoZOffset + s * (perspectiveZOffset - orthoZOffset);
    transform->SetLocalPosition(local);
}

// Runs the same arithmetic as SnapAllSnappers without moving anything, and gives the fully snapped
// position whatever the blend factor. Without a pipeline asset or a snapper it returns the world
// origin.
Vector3 VantrelAdditionalCameraData::GetSnappedPositionPrediction(const CameraSnapInput& input) const {
    const auto& asset = PixelArtRenderPipeline::asset;
    if (!asset) return Vector3::zero();
    const Snapper* s = snapper.get();
    if (!s) return Vector3::zero();
    const PixelArtSnapSettings* settings = s->snapSettingsOverride
                                               ? s->snapSettingsOverride.get()
                                               : asset->renderSettings.defaultSnapSettings.get();
    // Without settings nothing would snap the camera, so the prediction is where it stands.
    if (!settings) return s->transform()->position();
    return Snapping::GetSnappedPosition(*s, *settings, input);
}

void VantrelAdditionalCameraData::UpdatePixelOffset() {
    eng::Camera* camera = cam();
    if (!snapper.alive() || !camera || !camera->orthographic) {
        pixelOffset_ = Vector2::zero();
        pixelOffsetFromWorldOrigin_ = Vector2::zero();
        return;
    }
    const CameraSnapInput input = Snapping::GetSnapInput(*camera, *this);
    const Vector3 prediction = GetSnappedPositionPrediction(input);
    // Kept up to date even when subpixel panning is off, unlike the offset below.
    pixelOffsetFromWorldOrigin_ = Snapping::GetPixelOffset(input, Vector3::zero(), prediction);
    if (subpixelPanning && allowSnapping) {
        // The distance between the camera's real position and its snapped one, in render pixels. A
        // camera 0.02 units to the right of its snapped position, at 0.0625 units per pixel, gives
        // an x of 0.32.
        pixelOffset_ = Snapping::GetPixelOffset(input, camera->transform()->position(), prediction);
    } else {
        pixelOffset_ = Vector2::zero();
    }
}

void VantrelAdditionalCameraData::Awake() {
    // Without a camera there is no viewport to measure yet, so the work is left to Start.
    if (cam()) UpdateViewportData();
}

void VantrelAdditionalCameraData::Start() {
    // Recorded before the update so that the first LateUpdate does not see a size change and
    // repeat it.
    _lastScreenSize = {eng::Screen::width(), eng::Screen::height()};
    UpdateViewportData();
}

// The resolutions are recalculated only when the screen size changes, so a new reference
// resolution or margin waits for the next viewport update. The blend, the zoom and the pixels per
// unit reach the projection on each call.
void VantrelAdditionalCameraData::LateUpdate() {
    UpdatePixelOffset();
    const Vector2Int screen{eng::Screen::width(), eng::Screen::height()};
    if (screen.x != _lastScreenSize.x || screen.y != _lastScreenSize.y) {
        _lastScreenSize = screen;
        UpdateViewportData();
    }
    UpdatePixelSizeAndCameraProjection();
}

void VantrelAdditionalCameraData::Fields(eng::FieldVisitor& v) {
    v.Field("referenceResolution", referenceResolution);
    v.Field("pixelsPerUnit", pixelsPerUnit);
    v.Field("renderResolutionMargin", renderResolutionMargin);
    v.Field("orthoZOffset", orthoZOffset);
    v.Field("perspectiveZOffset", perspectiveZOffset);
    v.Field("perspectiveFov", perspectiveFov);
    v.Field("orthoToPerspectiveBlend", orthoToPerspectiveBlend);
    v.Field("snapper", snapper);
    v.Field("allowSnapping", allowSnapping);
    v.Field("subpixelPanning", subpixelPanning);
    v.Field("pixelSnapBlendT", pixelSnapBlendT);
    v.Field("allowRotationSnap", allowRotationSnap);
    v.Field("scaleMode", scaleMode);
    v.Field("fillMode", fillMode);
    v.Field("renderZoom", renderZoom);
    v.Field("imageZoom", imageZoom);
    v.Field("renderSettings", renderSettings);
    v.Field("cameraType", cameraType);
    // The entries have no names of their own; their order in the list identifies them.
    v.BeginList("cameraStack", cameraStack.size());
    for (auto& c : cameraStack) v.Field("", c);
    v.EndList();
    v.Field("volumeLayerMask", volumeLayerMask);
    v.Field("volumeTrigger", volumeTrigger);
    v.Field("pixelRatio", pixelRatio_);
    v.Field("visibleResolution", visibleResolution_);
    v.Field("renderResolution", renderResolution_);
    v.Field("pixelOffset", pixelOffset_);
    v.Field("pixelOffsetFromWorldOrigin", pixelOffsetFromWorldOrigin_);
    v.Field("unitsPerPixel", unitsPerPixel_);
    v.Field("environmentState", environmentState);
}

}  // namespace vantrel
