/*
 * Checks the generated meshes of the game world. One table of cases drives the general test, which
 * puts each mesh through the same rules for indices, normals, colours, bounds and facing. The
 * other tests look at single promises: volumes, colours, the cache, rejected sizes, grids and
 * their tiles, the shore, the oil columns and the palette. The generators share a static cache,
 * which is why the cache test clears it before counting. Shapes are measured through their
 * triangles, so a generator may change its vertex order without breaking most checks.
 */
#include "content/ProceduralMeshes.h"

#include "content/Palette.h"
#include "content/MeshChecks.h"

#include <gtest/gtest.h>

#include <array>

#include <tuple>

#include <set>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using content::BoatLayout;
using content::Palette;
using content::ProceduralMeshes;
using eng::Vector3;
using meshtest::SignedVolume;

// One generator call with the limits its mesh must meet. The two flags at the end have defaults,
// so a row names them only where it differs.
struct MeshCase {
    const char* name;
    // A function and not a finished mesh, so the mesh is built inside the test, where a failure is
    // reported under the case's name.
    std::function<std::shared_ptr<eng::Mesh>()> make;
    // The smallest and largest bounding box allowed, per axis. Equal values ask for that exact
    // size, give or take 0.001.
    Vector3 minSize;
    Vector3 maxSize;
    // Every face looks away from the origin (convex or star-shaped about it).
    bool facesAwayFromOrigin = false;
    // A closed surface (or a union of them), so its signed volume must be positive.
    bool closed = true;
};

content::ShoreShape SampleShore() {
    content::ShoreShape shape;
    // An L-shaped island, clockwise, to exercise the concave corner and the winding fix-up.
    shape.outline = {{0, 0}, {0, 12}, {6, 12}, {6, 6}, {12, 6}, {12, 0}};
    // A fixed seed, so that every call describes the same shore and two meshes made from it can be
    // compared.
    shape.seed = 3;
    return shape;
}

