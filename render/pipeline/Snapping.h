#pragma once
// Pixel-grid snapping: the registry of snappers and the grid arithmetic. Around the frame of one orthographic
// pixel-art camera, every active snapper is moved onto that camera's grid (a camera-aligned grid with one
// render pixel per cell, or a yaw-aligned grid scaled for the camera's pitch) and its rotation snapped to
// fixed increments; afterwards every stored pose is put back. Rounding sends exact halves to the even
// neighbour.

#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <map>
#include <memory>

namespace eng {
class Camera;
}

namespace vantrel {

class PixelArtSnapSettings;
class Snapper;
class VantrelAdditionalCameraData;

struct CameraSnapInput {
    float unitsPerPixel = 1.0f;
    eng::Matrix4x4 rotationMatrix;
    eng::Matrix4x4 rotationMatrixInverted;
    // Degrees, each in 0..360.
    eng::Vector3 eulerAngles;
};

class Snapping {
public:
    // Instance id → snapper, walked in id order.
    static std::map<int, eng::Ref<Snapper>>& snappers();

    static void TryRegisterSnapper(Snapper* snapper);
    static void RemoveNullSnappers();

    static CameraSnapInput GetSnapInput(const eng::Camera& camera,
                                        const VantrelAdditionalCameraData& cameraData);

    // Stores every snapper's pose, then moves the active ones onto the camera's grid.
    static void SnapAllSnappers(const std::shared_ptr<PixelArtSnapSettings>& defaultSnapSettings,
                                const VantrelAdditionalCameraData& cameraData, const eng::Camera& camera);
    // Puts the active snappers back where SnapAllSnappers found them.
    static void UnsnapAllSnappers(const std::shared_ptr<PixelArtSnapSettings>& defaultSnapSettings,
                                  const VantrelAdditionalCameraData& cameraData);

    static eng::Vector3 GetSnappedPosition(const Snapper& snapper, const PixelArtSnapSettings& settings,
                                           const CameraSnapInput& input);
    static eng::Quaternion GetSnappedRotation(const Snapper& snapper, const PixelArtSnapSettings& settings,
                                              const CameraSnapInput& input);
    static eng::Vector3 SnapRotationEuler(const eng::Vector3& eulerAngles, const eng::Vector3& increments);
    static eng::Vector3 SnapPositionCameraAligned3dGrid(const CameraSnapInput& input,
                                                        const eng::Vector3& position);
    static eng::Vector3 SnapPositionCameraYAlignedScaled3dGrid(const CameraSnapInput& input,
                                                               const eng::Vector3& position);
    // How many render pixels `from` lies right of and above `to` in camera space.
    static eng::Vector2 GetPixelOffset(const CameraSnapInput& input, const eng::Vector3& from,
                                       const eng::Vector3& to);

    // value snapped to multiples of |step| (halves to even); value itself for a step of 0.
    static float Snap(float value, float step);
};

}  // namespace vantrel
