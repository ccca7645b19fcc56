#include "content/CoastWorld.h"

#include "content/Palette.h"
#include "content/WaterLook.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>
#include <string>

namespace content {
namespace {

using namespace layout;

// How far the land reaches beyond the sea on the east and south (far enough to fill the camera's view).
constexpr float kLandDepth = 24.0f;
// The coast's beach line lies this far west of the grid's east edge; the coast wall stands just off it.
constexpr float kBeachReach = 2.5f;

using world::MeshObject;

// A deterministic wobble in -1..1 along a coast.
float Wobble(float t, float seed) {
    return 0.6f * std::sin(t * 0.21f + seed) + 0.4f * std::sin(t * 0.53f + 2.3f * seed);
}

// The land east of area `area`'s band: a waterline that wanders in and out of the beach line, each area with
// its own headlands and bays.
ShoreShape EastCoast(int area) {
    ShoreShape shape;
    const eng::Rect band = AreaRect(area);
    const float seed = 1.7f * static_cast<float>(area) + 0.4f;
    const float beach = kCoastX - kBeachReach;
    constexpr int kSteps = 8;
    // The waterline from south to north; the inland edge back from north to south.
    for (int i = 0; i <= kSteps; ++i) {
        const float z = band.y + band.height * static_cast<float>(i) / kSteps;
        // The ends meet the neighbouring areas' coast on the beach line.
        const float out = (i == 0 || i == kSteps) ? 0.0f : 2.0f * Wobble(z, seed) - 0.5f;
        shape.outline.push_back({beach + out, z});
    }
    shape.outline.push_back({kCoastX + kLandDepth, band.y + band.height});
    shape.outline.push_back({kCoastX + kLandDepth, band.y});
    shape.beachWidth = 2.0f;
    shape.landTopY = LandTopY(area);
    shape.seed = static_cast<std::uint32_t>(11 + area);
    return shape;
}

// The harbour's shore behind the south sea wall.
ShoreShape HarbourShore() {
    ShoreShape shape;
    const float edge = kSeaMinZ - 0.3f;
    for (int i = 0; i <= 10; ++i) {
        const float x = kSeaMinX - 8.0f + (kGridWidth + 16.0f) * static_cast<float>(i) / 10.0f;
        shape.outline.push_back({x, edge - ((i == 0 || i == 10) ? 0.0f : 0.8f + 0.8f * Wobble(x, 0.9f))});
    }
    shape.outline.push_back({kSeaMaxX + 8.0f, kSeaMinZ - kLandDepth});
    shape.outline.push_back({kSeaMinX - 8.0f, kSeaMinZ - kLandDepth});
    shape.beachWidth = 1.2f;
    shape.seed = 5;
    return shape;
}

// A small island: a ragged ring about its centre.
ShoreShape Island(int area, float radius) {
    ShoreShape shape;
    constexpr int kPoints = 9;
    for (int i = 0; i < kPoints; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kPoints;
        const float r =
            radius * (0.8f + 0.2f * Wobble(static_cast<float>(i) * 7.0f, static_cast<float>(area)));
        shape.outline.push_back({r * std::cos(a), r * 0.7f * std::sin(a)});
    }
    shape.beachWidth = 1.2f;
    shape.landTopY = 0.9f;
    shape.seed = static_cast<std::uint32_t>(40 + area);
    return shape;
}

// Where area i's island lies: off the west side, clear of its oil, barrels and quest item.
eng::Vector3 IslandPosition(int area) {
    return {-52.0f + 4.0f * static_cast<float>(area % 2), 0.0f, AreaCentre(area).z + 9.0f};
}

eng::GameObject* Rock(eng::Transform* parent, int index, const eng::Vector3& position, float radius,
                      const eng::Color& color) {
    eng::GameObject* rock = MeshObject(
        parent, "Rock" + std::to_string(index + 1), position,
        ProceduralMeshes::Rock(static_cast<std::uint32_t>(100 + index), radius, color), WorldMaterial());
    rock->AddComponent<eng::SphereCollider>()->radius = radius * 0.8f;
    return rock;
}

}  // namespace

std::shared_ptr<eng::Material> WorldMaterial() {
    return world::SharedLitMaterial("World");
}

CoastWorld BuildCoast(eng::Scene& scene) {
    CoastWorld world;
    eng::GameObject* root = scene.CreateGameObject("Coast");

    // The sea, a little larger than the grid so its edges never show; the water shader finds each
    // fragment's oil cell from the grid's globals. One grid of 96 cells along the sea, in tiles of 12 x 12
    // cells that all sit at the sea's centre: the camera sees a few of them, and the others are culled
    // instead of being clipped triangle by triangle.
    auto water = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Water"));
    water->name = "Sea Water";
    water->SetInt("_OilColorSet", WaterLook::kOilSet);
    const eng::Vector3 seaCentre = {(kSeaMinX + kSeaMaxX) * 0.5f, 0.0f, (kSeaMinZ + kSeaMaxZ) * 0.5f};
    int tile = 0;
    for (auto& mesh : ProceduralMeshes::WaterPlaneTiles(kGridWidth + 2.0f * kLandDepth,
                                                        kGridDepth + 2.0f * kLandDepth, 96, 12)) {
        world.water.push_back(MeshObject(root->transform(), "Water " + std::to_string(++tile), seaCentre,
                                         std::move(mesh), water));
        // The flat sea receives shadows; it casts none.
        world.water.back()->GetComponent<eng::MeshRenderer>()->shadowCastingMode =
            eng::ShadowCastingMode::Off;
    }

    world.shores.push_back(MeshObject(
        root->transform(), "Harbour Shore", eng::Vector3::zero(),
        ProceduralMeshes::Shore("HarbourShore", HarbourShore(), Palette::Area(0)), WorldMaterial()));
    for (int area = 0; area < kAreaCount; ++area) {
        const std::string n = std::to_string(area + 1);
        world.shores.push_back(MeshObject(
            root->transform(), "Coast" + n, eng::Vector3::zero(),
            ProceduralMeshes::Shore("Coast" + n, EastCoast(area), Palette::Area(area)), WorldMaterial()));
        const eng::Vector3 at = IslandPosition(area);
        eng::GameObject* island = MeshObject(
            root->transform(), "Island" + n, at,
            ProceduralMeshes::Shore("Island" + n, Island(area, 6.0f), Palette::Area(area)), WorldMaterial());
        island->AddComponent<eng::SphereCollider>()->radius = 4.5f;
        for (int t = 0; t < 3; ++t) {
            const float a = 2.1f * static_cast<float>(t) + static_cast<float>(area);
            MeshObject(island->transform(), "Tree" + std::to_string(t + 1),
                       at + eng::Vector3(2.2f * std::cos(a), 0.9f, 1.4f * std::sin(a)),
                       ProceduralMeshes::Tree(static_cast<std::uint32_t>(area * 3 + t), 2.4f + 0.4f * t),
                       WorldMaterial());
        }
        world.islands.push_back(island);
    }

    // Rocks: a few around the harbour (west of the lane and east of the pier, never on the lane) and a pair
    // off each area's coast, in the area's rock colour.
    const eng::Vector3 harbourRocks[] = {{-8.0f, 0.0f, -9.5f},
                                         {-14.0f, 0.0f, -6.0f},
                                         {-7.5f, 0.0f, 9.0f},
                                         {18.0f, 0.0f, -12.0f},
                                         {9.0f, 0.0f, 12.0f}};
    int index = 0;
    for (const eng::Vector3& at : harbourRocks)
        world.rocks.push_back(Rock(root->transform(), index++, at, 0.9f, Palette::Area(0).rock));
    for (int area = 0; area < kAreaCount; ++area) {
        const float z = AreaCentre(area).z;
        const eng::Color color = Palette::Area(area).rock;
        world.rocks.push_back(
            Rock(root->transform(), index++, {kCoastX - 9.0f, 0.0f, z - 11.0f}, 1.2f, color));
        world.rocks.push_back(
            Rock(root->transform(), index++, {kCoastX - 11.0f, 0.0f, z + 4.0f}, 0.8f, color));
    }
    return world;
}

void AssignMissingMaterials(eng::Scene& scene) {
    for (eng::GameObject* rootObject : scene.GetRootGameObjects()) {
        rootObject->VisitTree([](eng::GameObject& go) {
            if (auto* renderer = go.GetComponent<eng::MeshRenderer>();
                renderer && !renderer->sharedMaterial())
                renderer->SetSharedMaterial(WorldMaterial());
            return true;
        });
    }
}

}  // namespace content