// The size limits leave room for facets. A 16-sided cylinder of radius 0.5 is between 0.98 and 1
// wide, depending on how its corners lie, so 0.97 is the lower limit; an 8-sided cone can be as
// narrow as 0.92, hence 0.9. Heights have no such play and are often given exactly. The shore is
// the one row marked as not closed. A new generator needs a row here to be covered by the general
// test.
std::vector<MeshCase> Cases() {
    return {
        {"Box",
         [] {
             return ProceduralMeshes::Box({1, 2, 3}, Palette::kWoodLight);
         },
         {1, 2, 3},
         {1, 2, 3},
         true},
        {"Cylinder",
         [] { return ProceduralMeshes::Cylinder(0.5f, 2.0f, 16, Palette::kMetal); },
         {0.97f, 2, 0.97f},
         {1, 2, 1},
         true},
        {"Cone",
         [] { return ProceduralMeshes::Cone(0.5f, 1.0f, 8, Palette::kSignalRed); },
         {0.9f, 1, 0.9f},
         {1, 1, 1},
         true},
        {"Sphere",
         [] { return ProceduralMeshes::Sphere(1.0f, 2, Palette::kWhite); },
         {1.9f, 1.9f, 1.9f},
         {2, 2, 2},
         true},
        {"Capsule",
         [] { return ProceduralMeshes::Capsule(0.5f, 2.0f, 12, Palette::kWhite); },
         {0.95f, 2, 0.95f},
         {1, 2, 1},
         true},
        {"BoatHull", [] { return ProceduralMeshes::BoatHull(); }, {2.1f, 2.2f, 4.9f}, {2.3f, 3.0f, 5.4f}},
        {"Propeller", [] { return ProceduralMeshes::Propeller(3); }, {0.6f, 0.6f, 0.2f}, {0.9f, 0.9f, 0.4f}},
        {"TankShell", [] { return ProceduralMeshes::TankShell(); }, {1.4f, 1.9f, 1.4f}, {1.7f, 2.2f, 1.7f}},
        {"TankOil",
         [] { return ProceduralMeshes::TankOil(); },
         {1.2f, BoatLayout::kTankOilHeight, 1.2f},
         {1.3f, BoatLayout::kTankOilHeight, 1.3f},
         true},
        {"Collector", [] { return ProceduralMeshes::Collector(); }, {1.7f, 0.3f, 0.8f}, {1.9f, 0.5f, 0.9f}},
        {"Catcher", [] { return ProceduralMeshes::Catcher(); }, {1.5f, 0.3f, 0.2f}, {1.8f, 0.6f, 0.4f}},
        {"StationBuilding",
         [] { return ProceduralMeshes::StationBuilding(Palette::kStationSpeed); },
         {4.0f, 3.0f, 4.0f},
         {4.5f, 4.0f, 4.5f}},
        {"Barrel", [] { return ProceduralMeshes::Barrel(); }, {0.9f, 1.2f, 0.9f}, {1.0f, 1.2f, 1.0f}},
        {"Buoy", [] { return ProceduralMeshes::Buoy(); }, {0.8f, 1.8f, 0.8f}, {0.95f, 2.1f, 0.95f}},
        {"Rock",
         [] { return ProceduralMeshes::Rock(7, 1.0f); },
         {1.2f, 0.8f, 1.2f},
         {2.5f, 2.0f, 2.5f},
         true},
        {"Dock", [] { return ProceduralMeshes::Dock(8.0f, 2.0f); }, {1.9f, 2.5f, 7.9f}, {2.1f, 2.8f, 8.1f}},
        {"BarrierGate",
         [] { return ProceduralMeshes::BarrierGate(6.0f); },
         {7.3f, 7.8f, 0.6f},
         {7.5f, 8.1f, 0.8f}},
        {"RecyclingTank",
         [] { return ProceduralMeshes::RecyclingTank(); },
         {2.9f, 2.6f, 2.9f},
         {3.1f, 2.8f, 3.1f}},
        {"RecycleOil",
         [] { return ProceduralMeshes::RecycleOil(); },
         {1.9f, ProceduralMeshes::kRecycleOilHeight, 1.9f},
         {2.1f, ProceduralMeshes::kRecycleOilHeight, 2.1f},
         true},
        {"Shore",
         [] { return ProceduralMeshes::Shore("test-L", SampleShore(), Palette::Area(0)); },
         {12, 4.4f, 12},
         {12, 4.5f, 12},
         false,
         false},
        {"OilSlick",
         [] { return ProceduralMeshes::OilSlick(5, 1.0f); },
         {1.2f, 0.06f, 1.2f},
         {3.2f, 0.07f, 3.2f}},
        {"Bottle", [] { return ProceduralMeshes::Bottle(); }, {0.5f, 0.2f, 0.2f}, {0.6f, 0.3f, 0.3f}},
        {"Coin", [] { return ProceduralMeshes::Coin(); }, {0.55f, 0.55f, 0.1f}, {0.6f, 0.6f, 0.1f}},
        {"Tree", [] { return ProceduralMeshes::Tree(2, 3.0f); }, {1.0f, 2.5f, 1.0f}, {2.5f, 3.5f, 2.5f}},
        {"MetalScrap",
         [] { return ProceduralMeshes::MetalScrap(4); },
         {0.3f, 0.1f, 0.3f},
         {1.2f, 0.8f, 1.2f}},
        {"Seal", [] { return ProceduralMeshes::Seal(); }, {0.9f, 1.0f, 1.4f}, {1.4f, 1.2f, 2.0f}},
        {"Flame", [] { return ProceduralMeshes::Flame(); }, {0.6f, 0.9f, 0.6f}, {1.0f, 1.0f, 1.0f}},
        {"SnowPatch",
         [] { return ProceduralMeshes::SnowPatch(9, 1.0f); },
         {1.6f, 0.2f, 1.6f},
         {2.3f, 0.4f, 2.3f}},
        {"Tanker", [] { return ProceduralMeshes::Tanker(); }, {5.0f, 8.0f, 24.0f}, {5.5f, 9.0f, 24.5f}},
        {"EnemyBoat", [] { return ProceduralMeshes::EnemyBoat(); }, {1.6f, 1.2f, 3.6f}, {1.9f, 1.6f, 4.1f}},
        {"WaterCannon",
         [] { return ProceduralMeshes::WaterCannon(); },
         {0.6f, 0.45f, 1.0f},
         {0.7f, 0.6f, 1.2f}},
        {"WaterBall",
         [] { return ProceduralMeshes::WaterBall(); },
         {0.9f, 0.9f, 0.9f},
         {1.05f, 1.05f, 1.05f}},
        {"MagnetPost", [] { return ProceduralMeshes::MagnetPost(); }, {1.3f, 1.5f, 0.2f}, {1.5f, 1.8f, 0.3f}},
        {"MagnetHead",
         [] { return ProceduralMeshes::MagnetHead(); },
         {0.45f, 0.7f, 0.25f},
         {0.55f, 0.85f, 0.35f}},
        {"Helicopter", [] { return ProceduralMeshes::Helicopter(); }, {1.3f, 2.0f, 4.0f}, {1.7f, 2.6f, 5.0f}},
        {"HelicopterRotor",
         [] { return ProceduralMeshes::HelicopterRotor(); },
         {4.1f, 0.08f, 4.1f},
         {4.3f, 0.12f, 4.3f}},
    };
}

