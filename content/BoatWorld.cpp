/*
 * Assembles the player's boat as a tree of game objects under one root and fills in the
 * BoatScript's fields as the parts come into being. BuildBoat sets up the root's body, pickup
 * trigger and script first, then adds hull, tank, propeller, collectors, trails and sounds through
 * the small helpers above it. The BoatWorld it returns holds plain pointers to those parts.
 * ConnectBoat is a separate, later step, because it needs both a finished boat and a finished oil
 * grid world.
 */
#include "content/BoatWorld.h"

#include "content/GeneratedSounds.h"
#include "content/OilGridWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldLayout.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BoatScript.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/OilGridSlurper.h"
#include "gameplay/UpgradeStation.h"
#include "render/pipeline/Snapper.h"
#include "shell/SaveManager.h"

#include <memory>
#include <string>

namespace content {
namespace {

// Makes a new material on each call, so recolouring one part leaves the others alone, even where
// two parts share a name, as the collector and the catchers do.
std::shared_ptr<eng::Material> BoatMaterial(const std::string& name) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    material->name = name;
    return material;
}

// The position is relative to `parent`, not to the boat. With a null mesh the object gets neither
// filter nor renderer and `material` is ignored; BuildBoat uses this for the bare "Catchers"
// parent.
eng::GameObject* Part(eng::GameObject* parent, const char* name, const eng::Vector3& localPosition,
                      const std::shared_ptr<eng::Mesh>& mesh,
                      const std::shared_ptr<eng::Material>& material) {
    eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
    go->transform()->SetLocalPosition(localPosition);
    if (mesh) {
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
    }
    return go;
}

// `boat` is just the parent to hang under: the side catchers pass the "Catchers" object instead.
// That object sits unrotated at the boat's origin, so positions from BoatLayout hold for either
// parent.
eng::GameObject* Collector(eng::GameObject* boat, const char* name, const eng::Vector3& position,
                           const eng::Vector2& size, const std::shared_ptr<eng::Mesh>& mesh, bool active) {
    eng::GameObject* go = Part(boat, name, position, mesh, BoatMaterial("Collector"));
    go->AddComponent<OilGridSlurper>()->size = size;
    go->SetActive(active);
    return go;
}

// One sound source on the boat's "Sounds" object.
eng::AudioSource* Sound(eng::GameObject* sounds, std::shared_ptr<eng::AudioClip> clip, bool loop,
                        float volume) {
    // All the boat's sources share one object, so the returned pointer is what tells them apart;
    // BuildBoat stores each in its own BoatScript field.
    auto* source = sounds->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->loop = loop;
    // Loops run silently from the start and are faded by the boat; one-shots wait for their moment.
    source->playOnAwake = loop;
    source->SetVolume(volume);
    return source;
}

// `shape` goes straight to the shader's `_Shape`: the wake passes 0, the ripples 1. The material
// is new on each call, so the ripples can set `_RingWidth` on theirs without touching the wake's.
std::shared_ptr<eng::Material> ParticleMaterial(const char* name, int shape) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Particle"));
    material->name = name;
    material->SetInt("_Shape", shape);
    return material;
}

// A system that leaves its particles in the world as the boat moves (none while it stands still).
eng::ParticleSystem* WaterTrail(eng::GameObject* go, float perUnit, float lifetime, eng::MinMaxFloat size,
                                std::uint32_t seed) {
    auto* system = go->AddComponent<eng::ParticleSystem>();
    system->main.looping = true;
    system->main.playOnAwake = true;
    system->main.startLifetime = lifetime;
    // No speed of their own, together with world space below, keeps the particles where they were
    // born instead of drifting or following the boat.
    system->main.startSpeed = 0.0f;
    system->main.startSize = size;
    system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    // The number alive is about perUnit * speed * lifetime. For the wake that is 7 * 1.1 = 7.7 per
    // unit of speed, so the cap of 300 is met only near 39 units a second; the ripples need far
    // fewer.
    system->main.maxParticles = 300;
    system->emission.rateOverTime = 0.0f;
    system->emission.rateOverDistance = perUnit;
    // The automatic seed has to be off for the fixed one to count. Each trail passes its own seed,
    // so the two don't draw the same random sequence.
    system->useAutoRandomSeed = false;
    system->randomSeed = seed;
    return system;
}

