/*
 * Fills a scene with one coin emitter, a delivery zone for each area and three upgrade stations,
 * and wires them to the boat and managers already in it. The emitter is made first because each
 * dock keeps a reference to it, and the offer panels come before the stations, which look them up
 * by name. All docks share the one emitter: a dock pulls it to its own coin point when the boat
 * enters. Station 1 also receives the coin labels, and the boat's delivery component is pointed at
 * that station. A missing boat is only warned about and leaves the references to it null.
 */
#include "content/HarbourWorld.h"

#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/text/TextMesh3D.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"
#include "input/InputManager.h"
#include "shell/SaveManager.h"

#include <memory>
#include <string>

namespace content {

// The tag is read from the collider's own object, so a collider on an untagged child of the boat
// moves nothing. This only places the emitter and starts no coins; nothing here moves it back when
// the boat leaves.
void DeliveryDock::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (eng::GameObject* emitter = coinEmitter.get()) emitter->transform()->SetPosition(coinPoint);
}

void DeliveryDock::Fields(eng::FieldVisitor& v) {
    v.Field("coinEmitter", coinEmitter);
    v.Field("coinPoint", coinPoint);
}

namespace {

// BuildStation centres the star row with an offset of 3.0, which is (7 - 1) / 2, so a different
// count needs a different offset there.
constexpr int kStarCount = 7;

using world::AddLabel;
using world::Child;
using world::FindInScene;

// One lit, vertex-coloured material for the harbour's meshes (the meshes carry their colours).
std::shared_ptr<eng::Material> HarbourMaterial() {
    return world::SharedLitMaterial("Harbour");
}

void AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh) {
    world::AddMesh(go, std::move(mesh), HarbourMaterial());
}

// A prompt or panel that starts hidden.
eng::GameObject* HiddenLabel(eng::GameObject* parent, std::string name, std::string text,
                             const eng::Vector3& localPosition, float size) {
    eng::GameObject* go = Child(parent, std::move(name), localPosition);
    AddLabel(go, std::move(text), Palette::kWhite, size);
    go->SetActive(false);
    return go;
}

// A state that pops the object's scale up and back over `length` seconds, then returns to "Idle".
void AddPopState(eng::AnimatorController& controller, const std::string& name, float length, float peak) {
    eng::AnimatorState& state = controller.AddState(name, length, "Idle");
    // For a length of 0.6 and a peak of 1.3 the scale is 1 at 0 s, 1.3 at 0.24 s and 1 again at
    // 0.6 s. Starting and ending at 1 lets the state join "Idle" without a jump, and using one
    // curve for all three axes keeps the proportions.
    const eng::AnimationCurve curve({{0.0f, 1.0f}, {length * 0.4f, peak}, {length, 1.0f}});
    state.Channel({}, eng::AnimatedProperty::LocalScaleX, curve)
        .Channel({}, eng::AnimatedProperty::LocalScaleY, curve)
        .Channel({}, eng::AnimatedProperty::LocalScaleZ, curve);
}

// The looping "Idle" state has no channels and names no next state, so the pop never starts by
// itself: it has to be played from outside under `stateName`. That name also becomes the
// controller's name.
eng::Animator* AddPopAnimator(eng::GameObject* go, const std::string& stateName, float length, float peak) {
    auto controller = std::make_shared<eng::AnimatorController>(stateName);
    controller->AddState("Idle", 1.0f, {}, true);
    AddPopState(*controller, stateName, length, peak);
    controller->defaultState = "Idle";
    auto* animator = go->AddComponent<eng::Animator>();
    animator->runtimeAnimatorController = std::move(controller);
    return animator;
}

// Looks at root objects only, so a tagged object below another one is not found. The first tagged
// root wins.
eng::GameObject* FindPlayer(const eng::Scene& scene) {
    for (eng::GameObject* root : scene.GetRootGameObjects()) {
        if (root->CompareTag("Player")) return root;
    }
    return nullptr;
}