// The checks build on one another: the counts and index ranges come first with ASSERT, because the
// later loops use the indices to reach into the vertex, normal and colour arrays without checking
// again.
TEST(ProceduralMeshesTest, EveryMeshIsWellFormed) {
    for (const MeshCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto mesh = c.make();
        ASSERT_NE(mesh, nullptr);
        const int n = mesh->vertexCount();
        ASSERT_GT(n, 0);
        ASSERT_EQ(mesh->subMeshCount(), 1);
        ASSERT_EQ(mesh->normals().size(), static_cast<std::size_t>(n));
        ASSERT_EQ(mesh->colors().size(), static_cast<std::size_t>(n));
        const auto indices = mesh->GetIndices(0);
        ASSERT_FALSE(indices.empty());
        ASSERT_EQ(indices.size() % 3, 0u);
        // An index equal to n is already out of range, as the vertices are numbered from 0 to n -
        // 1.
        for (int index : indices) ASSERT_TRUE(index >= 0 && index < n) << index;

        for (int i = 0; i < n; ++i) {
            const Vector3& normal = mesh->normals()[static_cast<std::size_t>(i)];
            ASSERT_NEAR(normal.magnitude(), 1.0f, 1e-4f) << "vertex " << i;
            const eng::Color& color = mesh->colors()[static_cast<std::size_t>(i)];
            ASSERT_TRUE(color.r >= 0 && color.r <= 1 && color.g >= 0 && color.g <= 1 && color.b >= 0 &&
                        color.b <= 1)
                << "vertex " << i;
            // Compared exactly, since the generators are expected to write an opaque 1 and not to
            // compute it.
            ASSERT_EQ(color.a, 1.0f);
        }

        // Flat shading: each triangle's stored normal is its front-face normal, (b - a) x (c - a).
        const auto& v = mesh->vertices();
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            const Vector3& a = v[static_cast<std::size_t>(indices[i])];
            const Vector3& b = v[static_cast<std::size_t>(indices[i + 1])];
            const Vector3& cc = v[static_cast<std::size_t>(indices[i + 2])];
            const Vector3 face = Vector3::Cross(b - a, cc - a).normalized();
            // Both vectors have length 1, so the dot product is the cosine of the angle between
            // them, and 0.999 allows about 2.6 degrees. A triangle wound the wrong way round gives
            // about -1 and fails clearly.
            ASSERT_GT(Vector3::Dot(face, mesh->normals()[static_cast<std::size_t>(indices[i])]), 0.999f)
                << "triangle " << i / 3;
        }

        // Bounds hold every vertex and have the size the generator promises.
        const eng::Bounds& bounds = mesh->bounds();
        for (const Vector3& p : v) {
            // The small margin absorbs rounding, as bounds kept as centre and extents need not
            // give back the exact corner values.
            ASSERT_TRUE(p.x >= bounds.min().x - 1e-4f && p.x <= bounds.max().x + 1e-4f &&
                        p.y >= bounds.min().y - 1e-4f && p.y <= bounds.max().y + 1e-4f &&
                        p.z >= bounds.min().z - 1e-4f && p.z <= bounds.max().z + 1e-4f);
        }
        // The total size, twice the extents. It says nothing about where the mesh lies, so an
        // offset from the origin is not noticed here.
        const Vector3 size = bounds.size();
        EXPECT_TRUE(size.x >= c.minSize.x - 1e-3f && size.x <= c.maxSize.x + 1e-3f) << "x " << size.x;
        EXPECT_TRUE(size.y >= c.minSize.y - 1e-3f && size.y <= c.maxSize.y + 1e-3f) << "y " << size.y;
        EXPECT_TRUE(size.z >= c.minSize.z - 1e-3f && size.z <= c.maxSize.z + 1e-3f) << "z " << size.z;

        // The signed volume is meaningful only for a closed surface. For an open one it changes
        // with the position of the origin, so the shore is left out.
        if (c.closed) {
            EXPECT_GT(SignedVolume(*mesh), 0.0f);
        }
        if (c.facesAwayFromOrigin) {
            for (std::size_t i = 0; i < indices.size(); i += 3) {
                // For a shape around the origin, the centre of each face lies on the side its
                // normal points to. The face at x = 0.5 of the 1x2x3 box has the normal (1, 0, 0),
                // which gives 0.5, and an inverted face would give -0.5.
                const Vector3 centroid =
                    (v[static_cast<std::size_t>(indices[i])] + v[static_cast<std::size_t>(indices[i + 1])] +
                     v[static_cast<std::size_t>(indices[i + 2])]) /
                    3.0f;
                ASSERT_GT(Vector3::Dot(mesh->normals()[static_cast<std::size_t>(indices[i])], centroid), 0.0f)
                    << "triangle " << i / 3 << " faces inwards";
            }
        }
    }
}

