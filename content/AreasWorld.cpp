#include "content/AreasWorld.h"

#include "content/GameCamera.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/BarrelScript.h"
#include "gameplay/BarrierScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/LevelManager.h"
#include "gameplay/QuestScript.h"
#include "gameplay/Shrink.h"
#include "gameplay/landOilSlideScript.h"
#include "gameplay/oilID.h"
#include "render/pipeline/Snapper.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace content {

void EndScreenTrigger::OnTriggerEnter(eng::Collider& other) {
    if (triggered || !other.gameObject()->CompareTag("Player") || !cameraController) return;
    triggered = true;
    cameraController->EndScreenTransition();
}

void EndScreenTrigger::Fields(eng::FieldVisitor& v) {
    v.Field("cameraController", cameraController);
    v.Field("triggered", triggered);
}

namespace {

using namespace layout;

using world::AddMesh;

eng::GameObject* TriggerBox(eng::Transform* parent, const std::string& name, const std::string& tag,
                            const eng::Vector3& centre, const eng::Vector3& size) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    go->tag = tag;
    go->transform()->SetPosition(centre);
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return go;
}

// A floating waste object of an area: a small trigger that the boat's pickups take by its tag.
eng::GameObject* Waste(eng::GameObject* group, const std::string& name, const char* tag, int area,
                       const eng::Vector3& position, std::shared_ptr<eng::Mesh> mesh) {
    eng::GameObject* go = eng::GameObject::Create(name, group->transform());
    go->tag = tag;
    go->transform()->SetPosition(position);
    go->AddComponent<oilID>()->id = area;
    go->AddComponent<Shrink>();
    auto* sphere = go->AddComponent<eng::SphereCollider>();
    sphere->radius = 0.6f;
    sphere->isTrigger = true;
    AddMesh(go, std::move(mesh));
    return go;
}

// Spread around the area's centre, clear of its oil patch (which lies within about 15 units of its middle),
// `phase` of a step turned, and kept inside the area's band, clear of its gate.
eng::Vector3 WastePosition(int area, int index, int count, float radius, float phase) {
    const eng::Vector3 patch = kOilPatchCentres[static_cast<std::size_t>(area)];
    const float angle = 6.2831853f * (static_cast<float>(index) + phase + 0.37f * static_cast<float>(area)) /
                        static_cast<float>(count);
    const float x = std::clamp(patch.x + radius * std::cos(angle), kOpenSeaX + 4.0f, kCoastX - 8.0f);
    const eng::Rect band = AreaRect(area);
    const float z =
        std::clamp(patch.z + 0.45f * radius * std::sin(angle), band.y + 3.0f, band.y + band.height - 4.0f);
    return {x, 0.0f, z};
}

// An invisible wall along one of the sea's edges.
void SeaWall(eng::Transform* parent, const std::string& name, const eng::Vector3& centre,
             const eng::Vector3& size) {
    eng::GameObject* go = eng::GameObject::Create(name, parent);
    go->transform()->SetPosition(centre);
    go->AddComponent<eng::BoxCollider>()->size = size;
}

}  // namespace

