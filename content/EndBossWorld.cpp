#include "content/EndBossWorld.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/CanvasBuilder.h"
#include "content/GameCamera.h"
#include "content/GeneratedSounds.h"
#include "content/HudWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/PathFollower.h"
#include "engine/anim/Spline.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/text/TextMesh3D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/ColorFilter.h"
#include "gameplay/EndBoss.h"
#include "gameplay/EndDockScript.h"
#include "gameplay/FollowPlayer.h"
#include "gameplay/LevelManager.h"
#include "gameplay/sineWave.h"
#include "input/InputManager.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelCanvasScaler.h"
#include "render/pipeline/VantrelUICameraOutput.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "shell/ArrowRotation.h"
#include "shell/Credits.h"
#include "shell/HintsManager.h"
#include "shell/SkipCreditsTextScript.h"
#include "shell/UIManager.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace content {
namespace {

using namespace layout;

// ---- where the end of the game stands ----
// The tanker waits north of the last gate, sails in through it and circles the middle of the last area.
constexpr float kTankerFloatY = 3.3f;  // the boss's own height while afloat (hits push it down from here)
constexpr eng::Vector3 kTankerStart = {0.0f, 0.0f, 256.0f};
constexpr float kEntrySpeed = 4.0f;   // units per second
constexpr float kCircleSpeed = 2.5f;  // units per second
constexpr float kCircleRadius = 11.0f;
// How long the entry path carries the tanker: the intro's steps from its start to the switch.
constexpr float kEntrySeconds = 2.5f + 1.0f + 2.5f + 1.55f;
// The camera's spot for the boss shots: south of the area's middle, high up, looking north at the gate.
constexpr eng::Vector3 kBossShot = {0.0f, 17.0f, 196.0f};
// The spill starts out of sight and rises to just under the surface.
constexpr float kSpillStartY = -8.0f;
// The end dock, on the coast side of the last area.
constexpr eng::Vector3 kEndDock = {30.0f, 0.0f, 212.0f};
// The credits strip far west of the sea, under the credits camera at (-633, 17, 220).
constexpr float kCreditsX = -633.0f;
constexpr float kStripPiece = 10.0f;  // land pieces: five per side cover the 50-unit wrap
constexpr float kWaterPiece = 50.0f / 3.0f;
constexpr float kStripHalfWater = 4.0f;
constexpr float kStripLandWidth = 16.0f;
// Credits picture: the canvas lies flat above the strip; one canvas unit is kPictureScale world units.
constexpr float kPictureScale = 0.05f;
// The roll lasts 180 s; the picture scrolls so that its lines pass the view in that time.
constexpr float kCreditsScrollSpeed = 1.25f;  // world units per second

std::shared_ptr<eng::Material> LitMaterial(const char* name) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = name;
    return material;
}

std::shared_ptr<eng::Material> BossMaterial() {
    return world::SharedLitMaterial("End Boss");
}

using world::AddLabel;
using world::BuildPath;
using world::Child;

// The boss's meshes draw with its own material unless they are given another.
void AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh,
             std::shared_ptr<eng::Material> material = BossMaterial()) {
    world::AddMesh(go, std::move(mesh), std::move(material));
}

// The boss's movers wait until its intro or fight starts them.
eng::PathFollower* AddFollower(eng::GameObject* go, eng::SplineContainer* path, float speed,
                               eng::PathFollower::EndOfPath end) {
    return world::AddFollower(go, path, speed, end, false);
}

// ---- the tanker ----

