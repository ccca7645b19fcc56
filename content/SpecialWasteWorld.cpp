/*
 * Builds the boat's water cannon and magnet, their on-screen prompts, and the fires, snow fields
 * and metal they are used on. BuildSpecialWaste makes the tools first and hands them to the level
 * manager and the delivery script, then walks the areas in order and places the waste. Every fire
 * group and snow field gets a helicopter of its own; metal gets none. The tools, prompts and
 * helicopters start inactive and are reached through the references stored here. The order in
 * which waste is placed is also the order of the save manager's list, so it must stay stable.
 */
#include "content/SpecialWasteWorld.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/GeneratedSounds.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/FireManager.h"
#include "gameplay/HelicopterScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MagnetManager.h"
#include "gameplay/Shrink.h"
#include "gameplay/WaterCannonScript.h"
#include "gameplay/snowManager.h"
#include "gameplay/waterBallScript.h"
#include "shell/SaveManager.h"

#include <cstdint>
#include <memory>
#include <string>

namespace content {
namespace {

using namespace layout;

// Water balls fly on their own layer, which does not meet itself: a stream of balls makes no pairs.
constexpr int kWaterBallLayer = 8;
// Enough balls for an unbroken stream: 100 shots a second, each in the air for about 1.5 s.
constexpr int kBallPoolSize = 150;
// A ball's mass: with the cannon's mean push of 250 for one 0.02 s physics step it leaves at 10 units/s.
constexpr float kBallMass = 0.5f;
// The cannon aims 20 degrees above the bow, so the balls cross the shore at about two units up.
constexpr float kCannonPitch = 70.0f;
// The magnet hangs this high on its crane at rest, and dips this low in a swing.
constexpr float kMagnetRestY = 1.55f;
constexpr float kMagnetDipY = 0.05f;
// Serves as both the state's length and the time of the curve's last key, so the swing ends
// exactly at rest height.
constexpr float kMagnetSwingSeconds = 1.2f;

using world::Child;
using world::FindInScene;

// Lit meshes and particles here ask for the same name and so share one material; changing it
// changes them all.
std::shared_ptr<eng::Material> LitMaterial() {
    return world::SharedLitMaterial("Special Waste");
}

// Returns the renderer so that a caller can adjust it, as the snow patches do to switch theirs
// off.
eng::MeshRenderer* AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh) {
    return world::AddMesh(go, std::move(mesh), LitMaterial());
}

// Adds a new source on each call, so one object can carry several sounds. They stay silent until a
// script plays them.
eng::AudioSource* Sound(eng::GameObject* go, std::shared_ptr<eng::AudioClip> clip, bool loop, float volume) {
    auto* source = go->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->loop = loop;
    source->playOnAwake = false;
    source->SetVolume(volume);
    return source;
}

// A world-space particle system drawing small meshes, playing from the moment its object is active.
eng::ParticleSystem* AddParticles(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh, int maxParticles) {
    auto* system = go->AddComponent<eng::ParticleSystem>();
    system->main.looping = true;
    system->main.playOnAwake = true;
    // In world space, particles stay where they were emitted when the object moves on, which is
    // what turns a flying ball's spray into a trail.
    system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    system->main.maxParticles = maxParticles;
    auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
    renderer->renderMode = eng::ParticleSystemRenderMode::Mesh;
    renderer->mesh = std::move(mesh);
    renderer->SetSharedMaterial(LitMaterial());
    return system;
}

// A flat-coloured material for the prompts' icons, which face the camera and take no light.
std::shared_ptr<eng::Material> FlatMaterial(const eng::Color& color) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Unlit/Color"));
    material->name = "Prompt";
    material->SetColor("_Color", color);
    return material;
}

// Each call makes its own material, so recolouring one icon part leaves the others alone.
void AddFlatMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh, const eng::Color& color) {
    world::AddMesh(go, std::move(mesh), FlatMaterial(color));
}

// What a prompt shows: the key or the gamepad button to press.
enum class PromptIcon { None, SpaceBar, Key, Button };

