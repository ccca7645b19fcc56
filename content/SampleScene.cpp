#include "content/SampleScene.h"

#include "content/AmbienceWorld.h"
#include "content/AmbientLifeWorld.h"
#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/CoastWorld.h"
#include "content/EndBossWorld.h"
#include "content/GameAudio.h"
#include "content/HarbourWorld.h"
#include "content/LightingWorld.h"
#include "content/HudWorld.h"
#include "content/MenuWorld.h"
#include "content/OilGridWorld.h"
#include "content/RopeWorld.h"
#include "content/StoryWorld.h"
#include "content/SpecialWasteWorld.h"
#include "content/TouchOverlayWorld.h"
#include "content/WorldLayout.h"
#include "content/WaterLook.h"
#include "content/ZizarWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/BoatScript.h"
#include "engine/gfx/scene/Camera.h"
#include "gameplay/CameraController.h"
#include "gameplay/GameHooks.h"
#include "gameplay/FullCleanChecker.h"
#include "gameplay/LevelManager.h"
#include "gameplay/SimpleStory.h"
#include "gameplay/UpgradeStation.h"
#include "input/InputManager.h"
#include "input/OverlayControlManager.h"
#include "input/QMInputManager.h"
#include "engine/ui/Image.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/Vignette.h"
#include "shell/CustomSaveSystem.h"
#include "shell/GlobalManager.h"
#include "shell/HintsManager.h"
#include "shell/SaveManager.h"
#include "shell/TransitionOverlay.h"
#include "services/Achievements.h"
#include "services/ReviewPrompt.h"
#include "services/TelemetryManager.h"
#include "services/tempCollider.h"