void BuildTanker(eng::Scene& scene, EndBossWorld& world, EndBoss& boss) {
    eng::GameObject* paths = scene.CreateGameObject("EndBossPaths");
    // The entry: in through the gate's middle, then bending west into the area.
    eng::SplineContainer* entry = BuildPath(paths, "EntryPath",
                                            {kTankerStart,
                                             {0.0f, 0.0f, 240.0f},
                                             {-2.0f, 0.0f, 228.0f},
                                             {-8.0f, 0.0f, 218.0f},
                                             {-20.0f, 0.0f, 214.0f}},
                                            false);
    // The circle starts where the entry leaves the tanker, and runs round the area's middle.
    const eng::Spline& entrySpline = *entry->splines.front();
    const eng::Vector3 handOver =
        entrySpline.EvaluatePosition(kEntrySpeed * kEntrySeconds / entrySpline.GetLength());
    const eng::Vector3 centre = handOver + eng::Vector3{kCircleRadius, 0.0f, 0.0f};
    std::vector<eng::Vector3> circle;
    constexpr int kCircleAnchors = 8;
    for (int i = 0; i < kCircleAnchors; ++i) {
        // Clockwise seen from above, from the west point, so the tanker keeps heading roughly south.
        const float a = 3.14159265f - 2.0f * 3.14159265f * static_cast<float>(i) / kCircleAnchors;
        circle.push_back(centre +
                         eng::Vector3{kCircleRadius * std::cos(a), 0.0f, -kCircleRadius * std::sin(a)});
    }
    eng::SplineContainer* circlePath = BuildPath(paths, "CirclePath", circle, true);

    world.mover = scene.CreateGameObject("EndBossMover");
    world.mover->transform()->SetPosition(kTankerStart);
    world.mover->transform()->SetEulerAngles({0.0f, 180.0f, 0.0f});  // heading south, in through the gate
    boss.entryPath = AddFollower(world.mover, entry, kEntrySpeed, eng::PathFollower::EndOfPath::Stop);
    boss.circlePath = AddFollower(world.mover, circlePath, kCircleSpeed, eng::PathFollower::EndOfPath::Loop);

    // The boss's own object: its height is the sinking.
    world.tanker->transform()->SetParent(world.mover->transform(), false);
    world.tanker->transform()->SetLocalPosition({0.0f, kTankerFloatY, 0.0f});
    auto* wave = world.tanker->AddComponent<sineWave>();
    wave->endBoss = true;
    wave->amplitude = 0.0004f;
    wave->frequency = 1.5f;

    // The ship: smoke plumes first (the boss takes the first five children), then its tank's oil and the
    // collider the water balls hit.
    eng::GameObject* ship = Child(world.tanker, "TankerShip", {0.0f, -kTankerFloatY, 0.0f});
    AddMesh(ship, ProceduralMeshes::Tanker());
    for (int i = 0; i < 5; ++i) {
        eng::GameObject* smoke = Child(ship, "Smoke" + std::to_string(i + 1),
                                       {0.3f * static_cast<float>(i % 2), 7.0f + 1.1f * i, -8.5f - 0.6f * i});
        AddMesh(smoke, ProceduralMeshes::Sphere(0.7f + 0.2f * static_cast<float>(i), 1, Palette::kRockLight));
    }
    eng::GameObject* tankOil = Child(ship, "TankOil", {0.0f, 3.2f, 2.0f});
    AddMesh(tankOil, ProceduralMeshes::Box({4.0f, 0.3f, 10.0f}, Palette::kOilBlack));
    eng::GameObject* hitBox = Child(ship, "TankerCollider", {0.0f, 2.0f, 0.0f});
    hitBox->tag = "EndBossCollider";
    auto* box = hitBox->AddComponent<eng::BoxCollider>();
    box->size = {7.0f, 6.0f, 25.0f};
    box->isTrigger = true;

    // Bubbles where it goes down.
    eng::GameObject* bubbles = Child(world.mover, "BubbleParticles", eng::Vector3::zero());
    for (int i = 0; i < 9; ++i) {
        const float x = -2.5f + 2.5f * static_cast<float>(i % 3);
        const float z = -8.0f + 8.0f * static_cast<float>(i / 3);
        AddMesh(Child(bubbles, "Bubble" + std::to_string(i + 1), {x, 0.15f, z}),
                ProceduralMeshes::Sphere(0.35f + 0.1f * static_cast<float>(i % 2), 1, Palette::kWaterFoam));
    }
    bubbles->SetActive(false);

    // The spill: out of sight until the tanker is down; its slick sits on top of the object.
    world.spill = scene.CreateGameObject("EndBossSpill");
    world.spill->transform()->SetPosition({kTankerStart.x, kSpillStartY, kTankerStart.z});
    AddMesh(Child(world.spill, "Slick", {0.0f, 0.76f, 0.0f}), ProceduralMeshes::OilSlick(77u, 12.0f));

    // The engine.
    auto* engine = world.tanker->AddComponent<eng::AudioSource>();
    engine->clip = GeneratedSounds::MotorLoop();
    engine->loop = true;
    engine->SetVolume(0.3f);
    engine->Play();

    boss.tankerShip = ship;
    boss.endBossSpill = world.spill;
    boss.endBossTankOil = tankOil;
    boss.bubbleParticles = bubbles;
    boss.engineSound = engine;
    boss.endPosition = kBossShot;
}

