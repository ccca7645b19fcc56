/*
 * Finds or adds a camera's data component and evaluates volumes for a camera along two routes.
 * Both first resolve a layer mask and a trigger transform, then hand them to the VolumeManager
 * with a target stack: the camera data's own one, or the manager's main one. The main-stack route
 * first gives up an own stack, so results kept there last only until the camera's next
 * UpdateVolumeFramework call.
 */
#include "render/pipeline/CameraExtensions.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace vantrel {

VantrelAdditionalCameraData* CameraExtensions::GetVantrelAdditionalCameraData(eng::Camera& camera) {
    if (auto* data = camera.GetComponent<VantrelAdditionalCameraData>()) return data;
    auto* data = camera.gameObject()->AddComponent<VantrelAdditionalCameraData>();
    // Awake may not have run yet (inactive object, scene being built); the first frame needs the numbers now.
    data->UpdateViewportData();
    return data;
}

void CameraExtensions::GetVolumeLayerMaskAndTrigger(eng::Camera& camera,
                                                    VantrelAdditionalCameraData* cameraData,
                                                    uint32_t& layerMask, eng::Transform*& trigger) {
    // Both outputs are set before any branch, so the caller gets a usable pair even when no camera
    // data is found. The mask is a bit set: 1u has only bit 0 set, which selects layer 0.
    layerMask = 1u;
    trigger = camera.transform();
    if (cameraData) {
        layerMask = cameraData->volumeLayerMask;
        // An unset trigger keeps the camera's own transform, while the mask above is taken over
        // even when it is 0.
        if (eng::Transform* t = cameraData->volumeTrigger.get()) trigger = t;
    } else if (camera.cameraType == eng::CameraType::SceneView) {
        eng::Camera* mainCamera = eng::Camera::main();
        if (mainCamera) {
            if (auto* mainData = mainCamera->GetComponent<VantrelAdditionalCameraData>()) {
                layerMask = mainData->volumeLayerMask;
                if (eng::Transform* t = mainData->volumeTrigger.get()) trigger = t;
            }
        }
    }
}

void CameraExtensions::UpdateVolumeStack(eng::Camera& camera) {
    UpdateVolumeStack(camera, GetVantrelAdditionalCameraData(camera));
}

void CameraExtensions::UpdateVolumeStack(eng::Camera& camera, VantrelAdditionalCameraData* cameraData) {
    if (!cameraData) return;
    eng::VolumeStack& stack = cameraData->GetOrCreateVolumeStack();
    uint32_t mask = 1u;
    eng::Transform* trigger = nullptr;
    GetVolumeLayerMaskAndTrigger(camera, cameraData, mask, trigger);
    eng::VolumeManager::instance().Update(stack, trigger, mask);
}

void CameraExtensions::DestroyVolumeStack(eng::Camera& camera) {
    DestroyVolumeStack(camera, GetVantrelAdditionalCameraData(camera));
}

void CameraExtensions::DestroyVolumeStack(eng::Camera& /*camera*/, VantrelAdditionalCameraData* cameraData) {
    if (cameraData && cameraData->volumeStack()) cameraData->SetVolumeStack(nullptr);
}

void CameraExtensions::UpdateVolumeFramework(eng::Camera& camera, VantrelAdditionalCameraData* cameraData) {
    if (cameraData && cameraData->volumeStack()) DestroyVolumeStack(camera, cameraData);
    uint32_t mask = 1u;
    eng::Transform* trigger = nullptr;
    // Null camera data is allowed here, unlike in UpdateVolumeStack, which returns early: the main
    // stack is then still evaluated, with the fallback mask and trigger.
    GetVolumeLayerMaskAndTrigger(camera, cameraData, mask, trigger);
    auto& manager = eng::VolumeManager::instance();
    manager.ResetMainStack();
    manager.Update(manager.stack(), trigger, mask);
}

}  // namespace vantrel
