#include "content/AmbientLifeWorld.h"

#include "content/AreasWorld.h"
#include "content/GameCamera.h"
#include "content/MeshBuilder.h"
#include "content/BoatWorld.h"
#include "content/ObstacleBump.h"
#include "content/OilGridWorld.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/SpecialWasteWorld.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/anim/PathCreator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/LineRenderer.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/AmbientMarkers.h"
#include "gameplay/BirdsManager.h"
#include "gameplay/CampfireAchievementCheck.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/DistDisableEnableScript.h"
#include "gameplay/EnemyMovement.h"
#include "gameplay/FishManager.h"
#include "gameplay/FishScript.h"
#include "gameplay/FollowPlayer.h"
#include "gameplay/LevelManager.h"
#include "gameplay/MoneyTankScript.h"
#include "gameplay/OilGridManager.h"
#include "gameplay/Shrink.h"
#include "gameplay/obstacleScript.h"
#include "gameplay/sineWave.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace content {
namespace {

using namespace layout;

// ---- where things are, from the area layout ----

// Bobbing buoys: three by the harbour lane, then a pair across each later area.
std::vector<eng::Vector3> BuoySpots() {
    std::vector<eng::Vector3> spots = {{5.5f, 0.0f, -1.0f}, {5.0f, 0.0f, 4.5f}, {-3.2f, 0.0f, -7.0f}};
    for (int area = 1; area < kAreaCount; ++area) {
        spots.push_back({-24.0f, 0.0f, AreaCentre(area).z + 4.0f});
        spots.push_back({24.0f, 0.0f, AreaCentre(area).z - 4.0f});
    }
    return spots;
}
// Floating crates, which the boat bumps into: one east of the pier between the tank and collector
// stations, then one far out on the open sea of each later area, west of its barrel and clear of its island,
// quest item and metal. None lies on a way the boat takes between the lane, the stations, the docks, the
// oil, the barrels and the quest items.
std::vector<eng::Vector3> CrateSpots() {
    std::vector<eng::Vector3> spots = {{16.5f, 0.0f, -2.0f}};
    for (int area = 1; area < kAreaCount; ++area) spots.push_back({-58.0f, 0.0f, AreaCentre(area).z - 6.0f});
    return spots;
}
// Each area's shoals: two loops of three fish (the last area one loop of four), breaking the surface.
constexpr float kFishY = 0.1f;
constexpr int kFishPerShoal = 3;
struct Shoal {
    eng::Vector3 centre;
    float radius;
};
std::vector<Shoal> Shoals(int area) {
    if (area == 0) return {{{5.5f, kFishY, -6.0f}, 2.2f}, {{-5.0f, kFishY, 2.5f}, 1.8f}};
    // Near the channel's middle, where the boat passes on its way north.
    const float z = AreaCentre(area).z;
    const float x = 5.5f + static_cast<float>(area % 3);
    if (area == kAreaCount - 1) return {{{x, kFishY, z - 4.0f}, 3.0f}};
    return {{{x, kFishY, z - 6.0f}, 2.5f}, {{-x, kFishY, z + 3.0f}, 2.5f}};
}
// The tug's round in the harbour's west, clear of the lane and the speed station.
const std::vector<eng::Vector3> kTugRound = {
    {-6.0f, 0.0f, -7.0f}, {-8.0f, 0.0f, -4.5f}, {-7.0f, 0.0f, -0.5f}, {-5.5f, 0.0f, -3.0f}};
constexpr eng::Vector3 kTowOffset = {0.0f, 0.0f, -1.9f};  // behind the tug
// The enemy boat waits west of the channel in area 4 and comes out when the boat is within the post's reach.
constexpr eng::Vector3 EnemyPostPosition() {
    return {-10.0f, 0.0f, AreaCentre(3).z - 2.0f};
}
// The campfire burns on area 5's shore, between the first two fire groups.
constexpr eng::Vector3 CampfirePosition() {
    return {kShoreObjectX + 1.0f, LandTopY(4), AreaCentre(4).z - 4.5f};
}

// ---- helpers ----

using world::Child;

std::shared_ptr<eng::Material> LitMaterial() {
    return world::SharedLitMaterial("Ambient Life");
}

eng::MeshRenderer* AddMesh(eng::GameObject* go, std::shared_ptr<eng::Mesh> mesh) {
    return world::AddMesh(go, std::move(mesh), LitMaterial());
}

// A loop path through `anchors` (world positions), on its own object under `parent`.
eng::PathCreator* BuildPath(eng::GameObject* parent, std::string name,
                            const std::vector<eng::Vector3>& anchors) {
    eng::GameObject* go = Child(parent, std::move(name), eng::Vector3::zero());
    auto* path = go->AddComponent<eng::PathCreator>();
    for (const eng::Vector3& a : anchors) path->anchors.push_back(go->transform()->InverseTransformPoint(a));
    return path;
}

std::vector<eng::Vector3> Circle(const eng::Vector3& centre, float radius, int points, bool clockwise) {
    std::vector<eng::Vector3> anchors;
    for (int i = 0; i < points; ++i) {
        const float a =
            6.2831853f * static_cast<float>(clockwise ? points - i : i) / static_cast<float>(points);
        anchors.push_back(centre + eng::Vector3{radius * std::cos(a), 0.0f, radius * std::sin(a)});
    }
    return anchors;
}

// ---- bobbing props ----

void BuildProps(eng::GameObject* root) {
    const std::vector<eng::Vector3> buoys = BuoySpots();
    for (std::size_t i = 0; i < buoys.size(); ++i) {
        eng::GameObject* buoy = Child(root, "Buoy" + std::to_string(i + 1), buoys[i]);
        AddMesh(buoy, ProceduralMeshes::Buoy(i % 2 == 0 ? Palette::kSignalRed : Palette::kWarningYellow));
        auto* wave = buoy->AddComponent<sineWave>();
        wave->floats = true;
        wave->frequency = 1.6f + 0.15f * static_cast<float>(i % 4);
        wave->phase = 0.7f * static_cast<float>(i);
        wave->amplitude = 0.12f;
        wave->rotationY = 40.0f * static_cast<float>(i);
    }
    const std::vector<eng::Vector3> crates = CrateSpots();
    for (std::size_t i = 0; i < crates.size(); ++i) {
        eng::GameObject* crate = Child(root, "Crate" + std::to_string(i + 1), crates[i]);
        AddMesh(crate, ProceduralMeshes::Box({0.9f, 0.6f, 0.9f}, Palette::kWoodLight));
        auto* box = crate->AddComponent<eng::BoxCollider>();
        box->size = {0.9f, 0.6f, 0.9f};
        auto* obstacle = crate->AddComponent<obstacleScript>();
        obstacle->frequency = 1.3f;
        obstacle->phase = 1.1f * static_cast<float>(i);
        obstacle->amplitude = 0.08f;
        crate->AddComponent<ObstacleBump>();  // a bumped crate lets the boat through
    }
}

// ---- fish ----

// A fish about 1.2 units long, nose along +Z: a body with a paler belly, a forked tail and a dorsal fin, in
// one mesh so the fish manager shows or hides it whole.
std::shared_ptr<eng::Mesh> FishMesh(const eng::Color& color) {
    const std::string key = "Ambient Fish " + std::to_string(color.r) + " " + std::to_string(color.g);
    return ProceduralMeshes::Cached(key, [color] {
        MeshBuilder b;
        const auto at = [](const eng::Vector3& p, const eng::Vector3& euler, const eng::Vector3& scale) {
            return eng::Matrix4x4::TRS(p, eng::Quaternion::Euler(euler), scale);
        };
        const eng::Color belly = eng::Color::Lerp(color, Palette::kWhite, 0.55f);
        b.Icosphere(1.0f, 1, color, at({0.0f, 0.0f, 0.05f}, {}, {0.2f, 0.17f, 0.5f}));
        b.Icosphere(1.0f, 1, belly, at({0.0f, -0.05f, 0.08f}, {}, {0.17f, 0.12f, 0.42f}));
        for (float side : {1.0f, -1.0f})
            b.Box({0.05f, 0.06f, 0.34f}, color,
                  at({side * 0.1f, 0.0f, -0.58f}, {0.0f, side * 28.0f, 0.0f}, eng::Vector3::one()));
        b.Box({0.04f, 0.14f, 0.26f}, color,
              at({0.0f, 0.17f, -0.02f}, {-15.0f, 0.0f, 0.0f}, eng::Vector3::one()));
        b.Icosphere(0.035f, 0, Palette::kRubber, at({0.09f, 0.05f, 0.4f}, {}, eng::Vector3::one()));
        b.Icosphere(0.035f, 0, Palette::kRubber, at({-0.09f, 0.05f, 0.4f}, {}, eng::Vector3::one()));
        return b.Build("Fish");
    });
}

eng::GameObject* BuildFish(eng::GameObject* shoal, int index, eng::PathCreator* path, float speed) {
    eng::GameObject* fish = Child(shoal, "Fish" + std::to_string(index + 1), path->GetPointAtDistance(0.0f));
    auto* swim = fish->AddComponent<FishScript>();
    swim->pathCreator = path;
    swim->speed = speed;
    // The body is the first child: the fish manager shows it once the area is clean enough.
    eng::GameObject* body = Child(fish, "Body", eng::Vector3::zero());
    AddMesh(body, FishMesh(index % 2 == 0 ? Palette::kFireOrange : Palette::kFireYellow));
    return fish;
}

eng::GameObject* BuildFishManager(eng::GameObject* root, const AreasWorld& areas, const OilGridWorld& oil) {
    eng::GameObject* go = Child(root, "FishManager", eng::Vector3::zero());
    auto* manager = go->AddComponent<FishManager>();
    manager->levelManager = areas.levelManager->GetComponent<LevelManager>();
    manager->oilGridManager = oil.oilGridManager->GetComponent<OilGridManager>();
    for (int area = 0; area < kAreaCount; ++area) {
        eng::GameObject* areaFish = Child(go, "Fish Area" + std::to_string(area + 1), eng::Vector3::zero());
        const std::vector<Shoal> shoals = Shoals(area);
        for (std::size_t s = 0; s < shoals.size(); ++s) {
            eng::GameObject* shoal = Child(areaFish, "Shoal" + std::to_string(s + 1), eng::Vector3::zero());
            eng::PathCreator* path =
                BuildPath(shoal, "Path", Circle(shoals[s].centre, shoals[s].radius, 6, s % 2 == 1));
            const int count = area == kAreaCount - 1 ? kFishPerShoal + 1 : kFishPerShoal;
            for (int f = 0; f < count; ++f)
                manager->FishList(area).emplace_back(
                    BuildFish(shoal, f, path, 0.9f + 0.1f * static_cast<float>(f)));
        }
    }
    return go;
}

// ---- birds ----

// A point of the main camera's view (x, y across the screen, z in front of the camera) relative to where a
// flight starts (the view's lower left corner behind the camera), for the camera at rest behind the boat.
eng::Vector3 FlightPoint(float vx, float vy, float depth) {
    const eng::Quaternion look = eng::Quaternion::Euler(kCameraMountEuler);
    const float halfHeight = static_cast<float>(GameCameraLook::kShortSidePixels) /
                             (2.0f * static_cast<float>(GameCameraLook::kPixelsPerUnit));
    const float halfWidth = halfHeight * 16.0f / 9.0f;
    return look *
           eng::Vector3{2.0f * vx * halfWidth, 2.0f * vy * halfHeight, depth - BirdsManager::kStartDepth};
}

eng::GameObject* BuildBirds(eng::GameObject* root, const AreasWorld& areas) {
    eng::GameObject* go = Child(root, "BirdsManager", eng::Vector3::zero());
    auto* manager = go->AddComponent<BirdsManager>();
    manager->cameraMount = areas.cameraMount;
    // Two flocks: one crosses the view from the lower left, the other from the upper left.
    const std::vector<std::vector<eng::Vector3>> routes = {
        {FlightPoint(-0.15f, 0.25f, 9.0f), FlightPoint(0.5f, 0.45f, 9.0f), FlightPoint(1.2f, 0.75f, 9.0f),
         FlightPoint(0.6f, 1.6f, 9.0f), FlightPoint(-0.2f, 1.4f, 9.0f)},
        {FlightPoint(-0.15f, 0.85f, 10.0f), FlightPoint(0.45f, 0.6f, 10.0f), FlightPoint(1.2f, 0.3f, 10.0f),
         FlightPoint(0.8f, -0.6f, 10.0f), FlightPoint(-0.3f, -0.3f, 10.0f)},
    };
    for (std::size_t g = 0; g < routes.size(); ++g) {
        eng::GameObject* group = Child(go, "BirdGroup" + std::to_string(g + 1), eng::Vector3::zero());
        auto* path = group->AddComponent<eng::PathCreator>();
        path->anchors = routes[g];
        for (int b = 0; b < 5; ++b) {
            eng::GameObject* bird = Child(group, "Bird" + std::to_string(b + 1), eng::Vector3::zero());
            auto* fly = bird->AddComponent<FishScript>();
            fly->pathCreator = path;
            fly->speed = 3.2f;
            fly->distanceTravelled = -0.9f * static_cast<float>(b);  // a loose line behind the leader
            eng::GameObject* body = Child(bird, "Body", {0.5f * static_cast<float>(b % 2), 0.0f, 0.0f});
            AddMesh(body, ProceduralMeshes::Sphere(0.5f, 1, Palette::kWhite));
            body->transform()->SetLocalScale({0.32f, 0.26f, 0.66f});
            eng::GameObject* wings = Child(bird, "Wings", {0.5f * static_cast<float>(b % 2), 0.08f, 0.0f});
            AddMesh(wings, ProceduralMeshes::Box({1.6f, 0.06f, 0.3f}, Palette::kWhite));
        }
        group->SetActive(false);
        manager->birdGroups.emplace_back(group);
    }
    return go;
}

// ---- the tug and its money tank ----

void BuildTug(eng::GameObject* root, AmbientLifeWorld& world) {
    eng::PathCreator* round = BuildPath(root, "TugRound", kTugRound);
    world.tug = Child(root, "Tug", round->GetPointAtDistance(0.0f));
    auto* sail = world.tug->AddComponent<FishScript>();
    sail->pathCreator = round;
    sail->speed = 1.1f;
    eng::GameObject* hull = Child(world.tug, "Hull", eng::Vector3::zero());
    AddMesh(hull, ProceduralMeshes::Barrel(Palette::kHullRed));
    hull->transform()->SetLocalEulerAngles({90.0f, 0.0f, 0.0f});
    hull->transform()->SetLocalScale({0.9f, 0.9f, 0.7f});
    eng::GameObject* cabin = Child(world.tug, "Cabin", {0.0f, 0.55f, 0.2f});
    AddMesh(cabin, ProceduralMeshes::Box({0.6f, 0.5f, 0.6f}, Palette::kHullWhite));
    eng::GameObject* bollard = Child(world.tug, "TowPoint", {0.0f, 0.35f, -0.7f});

    world.moneyTank = Child(root, "MoneyTank", world.tug->transform()->TransformPoint(kTowOffset));
    AddMesh(Child(world.moneyTank, "Tank", eng::Vector3::zero()), ProceduralMeshes::Barrel(Palette::kMetal));
    auto* body = world.moneyTank->AddComponent<eng::Rigidbody>();
    body->isKinematic = true;
    auto* line = world.moneyTank->AddComponent<eng::LineRenderer>();
    line->width = 0.05f;
    line->color = Palette::kWoodDark;
    line->SetSharedMaterial(LitMaterial());
    eng::GameObject* eye = Child(world.moneyTank, "TowEye", {0.0f, 0.35f, 0.45f});
    eng::GameObject* gold = Child(world.moneyTank, "Gold", {0.0f, 0.75f, 0.0f});
    AddMesh(gold, ProceduralMeshes::Coin());
    gold->transform()->SetLocalScale({1.6f, 1.6f, 1.6f});
    auto* tow = world.moneyTank->AddComponent<MoneyTankScript>();
    tow->target = world.tug->transform();
    tow->offset = kTowOffset;
    tow->lineAnchorBoat = bollard;
    tow->lineAnchorMTank = eye;
    tow->gold = gold;
}

// ---- the enemy boat ----

void BuildEnemy(eng::GameObject* root, const SpecialWasteWorld& tools, AmbientLifeWorld& world) {
    world.enemyPost = Child(root, "EnemyPost", EnemyPostPosition());
    world.enemyPost->AddComponent<DistDisableEnableScript>();
    world.enemyBoat = Child(world.enemyPost, "EnemyBoat", eng::Vector3::zero());
    // Inactive from the start: it comes out next to the boat when the post wakes it.
    world.enemyBoat->SetActive(false);
    auto* body = world.enemyBoat->AddComponent<eng::Rigidbody>();
    body->isKinematic = true;
    auto* hitBox = world.enemyBoat->AddComponent<eng::BoxCollider>();
    hitBox->isTrigger = true;
    hitBox->size = {3.6f, 1.2f, 1.6f};
    // The boat sails towards its local -X, so the hull is turned that way.
    eng::GameObject* hull = Child(world.enemyBoat, "Hull", eng::Vector3::zero());
    AddMesh(hull, ProceduralMeshes::EnemyBoat());
    hull->transform()->SetLocalEulerAngles({0.0f, -90.0f, 0.0f});
    auto* enemy = world.enemyBoat->AddComponent<EnemyMovement>();
    enemy->maxSpeed = 3.0f;
    enemy->frequency = 2.0f;
    enemy->amplitude = 3.0f;
    enemy->projectilePrefab = tools.ballTemplate;
}

// ---- the campfire ----

eng::GameObject* BuildCampfire(eng::GameObject* root, const BoatWorld& boat) {
    eng::GameObject* camp = Child(root, "Campfire", CampfirePosition());
    eng::GameObject* logs = Child(camp, "Logs", eng::Vector3::zero());
    AddMesh(logs, ProceduralMeshes::Box({1.0f, 0.2f, 0.25f}, Palette::kWoodDark));
    logs->transform()->SetLocalEulerAngles({0.0f, 35.0f, 0.0f});
    // The fire is the second child: the achievement check watches it.
    eng::GameObject* fire = Child(camp, "Fire", {0.0f, 0.1f, 0.0f});
    fire->tag = "fire";
    AddMesh(fire, ProceduralMeshes::Flame());
    fire->transform()->SetLocalScale({0.7f, 0.7f, 0.7f});
    fire->AddComponent<Shrink>();
    auto* trigger = fire->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    trigger->center = {0.0f, 1.0f, 0.0f};
    trigger->size = {1.4f, 3.0f, 1.4f};
    eng::GameObject* glow = Child(camp, "Glow", {0.0f, 0.6f, 0.0f});
    AddMesh(glow, ProceduralMeshes::Box({0.3f, 0.02f, 0.3f}, Palette::kFireYellow));
    glow->AddComponent<ParticleRotateScript>()->player = boat.boat;
    camp->AddComponent<CampfireAchievementCheck>();
    return camp;
}

// The marker components on the waste, the coins' particles and the camera.
void AddMarkers(eng::Scene& scene, const AreasWorld& areas) {
    for (const auto& waste : areas.wasteByArea) {
        for (eng::GameObject* item : waste) {
            if (item->CompareTag("Plastic")) item->AddComponent<plasticScript>();
            if (item->CompareTag("landOil")) item->AddComponent<landOilScript>();
        }
    }
    for (eng::GameObject* rootObject : scene.GetRootGameObjects()) {
        if (auto* coins = rootObject->GetComponentInChildren<CoinParticles>(true)) {
            auto* particles = coins->gameObject()->AddComponent<ParticleManager>();
            particles->coinParticles = coins->gameObject()->GetComponent<eng::ParticleSystem>();
            break;
        }
    }
    if (areas.camera)
        areas.camera->AddComponent<TargetManager>()->pixelCamera = areas.camera->GetComponent<eng::Camera>();
}

}  // namespace

AmbientLifeWorld BuildAmbientLife(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas,
                                  const OilGridWorld& oil, const SpecialWasteWorld& tools) {
    AmbientLifeWorld world;
    eng::GameObject* root = scene.CreateGameObject("Ambient Life");
    BuildProps(root);
    world.fishManager = BuildFishManager(root, areas, oil);
    world.birdsManager = BuildBirds(root, areas);
    BuildTug(root, world);
    BuildEnemy(root, tools, world);
    world.campfire = BuildCampfire(root, boat);
    AddMarkers(scene, areas);
    return world;
}

}  // namespace content