TEST(ProceduralMeshesTest, PrimitiveVolumesMatchTheirShapes) {
    // Flat faces lose nothing to faceting, so the box gets a far tighter tolerance than the round
    // shapes below.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Box({1, 2, 3}, Palette::kWhite)), 6.0f, 1e-4f);
    const float pi = 3.14159265f;
    // A 32-sided cylinder holds sin(2pi/32) * 32 / (2 pi) of the round one.
    const float polygon = 32.0f * std::sin(2.0f * pi / 32.0f) / (2.0f * pi);
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Cylinder(0.5f, 2.0f, 32, Palette::kWhite)),
                pi * 0.25f * 2.0f * polygon, 1e-3f);
    // The flat facets cut inside the round sphere, whose volume is about 4.19, and the tolerance
    // of 0.1 has to cover that loss.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Sphere(1.0f, 3, Palette::kWhite)), 4.0f / 3.0f * pi, 0.1f);
    // The height of 2 includes both round ends, so the straight part is 2 - 2 * 0.5 = 1 long. The
    // cylinder gives 0.785 and the two half spheres 0.524, together about 1.309.
    EXPECT_NEAR(SignedVolume(*ProceduralMeshes::Capsule(0.5f, 2.0f, 24, Palette::kWhite)),
                pi * 0.25f * 1.0f + 4.0f / 3.0f * pi * 0.125f, 0.06f);
}

TEST(ProceduralMeshesTest, VertexColoursAreThePaletteInLinearSpace) {
    const auto mesh = ProceduralMeshes::Box({1, 1, 1}, Palette::kSand);
    // The palette's own values are not linear, so comparing the vertices with kSand directly would
    // fail.
    const eng::Color expected = Palette::kSand.linear();
    for (const eng::Color& c : mesh->colors()) {
        EXPECT_NEAR(c.r, expected.r, 1e-5f);
        EXPECT_NEAR(c.g, expected.g, 1e-5f);
        EXPECT_NEAR(c.b, expected.b, 1e-5f);
    }
}

