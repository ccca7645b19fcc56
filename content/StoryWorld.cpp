/*
 * Builds the opening story and the cut-scene at area 4's gate, then hands their objects to the
 * SimpleStory and MiddleCutScene components that play them. Props, boats and speech bubbles come
 * from small helpers that put generated meshes on child objects. Things that appear later, such as
 * enemies, spills, bubbles and the fade picture, are created switched off. Both scenes share one
 * set of bubbles and the level manager. StoryFadePicture runs by its own clock once its object is
 * switched on.
 */
#include "content/StoryWorld.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/GeneratedSounds.h"
#include "content/HudWorld.h"
#include "content/MenuWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/PathFollower.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/ExpressionsManager.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MiddleCutScene.h"
#include "gameplay/SimpleStory.h"
#include "render/meshes/PixelArtMeshInstancer.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "render/pipeline/volumes/Vignette.h"
#include "shell/SoundManager.h"
#include "shell/UIManager.h"

#include <fmt/format.h>
#include <memory>
#include <string>
#include <vector>

namespace content {
namespace {

using eng::Vector3;

// ---- where the story stands (the harbour, area 0; and area 4's gate) ----
// The old-day shot looks down the harbour lane from behind the berth, wider than the play camera.
constexpr Vector3 kOldDayCamera = {4.4f, 14.0f, -21.5f};
// The old days' boat drifts round the harbour in a loop; in the present it backs off towards the berth.
const std::vector<Vector3> kOldDayLoop = {
    {0.0f, 0.0f, -3.0f}, {-1.0f, 0.0f, 5.0f}, {4.0f, 0.0f, 9.0f}, {9.0f, 0.0f, 5.0f}, {7.0f, 0.0f, -3.0f}};
const std::vector<Vector3> kCurrentDayRetreat = {
    {4.0f, 0.0f, 1.0f}, {2.0f, 0.0f, -2.0f}, {0.5f, 0.0f, -5.0f}};
// The enemy sails in from the east across the lane and out to the west, spilling as it goes.
const std::vector<Vector3> kEnemyRun = {
    {24.0f, 0.0f, 9.0f}, {12.0f, 0.0f, 8.0f}, {4.0f, 0.0f, 6.5f}, {-4.0f, 0.0f, 6.0f}, {-34.0f, 0.0f, 4.0f}};
constexpr float kEnemySpeed = 4.0f;
// The centres follow the enemy's run from east to west. At x = 3, for example, the straight line
// between its waypoints has z = 6.44, and the spill lies at 6.4. If the run moves, these must move
// with it.
const Vector3 kSpills[3] = {{12.0f, 0.02f, 8.0f}, {3.0f, 0.02f, 6.4f}, {-6.0f, 0.02f, 5.8f}};
// Props of the present that go while the old days come back (grey junk), and the old days' props that stay.
constexpr Vector3 kDerrick = {10.0f, 0.0f, 11.0f};
constexpr Vector3 kDrums = {-0.5f, 0.0f, 11.5f};
constexpr Vector3 kPipe = {11.0f, 0.0f, -1.0f};
// Half a unit from the drums' spot, and the east islet is just as close to the derrick. The two
// sets of props would run into each other if shown together.
constexpr Vector3 kLighthouseIslet = {-0.5f, 0.0f, 12.0f};
constexpr Vector3 kTreeIsletEast = {10.5f, 0.0f, 11.5f};
constexpr Vector3 kTreeIsletWest = {-12.0f, 0.0f, 8.0f};
// The small jetty west of the berth: wooden in the old days, concrete today.
constexpr Vector3 kJetty = {-6.0f, 0.0f, -12.0f};
// The middle cut-scene at area 4's gate: the enemy comes through from the north.
constexpr int kMiddleArea = MiddleCutScene::kArea;

using world::AddFollower;
using world::BuildPath;
using world::Child;

// One material serves all the props, because their colours are passed to the mesh builders
// instead. Changing it changes every story prop at once.
std::shared_ptr<eng::Material> StoryMaterial() {
    return world::SharedLitMaterial("Story");
}

// Creates a child with a mesh and returns it, so a caller can hang further parts on it or switch
// it off. Position and rotation are relative to the parent, which lets a whole group move with its
// root.
eng::GameObject* Prop(eng::GameObject* parent, const std::string& name, const Vector3& localPosition,
                      std::shared_ptr<eng::Mesh> mesh, const Vector3& euler = Vector3::zero()) {
    eng::GameObject* go = Child(parent, name, localPosition);
    go->transform()->SetLocalEulerAngles(euler);
    world::AddMesh(go, std::move(mesh), StoryMaterial());
    return go;
}

// The source starts with its object and repeats, so the returned pointer is what a scene needs to
// change the volume later.
eng::AudioSource* Loop(eng::GameObject* go, std::shared_ptr<eng::AudioClip> clip, float volume) {
    auto* source = go->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    source->loop = true;
    source->playOnAwake = true;
    source->SetVolume(volume);
    return source;
}

// The returned root has no mesh of its own. Hull and smoke are children at fixed offsets, so a
// path follower and a motor sound on the root carry the whole boat. It comes back active, and both
// callers switch it off after fitting it out.
eng::GameObject* EnemyBoat(eng::GameObject* parent, const std::string& name) {
    eng::GameObject* enemy = Child(parent, name, Vector3::zero());
    Prop(enemy, "Hull", Vector3::zero(), ProceduralMeshes::EnemyBoat());
    // A dark plume from its exhaust.
    Prop(enemy, "Smoke", {0.0f, 2.2f, -1.2f}, ProceduralMeshes::Sphere(0.45f, 1, Palette::kRockDark));
    return enemy;
}

// Makes a flat disc with a lighter one slightly raised on it, and hides both through the parent.
// The sheen sits about 0.72 off centre with 0.45 of the radius, so it stays inside the spill only
// for radii above roughly 1.3. The smallest used here is 1.6, where it reaches 1.44.
eng::GameObject* Spill(eng::GameObject* parent, const std::string& name, const Vector3& position,
                       float radius) {
    eng::GameObject* spill =
        Prop(parent, name, position, ProceduralMeshes::Cylinder(radius, 0.04f, 14, Palette::kOilBlack));
    Prop(spill, "Sheen", {0.6f, 0.02f, -0.4f},
         ProceduralMeshes::Cylinder(radius * 0.45f, 0.04f, 10, Palette::kOilSheen));
    spill->SetActive(false);
    return spill;
}

// ---- the bubbles ----
// A bubble pops up, idles (bobbing at the "speed" parameter) and pops down, switching itself off at the end.
std::shared_ptr<eng::AnimatorController> BubbleController() {
    // Built on the first call and then shared by both bubbles, so a change to its states reaches
    // both of them.
    static const std::shared_ptr<eng::AnimatorController> controller = [] {
        auto c = std::make_shared<eng::AnimatorController>("Bubble");
        c->AddParameter("speed", eng::AnimatorParameterType::Float, 1.0f);
        // The empty path addresses the animated object itself. Scaling happens on the bubble's
        // root and bobbing on its child "Shape", so the two never write to the same transform.
        const auto scale = [](eng::AnimatorState& s, float a, float b, float length) {
            for (auto axis : {eng::AnimatedProperty::LocalScaleX, eng::AnimatedProperty::LocalScaleY,
                              eng::AnimatedProperty::LocalScaleZ})
                s.Channel("", axis, eng::AnimationCurve::Linear(0.0f, a, length, b));
        };
        eng::AnimatorState& up = c->AddState("pop-up", 0.25f, "idle");
        scale(up, 0.0f, 1.0f, 0.25f);
        // Holds the scale at 1 and lifts the shape by 0.25 halfway through. The height is 0 at
        // both ends of the 1.2 second cycle, so the loop has no jump.
        eng::AnimatorState& idle = c->AddState("idle", 1.2f, {}, true);
        idle.speedParameter = "speed";
        scale(idle, 1.0f, 1.0f, 1.2f);
        idle.Channel("Shape", eng::AnimatedProperty::LocalPositionY,
                     eng::AnimationCurve({{0.0f, 0.0f}, {0.6f, 0.25f}, {1.2f, 0.0f}}));
        // No other state names this one as its successor, and idle loops without end, so a bubble
        // stays up until something outside the controller starts this state.
        eng::AnimatorState& down = c->AddState("pop-down", 0.3f);
        scale(down, 1.0f, 0.0f, 0.3f);
        // The curve stays at 0 until 0.29 and reaches 1 only at 0.3, the end of the state. The
        // callback ignores everything below 1, so the object is switched off after it has shrunk
        // to nothing and not before. Keep these keys in step with the state's length.
        down.CustomChannel(
            "",
            [](eng::GameObject& go, float end) {
                if (end >= 1.0f) go.SetActive(false);
            },
            eng::AnimationCurve({{0.0f, 0.0f}, {0.29f, 0.0f}, {0.3f, 1.0f}}));
        c->defaultState = "pop-up";
        return c;
    }();
    return controller;
}

// Builds a white cloud with either three "z" or an exclamation mark on it. All parts hang under
// "Shape", whose name the controller's bobbing channel looks up, so renaming it would stop the
// bobbing. The marks sit 0.1 nearer to the viewer's side than the cloud, which keeps them in front
// of it.
eng::GameObject* Bubble(eng::GameObject* parent, const std::string& name, bool sleeping) {
    eng::GameObject* bubble = Child(parent, name, Vector3::zero());
    eng::GameObject* shape = Child(bubble, "Shape", Vector3::zero());
    Prop(shape, "Cloud", {0.0f, 0.0f, 0.1f}, ProceduralMeshes::Box({1.5f, 1.1f, 0.1f}, Palette::kWhite));
    Prop(shape, "Tail", {0.45f, -0.65f, 0.1f}, ProceduralMeshes::Box({0.3f, 0.3f, 0.1f}, Palette::kWhite),
         {0.0f, 0.0f, 45.0f});
    const eng::Color ink = sleeping ? Palette::kOilSheen : Palette::kSignalRed;
    if (sleeping) {
        // Three "z" of falling size.
        for (int k = 0; k < 3; ++k) {
            // Sizes come out as 0.42, 0.32 and 0.22, while each letter moves 0.4 right and 0.25
            // up. The slash is 1.3 times as long, but at 45 degrees it spans only about 0.92 of
            // the width and so stays between the two bars.
            const float s = 0.42f - 0.1f * static_cast<float>(k);
            eng::GameObject* z =
                Child(shape, fmt::format("z{}", k), {-0.4f + 0.4f * k, -0.2f + 0.25f * k, 0.0f});
            Prop(z, "Top", {0.0f, s * 0.5f, 0.0f}, ProceduralMeshes::Box({s, 0.07f, 0.06f}, ink));
            Prop(z, "Bottom", {0.0f, -s * 0.5f, 0.0f}, ProceduralMeshes::Box({s, 0.07f, 0.06f}, ink));
            Prop(z, "Slash", Vector3::zero(), ProceduralMeshes::Box({s * 1.3f, 0.07f, 0.06f}, ink),
                 {0.0f, 0.0f, 45.0f});
        }
    } else {
        // The bar's lower edge is at about -0.155 and the dot's upper edge at -0.25, which leaves
        // a visible gap of nearly 0.1 between them.
        Prop(shape, "Bar", {0.0f, 0.12f, 0.0f}, ProceduralMeshes::Box({0.16f, 0.55f, 0.06f}, ink));
        Prop(shape, "Dot", {0.0f, -0.33f, 0.0f}, ProceduralMeshes::Box({0.16f, 0.16f, 0.06f}, ink));
    }
    bubble->AddComponent<eng::Animator>()->runtimeAnimatorController = BubbleController();
    bubble->SetActive(false);
    return bubble;
}

// ---- the fade picture ----
eng::GameObject* FadePicture(eng::GameObject* parent) {
    eng::GameObject* canvas = Child(parent, "StoryCanvas", Vector3::zero());
    auto* c = canvas->AddComponent<eng::Canvas>();
    c->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    // Drawn above any overlay canvas with a lower sorting order, so the fade covers those too.
    c->sortingOrder = 50;
    eng::GameObject* picture = eng::GameObject::Create("FadeImage", canvas->transform());
    auto* rect = picture->AddComponent<eng::RectTransform>();
    // Anchors in opposite corners with a zero size delta make the picture fill the canvas at any
    // resolution.
    rect->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f});
    rect->sizeDelta = {0.0f, 0.0f};
    picture->AddComponent<eng::Image>()->color = eng::Color(1.0f, 1.0f, 1.0f, 1.0f);
    picture->AddComponent<eng::CanvasGroup>()->SetAlpha(0.0f);
    picture->AddComponent<StoryFadePicture>();
    // Only the picture is switched off, not its canvas. Switching the picture on is therefore
    // enough to start the fade.
    picture->SetActive(false);
    return picture;
}

}  // namespace