namespace content {
namespace {

// The save game's per-area waste arrays, filled from the areas' waste in scene order.
void FillWasteArrays(SaveManager& save, const AreasWorld& areas) {
    for (int area = 0; area < 8 && area < static_cast<int>(areas.wasteByArea.size()); ++area) {
        std::vector<eng::Ref<eng::GameObject>>& list = save.WasteArray(area);
        list.clear();
        for (eng::GameObject* waste : areas.wasteByArea[static_cast<std::size_t>(area)])
            list.emplace_back(waste);
    }
}

// The screen fade: a global volume whose black vignette covers the picture at the fade's start.
eng::GameObject* BuildTransitionOverlay(eng::Scene& scene) {
    eng::GameObject* go = scene.CreateGameObject("TransitionOverlay");
    auto* volume = go->AddComponent<eng::Volume>();
    volume->isGlobal = true;
    volume->priority = 100.0f;
    auto profile = std::make_shared<eng::VolumeProfile>("Screen Fade");
    auto& vignette = profile->Add<vantrel::Vignette>();
    vignette.color.Override(eng::Color(0.0f, 0.0f, 0.0f, 1.0f));
    vignette.strength.Override(1.0f);
    vignette.start.Override(-1.0f);
    vignette.ditherSteps.Override(8);
    volume->sharedProfile = profile;
    go->AddComponent<TransitionOverlay>();
    return go;
}

}  // namespace

void BuildSampleScene(eng::Scene& scene) {
    // Input first: the shared actions exist before anything reads them, and the gamepad detection survives
    // scene loads on its own.
    auto* inputManager = scene.CreateGameObject("InputManager")->AddComponent<InputManager>();
    scene.CreateGameObject("QMInputManager")->AddComponent<Quillmarch::Input::QMInputManager>();
    // The outside services, kept across scene loads: telemetry, the games service and the review prompt.
    scene.CreateGameObject("TelemetryManager")->AddComponent<Quillmarch::Telemetry::TelemetryManager>();
    scene.CreateGameObject("Achievements")->AddComponent<Achievements>();
    scene.CreateGameObject("ReviewPrompt")->AddComponent<ReviewPrompt>();

    // The oil grid with its manager, the save manager with its store and the full-clean checker; then the
    // boat (its collectors register after the grid manager exists).
    const OilGridWorld oil = BuildOilGridWorld(scene);
    const BoatWorld boat = BuildBoat(scene);
    ConnectBoat(boat, oil);
    boat.script->mainMixer = GameMixer();

    // The eight areas: level manager, gates, markers, waste, barrels, quest givers, hint triggers, camera
    // rig.
    const AreasWorld areas = BuildAreas(scene);
    auto* levels = areas.levelManager->GetComponent<LevelManager>();
    auto* save = oil.saveManager->GetComponent<SaveManager>();
    auto* store = oil.saveManager->GetComponent<CustomSaveSystem>();
    levels->boat = boat.boat;
    levels->saveSystem = store;
    levels->saveManager = save;
    levels->inputManager = inputManager;
    levels->catchers = boat.catchers;
    boat.script->levelManagerScript = levels;
    boat.script->cameraController = areas.cameraRig;
    oil.fullCleanChecker->GetComponent<FullCleanChecker>()->levelManager = levels;
    auto* rig = areas.cameraRig->GetComponent<CameraController>();
    rig->boat = boat.boat->transform();
    rig->saveManager = save;
    // The water look and every other volume are those of where the boat is, not of the camera far behind.
    if (auto* cameraData = areas.camera->GetComponent<vantrel::VantrelAdditionalCameraData>())
        cameraData->volumeTrigger = boat.boat->transform();

    // The delivery point and the three upgrade stations near the start; they find the boat, the level
    // manager, the save manager and the input manager in the scene.
    const Harbour harbour = BuildHarbour(scene);
    // Rope railings and moorings on the docks, a buoy line, and a grassy islet with reeds.
    BuildRopes(scene);

    // The water cannon and the magnet on the boat, and the fires, metal and snow fields they deal with.
    const SpecialWasteWorld tools = BuildSpecialWaste(scene, boat, areas);

    // What the save game saves and restores.
    save->saveSystem = store;
    save->boat = boat.boat;
    save->boatScript = boat.script;
    save->levelManagerScript = levels;
    if (harbour.stations[0] != nullptr)
        save->upgradeStationScript = harbour.stations[0]->GetComponent<UpgradeStation>();
    FillWasteArrays(*save, areas);
    for (eng::GameObject* barrel : areas.barrels) save->animals.emplace_back(barrel);
    for (eng::GameObject* giver : areas.questGivers) save->questNPCs.emplace_back(giver);
    for (eng::GameObject* trigger : areas.hintTriggers) save->hintTriggers.emplace_back(trigger);

    // Bobbing props, fish, birds, the towed money tank, the enemy boat and the campfire.
    const AmbientLifeWorld life = BuildAmbientLife(scene, boat, areas, oil, tools);
    // The tug's tow line hangs as a rope cable.
    AttachTowLine(life.tug, life.moneyTank);

    // Music, bird song, weather and the harbour's footbridge, lamp and turbines.
    const AmbienceWorld ambience = BuildAmbience(scene, areas.levelManager, boat.boat, areas.camera);

    // The heads-up display over it, fed by the boat, the areas and the stations; the save game lights the
    // freed animals' icons and the hints check it for a saved game.
    const HudWorld hud = BuildHud(scene, boat, areas, harbour);
    for (eng::GameObject* icon : hud.animalIcons)
        save->animalsProgressUI.emplace_back(icon->GetComponent<eng::Image>());
    hud.hints->GetComponent<HintsManager>()->saveSystem = store;

    // The fade, the touch controls over the HUD, and the coordinator that decides which controls show.
    eng::GameObject* fade = BuildTransitionOverlay(scene);
    const TouchOverlayWorld touch = BuildTouchOverlay(scene);
    auto* coordinator = scene.CreateGameObject("GlobalManager")->AddComponent<Quillmarch::GlobalManager>();
    coordinator->levelManager = levels;
    coordinator->boatScript = boat.script;
    coordinator->hintsManager = hud.hints->GetComponent<HintsManager>();
    coordinator->transitionOverlay = fade->GetComponent<TransitionOverlay>();
    coordinator->overlayControlManager =
        touch.canvas->GetComponent<Quillmarch::Input::OverlayControlManager>();

    // The menus over it: pause, options and the other screens, with the save game's options and volumes.
    const MenuWorld menus = BuildMenus(scene, boat, areas, hud, oil.saveManager, inputManager->gameObject());

    // The last area's end: the tanker boss, the end dock and the credits roll.
    BuildEndBoss(scene, boat, areas, hud, menus.root, inputManager->gameObject());

    // The opening story and the middle cut-scene. The save game skips the story for a saved game and the
    // cut-scene for a game saved past area 3; the coordinator hides the touch controls while the story runs.
    const StoryWorld story = BuildStory(scene, boat, areas, hud, menus, ambience.ambience);
    save->story = story.story;
    save->middleCutScene = story.middleCutScene;
    coordinator->simpleStory = story.story->GetComponent<SimpleStory>();

    // The demo's end volume, just past the first gate. This build is the whole game, so it may not end
    // there: the volume only says that the boat reached the next area.
    eng::GameObject* demoEnd = scene.CreateGameObject("DemoEnd");
    demoEnd->transform()->SetPosition(layout::BarrierPosition(0) + eng::Vector3{0.0f, 0.0f, 6.0f});
    auto* demoEndBox = demoEnd->AddComponent<eng::BoxCollider>();
    demoEndBox->size = {kGridWidth, 4.0f, 2.0f};
    demoEndBox->isTrigger = true;
    auto* demoEndTrigger = demoEnd->AddComponent<tempCollider>();
    demoEndTrigger->canEnd = false;
    demoEndTrigger->boat = boat.boat;

    // The scenery around it all; then every prop still without a material gets the world's lit one.
    const CoastWorld coast = BuildCoast(scene);
    BuildWaterVolumes(scene);
    // The sun, the lamps and the look; the options menu applies the saved shadow level to the camera.
    BuildLighting(scene, areas.camera->GetComponent<eng::Camera>(), -1);
    AssignMissingMaterials(scene);
    // The coast's grass, reeds, bushes and rocks, streamed around the camera.
    BuildZizarWorld(scene, coast, areas.camera ? areas.camera->transform() : nullptr);
}

}  // namespace content