// A key or button prompt low on the screen (a child of the camera, facing it), hidden until the game shows
// it: an icon of the key or button, with its label beside it.
eng::GameObject* Prompt(eng::GameObject* parent, std::string name, std::string text, PromptIcon icon,
                        const eng::Color& color = Palette::kWhite) {
    // Near the bottom edge of the picture, close to the camera so it stays above the water.
    eng::GameObject* go = Child(parent, std::move(name), {0.0f, -6.8f, 3.0f});
    // Scales the label and the icon together: the label's 0.45 becomes 0.72, and the space bar's
    // width of 2.2 becomes 3.52.
    go->transform()->SetLocalScale({1.6f, 1.6f, 1.6f});
    // A line about half a unit tall (before the prompt's scale).
    world::AddLabel(go, std::move(text), Palette::kWhite, 0.45f);
    // With None only the label is made; if the text is empty too, the prompt can still be switched
    // on and off but shows no icon.
    if (icon != PromptIcon::None) {
        // A dark rim behind a lighter face (nearer the camera, which looks along +Z).
        eng::GameObject* rim = Child(go, "Rim", {0.0f, 0.0f, 0.05f});
        eng::GameObject* face = Child(go, "Face", {0.0f, 0.0f, 0.0f});
        if (icon == PromptIcon::Button) {
            // Tips the cylinders over so that their round ends face the camera instead of their
            // sides.
            rim->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
            face->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
            // The radii of 0.42 and 0.34 leave a ring 0.08 wide showing around the face.
            AddFlatMesh(rim, ProceduralMeshes::Cylinder(0.42f, 0.04f, 12, Palette::kRubber),
                        Palette::kRubber);
            AddFlatMesh(face, ProceduralMeshes::Cylinder(0.34f, 0.04f, 12, color), color);
        } else {
            const eng::Vector2 size =
                icon == PromptIcon::SpaceBar ? eng::Vector2(2.2f, 0.5f) : eng::Vector2(0.55f, 0.55f);
            // The rim is 0.12 larger in both directions, so 0.06 of it shows on every side.
            AddFlatMesh(rim, ProceduralMeshes::Box({size.x + 0.12f, size.y + 0.12f, 0.04f}, Palette::kRubber),
                        Palette::kRubber);
            AddFlatMesh(face, ProceduralMeshes::Box({size.x, size.y, 0.04f}, color), color);
        }
    }
    go->SetActive(false);
    return go;
}

// ---- the water cannon ----

// Owned by the scene, so a reload of the scene does not leave the old template behind.
eng::GameObject* BuildBallTemplate(eng::Scene& scene) {
    eng::GameObject* ball = scene.CreateTemplate("WaterBall");
    // BuildSpecialWaste turns off collisions within this layer; on another layer the balls in a
    // stream would meet one another.
    ball->SetLayer(kWaterBallLayer);
    auto* body = ball->AddComponent<eng::Rigidbody>();
    body->mass = kBallMass;
    // Without drag, gravity alone bends the flight, so the range follows from the launch speed and
    // angle.
    body->drag = 0.0f;
    body->useGravity = true;
    auto* sphere = ball->AddComponent<eng::SphereCollider>();
    sphere->radius = 0.5f;
    // A trigger reports overlaps without pushing, so balls do not shove what they touch.
    sphere->isTrigger = true;
    ball->AddComponent<Shrink>();
    ball->AddComponent<waterBallScript>();
    AddMesh(ball, ProceduralMeshes::WaterBall());
    // A trail of spray behind each ball.
    eng::ParticleSystem* spray =
        AddParticles(ball, ProceduralMeshes::Sphere(0.08f, 0, Palette::kWaterFoam), 40);
    spray->main.startLifetime = 0.3f;
    spray->main.startSpeed = 0.4f;
    spray->main.startSize = eng::MinMaxFloat(0.6f, 1.2f);
    spray->main.gravityModifier = 0.5f;
    // Spray depends on distance only, so a still ball emits none. At 10 units/s, 4 per unit gives
    // 40 a second; with a life of 0.3 s about 12 are alive, well under the cap of 40.
    spray->emission.rateOverTime = 0.0f;
    spray->emission.rateOverDistance = 4.0f;
    spray->shape.shapeType = eng::ParticleSystem::ShapeType::Sphere;
    spray->shape.radius = 0.1f;
    return ball;
}