eng::GameObject* BuildWake(eng::GameObject* boat) {
    // Foam churned up behind the propeller: small white blobs that shrink and thin out.
    const eng::Vector3 propeller = BoatLayout::PropellerPosition();
    eng::GameObject* go = eng::GameObject::Create("Wake", boat->transform());
    // Only x and z follow the propeller; the height is fixed at 0.25. The boat faces +Z, so
    // subtracting 0.3 puts the foam just astern of the blades.
    go->transform()->SetLocalPosition({propeller.x, 0.25f, propeller.z - 0.3f});
    auto* system = WaterTrail(go, 7.0f, 1.1f, eng::MinMaxFloat(0.35f, 0.6f), 7101u);
    system->main.startColor = eng::MinMaxColor(Palette::kWaterFoam, Palette::kWhite);
    system->shape.shapeType = eng::ParticleSystem::ShapeType::Circle;
    system->shape.radius = 0.45f;
    system->shape.rotation = {90.0f, 0.0f, 0.0f};  // the disc lies on the water
    // The factors scale the start size: a blob born at 0.6 ends at 0.6 * 0.35 = 0.21. Its alpha
    // reaches 0 at the same moment, so it doesn't pop when it is removed.
    system->sizeOverLifetime = {true, 1.0f, 0.35f};
    system->colorOverLifetime = {true, eng::Color(1, 1, 1, 1), eng::Color(1, 1, 1, 0)};
    auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
    renderer->renderMode = eng::ParticleSystemRenderMode::Billboard;
    renderer->SetSharedMaterial(ParticleMaterial("Wake", 0));
    return go;
}

eng::GameObject* BuildRipples(eng::GameObject* boat) {
    // Rings that spread out flat on the water from where the hull passed.
    eng::GameObject* go = eng::GameObject::Create("Ripples", boat->transform());
    go->transform()->SetLocalPosition({0.0f, 0.03f, 0.4f});
    auto* system = WaterTrail(go, 0.9f, 1.6f, eng::MinMaxFloat(1.6f, 2.0f), 7202u);
    system->main.startColor = eng::MinMaxColor(Palette::kWaterFoam);
    // A ring born at size 2.0 grows from 1.6 to 4.8. At 0.9 rings per unit a new one comes about
    // every 1.1 units travelled, so neighbouring rings overlap into a continuous trail.
    system->sizeOverLifetime = {true, 0.8f, 2.4f};
    system->colorOverLifetime = {true, eng::Color(1, 1, 1, 1), eng::Color(1, 1, 1, 0.2f)};
    auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
    // Keeps the rings lying flat on the water, where the wake's blobs turn to face the camera.
    renderer->renderMode = eng::ParticleSystemRenderMode::HorizontalBillboard;
    auto material = ParticleMaterial("Ripples", 1);
    material->SetFloat("_RingWidth", 0.14f);
    renderer->SetSharedMaterial(material);
    return go;
}

}  // namespace