TEST(ProceduralMeshesTest, MeshesAreMadeOncePerKeyAndSeedsAreStable) {
    // Other tests in the same program may have filled the cache already, and the count below must
    // start from nothing.
    ProceduralMeshes::ClearCache();
    EXPECT_EQ(ProceduralMeshes::CachedCount(), 0u);
    const auto rock = ProceduralMeshes::Rock(7);
    // Comparing shared pointers compares addresses, so this asks for the same mesh object and not
    // just an equal one.
    EXPECT_EQ(ProceduralMeshes::Rock(7), rock);
    EXPECT_NE(ProceduralMeshes::Rock(8), rock);
    EXPECT_NE(ProceduralMeshes::Rock(7, 2.0f), rock);
    // The default colour is part of the key like a given one, so leaving it out and naming it must
    // lead to the same entry.
    EXPECT_EQ(ProceduralMeshes::Barrel(), ProceduralMeshes::Barrel(Palette::kWoodLight));
    EXPECT_NE(ProceduralMeshes::Barrel(), ProceduralMeshes::Barrel(Palette::kSignalRed));
    // Rock 7, rock 8, rock 7 at size 2, the plain barrel and the red one. The repeated calls added
    // nothing.
    EXPECT_EQ(ProceduralMeshes::CachedCount(), 5u);

    // A cleared cache makes the same shape again, vertex for vertex.
    ProceduralMeshes::ClearCache();
    const auto again = ProceduralMeshes::Rock(7);
    // `rock` still holds the old mesh after the clearing, so its address cannot have been reused
    // and a difference really means a new object.
    EXPECT_NE(again, rock);
    ASSERT_EQ(again->vertexCount(), rock->vertexCount());
    for (int i = 0; i < rock->vertexCount(); ++i) {
        // Exact equality, without a tolerance: the same seed has to repeat the same calculation,
        // or the world would look different after each clearing.
        EXPECT_EQ(again->vertices()[static_cast<std::size_t>(i)],
                  rock->vertices()[static_cast<std::size_t>(i)]);
    }
    EXPECT_NE(ProceduralMeshes::Rock(8)->vertices(), rock->vertices());

    // Counts the calls of the factory. The second request must be answered from the cache without
    // running it, so the count stays at 1.
    int made = 0;
    auto make = [&] {
        ++made;
        return ProceduralMeshes::Box({1, 1, 1}, Palette::kWhite);
    };
    const auto first = ProceduralMeshes::Cached("custom", make);
    EXPECT_EQ(ProceduralMeshes::Cached("custom", make), first);
    EXPECT_EQ(made, 1);
}

TEST(ProceduralMeshesTest, BadSizesAreRejected) {
    EXPECT_THROW(ProceduralMeshes::Box({0, 1, 1}, Palette::kWhite), std::invalid_argument);
    // NaN needs its own case, because every ordered comparison with it is false and a plain test
    // for `<= 0` would let it through.
    EXPECT_THROW(ProceduralMeshes::Box({1, NAN, 1}, Palette::kWhite), std::invalid_argument);
    // Two sides enclose no volume; a cylinder needs at least three.
    EXPECT_THROW(ProceduralMeshes::Cylinder(1.0f, 1.0f, 2, Palette::kWhite), std::invalid_argument);
    // The round ends alone take up 2 * 1 = 2, more than the whole height of 1, so no straight part
    // could be left.
    EXPECT_THROW(ProceduralMeshes::Capsule(1.0f, 1.0f, 8, Palette::kWhite), std::invalid_argument);
    EXPECT_THROW(ProceduralMeshes::Sphere(1.0f, 5, Palette::kWhite), std::invalid_argument);
    EXPECT_THROW(ProceduralMeshes::PlaneGrid(1, 1, 0, 1, Palette::kWhite), std::invalid_argument);
    EXPECT_THROW(ProceduralMeshes::Propeller(1), std::invalid_argument);
    EXPECT_THROW(ProceduralMeshes::Dock(-1.0f), std::invalid_argument);

    content::ShoreShape shape;
    // The three outlines fail for different reasons: too few corners, three corners on one line
    // with no area, and a coordinate that is not finite. The last has enough corners, so a check
    // of the count alone would miss it.
    shape.outline = {{0, 0}, {1, 0}};
    EXPECT_THROW(ProceduralMeshes::Shore("too-few", shape, Palette::Area(0)), std::invalid_argument);
    shape.outline = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_THROW(ProceduralMeshes::Shore("flat", shape, Palette::Area(0)), std::invalid_argument);
    shape.outline = {{0, 0}, {1, INFINITY}, {2, 0}};
    EXPECT_THROW(ProceduralMeshes::Shore("infinite", shape, Palette::Area(0)), std::invalid_argument);
}