eng::GameObject* BuildWaterCannon(eng::Scene& scene, const BoatWorld& boat, LevelManager* levels) {
    eng::GameObject* cannon = Child(boat.boat, "WaterCannon", {0.0f, BoatLayout::kDeckY, 1.85f});
    AddMesh(cannon, ProceduralMeshes::WaterCannon());
    eng::GameObject* origin = Child(cannon, "CannonOrigin", {0.0f, 0.42f, 0.85f});
    // Turning 70 degrees about X tips the origin's up axis forward, which leaves it 20 degrees
    // above the horizontal.
    origin->transform()->SetLocalEulerAngles({kCannonPitch, 0.0f, 0.0f});
    auto* script = cannon->AddComponent<WaterCannonScript>();
    script->cannonOrigin = origin;
    script->launchVelocity = 1000.0f;
    script->startSound = Sound(cannon, GeneratedSounds::SprayStart(), false, 0.6f);
    script->middleSound = Sound(cannon, GeneratedSounds::SprayLoop(), true, 0.5f);
    script->endSound = Sound(cannon, GeneratedSounds::SprayEnd(), false, 0.6f);
    // The script gets the template, not a ball in play; BuildSpecialWaste reads it back from here
    // for the returned world.
    script->objectToPool = BuildBallTemplate(scene);
    script->amountToPool = kBallPoolSize;
    // The cannon comes with area 2.
    cannon->SetActive(false);
    // The level manager keeps the reference because the cannon is inactive and has to be switched
    // on from outside.
    if (levels) levels->waterCannon = cannon;
    return cannon;
}

// ---- the magnet ----

std::shared_ptr<eng::AnimatorController> MagnetSwing() {
    // Idle holds the magnet at rest height with a single key and loops; the swing plays once and
    // goes back to Idle. The channels find the magnet by its child name under the animator's
    // object.
    auto controller = std::make_shared<eng::AnimatorController>("MagnetSwing");
    eng::AnimatorState& idle = controller->AddState("Idle", 1.0f, {}, true);
    idle.Channel("Magnet", eng::AnimatedProperty::LocalPositionY,
                 eng::AnimationCurve({{0.0f, kMagnetRestY}}));
    // Takes its name from MagnetManager, so the state and the script that refers to it cannot
    // drift apart.
    eng::AnimatorState& swing =
        controller->AddState(MagnetManager::kMagnetState, kMagnetSwingSeconds, "Idle");
    // Drops 1.5 units in 0.35 s, stays down until 0.7 s so that the trigger has time to touch
    // metal, then rises more slowly over the last 0.5 s.
    swing.Channel("Magnet", eng::AnimatedProperty::LocalPositionY,
                  eng::AnimationCurve({{0.0f, kMagnetRestY},
                                       {0.35f, kMagnetDipY},
                                       {0.7f, kMagnetDipY},
                                       {kMagnetSwingSeconds, kMagnetRestY}}));
    controller->defaultState = "Idle";
    return controller;
}

// Returns the magnet head, and also stores both crane and head in `world`, which the caller reads
// afterwards.
eng::GameObject* BuildMagnet(const BoatWorld& boat, LevelManager* levels, SaveManager* save,
                             SpecialWasteWorld& world) {
    // The crane stands on the starboard deck behind the cabin; its arm reaches out over the water.
    eng::GameObject* crane = Child(boat.boat, "MagnetCrane", {0.75f, BoatLayout::kDeckY, -1.7f});
    AddMesh(crane, ProceduralMeshes::MagnetPost());
    auto* animator = crane->AddComponent<eng::Animator>();
    animator->runtimeAnimatorController = MagnetSwing();

    // The name must stay "Magnet", as the animation channels look it up; under another name the
    // head would not move.
    eng::GameObject* magnet = Child(crane, "Magnet", {1.2f, kMagnetRestY, 0.0f});
    AddMesh(magnet, ProceduralMeshes::MagnetHead());
    auto* trigger = magnet->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    // The trigger hangs below the head, from 0.85 to 0.35 under its origin. Measured from the
    // crane's base, its lower edge is at 0.70 at rest and at -0.80 in the dip.
    trigger->center = {0.0f, -0.6f, 0.0f};
    trigger->size = {0.7f, 0.5f, 0.6f};
    auto* manager = magnet->AddComponent<MagnetManager>();
    manager->anim = animator;
    manager->bonk = Sound(magnet, GeneratedSounds::MagnetBonk(), false, 0.8f);
    manager->chain = Sound(magnet, GeneratedSounds::MagnetChain(), false, 0.6f);
    manager->saveManagerScript = save;
    // The carried metal shows at its own large local scale, so it hangs under a holder that scales it back.
    eng::GameObject* holder = Child(magnet, "MetalHolder", {0.0f, -0.95f, 0.0f});
    // Undoes the large scale set on the carried piece: a local scale of 110 would come out as 1.
    // Without the holder the scrap would appear hugely oversized.
    holder->transform()->SetLocalScale({1.0f / 110.0f, 1.0f / 110.0f, 1.0f / 110.0f});
    eng::GameObject* carried = Child(holder, "MetalOnMagnet", eng::Vector3::zero());
    AddMesh(carried, ProceduralMeshes::MetalScrap(99));
    carried->transform()->SetLocalScale(MagnetManager::kMetalOnMagnetScale);
    carried->SetActive(false);
    manager->metalOnMagnet = carried;

    crane->SetActive(false);
    // The level manager's `magnet` is the whole crane, so switching it shows or hides post, head
    // and sounds together. MagnetManager sits on the head, which is `world.magnet`.
    if (levels) levels->magnet = crane;
    world.magnetCrane = crane;
    world.magnet = magnet;
    return magnet;
}

