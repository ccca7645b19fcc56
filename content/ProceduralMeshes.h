#pragma once
// Mesh generators for the default world: primitives and the low-poly props the scenes are dressed with.
// Every mesh is flat-shaded (each triangle owns its three vertices and its face normal) and coloured per
// vertex from the palette, so one plain vertex-colour material draws all of them. Vertex colours are
// linear (the palette's sRGB values converted), alpha 1.
//
// Axes: left-handed, Y up, +Z forward. Front faces are wound clockwise seen from the front, as the engine
// expects. Unless a generator says otherwise a mesh is centred on its bounding box.

#include "content/MeshBuilder.h"
#include "content/Palette.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace content {

// Where the parts of the boat sit on the hull (boat space: origin at the waterline under the hull's middle,
// +Z to the bow). The tank's numbers follow from how the boat lifts and stretches its oil column with the
// fill: local y = 0.8 + 0.86 f and scale y = 0.1 + 1.4 f; with a column of height kTankOilHeight centred on
// its pivot, its bottom stays at kTankFloorY for every fill.
struct BoatLayout {
    static constexpr float kHullLength = 4.4f;
    static constexpr float kHullWidth = 2.2f;
    static constexpr float kKeelY = -0.45f;
    static constexpr float kDeckY = 0.62f;
    static constexpr float kTankOilHeight = 2.0f * 0.86f / 1.4f;
    static constexpr float kTankFloorY = 0.8f - 0.05f * kTankOilHeight;
    static constexpr float kTankTopY = 0.8f + 0.86f + 0.75f * kTankOilHeight;
    static constexpr float kTankZ = -0.65f;        // the tank's centre along the hull
    static constexpr float kTankInnerSize = 1.3f;  // inside width and depth of the tank
    static constexpr float kCabinZ = 1.0f;         // the cabin's centre along the hull
    static constexpr eng::Vector3 PropellerPosition() { return {0.0f, -0.12f, -2.65f}; }
    static constexpr eng::Vector3 CollectorPosition() { return {0.0f, 0.05f, 2.45f}; }
    // The side catchers' pivots (mirror x for the right one); a catcher mesh reaches out along +X.
    static constexpr eng::Vector3 LeftCatcherPosition() { return {-1.05f, 0.1f, 1.3f}; }
};

// The outline of a coast piece and how its layers step up from the water.
struct ShoreShape {
    std::vector<eng::Vector2> outline;  // (x, z), at least 3 points, simple polygon, either winding
    float beachWidth = 1.6f;            // how far the beach reaches inland from the outline
    float waterlineY = -0.35f;          // the outline's height, just under the water
    float beachTopY = 0.25f;            // the beach's inland edge
    float landTopY = 1.1f;              // the land cap
    float skirtDepth = 3.0f;            // how far the outline's wall reaches below the waterline
    std::uint32_t seed = 1;             // picks the per-face shade of the land
};

class ProceduralMeshes {
public:
    // Returns the mesh cached under `key`, making it with `make` the first time. Meshes are shared: callers
    // must not change a cached mesh (copy it first).
    static std::shared_ptr<eng::Mesh> Cached(const std::string& key,
                                             const std::function<std::shared_ptr<eng::Mesh>()>& make);
    // Drops every cached mesh (meshes still in use live on with their users).
    static void ClearCache();
    static std::size_t CachedCount();

    // --- primitives (centred) ---
    static std::shared_ptr<eng::Mesh> Box(const eng::Vector3& size, const eng::Color& color);
    static std::shared_ptr<eng::Mesh> Cylinder(float radius, float height, int segments,
                                               const eng::Color& color);
    static std::shared_ptr<eng::Mesh> Cone(float radius, float height, int segments, const eng::Color& color);
    static std::shared_ptr<eng::Mesh> Sphere(float radius, int subdivisions, const eng::Color& color);
    // Height is the whole length along Y, caps included (at least 2 × radius).
    static std::shared_ptr<eng::Mesh> Capsule(float radius, float height, int segments,
                                              const eng::Color& color);
    // A flat grid in x-z facing up, sharing vertices between its cells, with UV 0..1 over the whole grid.
    static std::shared_ptr<eng::Mesh> PlaneGrid(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                                const eng::Color& color);
    // The sea: a plane grid at y = 0 in the shallow-water colour, UV 0..1 over its extent.
    static std::shared_ptr<eng::Mesh> WaterPlane(float sizeX, float sizeZ, int cells);
    // The same grids cut into tiles of up to tileCells x tileCells cells, row by row from the -x, -z corner.
    // Every tile keeps the whole grid's positions and texture coordinates (all tiles share one origin), so
    // together they draw exactly the grid, while each is culled on its own.
    static std::vector<std::shared_ptr<eng::Mesh>> PlaneGridTiles(float sizeX, float sizeZ, int cellsX,
                                                                  int cellsZ, const eng::Color& color,
                                                                  int tileCells);
    static std::vector<std::shared_ptr<eng::Mesh>> WaterPlaneTiles(float sizeX, float sizeZ, int cells,
                                                                   int tileCells);

    // --- the boat (boat space, see BoatLayout) ---
    // Hull, deck and cabin with windows; bow towards +Z, waterline at y = 0.
    static std::shared_ptr<eng::Mesh> BoatHull();
    // A ship's propeller turning about Z, hub centred on the origin.
    static std::shared_ptr<eng::Mesh> Propeller(int blades = 3);
    // The open-topped tank that stands on the deck, on its own vertical axis: give it and the oil column
    // one parent at (0, 0, BoatLayout::kTankZ) in the boat, both at x = z = 0 in it.
    static std::shared_ptr<eng::Mesh> TankShell();
    // The oil column inside the tank: centred, BoatLayout::kTankOilHeight tall, footprint just inside the
    // shell. The boat moves and scales it in y with the fill.
    static std::shared_ptr<eng::Mesh> TankOil();
    // The scoop at the bow that gathers oil; origin at its back edge, reaching out along +Z (the boat
    // stretches it in z with upgrades).
    static std::shared_ptr<eng::Mesh> Collector();
    // A floating boom arm reaching 1.6 units out along +X from its pivot.
    static std::shared_ptr<eng::Mesh> Catcher();