// The first object named `name` below `parent` (at any depth, inactive ones too), or null.
eng::GameObject* ChildOf(eng::GameObject* parent, std::string_view name) {
    // A null parent gives null, which lets BuildStation pass on a missing boat without a check of
    // its own.
    if (!parent) return nullptr;
    eng::GameObject* found = nullptr;
    parent->VisitTree([&](eng::GameObject& go) {
        // The `!found` test keeps the first match even if the visitor is called again after it has
        // returned false. The parent itself is skipped, so an object sharing its child's name is
        // not returned by mistake.
        if (!found && &go != parent && go.name == name) found = &go;
        return found == nullptr;
    });
    return found;
}

eng::GameObject* BuildCoinParticles(eng::Scene& scene) {
    eng::GameObject* go = scene.CreateGameObject("Coin Particles");
    go->transform()->SetPosition(layout::kCoinEmitterPosition);
    auto* system = go->AddComponent<eng::ParticleSystem>();
    // The system loops from the start although its emission is switched off below, so it is
    // already running when coins are added to it.
    system->main.looping = true;
    system->main.playOnAwake = true;
    system->main.startLifetime = 1.2f;
    system->main.startSpeed = 0.0f;
    // Coins large enough to read as coins in the pixel-art picture (about eight art pixels across).
    system->main.startSize = 1.4f;
    system->main.startRotation3D = true;
    // In world space the coins already in flight keep their course when a dock moves the emitter
    // elsewhere.
    system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    // With a lifetime of 1.2 s, this cap is reached at a steady rate of about 166 coins per second
    // (200 / 1.2).
    system->main.maxParticles = 200;
    // Coins come only from the pending count, one by one.
    system->emission.enabled = false;
    // The fixed seed counts only while automatic seeding is off, so these two lines belong
    // together.
    system->useAutoRandomSeed = false;
    system->randomSeed = 20240u;
    auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
    renderer->renderMode = eng::ParticleSystemRenderMode::Mesh;
    renderer->mesh = ProceduralMeshes::Coin();
    renderer->SetSharedMaterial(HarbourMaterial());
    go->AddComponent<CoinParticles>();
    return go;
}

// A delivery zone (a trigger tagged "Delivery") with a pier either side and a yellow buoy at each pier's
// head. The harbour's berth backs onto the south sea wall; the other areas' docks stand in open water.
eng::GameObject* BuildDeliveryDock(eng::Scene& scene, const std::string& name, const eng::Vector3& at,
                                   eng::GameObject* coinEmitter) {
    eng::GameObject* go = scene.CreateGameObject(name);
    go->tag = "Delivery";
    go->transform()->SetPosition(at);
    auto* zone = go->AddComponent<eng::BoxCollider>();
    zone->isTrigger = true;
    zone->size = layout::kDeliveryZoneSize;
    // The offsets below are measured from the zone's centre. For a zone 8 wide, half.x is 4: the
    // piers stand at x = -5 and 5, one unit outside the trigger, and the buoys at -4 and 4 on its
    // front corners.
    const eng::Vector3 half = layout::kDeliveryZoneSize * 0.5f;
    for (float side : {-1.0f, 1.0f}) {
        eng::GameObject* dock = Child(go, "Dock", {side * (half.x + 1.0f), 0.0f, -half.z});
        AddMesh(dock, ProceduralMeshes::Dock(layout::kDeliveryZoneSize.z));
        eng::GameObject* buoy = Child(go, "Buoy", {side * half.x, 0.0f, half.z});
        AddMesh(buoy, ProceduralMeshes::Buoy(Palette::kWarningYellow));
    }
    auto* dock = go->AddComponent<DeliveryDock>();
    dock->coinEmitter = coinEmitter;
    // The berth is recognised by an exact position match, which holds because BuildHarbour passes
    // the very same constant. Any other position gets a coin point at a fixed offset from the
    // dock.
    dock->coinPoint =
        at == layout::kDeliveryPoint ? layout::kCoinEmitterPosition : at + layout::kDockCoinHeight;
    return go;
}