// ---- speech bubbles over the boat ----

eng::GameObject* BuildBubbles(eng::Scene& scene, const BoatWorld& boat) {
    eng::GameObject* bubbles = scene.CreateGameObject("EndBossBubbles");
    auto* follow = bubbles->AddComponent<FollowPlayer>();
    follow->player = boat.boat;
    eng::GameObject* zzz = Child(bubbles, "zzz", {-1.7f, 2.0f, 0.0f});
    AddLabel(zzz, "zzz", Palette::kWhite, 1.0f);
    zzz->SetActive(false);
    eng::GameObject* exclamation = Child(bubbles, "exclamation", {-1.7f, 2.0f, 0.0f});
    AddLabel(exclamation, "!", Palette::kWarningYellow, 1.4f);
    exclamation->SetActive(false);
    return bubbles;
}

// ---- the end dock ----

eng::GameObject* BuildDock(eng::Scene& scene, const BoatWorld& boat, EndBoss& boss) {
    eng::GameObject* dock = scene.CreateGameObject("EndDock");
    dock->transform()->SetPosition(kEndDock);
    AddMesh(Child(dock, "Jetty", {4.0f, 0.0f, 0.0f}), ProceduralMeshes::Dock(8.0f, 2.5f));
    auto* trigger = dock->AddComponent<eng::BoxCollider>();
    trigger->size = {6.0f, 4.0f, 6.0f};
    trigger->isTrigger = true;
    auto* script = dock->AddComponent<EndDockScript>();
    script->endBoss = &boss;
    script->boatScript = boat.script;
    auto prompt = [dock](const char* name, const char* text, float y) {
        eng::GameObject* go = Child(dock, name, {0.0f, y, 0.0f});
        AddLabel(go, text, Palette::kWhite, 0.8f);
        go->SetActive(false);
        return go;
    };
    script->useKeyKeyboard = prompt("UseKeyKeyboard", "[E]", 3.0f);
    script->useKeyController = prompt("UseKeyController", "(Y)", 3.0f);
    script->exitIcon = prompt("ExitIcon", "Rest here", 4.0f);
    return dock;
}

// ---- the credits ----

// The lines of the credits picture, top to bottom; empty lines are gaps.
const std::vector<std::string>& CreditLines() {
    static const std::vector<std::string> lines = {"SKIMMER",
                                                   "",
                                                   "The sea is clean again.",
                                                   "",
                                                   "",
                                                   "Design and code",
                                                   "The Skimmer team",
                                                   "",
                                                   "",
                                                   "World and pixels",
                                                   "The Skimmer team",
                                                   "",
                                                   "",
                                                   "Music and sound",
                                                   "Generated in the game",
                                                   "",
                                                   "",
                                                   "Sixteen animals",
                                                   "set free",
                                                   "",
                                                   "",
                                                   "Thank you",
                                                   "for playing",
                                                   "",
                                                   "",
                                                   "",
                                                   "Keep skimming!"};
    return lines;
}