// Every activation starts the clock again from a transparent picture, so the fade can be played
// more than once and never flashes at its old alpha.
void StoryFadePicture::OnEnable() {
    age = 0.0f;
    if (auto* group = GetComponent<eng::CanvasGroup>()) group->SetAlpha(0.0f);
}

// Fades in over 4.5 seconds, holds until 15, fades out over the next 2 and then switches its own
// object off. At age 2.25 the alpha is 0.5, and at 16 it is 0.5 again. Time spent inactive doesn't
// count.
void StoryFadePicture::Update() {
    age += eng::Time::deltaTime();
    float alpha = 1.0f;
    if (age < 4.5f)
        alpha = age / 4.5f;
    else if (age > 15.0f)
        alpha = 1.0f - (age - 15.0f) / 2.0f;
    // The last frame can overshoot 17 seconds: at 17.02 the formula gives -0.01, which the clamp
    // turns into 0. Without a canvas group the clock still runs and the object still switches off.
    if (auto* group = GetComponent<eng::CanvasGroup>()) group->SetAlpha(eng::Mathf::Clamp01(alpha));
    if (age > 17.0f) gameObject()->SetActive(false);
}

void StoryFadePicture::Fields(eng::FieldVisitor& v) {
    v.Field("age", age);
}

// The boat, level manager, camera rig and camera must already exist, since they are used without a
// check. The menus and the owner of the bird sounds may be null, and then only the links to them
// are left out. Objects looked up by name below must also have been built by now.
StoryWorld BuildStory(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const HudWorld& hud,
                      const MenuWorld& menus, eng::GameObject* birdSoundsOwner) {
    using namespace layout;
    StoryWorld world;
    auto* levels = areas.levelManager->GetComponent<LevelManager>();
    auto* rig = areas.cameraRig->GetComponent<CameraController>();
    auto* ui = menus.root ? menus.root->GetComponent<UIManager>() : nullptr;

    // The boat sails the story under a parent of its own; a saved game (or the end of the story) lets go.
    world.boatParent = scene.CreateGameObject("BoatStoryParent");
    world.boatParent->transform()->SetPosition(kBoatStartPosition);
    // The boat keeps its world pose when attached. The parent is placed first, because moving it
    // afterwards would drag the boat along.
    boat.boat->transform()->SetParent(world.boatParent->transform(), true);

    world.story = scene.CreateGameObject("SimpleStory");
    eng::GameObject* root = world.story;

    // The bubbles over the boat.
    world.expressions = scene.CreateGameObject("Expressions");
    // The bubbles belong to a root object of their own and not to the story's. Switching off the
    // story object therefore leaves them usable for the middle cut-scene.
    auto* bubbles = world.expressions->AddComponent<ExpressionsManager>();
    bubbles->zzz = Bubble(world.expressions, "zzz", true);
    bubbles->exclamation = Bubble(world.expressions, "exclamation", false);
    auto* shout = world.expressions->AddComponent<eng::AudioSource>();
    shout->clip = GeneratedSounds::Exclamation();
    shout->playOnAwake = false;
    bubbles->exclamationSound = shout;
    bubbles->playerBoat = boat.boat;
    bubbles->simpleStory = root;

    // The present's grey junk, shown only while the story starts.
    eng::GameObject* present = Child(root, "PresentDayJunk", Vector3::zero());
    present->SetActive(false);
    std::vector<eng::Ref<eng::GameObject>> dirty;
    {
        eng::GameObject* derrick = Child(present, "Derrick", kDerrick);
        Prop(derrick, "Platform", {0.0f, 0.4f, 0.0f},
             ProceduralMeshes::Box({4.0f, 0.8f, 4.0f}, Palette::kConcrete));
        Prop(derrick, "Tower", {0.0f, 3.2f, 0.0f}, ProceduralMeshes::Cone(1.4f, 5.0f, 4, Palette::kRockDark));
        dirty.emplace_back(derrick);
        eng::GameObject* drums = Child(present, "Drums", kDrums);
        // Sets the drums in a two by two square: k = 3 gives x 0.9 and z 0.9. With a radius of 0.4
        // neighbours stand 0.1 apart, and a centre at half their height puts them on y = 0.
        for (int k = 0; k < 4; ++k)
            Prop(drums, "Drum" + std::to_string(k), {0.9f * (k % 2), 0.45f, 0.9f * (k / 2)},
                 ProceduralMeshes::Cylinder(0.4f, 0.9f, 8, Palette::kRockDark));
        dirty.emplace_back(drums);
        eng::GameObject* pipe = Child(present, "SludgePipe", kPipe);
        Prop(pipe, "Pipe", {0.0f, 0.6f, 0.0f}, ProceduralMeshes::Box({6.0f, 0.6f, 0.6f}, Palette::kRockDark));
        Prop(pipe, "Sludge", {3.2f, 0.02f, 0.0f},
             ProceduralMeshes::Cylinder(1.2f, 0.04f, 10, Palette::kOilBrown));
        dirty.emplace_back(pipe);
    }

    // The old days' props: a lighthouse and two wooded islets; they stay in the world for good.
    eng::GameObject* scenery = scene.CreateGameObject("HarbourIslets");
    std::vector<eng::Ref<eng::GameObject>> clean;
    {
        eng::GameObject* lighthouse = Child(scenery, "LighthouseIslet", kLighthouseIslet);
        Prop(lighthouse, "Rock", {0.0f, 0.0f, 0.0f}, ProceduralMeshes::Rock(11, 1.8f));
        Prop(lighthouse, "Tower", {0.0f, 2.2f, 0.0f},
             ProceduralMeshes::Cylinder(0.45f, 3.2f, 8, Palette::kWhite));
        Prop(lighthouse, "Lamp", {0.0f, 4.1f, 0.0f},
             ProceduralMeshes::Cylinder(0.55f, 0.6f, 8, Palette::kSignalRed));
        clean.emplace_back(lighthouse);
        for (int side = 0; side < 2; ++side) {
            const Vector3 at = side == 0 ? kTreeIsletEast : kTreeIsletWest;
            eng::GameObject* islet = Child(scenery, side == 0 ? "TreeIsletEast" : "TreeIsletWest", at);
            Prop(islet, "Rock", Vector3::zero(), ProceduralMeshes::Rock(21 + side, 2.0f));
            // The trees run diagonally across the rock, from (-0.8, -0.3) to (0.8, 0.3) in x and
            // z. The middle one stands 0.2 higher and is the dark one.
            for (int k = 0; k < 3; ++k)
                Prop(islet, "Tree" + std::to_string(k),
                     {-0.8f + 0.8f * k, 1.6f + 0.2f * (k % 2), 0.3f * (k - 1)},
                     ProceduralMeshes::Cone(0.6f, 1.8f, 6,
                                            k % 2 ? Palette::kGrassDark : Palette::kGrassLight));
            clean.emplace_back(islet);
        }
    }

    // The jetty: wooden in the old days (the story's own), concrete today (the world's).
    eng::GameObject* oldDock = Prop(root, "OldDayJetty", kJetty, ProceduralMeshes::Dock(6.0f, 1.6f));
    // Shares its place with the old jetty but is a root object, so it doesn't depend on the story
    // object staying active. The story gets pointers to both.
    eng::GameObject* currentDock = scene.CreateGameObject("Jetty");
    currentDock->transform()->SetPosition(kJetty);
    Prop(currentDock, "Deck", {0.0f, 0.45f, 3.0f},
         ProceduralMeshes::Box({1.8f, 0.3f, 6.0f}, Palette::kConcrete));

    // The boat's two paths.
    auto* oldDayPath = AddFollower(world.boatParent, BuildPath(root, "OldDayPath", kOldDayLoop, true), 1.2f,
                                   eng::PathFollower::EndOfPath::Loop, false);
    // Both followers move the same parent, so they must take turns: running together, each would
    // overwrite the other's position. The first path is closed and loops, while this one is open
    // and stops at its last point.
    auto* currentDayPath =
        AddFollower(world.boatParent, BuildPath(root, "CurrentDayPath", kCurrentDayRetreat, false), 2.5f,
                    eng::PathFollower::EndOfPath::Stop, false);

    // The enemy of the present day, its run and its three spills.
    eng::GameObject* enemy = EnemyBoat(root, "CurrentDayEnemy");
    AddFollower(enemy, BuildPath(root, "EnemyRun", kEnemyRun, false), kEnemySpeed,
                eng::PathFollower::EndOfPath::Stop, true);
    eng::AudioSource* enemyMotor = Loop(enemy, GeneratedSounds::EnemyMotorLoop(), 0.3f);
    // Switching off the root takes hull, smoke, follower and motor sound with it, so one
    // activation brings in the whole enemy.
    enemy->SetActive(false);
    std::array<eng::Ref<eng::GameObject>, 3> spills;
    // The radius shrinks along the run: 2.2, 1.9 and 1.6.
    for (int k = 0; k < 3; ++k)
        spills[static_cast<std::size_t>(k)] =
            Spill(root, "Spill" + std::to_string(k), kSpills[k], 2.2f - 0.3f * k);

    // The story's look: a vignette that the fades colour, and colour adjustments for the grey old days and
    // the fades' colour filter (nothing overridden until the story sets them).
    auto* look = root->AddComponent<eng::Volume>();
    look->isGlobal = true;
    look->priority = 50.0f;
    auto profile = std::make_shared<eng::VolumeProfile>("Story");
    auto& vignette = profile->Add<vantrel::Vignette>();
    vignette.color.Override(eng::Color(1.0f, 1.0f, 1.0f, 1.0f));
    vignette.strength.Override(0.6f);
    vignette.start.Override(0.6f);
    // Its values are already overridden above, so this flag alone keeps the vignette out of the
    // picture until it is set.
    vignette.active = false;
    profile->Add<vantrel::ColorAdjustments>();
    look->sharedProfile = profile;

    // The fields are filled in only after the component has been added, so nothing it does while
    // being added can rely on them.
    auto* story = root->AddComponent<SimpleStory>();
    story->expressionsManager = bubbles;
    story->levelManager = levels;
    story->cameraController = areas.cameraRig;
    story->pixelCameraVantrel = areas.camera->GetComponent<vantrel::VantrelAdditionalCameraData>();
    story->playerBoat = boat.boat;
    story->volume = look;
    story->cleanWorldObjects = clean;
    story->dirtyWorldObjects = dirty;
    // If no object has this name, the story's grass reference simply stays unset.
    if (eng::GameObject* reeds = eng::GameObject::Find("Islet Reeds"))
        story->grass = reeds->GetComponent<vantrel::PixelArtMeshInstancer>();
    if (!areas.barriers.empty()) story->barrier1 = areas.barriers[0];
    story->recyclingCenter = eng::GameObject::Find("LevelManager/Recycling Centre");
    story->playerBoatCollector = boat.collector;
    story->playerBoatParticles = boat.wake;
    story->playerBoatCatcherParent = boat.catchers;
    story->playerBoatCatcher1 = boat.leftCatcher;
    story->playerBoatCatcher2 = boat.rightCatcher;
    if (ui) {
        story->movementHint = ui->movementHint;
        story->plasticHint = ui->plasticHint;
    }
    story->oldDayPlayerPath = oldDayPath;
    story->currentDayPlayerPath = currentDayPath;
    story->motorBoatSound = enemyMotor;
    if (birdSoundsOwner)
        if (auto* sounds = birdSoundsOwner->GetComponent<SoundManager>())
            story->birdSounds = sounds->birdSounds;
    // Both waste areas are set or neither: a world with a single area leaves both references
    // unset.
    if (areas.wasteAreas.size() > 1) {
        story->wasteLvl1 = areas.wasteAreas[0];
        story->wasteLvl2 = areas.wasteAreas[1];
    }
    story->currentDayEnemy = enemy;
    story->oldDayDock = oldDock;
    story->currentDayDock = currentDock;
    story->currentDayOilSpills = spills;
    story->fadeImage = FadePicture(root);
    story->menu = menus.root;
    story->oldDayCameraPosition = kOldDayCamera;
    // The same constant that placed the boat's parent above, so the story's start and the built
    // scene agree.
    story->startPosition = kBoatStartPosition;
    story->startYaw = 0.0f;
    // This world's areas need what its oil grid holds.
    story->startNeededOil = {levels->neededOil[0], levels->neededOil[1]};
    (void)hud;

    // ---- the middle cut-scene at area 4's gate ----
    world.middleCutScene = scene.CreateGameObject("MiddleCutScene");
    eng::GameObject* middle = world.middleCutScene;
    auto* cut = middle->AddComponent<MiddleCutScene>();
    // Every position in this cut-scene is an offset from the gate, so moving the barrier in the
    // layout moves the whole scene with it.
    const Vector3 gate = BarrierPosition(kMiddleArea);
    // Starts 10 units north of the gate, passes just beside it, and then bends east until it is 40
    // units away.
    const std::vector<Vector3> run = {gate + Vector3{-2.0f, 0.0f, 10.0f}, gate + Vector3{-1.0f, 0.0f, 1.0f},
                                      gate + Vector3{3.0f, 0.0f, -8.0f}, gate + Vector3{12.0f, 0.0f, -14.0f},
                                      gate + Vector3{40.0f, 0.0f, -16.0f}};
    eng::GameObject* middleEnemy = EnemyBoat(middle, "MiddleEnemy");
    AddFollower(middleEnemy, BuildPath(middle, "MiddleEnemyRun", run, false), 3.0f,
                eng::PathFollower::EndOfPath::Stop, true);
    // Starts at volume zero, so the motor stays silent even when the boat appears, until the
    // volume is raised through the pointer given to the cut-scene below.
    eng::AudioSource* middleMotor = Loop(middleEnemy, GeneratedSounds::EnemyMotorLoop(), 0.0f);
    middleEnemy->SetActive(false);
    cut->expressionsManager = bubbles;
    cut->levelManager = levels;
    cut->cameraController = rig;
    cut->boatScript = boat.script;
    cut->endPosition = gate + Vector3{0.4f, 13.0f, -30.0f};
    cut->enemyBoat = middleEnemy;
    // The spills step 5 east and 3 south, at offsets (-1, -5), (4, -8) and (9, -11) from the gate.
    // Their centres are about 5.8 apart, so discs of radius 2 don't touch.
    for (int k = 0; k < 3; ++k)
        cut->oil[static_cast<std::size_t>(k)] =
            Spill(middle, "MiddleSpill" + std::to_string(k),
                  gate + Vector3{-1.0f + 5.0f * k, 0.02f, -5.0f - 3.0f * k}, 2.0f);
    cut->motorBoatSound = middleMotor;
    // The link goes both ways: the cut-scene holds the level manager, and the level manager holds
    // the cut-scene's object.
    levels->middleCutScene = middle;

    // The menus and the autosave wait while the story runs.
    if (ui) ui->simpleStory = root;
    return world;
}

}  // namespace content
