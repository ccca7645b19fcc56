#include "content/SampleScene.h"

#include "content/OilGridWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "input/InputManager.h"
#include "input/QMInputManager.h"

namespace content {

void BuildSampleScene(eng::Scene& scene) {
    // The game camera looks down at the start area from behind, the way the camera rig holds it.
    eng::GameObject* camera = scene.CreateGameObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.4f, 10.0f, -16.5f});
    camera->transform()->SetEulerAngles({30.0f, 0.0f, 0.0f});
    auto* view = camera->AddComponent<eng::Camera>();
    view->orthographic = true;
    view->orthographicSize = 9.0f;
    view->clearFlags = eng::CameraClearFlags::SolidColor;

    // The oil grid with its manager, the economy and the boat with its collectors.
    BuildOilGridWorld(scene);

    // Input: the shared actions and the gamepad detection (which survives scene loads on its own).
    scene.CreateGameObject("InputManager")->AddComponent<InputManager>();
    scene.CreateGameObject("QMInputManager")->AddComponent<Quillmarch::Input::QMInputManager>();
}

}  // namespace content
