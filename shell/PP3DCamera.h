#pragma once
// The pixel-perfect 3D camera kit, a self-contained piece for rendering a 3D view pixel-perfect through the
// UI: PP3DCamera renders into a low-resolution render texture sized from a reference resolution and the UI
// container it is shown in; PP3DGrid is the camera's pixel grid, which snaps positions to render pixels;
// PP3DViewportContainer (its own header) shows the texture scaled by the pixel ratio and shifted by the
// camera's sub-pixel offset; PP3DSnapper snaps other objects to the main camera's grid. It shares nothing
// with the game camera's own snapping.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

#include <memory>

namespace eng {
class Camera;
class RenderTexture;
class Transform;
}  // namespace eng

// A pixel grid in a rotated frame: positions snap to whole multiples of unitsPerPixel along the frame's axes.
class PP3DGrid {
public:
    // The grid of the main camera, or none.
    static std::weak_ptr<PP3DGrid> defaultGrid;

    eng::Quaternion rotation = eng::Quaternion::identity();
    float unitsPerPixel = 0.0f;  // 0 until SetGrid

    void SetGrid(float unitsPerPixel, const eng::Quaternion& rotation);
    // Throws std::logic_error before the first SetGrid.
    eng::Vector3 SnapPosition(const eng::Vector3& position) const;
    // How far `to` lies from `from` in render pixels along the grid's x and y.
    eng::Vector2 GetPixelOffset(const eng::Vector3& from, const eng::Vector3& to) const;

    // 2 · ceil(a / 2).
    static int CeilToEven(float a);
    // value / step to the nearest whole number (half to even), times step; a step of 0 keeps the value.
    static float Snap(float value, float step);
};

class PP3DCamera : public eng::Behaviour {
    ENG_COMPONENT(PP3DCamera)
public:
    enum class ScaleMode { Disabled = 0, PixelPerfect = 1, Continuous = 2 };
    enum class FillMode { None = 0, Width = 1, Height = 2, Both = 3 };

    PP3DCamera();
    // A copy takes the settings and gets its own grid and texture.
    PP3DCamera(const PP3DCamera& other);

    eng::Ref<eng::Transform> cameraMount;
    eng::Vector2Int referenceResolution{320, 180};
    int pixelsPerUnit = 16;
    bool pixelSnap = true;
    bool subpixelPanning = true;
    ScaleMode scaleMode = ScaleMode::Continuous;
    FillMode fillMode = FillMode::None;
    float pixelRatio = 1.0f;
    float imageZoom = 1.0f;
    eng::Vector2 viewportContainerSize;
    int renderResolutionMargin = 1;
    std::shared_ptr<PP3DGrid> pixelGrid;

    eng::Vector2Int visibleResolution() const { return visibleResolution_; }
    eng::Vector2Int renderResolution() const { return renderResolution_; }
    eng::Vector2 pixelOffset() const { return pixelOffset_; }
    eng::Camera* cam() const { return cam_; }

    // Ratio, resolutions, a render texture of the render resolution and the orthographic size. The texture
    // of an earlier update is released when the new one takes its place.
    void UpdateViewportData();

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void ApplyOrthographicSize();

    eng::Vector2Int visibleResolution_;
    eng::Vector2Int renderResolution_;
    eng::Vector2 pixelOffset_;
    eng::Camera* cam_ = nullptr;
};