eng::GameObject* BuildCredits(eng::Scene& scene, const AreasWorld& areas, const HudWorld& hud, EndBoss& boss,
                              UIManager* ui, InputManager* input) {
    eng::GameObject* credits = scene.CreateGameObject("Credits");
    auto* roll = credits->AddComponent<Credits>();
    roll->cameraMount = areas.cameraMount;
    roll->vantrelCamera =
        areas.camera ? areas.camera->GetComponent<vantrel::VantrelAdditionalCameraData>() : nullptr;
    roll->uIManager = ui;
    roll->endBossScript = &boss;
    roll->creditsSpeed = kCreditsScrollSpeed;
    // This world's camera draws 10 pixels per unit, not 24: the roll's larger pixels keep the same ratio.
    roll->playPixelsPerUnit = GameCameraLook::kPixelsPerUnit;
    roll->creditsPixelsPerUnit = (GameCameraLook::kPixelsPerUnit * 16 + 12) / 24;

    // The strip: water down the middle, land with a sandy edge both sides.
    roll->terrainGrassCredits = LitMaterial("Terrain Grass Credits");
    roll->terrainSandCredits = LitMaterial("Terrain Sand Credits");
    eng::GameObject* strip = Child(credits, "Strip", eng::Vector3::zero());
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < 5; ++i) {
            const float z = 200.0f + kStripPiece * static_cast<float>(i);
            eng::GameObject* land =
                Child(strip, "Land" + std::to_string(side * 5 + i),
                      {kCreditsX + sign * (kStripHalfWater + kStripLandWidth / 2.0f), 0.0f, z});
            AddMesh(Child(land, "Grass", {sign * 1.0f, 0.5f, 0.0f}),
                    ProceduralMeshes::Box({kStripLandWidth - 2.0f, 1.0f, kStripPiece},
                                          i % 2 == 0 ? Palette::kGrassLight : Palette::kGrassDark),
                    roll->terrainGrassCredits);
            AddMesh(Child(land, "Sand", {-sign * (kStripLandWidth / 2.0f - 1.0f), 0.3f, 0.0f}),
                    ProceduralMeshes::Box({2.0f, 0.6f, kStripPiece}, Palette::kSand),
                    roll->terrainSandCredits);
            if (i % 2 == 1)
                AddMesh(Child(land, "Tree", {sign * 3.0f, 1.0f, 1.5f}),
                        ProceduralMeshes::Tree(31u + i, 2.5f));
            roll->lands.emplace_back(land);
        }
    }
    for (int i = 0; i < 3; ++i) {
        eng::GameObject* water = Child(strip, "Water" + std::to_string(i),
                                       {kCreditsX, 0.0f, 200.0f + kWaterPiece * static_cast<float>(i)});
        AddMesh(water, ProceduralMeshes::Box({2.0f * kStripHalfWater, 0.2f, kWaterPiece},
                                             i % 2 == 0 ? Palette::kWaterDeep : Palette::kWaterShallow));
        roll->waters[static_cast<std::size_t>(i)] = water;
    }

    // The picture: lines of world text on a flat holder above the strip, its local y running north.
    eng::GameObject* holder = Child(credits, "CreditsCanvas", {kCreditsX, 6.0f, 220.0f});
    holder->transform()->SetEulerAngles({90.0f, 0.0f, 0.0f});
    holder->transform()->SetLocalScale({kPictureScale, kPictureScale, kPictureScale});
    eng::GameObject* picture = Child(holder, "CreditsPNG", {0.0f, Credits::kPictureStartY, 0.0f});
    const std::vector<std::string>& lines = CreditLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) continue;
        eng::GameObject* line =
            Child(picture, "Line" + std::to_string(i), {0.0f, -60.0f * static_cast<float>(i), 0.0f});
        // Undo the holder's scale for the label: its size is in world units.
        line->transform()->SetLocalScale({1.0f / kPictureScale, 1.0f / kPictureScale, 1.0f / kPictureScale});
        AddLabel(line, lines[i], Palette::kWhite, i == 0 ? 1.6f : 1.0f);
    }
    roll->creditsPNG = picture;

    // The UI camera output and the skip prompts, on a canvas of their own over the HUD.
    eng::GameObject* canvasObject = Child(credits, "Credits UI", eng::Vector3::zero());
    auto* c = canvasObject->AddComponent<eng::Canvas>();
    c->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    c->sortingOrder = 50;
    auto* scaler = canvasObject->AddComponent<eng::CanvasScaler>();
    canvasObject->AddComponent<vantrel::VantrelCanvasScaler>();
    eng::GameObject* output = canvas::Fill("CameraOutput", canvasObject, 0.0f);
    output->AddComponent<eng::RawImage>()->raycastTarget = false;
    auto* cameraOutput = output->AddComponent<vantrel::VantrelUICameraOutput>();
    cameraOutput->renderCamera = roll->vantrelCamera;
    cameraOutput->canvasScaler = scaler;
    cameraOutput->applyActiveStateToRenderCamera = false;
    output->SetActive(false);
    roll->cameraOutput = cameraOutput;

    // The prompts live on the HUD's side: shown by the boss once the fade-in is over.
    eng::GameObject* prompts = scene.CreateGameObject("Skip Prompts");
    auto* promptCanvas = prompts->AddComponent<eng::Canvas>();
    promptCanvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    promptCanvas->sortingOrder = 60;
    prompts->AddComponent<eng::CanvasScaler>();
    prompts->AddComponent<vantrel::VantrelCanvasScaler>();
    auto promptLabel = [prompts](const char* name, const char* text) {
        eng::GameObject* go = canvas::Ui(name, prompts, {1, 0}, {1, 0}, {-6.0f, 6.0f}, {150.0f, 10.0f});
        canvas::AddText(go, text, 8.0f, Palette::kWhite, eng::TextAnchor::LowerRight);
        go->SetActive(false);
        return go;
    };
    boss.skipCreditsText = promptLabel("SkipCreditsText", "");
    boss.skipCreditsText->AddComponent<SkipCreditsTextScript>()->inputManager = input;
    boss.skipCreditsForTouch = promptLabel("SkipCreditsForTouch", ">>");
    // The touch prompt names the use key too (the Upgrade button is hidden under the roll).
    boss.skipCreditsForTouch->AddComponent<SkipCreditsTextScript>()->inputManager = input;
    (void)hud;

    credits->SetActive(false);
    return credits;
}

}  // namespace