TEST(ProceduralMeshesTest, PlaneGridSharesVerticesFacesUpAndSwitchesToWideIndices) {
    const auto grid = ProceduralMeshes::PlaneGrid(10, 20, 4, 2, Palette::kWaterDeep);
    // 4 by 2 cells have 5 by 3 corners. Sharing them gives 15 vertices, where separate triangles
    // would need 48.
    ASSERT_EQ(grid->vertexCount(), 5 * 3);
    EXPECT_EQ(grid->GetIndices(0).size(), 4u * 2u * 6u);
    EXPECT_EQ(grid->indexFormat(), eng::IndexFormat::UInt16);
    EXPECT_EQ(grid->bounds().size(), Vector3(10, 0, 20));
    // The texture coordinates run from (0, 0) at the first vertex to (1, 1) at the last, across
    // the whole grid and not per cell.
    EXPECT_EQ(grid->uv(0).front(), eng::Vector4(0, 0, 0, 0));
    EXPECT_EQ(grid->uv(0).back(), eng::Vector4(1, 1, 0, 0));
    const auto& v = grid->vertices();
    const auto indices = grid->GetIndices(0);
    for (std::size_t i = 0; i < indices.size(); i += 3) {
        const Vector3 face = Vector3::Cross(
            v[static_cast<std::size_t>(indices[i + 1])] - v[static_cast<std::size_t>(indices[i])],
            v[static_cast<std::size_t>(indices[i + 2])] - v[static_cast<std::size_t>(indices[i])]);
        // Checks the winding on its own. The stored normals tested below could point up even if
        // the triangles faced down.
        ASSERT_GT(face.y, 0.0f) << "triangle " << i / 3;
    }
    for (const Vector3& n : grid->normals()) EXPECT_EQ(n, Vector3::up());

    const auto water = ProceduralMeshes::WaterPlane(300, 300, 300);
    // 301 * 301 = 90601 vertices, too many for 16-bit indices, which reach up to 65535.
    EXPECT_EQ(water->vertexCount(), 301 * 301);
    EXPECT_EQ(water->indexFormat(), eng::IndexFormat::UInt32);
    EXPECT_EQ(water->GetIndices(0).back(), 301 * 301 - 1);
}