    // --- props ---
    // An upgrade-station hut on a pontoon, roof and sign in the accent colour; origin on the pontoon's
    // waterline centre, door towards -Z.
    static std::shared_ptr<eng::Mesh> StationBuilding(const eng::Color& accent);
    // A banded barrel standing on its base centre (y = 0 at the bottom), about 1.2 tall.
    static std::shared_ptr<eng::Mesh> Barrel(const eng::Color& body = Palette::kWoodLight);
    // A floating marker buoy, striped, its waterline at y = 0.
    static std::shared_ptr<eng::Mesh> Buoy(const eng::Color& color = Palette::kSignalRed);
    // A noisy, flat-bottomed rock about `radius` across from its centre; each seed gives its own shape.
    static std::shared_ptr<eng::Mesh> Rock(std::uint32_t seed, float radius = 1.0f,
                                           const eng::Color& color = Palette::kRockLight);
    // A pier of planks on posts, starting at the origin and running `length` along +Z, deck at y = 0.5.
    static std::shared_ptr<eng::Mesh> Dock(float length, float width = 2.0f);
    // A gate barring a channel `width` wide along X: two pylons and a striped boom wall, centred on x,
    // standing from y = -5.5 (so it still fills the channel floor when sunk 5 units) up to y = 2.2.
    static std::shared_ptr<eng::Mesh> BarrierGate(float width);
    // A recycling tank on a plinth: open-topped, so the oil level inside shows from above. Origin at the
    // plinth's bottom centre; the tank's inside floor is at y = kRecycleFloorY.
    static std::shared_ptr<eng::Mesh> RecyclingTank(const eng::Color& accent = Palette::kRecycleGreen);
    // The oil level inside a recycling tank: centred, kRecycleOilHeight tall (the level rises 0.782 while
    // its y scale grows by 1.3568, so a column of this height keeps its bottom on the floor).
    static std::shared_ptr<eng::Mesh> RecycleOil();
    static constexpr float kRecycleOilHeight = 2.0f * 0.782f / 1.3568f;
    static constexpr float kRecycleFloorY = 0.931f - 0.05f * kRecycleOilHeight;
    static constexpr float kRecycleInnerRadius = 1.1f;

    // A coast piece: a wet-to-dry beach band rising from the outline, a low cliff, and a land cap, with a
    // skirt below the waterline. Cached under `name`; the shape must be the same for every call with that
    // name. Throws std::invalid_argument for an outline of fewer than 3 points or with no area.
    static std::shared_ptr<eng::Mesh> Shore(const std::string& name, const ShoreShape& shape,
                                            const AreaColors& colors);

    // --- waste and life ---
    // A flat, ragged oil slick lying on y = 0..0.06.
    static std::shared_ptr<eng::Mesh> OilSlick(std::uint32_t seed, float radius = 1.0f);
    // A floating plastic bottle lying along X.
    static std::shared_ptr<eng::Mesh> Bottle(const eng::Color& color = Palette::kPlasticBlue);
    // A coin standing on its edge, face towards -Z.
    static std::shared_ptr<eng::Mesh> Coin();
    // A low-poly conifer standing on y = 0.
    static std::shared_ptr<eng::Mesh> Tree(std::uint32_t seed, float height = 3.0f);
    // A bent piece of scrap metal for the magnet.
    static std::shared_ptr<eng::Mesh> MetalScrap(std::uint32_t seed);
    // A sitting seal, the animal a barrel frees, facing +Z, standing on y = 0.
    static std::shared_ptr<eng::Mesh> Seal();
    // A small fire: flame cones on charred logs, standing on y = 0.
    static std::shared_ptr<eng::Mesh> Flame();
    // A low snow mound lying on y = 0.
    static std::shared_ptr<eng::Mesh> SnowPatch(std::uint32_t seed, float radius = 1.0f);
    // The boat's water cannon: a turret on a round base, its barrel pointing along +Z; base on y = 0.
    static std::shared_ptr<eng::Mesh> WaterCannon();
    // A water ball, a small blue-white icosphere of radius 0.5 (the cannon scales it down).
    static std::shared_ptr<eng::Mesh> WaterBall();
    // The magnet's post on y = 0 with its crane arm reaching 1.2 along +X at the top.
    static std::shared_ptr<eng::Mesh> MagnetPost();
    // The magnet itself, hanging from its origin: a short chain and a red horseshoe block below it.
    static std::shared_ptr<eng::Mesh> MagnetHead();
    // The reward helicopter's body with its tail and skids, nose towards +Z, skids on y = 0, about 4 long.
    static std::shared_ptr<eng::Mesh> Helicopter();
    // Its rotor: two crossed blades turning about Y, hub on the origin.
    static std::shared_ptr<eng::Mesh> HelicopterRotor();
    // A leaking oil tanker, bow towards +Z, waterline at y = 0, 24 units long.
    static std::shared_ptr<eng::Mesh> Tanker();
    // The polluter's dark motor boat, bow towards +Z, waterline at y = 0, about 3.5 long.
    static std::shared_ptr<eng::Mesh> EnemyBoat();
};

}  // namespace content
