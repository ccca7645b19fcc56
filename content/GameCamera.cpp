#include "content/GameCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

namespace content {

eng::GameObject* BuildGameCamera(eng::Transform* mount) {
    eng::GameObject* go = eng::GameObject::Create("Main Camera", mount);
    go->tag = "MainCamera";
    auto* camera = go->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->nearClipPlane = GameCameraLook::kNearClip;
    camera->farClipPlane = GameCameraLook::kFarClip;
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->backgroundColor = eng::Color(0.36f, 0.62f, 0.78f, 1.0f);

    // The camera snaps itself (its snapper is what the camera data predicts from) before anything else is
    // snapped to its grid.
    auto* snapper = go->AddComponent<vantrel::Snapper>();
    auto* data = go->AddComponent<vantrel::VantrelAdditionalCameraData>();
    data->snapper = snapper;
    data->pixelsPerUnit = GameCameraLook::kPixelsPerUnit;
    // A square reference with both fill modes: the whole-number ratio comes from the short side, and the
    // long side widens to cover the window.
    data->referenceResolution = {GameCameraLook::kShortSidePixels, GameCameraLook::kShortSidePixels};
    data->scaleMode = vantrel::ScaleMode::PixelPerfect;
    data->fillMode = vantrel::FillMode::Both;
    data->orthoZOffset = -GameCameraLook::kStandBack;
    data->perspectiveZOffset = 0.0f;
    data->UpdateViewportData();
    return go;
}

}  // namespace content
