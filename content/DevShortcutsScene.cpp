#include "content/DevShortcutsScene.h"

#include "content/CanvasBuilder.h"
#include "content/GeneratedSounds.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/SampleScene.h"
#include "content/WorldLayout.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/audio/AudioSource.h"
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
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGrid.h"
#include "gameplay/UpgradeManager.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/startGame.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelCanvasScaler.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

namespace content {
namespace {

using namespace layout;

// Where each shortcut puts the boat: on the channel's middle, eight units short of the area's north gate, so
// the area the shortcut names lies straight ahead (its gate is open from the second shortcut on).
constexpr eng::Vector3 ShortcutBoatPosition(int area) {
    return {0.0f, 0.0f, AreaCentre(area).z + 8.0f};
}
// The dot grid lies on the water east of the delivery berth.
constexpr eng::Vector3 kDotGridPosition = {3.5f, 0.0f, -11.5f};

constexpr eng::Color kPanel{0.07f, 0.09f, 0.13f, 0.85f};
constexpr eng::Color kButton{0.20f, 0.25f, 0.33f, 1.0f};

// The start screen's and the shop's operations, from their buttons and from the keys that stand in for them
// (Enter, 4-8; U opens and closes the shop, 1-3 buy, I sells). A shortcut also writes the coins it grants
// onto the HUD's counter, which otherwise changes only when a sale pays.
class DevShortcutKeys : public eng::Behaviour {
    ENG_COMPONENT(DevShortcutKeys)
public:
    DevShortcutKeys() = default;
    DevShortcutKeys(const DevShortcutKeys& other) = default;

    eng::Ref<startGame> shortcuts;
    eng::Ref<UpgradeManager> shop;
    eng::Ref<eng::TextLabel> hudCoins;

    void Start() override {
        const std::array<std::string, 11> names = {
            "StartGame",  "SkipToArea4",      "SkipToArea5", "SkipToArea6",  "SkipToArea7", "SkipToArea8",
            "ToggleShop", "UpgradeCollector", "UpgradeTank", "UpgradeSpeed", "SellOil"};
        for (std::size_t i = 0; i < names.size(); ++i) operations_[i] = names[i];
    }

    // Runs one operation by the name its button is bound to.
    void Run(const std::string& name) {
        if (startGame* start = shortcuts.get()) {
            if (name == "StartGame") start->StartGame();
            const std::array<void (startGame::*)(), 5> skips = {
                &startGame::SkipToArea4, &startGame::SkipToArea5, &startGame::SkipToArea6,
                &startGame::SkipToArea7, &startGame::SkipToArea8};
            for (int area = 4; area <= 8; ++area) {
                if (name != "SkipToArea" + std::to_string(area)) continue;
                (start->*skips[static_cast<std::size_t>(area - 4)])();
                if (eng::TextLabel* label = hudCoins.get())
                    label->text = std::to_string(static_cast<long long>(std::floor(UpgradeStation::coins)));
            }
        }
        if (UpgradeManager* older = shop.get()) {
            if (name == "ToggleShop") older->paused ? older->Exit() : older->enableButtons();
            if (name == "Exit") older->Exit();
            if (name == "UpgradeCollector") older->UpgradeCollector();
            if (name == "UpgradeTank") older->UpgradeTank();
            if (name == "UpgradeSpeed") older->UpgradeSpeed();
            if (name == "SellOil") older->SellOil();
        }
    }