// The tiles of a grid draw exactly the grid's triangles: the same corners with the same texture
// coordinates, every triangle once, whatever tile size (also one that does not divide the grid).
TEST(ProceduralMeshesTest, PlaneGridTilesDrawExactlyTheGrid) {
    using Corner = std::tuple<float, float, float, float, float>;  // x, y, z, u, v
    // Collects a mesh's triangles as a multiset, so the order in which they are drawn does not
    // matter but one drawn twice does. The corners within a triangle keep their order, so a
    // changed winding or starting corner counts as a difference.
    auto triangles = [](const eng::Mesh& mesh) {
        std::multiset<std::array<Corner, 3>> set;
        const std::vector<int> indices = mesh.GetIndices(0);
        const auto& v = mesh.vertices();
        const auto& uv = mesh.uv(0);
        for (std::size_t i = 0; i < indices.size(); i += 3) {
            std::array<Corner, 3> t;
            for (std::size_t k = 0; k < 3; ++k) {
                const auto j = static_cast<std::size_t>(indices[i + k]);
                // The values are compared exactly later on. A tile therefore has to arrive at the
                // same coordinates as the whole grid, not merely close ones, which also rules out
                // cracks between tiles.
                t[k] = {v[j].x, v[j].y, v[j].z, uv[j].x, uv[j].y};
            }
            set.insert(t);
        }
        return set;
    };
    const eng::Color color(0.2f, 0.4f, 0.6f, 1.0f);
    const auto whole = triangles(*ProceduralMeshes::PlaneGrid(30.0f, 50.0f, 10, 17, color));
    // 1 makes a tile of every cell, 4 leaves narrower tiles at both edges, 12 is larger than the
    // grid in one direction only, and 40 in both.
    for (int tileCells : {1, 4, 12, 40}) {
        std::multiset<std::array<Corner, 3>> tiled;
        const auto tiles = ProceduralMeshes::PlaneGridTiles(30.0f, 50.0f, 10, 17, color, tileCells);
        // Division rounded up, so the remainder gets a tile too. For 4 cells that is 13 / 4 = 3
        // across and 20 / 4 = 5 down, 15 tiles; for 40 it is a single one.
        const int across = (10 + tileCells - 1) / tileCells;
        const int down = (17 + tileCells - 1) / tileCells;
        EXPECT_EQ(tiles.size(), static_cast<std::size_t>(across * down)) << tileCells;
        for (const auto& tile : tiles) {
            const auto part = triangles(*tile);
            // All tiles go into one set, so a triangle missing from one tile or repeated in its
            // neighbour makes the sets differ.
            tiled.insert(part.begin(), part.end());
        }
        EXPECT_EQ(tiled, whole) << tileCells;
    }
    EXPECT_THROW(ProceduralMeshes::PlaneGridTiles(30.0f, 50.0f, 10, 17, color, 0), std::invalid_argument);
}

TEST(ProceduralMeshesTest, ShoreStepsUpFromTheWaterWithItsAreaColours) {
    const content::ShoreShape shape = SampleShore();
    const content::AreaColors& colors = Palette::Area(2);
    const auto mesh = ProceduralMeshes::Shore("area-3", shape, colors);
    EXPECT_NEAR(mesh->bounds().max().y, shape.landTopY, 1e-5f);
    // The sides reach below the waterline by the skirt depth, so the lowest point of the mesh is
    // not the waterline itself.
    EXPECT_NEAR(mesh->bounds().min().y, shape.waterlineY - shape.skirtDepth, 1e-5f);
    // The land cap: the area inside the beach band, facing up, in the area's two land shades.
    float capArea = 0.0f;
    const auto& v = mesh->vertices();
    const eng::Color grass = colors.grass.linear(), grassDark = colors.grassDark.linear();
    for (std::size_t i = 0; i < v.size(); i += 3) {
        // Only triangles with all three corners at land height belong to the cap. Those of the
        // slope touch that height with one or two corners and are skipped. The margin allows for
        // rounding.
        if (std::fabs(v[i].y - shape.landTopY) > 1e-5f || std::fabs(v[i + 1].y - shape.landTopY) > 1e-5f ||
            std::fabs(v[i + 2].y - shape.landTopY) > 1e-5f) {
            continue;
        }
        const Vector3 cross = Vector3::Cross(v[i + 1] - v[i], v[i + 2] - v[i]);
        ASSERT_GT(cross.y, 0.0f);
        capArea += cross.magnitude() * 0.5f;
        // The first vertex stands for the whole triangle. The colours must match one of the two
        // shades exactly, so blended colours would fail.
        const eng::Color& c = mesh->colors()[i];
        EXPECT_TRUE(c == grass || c == grassDark);
    }
    // The L with the beach taken off every side: its long bar and the rest of its short one.
    const float w = shape.beachWidth;
    // With a beach of width 1 this would be 10 * 4 + 4 * 6 = 64, and with none 12 * 6 + 6 * 6 =
    // 108, the full L. The second bar keeps its length of 6, because its outer end and the inner
    // corner both move by w in the same direction.
    const float expected = (12 - 2 * w) * (6 - 2 * w) + (6 - 2 * w) * 6;
    EXPECT_NEAR(capArea, expected, 0.5f);
    // The same name and shape are answered from the cache with the same object.
    EXPECT_EQ(ProceduralMeshes::Shore("area-3", shape, colors), mesh);
}