// ---- prompts ----

void BuildPrompts(eng::GameObject* camera, LevelManager* levels) {
    // Prompts need both the camera to hang on and the level manager to show them; without either,
    // none are made.
    if (!camera || !levels) return;
    // All prompts under this holder share one spot on the screen, so two shown at once would
    // overlap.
    eng::GameObject* prompts = Child(camera, "Tool Prompts", eng::Vector3::zero());
    levels->cannonSpacebar = Prompt(prompts, "CannonSpacebar", "Space", PromptIcon::SpaceBar);
    levels->magnetKey = Prompt(prompts, "MagnetKey", "F", PromptIcon::Key);
    // A second space bar prompt, separate from the cannon's, so that each can be shown without
    // touching the other.
    levels->spacebarKey = Prompt(prompts, "SnowCannonSpacebar", "Space", PromptIcon::SpaceBar);
    levels->controllerButtonA =
        Prompt(prompts, "ControllerButtonA", "A", PromptIcon::Button, Palette::kStationCollector);
    levels->controllerButtonB =
        Prompt(prompts, "ControllerButtonB", "B", PromptIcon::Button, Palette::kSignalRed);
    levels->controllerButtonX =
        Prompt(prompts, "ControllerButtonX", "X", PromptIcon::Button, Palette::kStationTank);
    levels->controllerButtonY =
        Prompt(prompts, "ControllerButtonY", "Y", PromptIcon::Button, Palette::kWarningYellow);
    // Has neither icon nor text, but gives the level manager a real object to switch like the
    // rest.
    levels->controllerButtonEmpty = Prompt(prompts, "ControllerButtonEmpty", "", PromptIcon::None);
}

// ---- helicopters ----

eng::GameObject* BuildHelicopter(eng::Scene& scene, int index, eng::GameObject* boat, LevelManager* levels,
                                 CoinParticles* coins) {
    eng::GameObject* go = scene.CreateGameObject("Helicopter" + std::to_string(index + 1));
    AddMesh(go, ProceduralMeshes::Helicopter());
    eng::GameObject* rotor = Child(go, "Rotor", {0.0f, 2.35f, 0.0f});
    AddMesh(rotor, ProceduralMeshes::HelicopterRotor());
    // One full turn every 0.3 s, or 200 a minute. The curve ends at 360 degrees, the same pose as
    // 0, so the loop has no visible jump. The empty channel path means the rotor itself.
    auto spin = std::make_shared<eng::AnimatorController>("RotorSpin");
    spin->AddState("Spin", 0.3f, {}, true)
        .Channel({}, eng::AnimatedProperty::LocalEulerY, eng::AnimationCurve({{0.0f, 0.0f}, {0.3f, 360.0f}}));
    rotor->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(spin);
    auto* script = go->AddComponent<HelicopterScript>();
    script->levelManager = levels;
    script->coinParticles = coins;
    script->boat = boat;
    script->startOffset = kHelicopterOffset;
    // Waits inactive; the fire group or snow field it was made for holds the reference to it.
    go->SetActive(false);
    return go;
}

// ---- fire, metal, snow ----