    void Update() override {
        const eng::Keyboard* keyboard = eng::InputSystem::keyboard();
        if (!keyboard) return;
        static constexpr std::array<eng::Key, 11> kKeys = {
            eng::Key::Enter,  eng::Key::Digit4, eng::Key::Digit5, eng::Key::Digit6,
            eng::Key::Digit7, eng::Key::Digit8, eng::Key::U,      eng::Key::Digit1,
            eng::Key::Digit2, eng::Key::Digit3, eng::Key::I};
        for (std::size_t i = 0; i < kKeys.size(); ++i) {
            const bool down = keyboard->IsPressed(kKeys[i]);
            if (down && !wasDown_[i]) Run(operations_[i]);
            wasDown_[i] = down;
        }
    }
    void Fields(eng::FieldVisitor& v) override {
        v.Field("shortcuts", shortcuts);
        v.Field("shop", shop);
        v.Field("hudCoins", hudCoins);
    }

private:
    std::array<std::string, 11> operations_;
    std::array<bool, 11> wasDown_{};
};

// The older shop zooms by the camera's orthographic size, but the pixel-art camera draws with a projection
// of its own, made from its pixels per unit and its render zoom. This carries the shop's zoom over: the
// render zoom is the rig's orthographic size over the camera's.
class DevCameraZoom : public eng::Behaviour {
    ENG_COMPONENT(DevCameraZoom)
public:
    DevCameraZoom() = default;
    DevCameraZoom(const DevCameraZoom& other) = default;

    eng::Ref<eng::Camera> camera;
    eng::Ref<vantrel::VantrelAdditionalCameraData> pixelCamera;