// The offer panels: each hangs over the station that sells it, above its price, and shows while the boat
// is in that station and can pay.
eng::GameObject* BuildOffers(eng::Scene& scene) {
    eng::GameObject* offers = scene.CreateGameObject("Upgrade Offers");
    const eng::Vector3 above = {0.0f, 4.8f, 0.0f};
    // BuildStation finds these panels by their object names, so a name changed here must change
    // there too, or the station's reference becomes null. The positions use the station order of
    // speed, tank, collector.
    HiddenLabel(offers, "SpeedHint", "Faster engine", layout::kStationPositions[0] + above, 0.9f);
    HiddenLabel(offers, "TankHint", "Bigger tank", layout::kStationPositions[1] + above, 0.9f);
    HiddenLabel(offers, "CollectorHint", "Wider collector", layout::kStationPositions[2] + above, 0.9f);
    return offers;
}

// `index` picks the name, position, hut offset and accent together and must be 0 to 2, as it is
// not checked. A null `boat` is accepted: the player and the collector parts then stay null.
eng::GameObject* BuildStation(eng::Scene& scene, int index, eng::GameObject* offers, eng::GameObject* boat) {
    static const eng::Color kAccents[3] = {Palette::kStationSpeed, Palette::kStationTank,
                                           Palette::kStationCollector};
    const std::string name = layout::kStationNames[static_cast<size_t>(index)];
    eng::GameObject* go = scene.CreateGameObject(name + " Station");
    go->transform()->SetPosition(layout::kStationPositions[static_cast<size_t>(index)]);
    AddMesh(Child(go, "Building", layout::kStationHutOffsets[static_cast<size_t>(index)]),
            ProceduralMeshes::StationBuilding(kAccents[index]));
    // The trigger sits on the station's root, not on the hut, so shifting the hut's offset leaves
    // the area the boat must enter where it was.
    auto* trigger = go->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    trigger->size = layout::kStationTriggerSize;

    auto* station = go->AddComponent<UpgradeStation>();
    station->upgradeStationName = name;
    station->player = boat;
    station->upgradeCostText = AddLabel(Child(go, "Price", {0.0f, 3.6f, 0.0f}), "", Palette::kWhite, 1.1f);
    station->enoughColor = eng::Color32(120, 230, 120, 255);
    station->notEnoughColor = eng::Color32(235, 80, 60, 255);
    eng::GameObject* starRow = Child(go, "Stars", {0.0f, 3.0f, 0.0f});
    for (int i = 0; i < kStarCount; ++i) {
        // The spacing is 0.35 around the middle star: star 0 lies at x = -1.05, star 3 at 0 and
        // star 6 at 1.05. The station's list holds these outer objects, so activating one shows
        // the mesh below it.
        eng::GameObject* star = Child(starRow, "Star " + std::to_string(i + 1),
                                      {0.35f * (static_cast<float>(i) - 3.0f), 0.0f, 0.0f});
        AddMesh(Child(star, "Star Mesh", eng::Vector3::zero()),
                ProceduralMeshes::Sphere(0.14f, 1, Palette::kWhite));
        star->SetActive(false);
        station->stars.push_back(star);
    }
    // All six prompts share this spot, so no more than one should be active at a time.
    const eng::Vector3 promptAt = {0.0f, 2.2f, -1.5f};
    station->keyboardKey = HiddenLabel(go, "KeyboardKey", "E", promptAt, 0.9f);
    station->controllerButtonA = HiddenLabel(go, "ButtonA", "A", promptAt, 0.9f);
    station->controllerButtonB = HiddenLabel(go, "ButtonB", "B", promptAt, 0.9f);
    station->controllerButtonX = HiddenLabel(go, "ButtonX", "X", promptAt, 0.9f);
    station->controllerButtonY = HiddenLabel(go, "ButtonY", "Y", promptAt, 0.9f);
    station->controllerButtonEmpty = HiddenLabel(go, "ButtonEmpty", "", promptAt, 0.9f);
    // Each station gets all three panels, not just the one for its own upgrade.
    station->speedHintUI = ChildOf(offers, "SpeedHint");
    station->tankHintUI = ChildOf(offers, "TankHint");
    station->collectorHintUI = ChildOf(offers, "CollectorHint");
    // The comparison is by name, so the entries in kStationNames must match these strings exactly.
    // Only this station gets a tank model and a tank animation.
    if (name == "Tank") {
        eng::GameObject* tankModel = Child(go, "Tank Model", {1.8f, 0.6f, 0.0f});
        AddMesh(tankModel, ProceduralMeshes::TankShell());
        station->tankAnimation = AddPopAnimator(tankModel, "TankAnim", 0.6f, 1.3f);
    }
    if (name == "Collector") {
        // The parts are searched by name at any depth below the boat, so they must exist before
        // the harbour is built.
        station->collector = ChildOf(boat, "Collector");
        station->leftCatcher = ChildOf(boat, "LeftCatcher");
        station->rightCatcher = ChildOf(boat, "RightCatcher");
    }
    return go;
}

}  // namespace