eng::GameObject* BuildFire(eng::GameObject* group, int index, float groundY) {
    eng::GameObject* fire = Child(group, "Fire" + std::to_string(index + 1), FireOffset(index));
    // Child placed the fire at its offset within the group; this lifts it by the ground height in
    // world space.
    fire->transform()->SetPosition(fire->transform()->position() + eng::Vector3(0.0f, groundY, 0.0f));
    fire->tag = "fire";
    AddMesh(fire, ProceduralMeshes::Flame());
    fire->AddComponent<Shrink>();
    auto* trigger = fire->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    // The box reaches from 0.5 below to 2.5 above the fire's origin, so balls crossing the shore
    // about two units up still touch it.
    trigger->center = {0.0f, 1.0f, 0.0f};
    trigger->size = {1.4f, 3.0f, 1.4f};
    eng::ParticleSystem* flames =
        AddParticles(fire, ProceduralMeshes::Sphere(0.12f, 0, Palette::kFireOrange), 40);
    flames->main.startLifetime = eng::MinMaxFloat(0.5f, 0.9f);
    flames->main.startSpeed = eng::MinMaxFloat(0.6f, 1.4f);
    flames->main.startSize = eng::MinMaxFloat(0.6f, 1.3f);
    flames->main.startColor = eng::MinMaxColor(Palette::kFireOrange, Palette::kFireYellow);
    // At 18 a second and at most 0.9 s of life, about 16 particles are alive at once, so the cap
    // of 40 is not reached.
    flames->emission.rateOverTime = 18.0f;
    flames->shape.shapeType = eng::ParticleSystem::ShapeType::Sphere;
    flames->shape.radius = 0.25f;
    flames->shape.position = {0.0f, 0.5f, 0.0f};
    flames->velocityOverLifetime.enabled = true;
    // Lifts the particles by 0.6 to 1.1 units over their life, on top of their start speed, so the
    // flames rise instead of spreading evenly.
    flames->velocityOverLifetime.y = 1.2f;
    return fire;
}

eng::GameObject* BuildFireGroup(eng::Transform* root, int group, eng::GameObject* helicopter,
                                SaveManager* save) {
    eng::GameObject* go = eng::GameObject::Create("FireGroup" + std::to_string(group + 1), root);
    go->transform()->SetPosition(FireGroupPosition(group));
    auto* manager = go->AddComponent<FireManager>();
    manager->helicopter = helicopter;
    manager->saveManagerScript = save;
    // Area index 4 is fixed here and again in BuildSpecialWaste's loop; moving the fires to
    // another area means changing both.
    for (int i = 0; i < kFiresPerGroup; ++i) manager->fires.emplace_back(BuildFire(go, i, LandTopY(4)));
    return go;
}

eng::GameObject* BuildMetal(eng::Transform* root, int index, const MetalSpot& spot) {
    eng::GameObject* go = eng::GameObject::Create("Metal" + std::to_string(index + 1), root);
    go->tag = "Metal";
    go->transform()->SetPosition(spot.position);
    // Steps the heading by 37 degrees per piece, so the fourth (index 3) is turned by 111 and
    // neighbours do not line up.
    go->transform()->SetEulerAngles({0.0f, 37.0f * static_cast<float>(index), 0.0f});
    go->transform()->SetLocalScale({1.8f, 1.8f, 1.8f});
    AddMesh(go, ProceduralMeshes::MetalScrap(static_cast<std::uint32_t>(index + 1)));
    // Tall enough for the dipping magnet to reach, too low for the magnet at rest.
    auto* trigger = go->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    // With the scale of 1.8 the box spans from about 0.19 below to 0.80 above the metal's
    // position.
    trigger->center = {0.0f, 0.17f, 0.0f};
    trigger->size = {0.8f, 0.55f, 0.8f};
    return go;
}

eng::GameObject* BuildSnowField(eng::Transform* root, int index, const SnowField& field,
                                eng::GameObject* helicopter, SaveManager* save) {
    eng::GameObject* go = eng::GameObject::Create("SnowField" + std::to_string(index + 1), root);
    go->transform()->SetPosition(field.corner + eng::Vector3(0.0f, LandTopY(field.area), 0.0f));
    auto* manager = go->AddComponent<snowManager>();
    manager->helicopter = helicopter;
    manager->saveManagerScript = save;
    // Bare ground under the patches, so the painted snow stands out on it.
    const float width = field.spacingX * static_cast<float>(field.columns) + 1.2f;
    const float depth = field.spacingZ * static_cast<float>(field.rows) + 1.2f;
    // Centres the slab under the grid with a margin around the patch centres. Four columns spaced
    // 1.0 give a width of 5.2 centred at x 1.8, so it runs from -0.8 to 4.4 while the centres lie
    // between 0 and 3.3.
    eng::GameObject* ground =
        Child(go, "BareGround", {0.5f * (width - 1.2f) - 0.2f, 0.02f, 0.5f * (depth - 1.2f) - 0.4f});
    AddMesh(ground, ProceduralMeshes::Box({width, 0.04f, depth}, Palette::kDirt));
    for (int row = 0; row < field.rows; ++row) {
        for (int column = 0; column < field.columns; ++column) {
            // Numbers patches row by row: with 5 columns, row 1 and column 2 give 7, which is
            // named SnowPatch8 and gets mesh variant 0. Odd rows shift by 0.3 to break up the
            // grid.
            const int n = row * field.columns + column;
            eng::GameObject* patch =
                Child(go, "SnowPatch" + std::to_string(n + 1),
                      {field.spacingX * static_cast<float>(column) + 0.3f * static_cast<float>(row % 2), 0.0f,
                       field.spacingZ * static_cast<float>(row)});
            patch->tag = "snow";
            // Only the renderer is switched off. The patch stays active, so its tag and trigger
            // still work although its own mesh is not drawn.
            AddMesh(patch, ProceduralMeshes::SnowPatch(static_cast<std::uint32_t>(n % 7), 0.9f))
                ->SetEnabled(false);
            // Reaches up to where the balls fly over the land.
            auto* sphere = patch->AddComponent<eng::SphereCollider>();
            sphere->isTrigger = true;
            // The sphere rests on the patch's origin and reaches 1.8 above it.
            sphere->center = {0.0f, 0.9f, 0.0f};
            sphere->radius = 0.9f;
        }
    }
    return go;
}

}  // namespace