    void Update() override {
        const eng::Camera* c = camera.get();
        vantrel::VantrelAdditionalCameraData* data = pixelCamera.get();
        if (!c || !data || !(c->orthographicSize > 0.0f)) return;
        // The shop's camera rests at an orthographic size of 5 and closes in to 1.
        data->renderZoom = 5.0f / c->orthographicSize;
    }
    void Fields(eng::FieldVisitor& v) override {
        v.Field("camera", camera);
        v.Field("pixelCamera", pixelCamera);
    }
};

template <class T>
T* FindInScene(const eng::Scene& scene) {
    for (eng::GameObject* root : scene.GetRootGameObjects()) {
        if (T* found = root->GetComponentInChildren<T>(true)) return found;
    }
    return nullptr;
}

// ---- UI pieces, in canvas units (one unit is one pixel of the game's picture) ----

using canvas::AddImage;
using canvas::Ui;

// Labels here never wrap: every caption is one short line.
eng::TextLabel* AddText(eng::GameObject* go, std::string text, float size, const eng::Color& color,
                        eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
    eng::TextLabel* label = canvas::AddText(go, std::move(text), size, color, alignment);
    label->enableWordWrapping = false;
    return label;
}

// A label filling its parent.
eng::TextLabel* Caption(eng::GameObject* parent, std::string text, float size, const eng::Color& color,
                        eng::TextAnchor alignment = eng::TextAnchor::MiddleCenter) {
    return AddText(canvas::Fill("Text", parent, 0.0f), std::move(text), size, color, alignment);
}

// A button with a caption, bound to the operation `operation` of `keys`.
eng::GameObject* UiButton(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor,
                          eng::Vector2 pivot, eng::Vector2 position, eng::Vector2 size, std::string text,
                          DevShortcutKeys* keys, std::string operation) {
    eng::GameObject* go = Ui(name, parent, anchor, pivot, position, size);
    const canvas::TextButton made =
        canvas::AddTextButton(go, kButton, std::move(text), 8.0f, Palette::kWhite);
    made.caption->enableWordWrapping = false;
    eng::Ref<DevShortcutKeys> target = keys;
    made.button->onClick += [target, operation] {
        if (DevShortcutKeys* k = target.get()) k->Run(operation);
    };
    return go;
}

eng::AudioSource* Sound(eng::GameObject* go, std::shared_ptr<eng::AudioClip> clip) {
    auto* source = go->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->playOnAwake = false;
    source->SetVolume(0.8f);
    return source;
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

// The start screen: a panel in the middle of the view with the start button and its two prompts (the
// keyboard's and the gamepad's) and a button per shortcut.
void BuildStartScreen(eng::GameObject* canvas, startGame* shortcuts, DevShortcutKeys* keys) {
    eng::GameObject* screen =
        Ui("StartScreen", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 6.0f}, {132.0f, 52.0f});
    AddImage(screen, kPanel);
    Caption(Ui("Title", screen, {0.5f, 1}, {0.5f, 1}, {0.0f, -3.0f}, {120.0f, 10.0f}), "DEV SHORTCUTS", 8.0f,
            Palette::kWarningYellow);
    UiButton("StartButton", screen, {0.5f, 1}, {0.5f, 1}, {0.0f, -16.0f}, {40.0f, 11.0f}, "Start", keys,
             "StartGame");
    eng::GameObject* spacebar = Ui("SpacebarKey", screen, {0.5f, 1}, {1, 1}, {-24.0f, -17.0f}, {24.0f, 9.0f});
    AddImage(spacebar, Palette::kWhite);
    Caption(spacebar, "Enter", 8.0f, Palette::kRubber);
    eng::GameObject* yButton = Ui("YButton", screen, {0.5f, 1}, {0, 1}, {24.0f, -17.0f}, {9.0f, 9.0f});
    AddImage(yButton, Palette::kWarningYellow);
    Caption(yButton, "Y", 8.0f, Palette::kRubber);
    Caption(Ui("SkipLabel", screen, {0.5f, 0}, {0.5f, 0}, {0.0f, 15.0f}, {120.0f, 8.0f}),
            "skip to area (4-8)", 8.0f, Palette::kWhite);
    for (int area = 4; area <= 8; ++area) {
        const std::string n = std::to_string(area);
        UiButton("SkipToArea" + n, screen, {0.5f, 0}, {0.5f, 0}, {24.0f * static_cast<float>(area - 6), 3.0f},
                 {20.0f, 11.0f}, n, keys, "SkipToArea" + n);
    }
    shortcuts->startScreen = screen;
    shortcuts->spacebarKey = spacebar;
    shortcuts->YButton = yButton;
}

// The older shop's screen: its counters under the HUD's animals, its buttons below them (shown while the
// shop is open) and its heads-up text at the top of the view.
void BuildShopScreen(eng::GameObject* canvas, UpgradeManager* shop, DevShortcutKeys* keys) {
    eng::GameObject* counters = Ui("ShopCounters", canvas, {0, 1}, {0, 1}, {5.0f, -30.0f}, {84.0f, 10.0f});
    AddImage(counters, kPanel);
    AddText(Ui("Tag", counters, {0, 0.5f}, {0, 0.5f}, {3.0f, 0.0f}, {24.0f, 8.0f}), "shop", 8.0f,
            Palette::kStationSpeed, eng::TextAnchor::MiddleLeft);
    shop->coinText = AddText(Ui("CoinText", counters, {0, 0.5f}, {0, 0.5f}, {26.0f, 0.0f}, {20.0f, 8.0f}),
                             "0", 8.0f, Palette::kCoinGold, eng::TextAnchor::MiddleLeft);
    shop->oilText = AddText(Ui("OilText", counters, {1, 0.5f}, {1, 0.5f}, {-26.0f, 0.0f}, {18.0f, 8.0f}),
                            "0L", 8.0f, Palette::kWhite, eng::TextAnchor::MiddleRight);
    AddText(Ui("Slash", counters, {1, 0.5f}, {1, 0.5f}, {-21.0f, 0.0f}, {5.0f, 8.0f}), "/", 8.0f,
            Palette::kWhite);
    shop->maxOilText = AddText(Ui("MaxOilText", counters, {1, 0.5f}, {1, 0.5f}, {-3.0f, 0.0f}, {18.0f, 8.0f}),
                               "10L", 8.0f, Palette::kWhite, eng::TextAnchor::MiddleLeft);

    const auto button = [&](const char* name, int row, std::string text, std::string operation) {
        eng::GameObject* go =
            UiButton(name, canvas, {0, 1}, {0, 1}, {5.0f, -42.0f - 12.0f * static_cast<float>(row)},
                     {100.0f, 11.0f}, std::move(text), keys, std::move(operation));
        go->SetActive(false);
        return go;
    };
    shop->sellButton = button("SellButton", 0, "Sell Oil", "SellOil");
    shop->collectorUpgradeButton =
        button("CollectorUpgradeButton", 1, "Bigger Collector ($10)", "UpgradeCollector");
    shop->tankUpgradeButton = button("TankUpgradeButton", 2, "Bigger Tank ($10)", "UpgradeTank");
    shop->speedUpgradeButton = button("SpeedUpgradeButton", 3, "More Speed ($10)", "UpgradeSpeed");
    // The strength upgrade has no purchase: its button only ever hides.
    shop->strengthUpgradeButton = button("StrengthUpgradeButton", 4, "Strength", "");
    shop->exitButton = button("ExitButton", 4, "Exit", "Exit");

    eng::GameObject* headsUp =
        Ui("HeadsUpDisplay", canvas, {0.5f, 1}, {0.5f, 1}, {0.0f, -5.0f}, {110.0f, 11.0f});
    AddImage(headsUp, kPanel);
    Caption(headsUp, "", 8.0f, Palette::kWarningYellow);
    headsUp->SetActive(false);
    shop->headsUpDisplay = headsUp;
}

}  // namespace

void BuildDevShortcutsScene(eng::Scene& scene) {
    BuildSampleScene(scene);
    LevelManager* levels = FindInScene<LevelManager>(scene);
    BoatScript* boatScript = FindInScene<BoatScript>(scene);
    eng::Camera* camera = FindInScene<eng::Camera>(scene);
    eng::GameObject* boat = boatScript ? boatScript->gameObject() : nullptr;

    eng::GameObject* root = scene.CreateGameObject("DevShortcuts");
    auto* keys = root->AddComponent<DevShortcutKeys>();
    // Its own canvas over the HUD, at the same pixel ratio.
    eng::GameObject* canvas = eng::GameObject::Create("DevShortcuts Canvas", root->transform());
    auto* canvasComponent = canvas->AddComponent<eng::Canvas>();
    canvasComponent->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvasComponent->sortingOrder = 10;
    canvas->AddComponent<eng::CanvasScaler>();
    canvas->AddComponent<vantrel::VantrelCanvasScaler>();

    auto* shortcuts = root->AddComponent<startGame>();
    BuildStartScreen(canvas, shortcuts, keys);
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
    // The HUD's coin counter, which a shortcut's coins are written onto.
    for (eng::GameObject* rootObject : scene.GetRootGameObjects()) {
        auto* station = rootObject->GetComponent<UpgradeStation>();
        if (station && station->coinTextTwo.get()) {
            keys->hudCoins = station->coinTextTwo;
            break;
        }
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
        eng::Transform* left = t->Find("Catchers/LeftCatcher");
        eng::Transform* right = t->Find("Catchers/RightCatcher");
        shop->leftCatcher = left ? left->gameObject() : nullptr;
        shop->rightCatcher = right ? right->gameObject() : nullptr;
    }
    if (CoinParticles* coins = FindInScene<CoinParticles>(scene))
        shop->coinParticles = coins->gameObject()->GetComponent<eng::ParticleSystem>();
    shop->upgrade = Sound(shopObject, GeneratedSounds::UpgradeBought());
    shop->upgrade_notEnough = Sound(shopObject, GeneratedSounds::NotEnoughMoney());
    shop->click = Sound(shopObject, GeneratedSounds::PickupPlop());
    shop->coinSound = Sound(shopObject, GeneratedSounds::CoinTicks());
    BuildShopScreen(canvas, shop, keys);
    if (camera) {
        auto* zoom = root->AddComponent<DevCameraZoom>();
        zoom->camera = camera;
        zoom->pixelCamera = camera->gameObject()->GetComponent<vantrel::VantrelAdditionalCameraData>();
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

    keys->shortcuts = shortcuts;
    keys->shop = shop;
}

}  // namespace content