// The order matters: static fields are registered before any of these components is added, then
// the emitter, docks, offers and stations follow, and the boat is wired last because it refers to
// the emitter and station 1.
Harbour BuildHarbour(eng::Scene& scene) {
    Harbour harbour;
    UpgradeStation::RegisterStaticFields();
    CoinParticles::RegisterStaticFields();
    eng::GameObject* boat = FindPlayer(scene);
    if (!boat)
        eng::Log::Warning("The harbour is built before the boat: the stations and the delivery have no boat");
    // The managers are looked up once, so one added to the scene later is not picked up by the
    // stations or the delivery component.
    auto* levelManager = FindInScene<LevelManager>(scene);
    auto* saveManager = FindInScene<SaveManager>(scene);
    auto* inputManager = FindInScene<InputManager>(scene);

    harbour.coinParticles = BuildCoinParticles(scene);
    harbour.deliveryPoint =
        BuildDeliveryDock(scene, "Delivery Point", layout::kDeliveryPoint, harbour.coinParticles);
    // Area 0 is the berth above, so the list starts at area 1: area n is found at index n - 1 and
    // is named with n + 1. Area 1, for example, is entry 0, "Delivery Dock 2".
    for (int area = 1; area < layout::kAreaCount; ++area)
        harbour.areaDocks.push_back(BuildDeliveryDock(scene, "Delivery Dock " + std::to_string(area + 1),
                                                      layout::kDeliveryDocks[static_cast<size_t>(area)],
                                                      harbour.coinParticles));
    harbour.offers = BuildOffers(scene);
    for (int i = 0; i < 3; ++i) {
        harbour.stations[static_cast<size_t>(i)] = BuildStation(scene, i, harbour.offers, boat);
        auto* station = harbour.stations[static_cast<size_t>(i)]->GetComponent<UpgradeStation>();
        station->levelManagerScript = levelManager;
        station->inputManager = inputManager;
    }

    // The tank station runs the drain and carries the coin counters: a sign over the delivery point and the
    // HUD's coin label.
    eng::GameObject* drainStation = harbour.stations[1];
    auto* drain = drainStation->GetComponent<UpgradeStation>();
    drain->coinText = AddLabel(Child(harbour.deliveryPoint, "Coin Counter", {0.0f, 3.0f, 0.0f}), "0",
                               Palette::kCoinGold, 1.2f);
    // The label starts as a root object without a canvas; BuildHud later takes it from
    // `coinTextTwo` and places it under its own canvas.
    eng::GameObject* coinLabel = scene.CreateGameObject("Coin Counter UI");
    auto* uiText = coinLabel->AddComponent<eng::TextLabel>();
    uiText->text = std::string(1, '0');  // assigning a literal here trips g++ 12's -Wrestrict at -O3
    uiText->color = Palette::kCoinGold;
    drain->coinTextTwo = uiText;

    if (boat) {
        auto* delivery = boat->AddComponent<DeliveryScript>();
        delivery->upgradeManager = drainStation;
        delivery->coinParticles = harbour.coinParticles->GetComponent<CoinParticles>();
        delivery->levelManagerScript = levelManager;
        delivery->saveManagerScript = saveManager;
        // Set only after the component has been added, so a non-null boat tells BuildHud that
        // there is a delivery script to connect.
        harbour.boat = boat;
        // The speed purchase spins up the propeller's mount.
        if (eng::GameObject* mount = ChildOf(boat, "propellor parent");
            mount && !mount->GetComponent<eng::Animator>())
            AddPopAnimator(mount, "PropellorTest", 0.5f, 1.4f);
    }
    return harbour;
}

}  // namespace content
