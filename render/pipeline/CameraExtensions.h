#pragma once
// Camera helpers of the pipeline: get-or-add of the camera data, and the volume evaluations for a camera
// (into its own stack for gameplay reads, or into the shared main stack before it renders).

#include <cstdint>

namespace eng {
class Camera;
class Transform;
}  // namespace eng

namespace vantrel {

class VantrelAdditionalCameraData;

struct CameraExtensions {
    // The camera object's camera data, added (with its viewport data computed at once) when it has none.
    static VantrelAdditionalCameraData* GetVantrelAdditionalCameraData(eng::Camera& camera);

    // Gives the camera data its own stack when it has none and evaluates the volumes into it at the camera's
    // trigger with its layer mask. The one-argument form gets or adds the camera data first.
    static void UpdateVolumeStack(eng::Camera& camera);
    static void UpdateVolumeStack(eng::Camera& camera, VantrelAdditionalCameraData* cameraData);
    // Gives the camera data's own stack back to the pool.
    static void DestroyVolumeStack(eng::Camera& camera);
    static void DestroyVolumeStack(eng::Camera& camera, VantrelAdditionalCameraData* cameraData);
    // The per-render evaluation: returns an own stack to the pool, then evaluates the volumes afresh into the
    // framework's main stack for this camera.
    static void UpdateVolumeFramework(eng::Camera& camera, VantrelAdditionalCameraData* cameraData);
    // Layer 0 and the camera's transform by default; the camera data's mask and trigger when it has them; a
    // scene-view camera without data borrows the main camera's.
    static void GetVolumeLayerMaskAndTrigger(eng::Camera& camera, VantrelAdditionalCameraData* cameraData,
                                             uint32_t& layerMask, eng::Transform*& trigger);
};

}  // namespace vantrel