EndBossWorld BuildEndBoss(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas,
                          const HudWorld& hud, eng::GameObject* menuRoot, eng::GameObject* inputManager) {
    EndBossWorld world;
    auto* levels = areas.levelManager ? areas.levelManager->GetComponent<LevelManager>() : nullptr;
    auto* rig = areas.cameraRig ? areas.cameraRig->GetComponent<CameraController>() : nullptr;
    auto* ui = menuRoot ? menuRoot->GetComponent<UIManager>() : nullptr;
    auto* input = inputManager ? inputManager->GetComponent<InputManager>() : nullptr;

    world.tanker = scene.CreateGameObject("EndBoss");
    auto* boss = world.tanker->AddComponent<EndBoss>();
    BuildTanker(scene, world, *boss);

    // The fade: a global volume over the screen fade's, its filter white (off) until a fade runs.
    eng::GameObject* fade = scene.CreateGameObject("EndBossFade");
    auto* volume = fade->AddComponent<eng::Volume>();
    volume->isGlobal = true;
    volume->priority = 110.0f;
    auto profile = std::make_shared<eng::VolumeProfile>("End Boss Fade");
    ColorFilter::Prepare(profile->Add<vantrel::ColorAdjustments>());
    volume->sharedProfile = profile;
    boss->volume = volume;

    world.bubbles = BuildBubbles(scene, boat);
    world.dock = BuildDock(scene, boat, *boss);
    world.credits = BuildCredits(scene, areas, hud, *boss, ui, input);

    boss->expressionsManager = world.bubbles;
    boss->levelManager = levels;
    boss->cameraController = rig;
    boss->boatScript = boat.script;
    boss->credits = world.credits;
    boss->hintsManager = hud.hints ? hud.hints->GetComponent<HintsManager>() : nullptr;
    boss->hints = hud.hints;

    // Who asks after the boss and the roll.
    if (levels) levels->endBoss = boss;
    if (ui) {
        ui->endBossScript = boss;
        ui->credits = world.credits;
    }
    if (auto* arrow = hud.arrowManager ? hud.arrowManager->GetComponent<ArrowRotation>() : nullptr)
        arrow->credits = world.credits;
    return world;
}

}  // namespace content
