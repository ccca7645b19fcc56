#pragma once
// The pixel-art camera: decides a camera's low render resolution (a reference resolution rounded to even
// numbers, widened to fill the screen if wanted, plus a margin on every side), the ratio of screen pixels to
// render pixels, the world size of one render pixel, the projection (orthographic, perspective or a blend)
// and the sub-pixel offset that lets a camera moving in whole render pixels glide smoothly on screen. It also
// carries the camera's render switches, its role and its own volume stack for gameplay reads.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/VectorInt.h"
#include "render/pipeline/CameraRenderSettings.h"
#include "render/pipeline/EnvironmentState.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class Camera;
class Transform;
}  // namespace eng

namespace vantrel {

class Snapper;
struct CameraSnapInput;

enum class ScaleMode { Disabled = 0, PixelPerfect = 1, Continuous = 2 };
enum class FillMode { None = 0, Width = 1, Height = 2, Both = 3 };
enum class CameraRenderType { Base = 0, Overlay = 1 };

class VantrelAdditionalCameraData : public eng::Behaviour {
    ENG_COMPONENT(VantrelAdditionalCameraData)

    VantrelAdditionalCameraData() = default;
    VantrelAdditionalCameraData(const VantrelAdditionalCameraData& other);
    ~VantrelAdditionalCameraData() override;

    // Render pixels wanted on screen; rounded up to even (and to at least 2) on every viewport update.
    eng::Vector2Int referenceResolution{320, 180};
    int pixelsPerUnit = 16;
    int renderResolutionMargin = 1;
    float orthoZOffset = 0.0f;
    float perspectiveZOffset = 0.0f;
    // Degrees, vertical.
    float perspectiveFov = 90.0f;
    // 0 = orthographic, 1 = perspective.
    float orthoToPerspectiveBlend = 0.0f;
    eng::Ref<Snapper> snapper;
    bool allowSnapping = true;
    bool subpixelPanning = true;
    float pixelSnapBlendT = 1.0f;
    bool allowRotationSnap = true;
    ScaleMode scaleMode = ScaleMode::Continuous;
    FillMode fillMode = FillMode::None;
    float renderZoom = 1.0f;
    float imageZoom = 1.0f;
    CameraRenderSettings renderSettings;
    CameraRenderType cameraType = CameraRenderType::Base;
    // Cameras to stack on this one; the pipeline does not consult it.
    std::vector<eng::Ref<eng::Camera>> cameraStack;
    uint32_t volumeLayerMask = 1u;
    // Where volumes are evaluated; the camera's own transform when unset.
    eng::Ref<eng::Transform> volumeTrigger;
    EnvironmentState environmentState;

    // Read-only results of the viewport update.
    float pixelRatio() const { return pixelRatio_; }
    eng::Vector2Int visibleResolution() const { return visibleResolution_; }
    eng::Vector2Int renderResolution() const { return renderResolution_; }
    eng::Vector2 pixelOffset() const { return pixelOffset_; }
    eng::Vector2 pixelOffsetFromWorldOrigin() const { return pixelOffsetFromWorldOrigin_; }
    float unitsPerPixel() const { return unitsPerPixel_; }

    // A sampler named after the camera object (made once).
    const eng::ProfilingSampler& Sampler();
    // The camera on this object (looked up again when the cached one is gone); null without one.
    eng::Camera* cam();

    // The own volume stack (null when none is held). Setting null gives a held stack back to the pool.
    eng::VolumeStack* volumeStack() const { return m_VolumeStack.get(); }
    void SetVolumeStack(std::unique_ptr<eng::VolumeStack> stack);
    // Takes the last pooled stack, or creates one, when none is held.
    eng::VolumeStack& GetOrCreateVolumeStack();
    // Stacks waiting for reuse (tests).
    static std::size_t cachedVolumeStackCount();

    // Recomputes everything, in order: ratio, visible resolution, render resolution, projection, offsets.
    void UpdateViewportData();
    void CalculatePixelRatio();
    void CalculateVisibleResolution();
    void CalculateRenderAndOutputResolution();
    void UpdatePixelSizeAndCameraProjection();
    void UpdatePixelOffset();
    eng::Vector3 GetSnappedPositionPrediction(const CameraSnapInput& input) const;

    // 2 × ceil(x / 2): 320 → 320, 321 → 322, 179 → 180.
    static int CeilToEven(float x);
    // Element-wise a + t × (b − a).
    static eng::Matrix4x4 MatrixLerp(const eng::Matrix4x4& a, const eng::Matrix4x4& b, float t);

    // The viewport data is computed as soon as the component exists on a camera, so a camera that gets its
    // data added during a frame does not draw a zero-sized first frame.
    void Awake() override;
    void Start() override;
    // Late in every frame, before rendering: offsets, screen-size check, projection.
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    float pixelRatio_ = 1.0f;
    eng::Vector2Int visibleResolution_;
    eng::Vector2Int renderResolution_;
    eng::Vector2 pixelOffset_;
    eng::Vector2 pixelOffsetFromWorldOrigin_;
    float unitsPerPixel_ = 1.0f;
    eng::Vector2Int _lastScreenSize{0, 0};
    std::unique_ptr<eng::ProfilingSampler> _sampler;
    eng::Ref<eng::Camera> _cam;
    std::unique_ptr<eng::VolumeStack> m_VolumeStack;
};

}  // namespace vantrel