// The boat lifts and stretches its oil column with the fill; the column's bottom must stay on the tank floor
// and its top inside the shell for every fill.
TEST(ProceduralMeshesTest, TankOilStaysOnTheFloorAtEveryFill) {
    const auto oil = ProceduralMeshes::TankOil();
    const auto shell = ProceduralMeshes::TankShell();
    // The extents are half the size, so this is the distance from the column's centre to its top
    // or bottom before scaling.
    const float half = oil->bounds().extents.y;
    for (float f : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(f);
        // The centre rises by 0.86 and the scale grows by 1.4 over a full fill. The bottom stays
        // put only if half * 1.4 = 0.86, so the half height must be about 0.614. At f = 0 the
        // bottom is then 0.8 - 0.061 = 0.739, and at f = 1 it is 1.66 - 0.921 = 0.739 as well.
        // Changing the mesh height or either formula alone breaks this.
        const float y = f * 0.86f + 0.8f;
        const float scale = f * 1.4f + 0.1f;
        EXPECT_NEAR(y - half * scale, BoatLayout::kTankFloorY, 1e-4f);
        EXPECT_LE(y + half * scale, BoatLayout::kTankTopY + 1e-4f);
        EXPECT_LE(y + half * scale, shell->bounds().max().y + 1e-4f);
    }
    // Strictly smaller, so that the oil's sides never coincide with the inner walls of the tank.
    EXPECT_LT(oil->bounds().extents.x, BoatLayout::kTankInnerSize * 0.5f);
    EXPECT_LT(oil->bounds().extents.z, BoatLayout::kTankInnerSize * 0.5f);
}

TEST(ProceduralMeshesTest, RecycleOilStaysOnTheTankFloorAtEveryFill) {
    const auto oil = ProceduralMeshes::RecycleOil();
    const auto tank = ProceduralMeshes::RecyclingTank();
    const float half = oil->bounds().extents.y;
    for (float f : {0.0f, 0.5f, 1.0f}) {
        SCOPED_TRACE(f);
        // The same balance with other numbers: half * 1.3568 = 0.782 asks for a half height of
        // about 0.576. The bottom then stays at about 0.873 for every fill, and the top of a full
        // tank is at about 2.55.
        const float y = 0.931f + f * 0.782f;
        const float scale = 0.1f + f * 1.3568f;
        EXPECT_NEAR(y - half * scale, ProceduralMeshes::kRecycleFloorY, 1e-4f);
        EXPECT_LT(y + half * scale, tank->bounds().max().y);
    }
    // Inside the twelve-sided wall, whose flats are closer than its corners.
    const float apothem = ProceduralMeshes::kRecycleInnerRadius * std::cos(3.14159265f / 12.0f);
    EXPECT_LT(oil->bounds().extents.x, apothem);
}

TEST(ProceduralMeshesTest, PaletteNamesAndAreas) {
    // An empty palette would let the loop below pass without checking anything.
    ASSERT_FALSE(Palette::Entries().empty());
    for (const content::PaletteEntry& entry : Palette::Entries()) {
        const auto found = Palette::Find(entry.name);
        // Must stop the test on failure, because the next line reads the value out of the
        // optional.
        ASSERT_TRUE(found.has_value()) << entry.name;
        EXPECT_EQ(*found, entry.color);
    }
    EXPECT_EQ(*Palette::Find("WaterDeep"), Palette::kWaterDeep);
    // Names are matched with their capitals, and an unknown name gives an empty result instead of
    // an exception.
    EXPECT_FALSE(Palette::Find("waterdeep").has_value());
    for (int area = 0; area < Palette::kAreaCount; ++area) EXPECT_NO_THROW(Palette::Area(area));
    // Unlike Find, the area lookup throws when it is out of range, on both sides: -1 and 8 lie
    // just outside the valid numbers.
    EXPECT_THROW(Palette::Area(-1), std::out_of_range);
    EXPECT_THROW(Palette::Area(8), std::out_of_range);
    // Neighbouring coasts look different.
    for (int area = 1; area < Palette::kAreaCount; ++area)
        EXPECT_NE(Palette::Area(area).grass, Palette::Area(area - 1).grass);
}

}  // namespace