// The script is added before the parts so that its fields can be set as each part is made. Its
// save manager is not set here; ConnectBoat does that.
BoatWorld BuildBoat(eng::Scene& scene) {
    BoatWorld world;
    world.boat = scene.CreateGameObject("Boat");
    // The end-screen trigger knows the boat by this tag, and the tag sits on the same object as
    // the pickup trigger.
    world.boat->tag = "Player";
    world.boat->transform()->SetPosition(layout::kBoatStartPosition);

    // The body floats on the water: no gravity, held at the waterline and upright.
    auto* body = world.boat->AddComponent<eng::Rigidbody>();
    body->mass = 1.0f;
    body->drag = 1.0f;
    body->angularDrag = 5.0f;
    body->useGravity = false;
    // Sliding along X and Z and turning about Y stay free. With the height frozen and no gravity,
    // the Y of the start position is the height the boat keeps, so a change to it moves the
    // waterline on the hull.
    body->constraints = eng::RigidbodyConstraints::FreezePositionY |
                        eng::RigidbodyConstraints::FreezeRotationX |
                        eng::RigidbodyConstraints::FreezeRotationZ;
    // The pickup trigger reaches a little past the hull so pickups are met before the hull bumps them.
    auto* trigger = world.boat->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    // The box is 0.8 longer than the hull's but shifted 0.3 forward, so it reaches 0.7 past the
    // bow and only 0.1 past the stern. Each side gains 0.2.
    trigger->center = {0.0f, 0.2f, 0.3f};
    trigger->size = {BoatLayout::kHullWidth + 0.4f, 1.6f, BoatLayout::kHullLength + 0.8f};

    // The boat moves on its own, so it is drawn on the camera's pixel grid like the camera itself.
    world.boat->AddComponent<vantrel::Snapper>();

    auto* boat = world.boat->AddComponent<BoatScript>();
    world.script = boat;
    // Replaces the whole list with eight zeros, so its length is set here whatever the script
    // started with.
    boat->testOilCollected.assign(8, 0.0f);
    boat->blinkColor = Palette::kSignalRed;

    world.hull =
        Part(world.boat, "Hull", eng::Vector3::zero(), ProceduralMeshes::BoatHull(), BoatMaterial("Hull"));
    // The solid box sits on the child and the trigger on the root, so each object carries one box.
    // The hull gets no Rigidbody of its own; the root's is the boat's only one.
    auto* solid = world.hull->AddComponent<eng::BoxCollider>();
    solid->center = {0.0f, 0.1f, 0.0f};
    solid->size = {BoatLayout::kHullWidth, 1.1f, BoatLayout::kHullLength};

    world.tank = Part(world.boat, "Tank", {0.0f, 0.0f, BoatLayout::kTankZ}, ProceduralMeshes::TankShell(),
                      BoatMaterial("Tank"));
    world.tankOil = Part(world.tank, "TankOil", {0.0f, 0.8f, 0.0f}, ProceduralMeshes::TankOil(),
                         BoatMaterial("Tank Oil"));
    // Only Y is scaled, so the oil column keeps its width and starts at a tenth of its mesh's
    // height, measured from its origin 0.8 above the tank's.
    world.tankOil->transform()->SetLocalScale({1.0f, 0.1f, 1.0f});
    boat->tankOil = world.tankOil;

    world.propellor = Part(world.boat, "Propellor", BoatLayout::PropellerPosition(),
                           ProceduralMeshes::Propeller(), BoatMaterial("Propellor"));
    boat->propellor = world.propellor;

    world.collector = Collector(world.boat, "Collector", BoatLayout::CollectorPosition(), {2.0f, 1.0f},
                                ProceduralMeshes::Collector(), true);
    // The side catchers come with area 1: both hang under one object that the level manager shows.
    world.catchers = Part(world.boat, "Catchers", eng::Vector3::zero(), nullptr, nullptr);
    const eng::Vector3 left = BoatLayout::LeftCatcherPosition();
    world.leftCatcher =
        Collector(world.catchers, "LeftCatcher", left, {1.0f, 1.0f}, ProceduralMeshes::Catcher(), true);
    // One catcher mesh serves both sides: unrotated on the right, half a turn about Y on the left.
    // The right one's position is the left one's with x negated.
    world.leftCatcher->transform()->SetLocalEulerAngles({0.0f, 180.0f, 0.0f});  // reaches out to the left
    world.rightCatcher = Collector(world.catchers, "RightCatcher", {-left.x, left.y, left.z}, {1.0f, 1.0f},
                                   ProceduralMeshes::Catcher(), true);
    // Both catchers stay active in themselves, so switching this parent on brings them out
    // together.
    world.catchers->SetActive(false);

    world.wake = BuildWake(world.boat);
    world.ripples = BuildRipples(world.boat);

    world.sounds = eng::GameObject::Create("Sounds", world.boat->transform());
    // Sources passed `true` start playing at once at zero or barely audible volume; those passed
    // `false` have their playing volume already.
    boat->animalUnlock = Sound(world.sounds, GeneratedSounds::AnimalFreed(), false, 1.0f);
    boat->startSlurp = Sound(world.sounds, GeneratedSounds::SlurpStart(), false, 0.5f);
    boat->middleSlurp = Sound(world.sounds, GeneratedSounds::SlurpLoop(), true, 0.0f);
    boat->endSlurp = Sound(world.sounds, GeneratedSounds::SlurpEnd(), false, 0.5f);
    boat->coins = Sound(world.sounds, GeneratedSounds::CoinTicks(), true, 0.0f);
    boat->water = Sound(world.sounds, GeneratedSounds::WaterLoop(), true, 0.001f);
    boat->bottle = Sound(world.sounds, GeneratedSounds::PickupPlop(), false, 0.8f);
    boat->fullTank = Sound(world.sounds, GeneratedSounds::TankFull(), false, 0.8f);
    boat->upgradeEnough = Sound(world.sounds, GeneratedSounds::UpgradeBought(), false, 0.8f);
    boat->upgradeNotEnough = Sound(world.sounds, GeneratedSounds::NotEnoughMoney(), false, 0.8f);
    boat->electricMotor = Sound(world.sounds, GeneratedSounds::MotorLoop(), true, 0.01f);
    return world;
}

// Either object of the oil world may be null, and its link is then skipped. `boat.script` must be
// set whenever there is a save manager, since it is used without a check.
void ConnectBoat(const BoatWorld& boat, const OilGridWorld& oil) {
    if (oil.oilGridManager) {
        if (auto* manager = oil.oilGridManager->GetComponent<OilGridManager>()) manager->boat = boat.script;
    }
    if (oil.saveManager) boat.script->saveManagerScript = oil.saveManager->GetComponent<SaveManager>();
}

}  // namespace content