AreasWorld BuildAreas(eng::Scene& scene) {
    AreasWorld world;
    world.levelManager = scene.CreateGameObject("LevelManager");
    auto* levels = world.levelManager->AddComponent<LevelManager>();
    eng::Transform* root = world.levelManager->transform();

    // Gates, waste groups and recycling tanks, one per area.
    eng::GameObject* centre = eng::GameObject::Create("Recycling Centre", root);
    centre->transform()->SetPosition(kRecyclingCentre);
    world.wasteByArea.resize(kAreaCount);
    for (int area = 0; area < kAreaCount; ++area) {
        const std::string n = std::to_string(area + 1);
        eng::GameObject* gate = eng::GameObject::Create("Barrier" + n, root);
        gate->transform()->SetPosition(BarrierPosition(area));
        gate->AddComponent<BarrierScript>();
        // A sinking gate moves by itself: it is drawn on the camera's pixel grid.
        gate->AddComponent<vantrel::Snapper>();
        gate->AddComponent<eng::BoxCollider>()->size = kBarrierSize;
        AddMesh(gate, ProceduralMeshes::BarrierGate(kBarrierSize.x));
        levels->barriers.emplace_back(gate);
        world.barriers.push_back(gate);

        // Areas 0-2 are awake in a new game; the gates and the save game wake the rest.
        eng::GameObject* group = eng::GameObject::Create("WasteArea" + n, root);
        levels->wasteAreas.emplace_back(group);
        world.wasteAreas.push_back(group);
        auto& waste = world.wasteByArea[static_cast<std::size_t>(area)];
        for (int i = 0; i < kPlasticPerArea; ++i)
            waste.push_back(Waste(group, "Plastic" + n + "_" + std::to_string(i), "Plastic", area,
                                  WastePosition(area, i, kPlasticPerArea, 20.0f, 0.0f),
                                  ProceduralMeshes::Bottle()));
        for (int i = 0; i < kOilObjectsPerArea; ++i)
            waste.push_back(Waste(group, "Oil" + n + "_" + std::to_string(i), "Oil", area,
                                  WastePosition(area, i, kOilObjectsPerArea, 26.0f, 0.5f),
                                  ProceduralMeshes::OilSlick(static_cast<std::uint32_t>(area * 16 + i))));
        for (int i = 0; i < kLandOilPerArea; ++i) {
            const float z = AreaCentre(area).z - 8.0f + 8.0f * static_cast<float>(i);
            eng::GameObject* patch =
                Waste(group, "LandOil" + n + "_" + std::to_string(i), "landOil", area, {kLandOilX, 0.3f, z},
                      ProceduralMeshes::OilSlick(static_cast<std::uint32_t>(200 + area * 8 + i)));
            // It slides back along its own forward axis when washed: face the land so it slides into the sea.
            patch->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});
            patch->AddComponent<landOilSlideScript>();
            waste.push_back(patch);
        }
        group->SetActive(area <= 2);

        eng::GameObject* tank = eng::GameObject::Create("RecyclingTank" + n, centre->transform());
        tank->transform()->SetPosition(RecyclingTankPosition(area));
        AddMesh(tank, ProceduralMeshes::RecyclingTank());
        eng::GameObject* oil = eng::GameObject::Create("TankOil" + n, tank->transform());
        oil->transform()->SetLocalPosition({0.0f, 0.931f, 0.0f});
        oil->transform()->SetLocalScale({1.0f, 0.1f, 1.0f});
        AddMesh(oil, ProceduralMeshes::RecycleOil());
        levels->recycleCenterOils.emplace_back(oil);
    }

    // The sea's edges: the boat stays on the grid (the south wall is also the delivery berth's back).
    eng::GameObject* edges = eng::GameObject::Create("Sea Edges", root);
    const float midZ = (kSeaMinZ + kSeaMaxZ) * 0.5f;
    SeaWall(edges->transform(), "South Wall", {0.0f, 0.0f, kSeaMinZ - 0.5f}, {kGridWidth + 2.0f, 6.0f, 1.0f});
    SeaWall(edges->transform(), "North Wall", {0.0f, 0.0f, kSeaMaxZ + 0.5f}, {kGridWidth + 2.0f, 6.0f, 1.0f});
    SeaWall(edges->transform(), "West Wall", {kOpenSeaX - 0.5f, 0.0f, midZ}, {1.0f, 6.0f, kGridDepth + 2.0f});
    // The coast wall stands off the beach (content/CoastWorld.cpp), so the boat stops in the water.
    SeaWall(edges->transform(), "Coast Wall", {kCoastX - 3.5f, 0.0f, midZ}, {1.0f, 6.0f, kGridDepth + 2.0f});

    // Area markers.
    for (const MarkerBox& marker : MarkerBoxes()) {
        const std::string tag = "setLevel" + std::to_string(marker.area + 1);
        world.markers.push_back(TriggerBox(root, tag + "_" + std::to_string(world.markers.size()), tag,
                                           marker.centre, marker.size));
    }

    // Barrels with animals, two per area, in animal order.
    for (int i = 0; i < kBarrelCount; ++i) {
        eng::GameObject* barrel = eng::GameObject::Create("Barrel" + std::to_string(i + 1), root);
        barrel->tag = "Barrel";
        barrel->transform()->SetPosition(BarrelPosition(i));
        barrel->AddComponent<BarrelScript>()->ID = i;
        auto* box = barrel->AddComponent<eng::BoxCollider>();
        box->size = {1.2f, 1.6f, 1.2f};
        box->isTrigger = true;
        barrel->AddComponent<Shrink>();
        AddMesh(barrel, ProceduralMeshes::Barrel());
        world.barrels.push_back(barrel);
    }

    // Quest givers on the coast, each wanting one item floating in the area before.
    for (int q = 0; q < static_cast<int>(kQuestAreas.size()); ++q) {
        const std::string item = "QuestItem" + std::to_string(q + 1);
        eng::GameObject* giver = TriggerBox(root, "QuestGiver" + std::to_string(q + 1), "Untagged",
                                            QuestGiverPosition(q), {4.0f, 4.0f, 4.0f});
        auto* quest = giver->AddComponent<QuestScript>();
        quest->levelManager = levels;
        quest->questItem = item;
        AddMesh(giver, ProceduralMeshes::Seal());
        world.questGivers.push_back(giver);
        eng::GameObject* thing = TriggerBox(root, item, item, QuestItemPosition(q), {0.8f, 0.8f, 0.8f});
        AddMesh(thing, ProceduralMeshes::Buoy());
    }

    // Hint triggers, in the save game's order.
    for (const HintTrigger& hint : kHintTriggers)
        world.hintTriggers.push_back(TriggerBox(root, hint.tag, hint.tag, hint.centre, hint.size));

    // The camera rig: the mount carries the camera (first child) and the rig (second child).
    world.cameraMount = scene.CreateGameObject("CameraMount");
    world.cameraMount->transform()->SetPosition(kBoatStartPosition + kCameraOffset);
    world.cameraMount->transform()->SetEulerAngles(kCameraMountEuler);
    world.camera = BuildGameCamera(world.cameraMount->transform());
    world.cameraRig = eng::GameObject::Create("CameraRig", world.cameraMount->transform());
    auto* rig = world.cameraRig->AddComponent<CameraController>();
    rig->mount = world.cameraMount->transform();
    rig->levelManager = world.levelManager;
    rig->endScreenTarget = kEndScreenCameraTarget;
    levels->cameraController = rig;

    // Past the last gate: the end-screen flight.
    world.endScreenTrigger =
        TriggerBox(root, "EndScreenTrigger", "Untagged", kEndScreenTriggerPosition, kEndScreenTriggerSize);
    world.endScreenTrigger->AddComponent<EndScreenTrigger>()->cameraController = rig;
    return world;
}

}  // namespace content
