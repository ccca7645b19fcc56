/*
 * Builds a demo yard from procedural meshes and gives it three moving mounts: a turning vane, a
 * rolling cart and a panning camera rig. The mover drives bare mount objects smoothly, while the
 * visible vane, the cart and the camera are separate objects that read their mount's transform and
 * apply their own snapping. The camera's picture then goes to a viewport container on an overlay
 * canvas. The mounts must therefore exist before the snappers and the camera that point at them.
 */
#include "content/PixelPerfectDemo.h"

#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "shell/PP3DCamera.h"
#include "shell/PP3DSnapper.h"
#include "shell/PP3DViewportContainer.h"

#include <memory>

namespace content {

namespace {

// Called once per build, so the props share one material; their colours come from the meshes, not
// from here.
std::shared_ptr<eng::Material> DemoMaterial() {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = "Pixel Perfect Demo";
    return material;
}

// The mesh may be a cached one shared with other objects, so it goes in as the shared mesh and
// must not be edited per prop.
eng::GameObject* Prop(eng::Scene& scene, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                      const eng::Vector3& at, const std::shared_ptr<eng::Material>& material) {
    eng::GameObject* go = scene.CreateGameObject(name);
    go->transform()->SetPosition(at);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    return go;
}

}  // namespace

void PixelPerfectDemoMover::Update() {
    const float dt = eng::Time::deltaTime();
    // Spin excludes everything else: a mover with a non-zero spin returns here and ignores its
    // drift and the keys. The step multiplies on the right, so it turns about the object's own y
    // axis.
    if (spin != 0.0f) {
        transform()->SetRotation(transform()->rotation() * eng::Quaternion::Euler(0.0f, spin * dt, 0.0f));
        return;
    }
    eng::Vector3 move = drift;
    float turn = 0.0f;
    // Keys replace the drift instead of adding to it. Opposite keys cancel to zero input, so the
    // drift carries on, and Q or E alone turns the mount while it still drifts. Without a keyboard
    // the mover just drifts.
    if (useKeys) {
        if (const eng::Keyboard* k = eng::InputSystem::keyboard()) {
            const auto down = [k](eng::Key a, eng::Key b) { return k->IsPressed(a) || k->IsPressed(b); };
            eng::Vector3 input;
            if (down(eng::Key::LeftArrow, eng::Key::A)) input.x -= 1.0f;
            if (down(eng::Key::RightArrow, eng::Key::D)) input.x += 1.0f;
            if (down(eng::Key::UpArrow, eng::Key::W)) input.z += 1.0f;
            if (down(eng::Key::DownArrow, eng::Key::S)) input.z -= 1.0f;
            if (k->IsPressed(eng::Key::Q)) turn -= 1.0f;
            if (k->IsPressed(eng::Key::E)) turn += 1.0f;
            if (input.sqrMagnitude() > 0.0f) move = input * speed;
        }
    }
    // Pans in the ground plane, relative to the mount's heading.
    const eng::Quaternion heading = eng::Quaternion::Euler(0.0f, transform()->eulerAngles().y, 0.0f);
    // Only the yaw is used. The camera mount is pitched by 40 degrees, and moving along its full
    // rotation would drive it towards the ground.
    transform()->SetPosition(transform()->position() + heading * move * dt);
    if (turn != 0.0f)
        transform()->SetRotation(eng::Quaternion::Euler(0.0f, turn * turnSpeed * dt, 0.0f) *
                                 transform()->rotation());
}

// The mover keeps no state between frames besides its transform and these fields.
void PixelPerfectDemoMover::Fields(eng::FieldVisitor& v) {
    v.Field("speed", speed);
    v.Field("turnSpeed", turnSpeed);
    v.Field("drift", drift);
    v.Field("spin", spin);
    v.Field("useKeys", useKeys);
}

void BuildPixelPerfectDemo(eng::Scene& scene) {
    const auto material = DemoMaterial();

    // The yard: a sandy quay with a water strip, crates, barrels, a bollard row and a buoy.
    Prop(scene, "Quay", ProceduralMeshes::Box({24.0f, 0.5f, 16.0f}, Palette::kSand), {0, -0.25f, 0},
         material);
    // The strip's top lies at -0.35 + 0.15 = -0.2, below the quay's top at 0, and its near edge at
    // z = 11 - 3 = 8 meets the quay's edge.
    Prop(scene, "Water", ProceduralMeshes::Box({24.0f, 0.3f, 6.0f}, Palette::kWaterShallow),
         {0, -0.35f, 11.0f}, material);
    // Six posts from x = -7.5 to 7.5, half a unit inside the quay's edge; y = 0.4 is half their
    // height, so they stand on the ground.
    for (int i = 0; i < 6; ++i) {
        const float x = -7.5f + 3.0f * static_cast<float>(i);
        Prop(scene, "Bollard " + std::to_string(i),
             ProceduralMeshes::Cylinder(0.25f, 0.8f, 8, Palette::kMetalDark), {x, 0.4f, 7.5f}, material);
    }
    Prop(scene, "Crate Stack", ProceduralMeshes::Box({2.0f, 2.0f, 2.0f}, Palette::kWoodLight),
         {-4.0f, 1.0f, -2.0f}, material);
    Prop(scene, "Crate Top", ProceduralMeshes::Box({1.2f, 1.2f, 1.2f}, Palette::kWoodDark),
         {-4.2f, 2.6f, -2.1f}, material);
    Prop(scene, "Barrel A", ProceduralMeshes::Barrel(), {2.5f, 0.0f, -3.0f}, material);
    Prop(scene, "Barrel B", ProceduralMeshes::Barrel(Palette::kStationTank), {3.6f, 0.0f, -2.2f}, material);
    Prop(scene, "Buoy", ProceduralMeshes::Buoy(), {5.0f, 0.1f, 10.0f}, material);
    Prop(scene, "Rock", ProceduralMeshes::Rock(7u, 1.4f), {-8.0f, 0.0f, 3.0f}, material);

    // A weather vane on a post, turning; its arrow snaps to 15-degree steps at most 15 times a second.
    Prop(scene, "Vane Post", ProceduralMeshes::Cylinder(0.12f, 3.0f, 6, Palette::kWhite), {7.0f, 1.5f, -4.0f},
         material);
    // Mount and vane share a position but not a parent link: the mount turns smoothly at 40
    // degrees a second and only the snapper passes its pose on.
    eng::GameObject* vaneMount = scene.CreateGameObject("Vane Mount");
    vaneMount->transform()->SetPosition({7.0f, 3.1f, -4.0f});
    vaneMount->AddComponent<PixelPerfectDemoMover>()->spin = 40.0f;
    eng::GameObject* vane =
        Prop(scene, "Vane", ProceduralMeshes::Box({1.8f, 0.15f, 0.3f}, Palette::kSignalRed),
             {7.0f, 3.1f, -4.0f}, material);
    auto settings = std::make_shared<PP3DSnapSettings>();
    settings->limitRotationUpdateRate = true;
    settings->rotationUpdateRate = 15;
    auto* vaneSnap = vane->AddComponent<PP3DSnapper>();
    vaneSnap->mount = vaneMount->transform();
    vaneSnap->snapSettings = settings;

    // A cart that rolls along the quay, kept on the grid.
    eng::GameObject* cartMount = scene.CreateGameObject("Cart Mount");
    // The cart starts at the same point as its mount, so nothing jumps on the first frame.
    cartMount->transform()->SetPosition({-6.0f, 0.4f, 4.0f});
    cartMount->AddComponent<PixelPerfectDemoMover>()->drift = {0.7f, 0.0f, 0.0f};
    eng::GameObject* cart =
        Prop(scene, "Cart", ProceduralMeshes::Box({1.4f, 0.8f, 0.9f}, Palette::kStationSpeed),
             {-6.0f, 0.4f, 4.0f}, material);
    auto* cartSnap = cart->AddComponent<PP3DSnapper>();
    cartSnap->mount = cartMount->transform();
    cartSnap->snapSettings = std::make_shared<PP3DSnapSettings>();

    // The camera's mount, looking down at the yard; the camera follows it on its pixel grid.
    eng::GameObject* mount = scene.CreateGameObject("Camera Mount");
    // From this height and pitch the centre of the view meets the ground near z = -14 + 14 /
    // tan(40°) = 2.7, about 22 units away and well inside the far plane.
    mount->transform()->SetPosition({0.0f, 14.0f, -14.0f});
    mount->transform()->SetEulerAngles({40.0f, 0.0f, 0.0f});
    auto* mover = mount->AddComponent<PixelPerfectDemoMover>();
    // This is the only mover that listens to the keys.
    mover->useKeys = true;
    mover->drift = {0.35f, 0.0f, 0.0f};
    eng::GameObject* cameraObject = scene.CreateGameObject("PP3D Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 80.0f;
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->backgroundColor = eng::Color(0.36f, 0.62f, 0.78f, 1.0f);
    auto* pp = cameraObject->AddComponent<PP3DCamera>();
    pp->cameraMount = mount->transform();
    pp->scaleMode = PP3DCamera::ScaleMode::PixelPerfect;
    pp->fillMode = PP3DCamera::FillMode::Both;

    // The UI: a full-window container that shows the camera's picture.
    eng::GameObject* canvas = scene.CreateGameObject("PP3D Canvas");
    canvas->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->AddComponent<eng::RectTransform>();
    eng::GameObject* containerObject = eng::GameObject::Create("PP3D Container", canvas->transform());
    auto* rect = containerObject->AddComponent<eng::RectTransform>();
    // Anchors at opposite corners with a zero size delta stretch the container over its whole
    // parent at any window size.
    rect->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
    rect->sizeDelta = {0, 0};
    auto* container = containerObject->AddComponent<PP3DViewportContainer>();
    // Assigned before the setup call, so the camera is already known when the child objects are
    // made.
    container->pixelPerfectCamera = pp;
    container->SetupChildObjects();
}

}  // namespace content
