#include "content/DevShortcutsScene.h"

#include "content/CoastWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/SampleScene.h"
#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/text/TextMesh3D.h"
#include "gameplay/BoatScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGrid.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/startGame.h"

#include <array>
#include <functional>
#include <utility>

namespace content {
namespace {

using namespace layout;

// Where each shortcut puts the boat: on the channel's middle, a little inside the area's south half.
constexpr eng::Vector3 ShortcutBoatPosition(int area) {
    return {0.0f, 0.0f, AreaCentre(area).z - 8.0f};
}
// The dot grid lies on the water east of the delivery berth.
constexpr eng::Vector3 kDotGridPosition = {3.5f, 0.0f, -11.5f};

// The keys that stand in for the start screen's and the shop's buttons.
class DevShortcutKeys : public eng::Behaviour {
    ENG_COMPONENT(DevShortcutKeys)
public:
    DevShortcutKeys() = default;
    DevShortcutKeys(const DevShortcutKeys& other) = default;

    eng::Ref<startGame> shortcuts;
    eng::Ref<UpgradeManager> shop;

    void Update() override {
        const eng::Keyboard* keyboard = eng::InputSystem::keyboard();
        if (!keyboard) return;
        startGame* start = shortcuts.get();
        UpgradeManager* older = shop.get();
        const std::array<std::pair<eng::Key, std::function<void()>>, 11> bindings = {{
            {eng::Key::Enter,
             [start] {
                 if (start) start->StartGame();
             }},
            {eng::Key::Digit4,
             [start] {
                 if (start) start->SkipToArea4();
             }},
            {eng::Key::Digit5,
             [start] {
                 if (start) start->SkipToArea5();
             }},
            {eng::Key::Digit6,
             [start] {
                 if (start) start->SkipToArea6();
             }},
            {eng::Key::Digit7,
             [start] {
                 if (start) start->SkipToArea7();
             }},
            {eng::Key::Digit8,
             [start] {
                 if (start) start->SkipToArea8();
             }},
            {eng::Key::U,
             [older] {
                 if (older) older->paused ? older->Exit() : older->enableButtons();
             }},
            {eng::Key::Digit1,
             [older] {
                 if (older) older->UpgradeCollector();
             }},
            {eng::Key::Digit2,
             [older] {
                 if (older) older->UpgradeTank();
             }},
            {eng::Key::Digit3,
             [older] {
                 if (older) older->UpgradeSpeed();
             }},
            {eng::Key::I,
             [older] {
                 if (older) older->SellOil();
             }},
        }};
        for (std::size_t i = 0; i < bindings.size(); ++i) {
            const bool down = keyboard->IsPressed(bindings[i].first);
            if (down && !wasDown_[i]) bindings[i].second();
            wasDown_[i] = down;
        }
    }
    void Fields(eng::FieldVisitor& v) override {
        v.Field("shortcuts", shortcuts);
        v.Field("shop", shop);
    }

private:
    std::array<bool, 11> wasDown_{};
};

template <class T>
T* FindInScene(const eng::Scene& scene) {
    for (eng::GameObject* root : scene.GetRootGameObjects()) {
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
    }
    return nullptr;
}

// A board facing the camera with a label on it (the label shows where text is drawn).
eng::GameObject* Board(eng::GameObject* parent, std::string name, std::string text, const eng::Vector3& at,
                       const eng::Vector3& size, const eng::Color& color) {
    eng::GameObject* go = eng::GameObject::Create(std::move(name), parent ? parent->transform() : nullptr);
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles(kCameraMountEuler);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = ProceduralMeshes::Box(size, color);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(WorldMaterial());
    eng::GameObject* labelObject = eng::GameObject::Create("Label", go->transform());
    labelObject->transform()->SetLocalPosition({0.0f, 0.0f, -0.6f * size.z - 0.01f});
    auto* label = labelObject->AddComponent<eng::TextMesh3D>();
    label->text = std::move(text);
    label->color = Palette::kWhite;
    label->characterSize = 0.4f * size.y;
    label->anchor = eng::TextAnchor::MiddleCenter;
    label->alignment = eng::TextAlignment::Center;
    return go;
}

eng::GameObject* BuildDotTemplate(eng::Scene& scene) {
    eng::GameObject* dot = scene.CreateTemplate("Dot");
    dot->AddComponent<eng::MeshFilter>()->sharedMesh =
        ProceduralMeshes::Cylinder(0.12f, 0.02f, 12, Palette::kWhite);
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Unlit/Color"));
    material->name = "Dot";
    dot->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    return dot;
}

}  // namespace

void BuildDevShortcutsScene(eng::Scene& scene) {
    BuildSampleScene(scene);
    LevelManager* levels = FindInScene<LevelManager>(scene);
    BoatScript* boatScript = FindInScene<BoatScript>(scene);
    eng::Camera* camera = FindInScene<eng::Camera>(scene);
    eng::GameObject* boat = boatScript ? boatScript->gameObject() : nullptr;

    eng::GameObject* root = scene.CreateGameObject("DevShortcuts");
    // The start screen and its two start prompts.
    const eng::Vector3 start = kBoatStartPosition;
    eng::GameObject* screen =
        Board(root, "StartScreen", "DEV SHORTCUTS\nEnter: start   4-8: skip to area",
              start + eng::Vector3{0.0f, 3.0f, 1.5f}, {7.0f, 1.6f, 0.05f}, Palette::kRockDark);
    eng::GameObject* spacebar = Board(root, "SpacebarKey", "Enter", start + eng::Vector3{-1.8f, 1.8f, 0.5f},
                                      {1.6f, 0.5f, 0.05f}, Palette::kWhite);
    eng::GameObject* yButton = Board(root, "YButton", "Y", start + eng::Vector3{1.8f, 1.8f, 0.5f},
                                     {0.5f, 0.5f, 0.05f}, Palette::kWarningYellow);

    auto* shortcuts = root->AddComponent<startGame>();
    shortcuts->startScreen = screen;
    shortcuts->spacebarKey = spacebar;
    shortcuts->YButton = yButton;
    shortcuts->boat = boat;
    for (int i = 0; i < 5; ++i)
        shortcuts->boatPositions[static_cast<std::size_t>(i)] = ShortcutBoatPosition(i + 2);
    if (levels) {
        shortcuts->levelManager = levels->gameObject();
        const std::array<eng::Ref<eng::GameObject>*, 7> waste = {
            &shortcuts->area1Waste, &shortcuts->area2Waste, &shortcuts->area3Waste, &shortcuts->area4Waste,
            &shortcuts->area5Waste, &shortcuts->area6Waste, &shortcuts->area7Waste};
        const std::array<eng::Ref<eng::GameObject>*, 7> gates = {
            &shortcuts->barrier1, &shortcuts->barrier2, &shortcuts->barrier3, &shortcuts->barrier4,
            &shortcuts->barrier5, &shortcuts->barrier6, &shortcuts->barrier7};
        for (std::size_t i = 0; i < 7; ++i) {
            if (i < levels->wasteAreas.size()) *waste[i] = levels->wasteAreas[i];
            if (i < levels->barriers.size()) *gates[i] = levels->barriers[i];
        }
        shortcuts->plasticCatchers = levels->catchers;
        shortcuts->waterCannon = levels->waterCannon;
        shortcuts->magnet = levels->magnet;
    }

    // The older shop, working on the boat's own parts.
    eng::GameObject* shopObject = eng::GameObject::Create("UpgradeManager", root->transform());
    auto* shop = shopObject->AddComponent<UpgradeManager>();
    shop->boat = boat;
    shop->pixelCamera = camera;
    if (boat) {
        eng::Transform* t = boat->transform();
        shop->collector = t->Find("Collector") ? t->Find("Collector")->gameObject() : nullptr;
        shop->tank = t->Find("Tank") ? t->Find("Tank")->gameObject() : nullptr;
    }

    // The dot grid.
    eng::GameObject* grid = eng::GameObject::Create("OilGrid", root->transform());
    grid->transform()->SetPosition(kDotGridPosition);
    auto* dots = grid->AddComponent<OilGrid>();
    dots->circlePrefab = BuildDotTemplate(scene);
    dots->xAmount = 5.0f;
    dots->yAmount = 5.0f;
    dots->spacing = 0.6f;
    dots->color = Palette::kOilBlack;

    auto* keys = root->AddComponent<DevShortcutKeys>();
    keys->shortcuts = shortcuts;
    keys->shop = shop;
}

}  // namespace content