// Expects the areas, the boat and the save manager to be in the scene already. A missing level or
// save manager is tolerated: the references to it are left null or skipped.
SpecialWasteWorld BuildSpecialWaste(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas) {
    SpecialWasteWorld world;
    eng::Physics::IgnoreLayerCollision(kWaterBallLayer, kWaterBallLayer);
    auto* levels = areas.levelManager ? areas.levelManager->GetComponent<LevelManager>() : nullptr;
    SaveManager* save = FindInScene<SaveManager>(scene);
    CoinParticles* coins = FindInScene<CoinParticles>(scene);

    // The tools on the boat and their prompts.
    world.waterCannon = BuildWaterCannon(scene, boat, levels);
    // Taken from the cannon's script, so the cannon has to be built first.
    world.ballTemplate = world.waterCannon->GetComponent<WaterCannonScript>()->objectToPool.get();
    BuildMagnet(boat, levels, save, world);
    // BuildMagnet has just filled `world.magnet`, so this link must come after it.
    if (auto* delivery = boat.boat->GetComponent<DeliveryScript>())
        delivery->magnetManager = world.magnet->GetComponent<MagnetManager>();
    BuildPrompts(areas.camera, levels);

    eng::GameObject* root = scene.CreateGameObject("Special Waste");
    int helicopters = 0;
    // Creates helicopters on demand, with one running number across fire groups and snow fields,
    // so their names follow the build order.
    auto nextHelicopter = [&] {
        eng::GameObject* h = BuildHelicopter(scene, helicopters++, boat.boat, levels, coins);
        world.helicopters.push_back(h);
        return h;
    };

    // In the save game's order: area by area, fire groups, then the snow field, then the metal.
    int metalIndex = 0;
    // The area is the outer loop, so metal in area index 2 is listed before the fires of index 4,
    // whatever its place in its own table.
    for (int area = 0; area < kAreaCount; ++area) {
        if (area == 4) {
            for (int g = 0; g < kFireGroupCount; ++g) {
                eng::GameObject* group = BuildFireGroup(root->transform(), g, nextHelicopter(), save);
                world.fireGroups.push_back(group);
                world.specialWaste.push_back(group);
            }
        }
        for (std::size_t f = 0; f < kSnowFields.size(); ++f) {
            if (kSnowFields[f].area != area) continue;
            // A field is named after its row in the table, whereas metal is numbered as it is
            // built, across all areas.
            eng::GameObject* field = BuildSnowField(root->transform(), static_cast<int>(f), kSnowFields[f],
                                                    nextHelicopter(), save);
            world.snowFields.push_back(field);
            world.specialWaste.push_back(field);
        }
        for (const MetalSpot& spot : kMetalSpots) {
            if (spot.area != area) continue;
            eng::GameObject* metal = BuildMetal(root->transform(), metalIndex++, spot);
            world.metal.push_back(metal);
            world.specialWaste.push_back(metal);
        }
    }
    if (save) {
        // Cleared first, so entries already in the list are replaced instead of being joined by a
        // second set.
        save->specialWaste.clear();
        for (eng::GameObject* go : world.specialWaste) save->specialWaste.emplace_back(go);
    }
    return world;
}

}  // namespace content
