/*
 * Builds the game's low-poly coloured meshes in code and keeps each finished mesh in one
 * process-wide cache. A typical public function checks its arguments, writes the ones that shape
 * the result into a text key and passes a builder function to the cache, which runs it only when
 * the key is new. The builder gathers boxes, frustums, lathes and loose triangles in a MeshBuilder
 * and bakes them into a mesh named after the key. Callers with equal keys share one mesh object,
 * so changing a returned mesh changes it for all of them. Irregular shapes draw from a small
 * seeded generator, which makes the number and order of draws part of the shape.
 */
#include "content/ProceduralMeshes.h"

#include "engine/math/Mathf.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>

namespace content {

using eng::Color;
using eng::Matrix4x4;
using eng::Vector2;
using eng::Vector3;

namespace {

// A full turn in radians, for the angles that go straight into sin and cos; the angles passed to
// At are in degrees.
constexpr float kTwoPi = 6.28318530718f;

// A small generator of its own, so that a seed always gives the same shape whatever else used the game's
// global random state.
class ShapeRandom {
public:
    // The low bit is forced on because a zero state would stay zero for ever under the shifts in
    // Next. Seed 0 shows it: Mix gives 0, so the state starts at 1 and the first draw is 270369.
    explicit ShapeRandom(std::uint32_t seed) : state_(Mix(seed) | 1u) {}
    // A xorshift step. Each of the three lines can be undone, so a non-zero state never becomes
    // zero. Changing a shift or the order reshapes every seeded mesh.
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // [0, 1)
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    // Takes exactly one draw. Value keeps the top 24 bits, which a float holds exactly, so it
    // stays below 1; with a value of 0.5, Range(0.78, 1.18) gives 0.98. Adding or moving a call
    // shifts every later draw of the same shape.
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    // Scatters the bits so that neighbouring seeds such as 1 and 2 do not start with similar
    // sequences.
    static std::uint32_t Mix(std::uint32_t x) {
        x ^= x >> 16;
        x *= 0x7FEB352Du;
        x ^= x >> 15;
        x *= 0x846CA68Bu;
        x ^= x >> 16;
        return x;
    }
    std::uint32_t state_;
};

// Factors above 1 brighten, and each channel stops at 1 on its own: 0.9 at a factor of 1.15 would
// be 1.035 and becomes 1. Alpha is kept as it is.
Color Shade(const Color& c, float factor) {
    return {std::min(c.r * factor, 1.0f), std::min(c.g * factor, 1.0f), std::min(c.b * factor, 1.0f), c.a};
}

// Works on the colour reduced to 8 bits a channel, so pure red gives "ff0000". Colours that fall
// on the same three bytes share a cached mesh, and alpha has no part in the key.
std::string ColorKey(const Color& c) {
    const eng::Color32 q(c);
    return fmt::format("{:02x}{:02x}{:02x}", q.r, q.g, q.b);
}

// Callers run this before they ask the cache, so a bad argument throws even if other meshes of
// that kind are already stored, and nothing is stored for it.
void Require(bool ok, const std::string& what) {
    if (!ok) throw std::invalid_argument(what);
}

// NaN already fails the comparison; the finite test is there to turn infinity away.
bool Positive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

// --- hulls ---

struct HullSection {
    // Sections are listed by ascending z, stern first: AddHull closes the first one with a face
    // towards -z and the last one with a face towards +z.
    float z;
    float halfWidth;
    float keelY;
    float deckY;
};

// Filled by position in braces at the call sites, so the order of the members matters.
struct HullColors {
    Color bottom;  // below the waterline
    Color side;
    Color deck;
    Color rail;
};

// A closed hull lofted through cross-sections from stern to bow, with a low rail along the deck edge.
void AddHull(MeshBuilder& b, std::span<const HullSection> sections, const HullColors& colors,
             float railHeight) {
    // Points on one half of a section: keel, chine, waterline and deck edge. The other half is
    // mirrored by `side`.
    constexpr int kPoints = 4;
    auto profile = [](const HullSection& s) {
        // The chine sits at 35% of the keel's depth and the waterline at 0.06, or 0.05 under a
        // very low deck so that the side strip keeps some height. A section with half width 2.6,
        // keel -2.6 and deck 1.5 gives (0, -2.6), (2.08, -0.91), (2.392, 0.06) and (2.6, 1.5).
        const float chineY = s.keelY * 0.35f;
        const float waterY = std::min(0.06f, s.deckY - 0.05f);
        return std::array<Vector2, kPoints>{Vector2{0.0f, s.keelY}, Vector2{0.8f * s.halfWidth, chineY},
                                            Vector2{0.92f * s.halfWidth, waterY},
                                            Vector2{s.halfWidth, s.deckY}};
    };
    // One colour per strip between neighbouring points; the two lower strips count as the bottom,
    // the top one as the side.
    const Color edgeColors[kPoints - 1] = {colors.bottom, colors.bottom, colors.side};
    // Written as s + 1 < size() because size() - 1 would wrap round for an empty span. The end
    // faces below still need at least one section.
    for (std::size_t s = 0; s + 1 < sections.size(); ++s) {
        const auto p0 = profile(sections[s]);
        const auto p1 = profile(sections[s + 1]);
        const float z0 = sections[s].z;
        const float z1 = sections[s + 1].z;
        for (int k = 0; k + 1 < kPoints; ++k) {
            // The edge turned by a right angle points out of the hull: keel to chine (2.08, 1.69)
            // gives (1.69, -2.08), outwards and down. This direction settles which way the quad
            // faces, so the mirrored half can pass its corners in the same order.
            const Vector2 dir = p0[static_cast<std::size_t>(k + 1)] - p0[static_cast<std::size_t>(k)];
            for (float side : {1.0f, -1.0f}) {
                auto at = [&](const std::array<Vector2, kPoints>& p, int i, float z) {
                    return Vector3(side * p[static_cast<std::size_t>(i)].x, p[static_cast<std::size_t>(i)].y,
                                   z);
                };
                b.Quad(at(p0, k, z0), at(p0, k + 1, z0), at(p1, k + 1, z1), at(p1, k, z1), edgeColors[k],
                       {side * dir.y, -dir.x, 0.0f});
            }
        }
        // Deck between the gunwales.
        const Vector3 l0(-p0[3].x, p0[3].y, z0), r0(p0[3].x, p0[3].y, z0);
        const Vector3 l1(-p1[3].x, p1[3].y, z1), r1(p1[3].x, p1[3].y, z1);
        b.Quad(l0, r0, r1, l1, colors.deck, {0, 1, 0});
        // The rail: a thin upright strip seen from both sides.
        if (railHeight > 0.0f) {
            // The same four corners go in twice with opposite directions, since a single quad
            // would be visible from one side only.
            const Vector3 up(0, railHeight, 0);
            for (float side : {1.0f, -1.0f}) {
                const Vector3 a(side * p0[3].x, p0[3].y, z0), c(side * p1[3].x, p1[3].y, z1);
                b.Quad(a, c, c + up, a + up, colors.rail, {side, 0, 0});
                b.Quad(a, c, c + up, a + up, colors.rail, {-side, 0, 0});
            }
        }
    }
    // Stern and bow faces: fans over the first and last section.
    for (bool stern : {true, false}) {
        const HullSection& s = stern ? sections.front() : sections.back();
        const auto p = profile(s);
        std::vector<Vector3> ring;
        for (int i = 0; i < kPoints; ++i)
            ring.emplace_back(p[static_cast<std::size_t>(i)].x, p[static_cast<std::size_t>(i)].y, s.z);
        // Walks back down the mirrored half. It stops at 1 because the keel point lies on the
        // centre line and is already in the ring, which ends up with 7 points.
        for (int i = kPoints - 1; i >= 1; --i)
            ring.emplace_back(-p[static_cast<std::size_t>(i)].x, p[static_cast<std::size_t>(i)].y, s.z);
        // Halfway between keel and deck, so the fan's centre lies inside the section.
        const Vector3 center(0.0f, (s.keelY + s.deckY) * 0.5f, s.z);
        const Vector3 outward(0, 0, stern ? -1.0f : 1.0f);
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Vector3& a = ring[i];
            const Vector3& c = ring[(i + 1) % ring.size()];
            // Each triangle gets one colour, chosen by the mean height of its corners against y =
            // 0, so the colour border on the end faces follows triangle edges and not an exact
            // waterline.
            const float meanY = (a.y + c.y + center.y) / 3.0f;
            b.Triangle(center, a, c, meanY < 0.0f ? colors.bottom : colors.side, outward);
        }
    }
}

// --- the cache ---

struct MeshCache {
    // Guards the map only. It is not recursive, so it must not be held while a builder runs.
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<eng::Mesh>> meshes;
};

// Never destroyed: meshes may still be drawn while the program shuts down.
MeshCache& Cache() {
    // Made on first use; the language guarantees that only one thread runs this initialiser, so it
    // needs no lock of its own.
    static MeshCache* cache = new MeshCache();
    return *cache;
}

}  // namespace

// --- cache ---

std::shared_ptr<eng::Mesh> ProceduralMeshes::Cached(const std::string& key,
                                                    const std::function<std::shared_ptr<eng::Mesh>()>& make) {
    MeshCache& cache = Cache();
    {
        // The inner scope ends the lock before the builder runs. The result is copied while the
        // lock is held, so a concurrent clear cannot pull the mesh away.
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.meshes.find(key);
        if (found != cache.meshes.end()) return found->second;
    }
    // Made outside the lock: composite meshes ask the cache for their parts.
    std::shared_ptr<eng::Mesh> mesh = make();
    // A null result is handed back but not stored, so the next call with this key tries again. A
    // builder that throws leaves the cache unchanged too.
    if (!mesh) return mesh;
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Two threads can both miss and both build. emplace keeps whichever mesh arrived first and
    // returns that one, so both callers still end up with the same object and the second mesh is
    // dropped.
    return cache.meshes.emplace(key, std::move(mesh)).first->second;
}

// Drops only the cache's own references. Meshes still held elsewhere live on, but the next request
// for the same key builds a new, separate object.
void ProceduralMeshes::ClearCache() {
    MeshCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.meshes.clear();
}

// Counts keys, so each tile of a tiled plane adds one.
std::size_t ProceduralMeshes::CachedCount() {
    MeshCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.meshes.size();
}

// --- primitives ---

std::shared_ptr<eng::Mesh> ProceduralMeshes::Box(const Vector3& size, const Color& color) {
    Require(Positive(size.x) && Positive(size.y) && Positive(size.z), "Box needs a positive size");
    // fmt writes floats in their shortest exact form, so different sizes never share a key. A 1.2
    // cube gives "Box 1.2 1.2 1.2" and the colour.
    const std::string key = fmt::format("Box {} {} {} {}", size.x, size.y, size.z, ColorKey(color));
    // Capturing by reference is fine because Cached runs the builder before it returns and does
    // not keep it.
    return Cached(key, [&] {
        MeshBuilder b;
        b.Box(size, color);
        return b.Build(key);
    });
}

namespace {

// A cylinder or a cone (`top` is its top radius: `radius` or 0), checked and cached under `kind` and its
// size.
std::shared_ptr<eng::Mesh> CachedFrustum(const char* kind, float radius, float top, float height,
                                         int segments, const Color& color) {
    // Unlike Require, this formats the message only on failure.
    if (!(Positive(radius) && Positive(height) && segments >= 3))
        throw std::invalid_argument(fmt::format("{} needs a positive size and 3+ segments", kind));
    // `top` is not in the key, because `kind` settles it: a cylinder's equals its radius and a
    // cone's is 0. A further kind with a free top radius would have to add it here.
    const std::string key = fmt::format("{} {} {} {} {}", kind, radius, height, segments, ColorKey(color));
    return ProceduralMeshes::Cached(key, [&] {
        MeshBuilder b;
        b.Frustum(radius, top, height, segments, color);
        return b.Build(key);
    });
}

}  // namespace

std::shared_ptr<eng::Mesh> ProceduralMeshes::Cylinder(float radius, float height, int segments,
                                                      const Color& color) {
    return CachedFrustum("Cylinder", radius, radius, height, segments, color);
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Cone(float radius, float height, int segments,
                                                  const Color& color) {
    return CachedFrustum("Cone", radius, 0.0f, height, segments, color);
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Sphere(float radius, int subdivisions, const Color& color) {
    // Each subdivision splits a triangle into four, so the 20 faces of the icosahedron become 5120
    // at the limit of 4.
    Require(Positive(radius) && subdivisions >= 0 && subdivisions <= 4,
            "Sphere needs a positive radius and 0..4 subdivisions");
    const std::string key = fmt::format("Sphere {} {} {}", radius, subdivisions, ColorKey(color));
    return Cached(key, [&] {
        MeshBuilder b;
        b.Icosphere(radius, subdivisions, color);
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Capsule(float radius, float height, int segments,
                                                     const Color& color) {
    // The height includes both caps, so twice the radius is the smallest possible and gives a
    // sphere. Infinity would pass the height comparison, hence the separate finite test.
    Require(Positive(radius) && std::isfinite(height) && height >= 2.0f * radius && segments >= 3,
            "Capsule needs a positive radius, a height of at least twice it and 3+ segments");
    const std::string key = fmt::format("Capsule {} {} {} {}", radius, height, segments, ColorKey(color));
    return Cached(key, [&] {
        // Steps per cap follow the segments round the axis: 12 segments give 3 steps, and fewer
        // than 12 give the minimum of 2.
        const int rings = std::max(2, segments / 4);
        // How far each cap's centre lies from the middle: radius 0.5 and height 2 give 0.5.
        const float half = height * 0.5f - radius;
        std::vector<LathePoint> profile;
        for (int i = 0; i <= rings; ++i) {  // lower cap, from the pole out to the equator
            const float a = -0.5f * eng::Mathf::PI + 0.5f * eng::Mathf::PI * static_cast<float>(i) / rings;
            profile.push_back({radius * std::cos(a), -half + radius * std::sin(a), color});
        }
        // Both caps include their equator point, and the straight wall is simply the profile's
        // step from one to the other. With 3 rings the profile has 8 points.
        for (int i = 0; i <= rings; ++i) {  // upper cap, from the equator in to the pole
            const float a = 0.5f * eng::Mathf::PI * static_cast<float>(i) / rings;
            profile.push_back({radius * std::cos(a), half + radius * std::sin(a), color});
        }
        // In floats the cosine of a quarter turn is not exactly 0; setting both poles to 0 closes
        // the surface at the axis.
        profile.front().radius = 0.0f;
        profile.back().radius = 0.0f;
        MeshBuilder b;
        b.Lathe(profile, segments);
        return b.Build(key);
    });
}

namespace {

// The cells [x0, x1) x [z0, z1) of a cellsX x cellsZ grid over sizeX x sizeZ centred on the origin, with
// the whole grid's positions and texture coordinates: tiles of one grid line up vertex for vertex.
std::shared_ptr<eng::Mesh> PlaneGridPart(const std::string& key, float sizeX, float sizeZ, int cellsX,
                                         int cellsZ, const Color& color, int x0, int z0, int x1, int z1) {
    auto mesh = std::make_shared<eng::Mesh>(key);
    // A run of cells has one more vertex than cells, so cells 4 to 8 need 5.
    const int nx = x1 - x0 + 1;
    const int nz = z1 - z0 + 1;
    std::vector<Vector3> positions;
    std::vector<Vector2> uvs;
    positions.reserve(static_cast<std::size_t>(nx) * nz);
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            // u and v are fractions of the whole grid, not of this part. Neighbouring tiles
            // compute their common border from the same numbers and so match exactly. On a grid of
            // 10 cells over 100 units, x = 5 gives u = 0.5 and position 0 in every tile that has
            // it.
            const float u = static_cast<float>(x) / cellsX;
            const float v = static_cast<float>(z) / cellsZ;
            positions.emplace_back((u - 0.5f) * sizeX, 0.0f, (v - 0.5f) * sizeZ);
            uvs.emplace_back(u, v);
        }
    }
    std::vector<int> indices;
    indices.reserve(static_cast<std::size_t>(nx - 1) * (nz - 1) * 6);
    for (int z = 0; z < nz - 1; ++z) {
        for (int x = 0; x < nx - 1; ++x) {
            // Vertices lie row by row along x, so adding nx steps one row in z. With nx = 3, the
            // cell x = 0, z = 1 has corners 3, 4, 6 and 7, and its two triangles share the
            // diagonal from 4 to 6.
            const int i00 = z * nx + x;
            const int i10 = i00 + 1;
            const int i01 = i00 + nx;
            const int i11 = i01 + 1;
            // Clockwise seen from above.
            indices.insert(indices.end(), {i00, i01, i10, i10, i01, i11});
        }
    }
    // Vertex colours are stored in linear space, and alpha is forced to 1 whatever the caller
    // passed.
    Color linear = color.linear();
    linear.a = 1.0f;
    mesh->SetVertices(positions);
    mesh->SetNormals(std::vector<Vector3>(positions.size(), Vector3::up()));
    mesh->SetColors(std::vector<Color>(positions.size(), linear));
    mesh->SetUVs(0, uvs);
    // 16-bit indices are enough up to 65535 vertices here: 254 x 254 cells make 65025 and stay
    // small, 255 x 255 make 65536 and switch. The format is set before the indices are handed
    // over.
    if (positions.size() > 0xFFFF) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetTriangles(indices, 0);
    return mesh;
}

// At the upper limit a grid has 4097 x 4097, about 16.8 million, vertices and about 100.7 million
// indices, which still fit the int arithmetic of PlaneGridPart.
void RequirePlaneGrid(float sizeX, float sizeZ, int cellsX, int cellsZ) {
    Require(
        Positive(sizeX) && Positive(sizeZ) && cellsX >= 1 && cellsZ >= 1 && cellsX <= 4096 && cellsZ <= 4096,
        "PlaneGrid needs a positive size and 1..4096 cells a side");
}

// The water's cells a side for a grid of `cells` along its longer side.
std::pair<int, int> WaterCells(float sizeX, float sizeZ, int cells) {
    // Keeps the cells close to square: 100 x 40 units with 16 cells gives 16 by 6, from 6.4. Only
    // the longer side is checked here; a shorter side of zero or less comes out as one cell and is
    // then refused by the plane grid's own check.
    const float longest = std::max(sizeX, sizeZ);
    Require(Positive(longest) && cells >= 1, "WaterPlane needs a positive size and at least one cell");
    return {std::max(1, static_cast<int>(std::lround(cells * sizeX / longest))),
            std::max(1, static_cast<int>(std::lround(cells * sizeZ / longest)))};
}

}  // namespace

std::shared_ptr<eng::Mesh> ProceduralMeshes::PlaneGrid(float sizeX, float sizeZ, int cellsX, int cellsZ,
                                                       const Color& color) {
    // Checked before the key is formed, and by the same rule as the tiled variant, so both accept
    // exactly the same grids.
    RequirePlaneGrid(sizeX, sizeZ, cellsX, cellsZ);
    const std::string key =
        fmt::format("PlaneGrid {} {} {} {} {}", sizeX, sizeZ, cellsX, cellsZ, ColorKey(color));
    return Cached(
        key, [&] { return PlaneGridPart(key, sizeX, sizeZ, cellsX, cellsZ, color, 0, 0, cellsX, cellsZ); });
}

std::vector<std::shared_ptr<eng::Mesh>> ProceduralMeshes::PlaneGridTiles(float sizeX, float sizeZ, int cellsX,
                                                                         int cellsZ, const Color& color,
                                                                         int tileCells) {
    RequirePlaneGrid(sizeX, sizeZ, cellsX, cellsZ);
    // A tile size below 1 would keep the loops below from advancing.
    Require(tileCells >= 1, "PlaneGridTiles needs at least one cell a tile");
    std::vector<std::shared_ptr<eng::Mesh>> tiles;
    // Tiles come out row by row, x fastest. The last tile in a direction takes what is left: 10
    // cells in tiles of 4 give 0-4, 4-8 and 8-10.
    for (int z0 = 0; z0 < cellsZ; z0 += tileCells) {
        for (int x0 = 0; x0 < cellsX; x0 += tileCells) {
            const int x1 = std::min(cellsX, x0 + tileCells);
            const int z1 = std::min(cellsZ, z0 + tileCells);
            // The key names the whole grid and the cell range, since the same range of another
            // grid has other positions. The word "tile" keeps it apart from the key of the
            // undivided plane.
            const std::string key = fmt::format("PlaneGrid {} {} {} {} {} tile {} {} {} {}", sizeX, sizeZ,
                                                cellsX, cellsZ, ColorKey(color), x0, z0, x1, z1);
            tiles.push_back(Cached(key, [&] {
                return PlaneGridPart(key, sizeX, sizeZ, cellsX, cellsZ, color, x0, z0, x1, z1);
            }));
        }
    }
    return tiles;
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::WaterPlane(float sizeX, float sizeZ, int cells) {
    // Shares the cache with any plain PlaneGrid of the same size, cells and colour.
    const auto [cellsX, cellsZ] = WaterCells(sizeX, sizeZ, cells);
    return PlaneGrid(sizeX, sizeZ, cellsX, cellsZ, Palette::kWaterShallow);
}

std::vector<std::shared_ptr<eng::Mesh>> ProceduralMeshes::WaterPlaneTiles(float sizeX, float sizeZ, int cells,
                                                                          int tileCells) {
    // Uses the same cell counts as WaterPlane, so for equal arguments the tiles have the same
    // vertex positions as the single plane.
    const auto [cellsX, cellsZ] = WaterCells(sizeX, sizeZ, cells);
    return PlaneGridTiles(sizeX, sizeZ, cellsX, cellsZ, Palette::kWaterShallow, tileCells);
}

// --- the boat ---

std::shared_ptr<eng::Mesh> ProceduralMeshes::BoatHull() {
    // With no parameters a fixed key is enough; the proportions come from BoatLayout, so other
    // meshes that use it stay in step.
    return Cached("BoatHull", [] {
        constexpr float L = BoatLayout::kHullLength * 0.5f;
        constexpr float W = BoatLayout::kHullWidth * 0.5f;
        constexpr float K = BoatLayout::kKeelY;
        constexpr float D = BoatLayout::kDeckY;
        // The bow section narrows to a half width of 0.12 and the deck rises by 0.16 towards it.
        // The stations at 0.5, 1.5 and 2.05 are fixed while the ends follow the hull length, so a
        // change of length must keep them in ascending order.
        const HullSection sections[] = {{-L, W * 0.86f, K * 0.66f, D - 0.02f},
                                        {-L + 1.0f, W * 0.98f, K * 0.93f, D - 0.02f},
                                        {0.5f, W, K, D},
                                        {1.5f, W * 0.82f, K * 0.85f, D + 0.06f},
                                        {2.05f, W * 0.45f, K * 0.5f, D + 0.12f},
                                        {L + 0.1f, 0.12f, -0.02f, D + 0.16f}};
        MeshBuilder b;
        AddHull(b, sections, {Palette::kHullRed, Palette::kHullWhite, Palette::kDeck, Palette::kHullRed},
                0.1f);

        // Cabin with windows all round, a roof and a mast light.
        const float cz = BoatLayout::kCabinZ;
        const Vector3 cabin(1.5f, 0.95f, 1.1f);
        // The height of the deck at the two aft sections, so the cabin leaves no gap there and is
        // slightly sunk where the deck rises to D.
        const float cabinBase = D - 0.02f;
        const Vector3 cabinCenter(0.0f, cabinBase + cabin.y * 0.5f, cz);
        b.Box(cabin, Palette::kHullWhite, At(cabinCenter));
        // The middle of the window band. The front pane reaches 0.16 up and down, from 0.52 to
        // 0.84 above the base, inside the 0.95 high wall.
        const float wy = cabinBase + 0.68f;
        b.Decal({0, wy, cz + cabin.z * 0.5f}, {0.55f, 0, 0}, {0, 0.16f, 0}, {0, 0, 1}, Palette::kWindow);
        b.Decal({0, wy, cz - cabin.z * 0.5f}, {0.4f, 0, 0}, {0, 0.14f, 0}, {0, 0, -1}, Palette::kWindow);
        for (float side : {1.0f, -1.0f}) {
            b.Decal({side * cabin.x * 0.5f, wy, cz}, {0, 0, 0.35f}, {0, 0.14f, 0}, {side, 0, 0},
                    Palette::kWindow);
        }
        b.Box({1.7f, 0.1f, 1.3f}, Palette::kHullRed, At({0, cabinBase + cabin.y + 0.05f, cz}));
        // The mast runs from 0.1 to 0.7 above the cabin, so it starts on top of the roof slab, and
        // the lamp at 0.74 with radius 0.07 overlaps its tip.
        b.Frustum(0.04f, 0.03f, 0.6f, 5, Palette::kMetal, At({0.5f, cabinBase + cabin.y + 0.4f, cz - 0.3f}));
        b.Icosphere(0.07f, 0, Palette::kWarningYellow, At({0.5f, cabinBase + cabin.y + 0.74f, cz - 0.3f}));

        // The motor pod on the transom and the shaft down to the propeller.
        const Vector3 prop = BoatLayout::PropellerPosition();
        b.Box({0.45f, 0.5f, 0.3f}, Palette::kMetalDark, At({0, 0.45f, -L - 0.15f}));
        // Spans from the propeller's height up to y = 0.2, inside the motor pod. Length and centre
        // come from the same two ends, so both must change together.
        b.Box({0.1f, prop.y * -1.0f + 0.2f, 0.1f}, Palette::kMetalDark,
              At({0, (0.2f + prop.y) * 0.5f, -L - 0.22f}));
        // Runs aft from the upright shaft to the propeller. The length is positive only while the
        // propeller lies behind -L - 0.22.
        b.Box({0.08f, 0.08f, -L - 0.22f - prop.z}, Palette::kMetalDark,
              At({0, prop.y, (-L - 0.22f + prop.z) * 0.5f}));
        return b.Build("BoatHull");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Propeller(int blades) {
    Require(blades >= 2 && blades <= 8, "Propeller needs 2..8 blades");
    const std::string key = fmt::format("Propeller {}", blades);
    return Cached(key, [&] {
        MeshBuilder b;
        // The turn by -90 degrees lays the frustum's axis along -z, so the hub narrows aft. It
        // ends at z = -0.1, where the nose cone centred at -0.16 begins.
        b.Frustum(0.1f, 0.07f, 0.2f, 8, Palette::kMetalDark, At({0, 0, 0}, {-90, 0, 0}));
        b.Frustum(0.07f, 0.0f, 0.12f, 8, Palette::kPropeller, At({0, 0, -0.16f}, {-90, 0, 0}));
        for (int i = 0; i < blades; ++i) {
            // Spreads the blades evenly: three of them stand at 0, 120 and 240 degrees.
            const float angle = 360.0f * static_cast<float>(i) / static_cast<float>(blades);
            // The right-hand matrix acts first: it moves the blade out to 0.24 and twists it by 25
            // degrees about its own length, and only then is it swung round the hub. The other
            // order would give each blade a different pitch. A blade covers 0.09 to 0.39 from the
            // axis.
            b.Box({0.17f, 0.3f, 0.025f}, Palette::kPropeller,
                  At({0, 0, 0}, {0, 0, angle}) * At({0, 0.24f, 0}, {0, 25, 0}));
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::TankShell() {
    return Cached("TankShell", [] {
        constexpr float floorY = BoatLayout::kTankFloorY;
        constexpr float topY = BoatLayout::kTankTopY;
        constexpr float inner = BoatLayout::kTankInnerSize * 0.5f;
        constexpr float t = 0.08f;
        // A little below the deck, so that the base block is sunk into it and no gap shows.
        constexpr float base = BoatLayout::kDeckY - 0.06f;
        MeshBuilder b;
        // The extra 0.26 puts the block's edge at inner + 0.13, just outside the corner posts,
        // which end at inner + 0.1.
        b.Box({2 * inner + 0.26f, floorY - base, 2 * inner + 0.26f}, Palette::kMetalDark,
              At({0, (base + floorY) * 0.5f, 0}));
        // A low solid wall keeps the thin layer of an almost empty tank in view only from above.
        constexpr float wall = 0.28f;
        // The walls across x are longer by two thicknesses and fill the corners; those across z
        // fit between them, so no faces overlap there. The inner faces lie exactly at `inner`.
        for (float side : {1.0f, -1.0f}) {
            b.Box({t, wall, 2 * inner + 2 * t}, Palette::kMetal,
                  At({side * (inner + t * 0.5f), floorY + wall * 0.5f, 0}));
            b.Box({2 * inner, wall, t}, Palette::kMetal,
                  At({0, floorY + wall * 0.5f, side * (inner + t * 0.5f)}));
        }
        // Corner posts and rails: the oil column shows between them.
        constexpr float height = topY - floorY;
        // Offset by half the post's width, so the posts touch the corner of the inner space
        // without entering it.
        for (float sx : {1.0f, -1.0f}) {
            for (float sz : {1.0f, -1.0f}) {
                b.Box({0.1f, height, 0.1f}, Palette::kMetal,
                      At({sx * (inner + 0.05f), floorY + height * 0.5f, sz * (inner + 0.05f)}));
            }
        }
        // The lower rail lies a little above half height; the upper one is dropped by half its
        // thickness so that it ends flush with topY.
        for (float y : {floorY + height * 0.55f, topY - t * 0.5f}) {
            // The limit of 60% falls between the two rails: the one at 55% is plain metal and the
            // top one is the warning colour.
            const Color rail = y > floorY + height * 0.6f ? Palette::kWarningYellow : Palette::kMetal;
            for (float side : {1.0f, -1.0f}) {
                b.Box({t, t, 2 * inner}, rail, At({side * (inner + t * 0.5f), y, 0}));
                b.Box({2 * inner, t, t}, rail, At({0, y, side * (inner + t * 0.5f)}));
            }
        }
        return b.Build("TankShell");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::TankOil() {
    return Cached("TankOil", [] {
        MeshBuilder b;
        // Leaves 0.02 on each side, so the oil's faces never coincide with the tank's inner walls
        // and flicker.
        const float size = BoatLayout::kTankInnerSize - 0.04f;
        // The three colours are side, top and bottom. The block is centred on its own origin, so
        // whoever uses it has to place it in the tank.
        b.Box({size, BoatLayout::kTankOilHeight, size}, Palette::kOilBrown, Palette::kOilBlack,
              Palette::kOilBlack, Matrix4x4::identity());
        return b.Build("TankOil");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Collector() {
    return Cached("Collector", [] {
        MeshBuilder b;
        // The origin lies at the middle of the rear edge: the tray reaches from z = 0 to 0.8 and
        // its upper face is at y = 0.
        b.Box({1.8f, 0.06f, 0.8f}, Palette::kWarningYellow, At({0, -0.03f, 0.4f}));
        for (float side : {1.0f, -1.0f}) {
            // Centred at 0.87 and 0.06 thick, the plates end at 0.9, flush with the 1.8 wide tray.
            b.Box({0.06f, 0.35f, 0.8f}, Palette::kWarningYellow, At({side * 0.87f, 0.1f, 0.4f}));
        }
        b.Box({1.8f, 0.12f, 0.1f}, Palette::kMetalDark, At({0, 0.2f, 0.05f}));
        // The rubber lip extends 0.03 past the tray's front edge.
        b.Box({1.8f, 0.05f, 0.08f}, Palette::kRubber, At({0, -0.02f, 0.79f}));
        return b.Build("Collector");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Catcher() {
    return Cached("Catcher", [] {
        MeshBuilder b;
        // The arm starts at x = 0 and reaches out to 1.6, so the origin is its mounting point.
        b.Box({1.6f, 0.07f, 0.07f}, Palette::kMetalDark, At({0.8f, 0.3f, 0}));
        int i = 0;
        for (float x : {0.35f, 0.85f, 1.35f}) {
            // The counter steps once per float and gives yellow, red, yellow.
            const Color c = (i++ % 2 == 0) ? Palette::kWarningYellow : Palette::kSignalRed;
            // Turned to lie along the arm. Floats are 0.42 long and 0.5 apart, which leaves gaps
            // of 0.08; the small hangers below overlap both float and arm.
            b.Frustum(0.13f, 0.13f, 0.42f, 8, c, At({x, 0.05f, 0}, {0, 0, 90}));
            b.Box({0.05f, 0.2f, 0.05f}, Palette::kMetalDark, At({x, 0.2f, 0}));
        }
        return b.Build("Catcher");
    });
}

// --- props ---

std::shared_ptr<eng::Mesh> ProceduralMeshes::StationBuilding(const Color& accent) {
    const std::string key = "StationBuilding " + ColorKey(accent);
    return Cached(key, [&] {
        MeshBuilder b;
        // Pontoon with bollards.
        b.Box({4.2f, 0.5f, 4.2f}, Palette::kWoodDark, Palette::kWoodLight, Palette::kWoodDark,
              At({0, -0.05f, 0}));
        for (float sx : {1.0f, -1.0f}) {
            b.Frustum(0.1f, 0.1f, 0.3f, 6, Palette::kMetalDark, At({sx * 1.85f, 0.35f, -1.85f}));
        }
        // Hut: walls, door, windows.
        const Vector3 hut(2.6f, 1.8f, 2.2f);
        const float hz = 0.3f;
        // The door side faces -z, here at 0.3 - 1.1 = -0.8. Door, front windows and sign are all
        // placed from this value.
        const float front = hz - hut.z * 0.5f;
        b.Box(hut, Palette::kStationWall, At({0, 0.2f + hut.y * 0.5f, hz}));
        // Centre 0.85 with a half height of 0.65 puts the door's foot at 0.2, the top of the
        // pontoon.
        b.Decal({0, 0.85f, front}, {0.35f, 0, 0}, {0, 0.65f, 0}, {0, 0, -1}, Palette::kWoodDark);
        for (float sx : {1.0f, -1.0f}) {
            b.Decal({sx * 0.9f, 1.2f, front}, {0.22f, 0, 0}, {0, 0.22f, 0}, {0, 0, -1}, Palette::kWindow);
            b.Decal({sx * hut.x * 0.5f, 1.2f, hz + 0.3f}, {0, 0, 0.4f}, {0, 0.25f, 0}, {sx, 0, 0},
                    Palette::kWindow);
        }
        // Sign board over the door.
        b.Box({1.9f, 0.5f, 0.05f}, Palette::kWhite, At({0, 1.74f, front - 0.03f}));
        // Smaller than the white board and set 0.03 further out, so a white border of 0.075 at the
        // sides and 0.06 above and below stays visible.
        b.Box({1.75f, 0.38f, 0.05f}, accent, At({0, 1.74f, front - 0.06f}));
        // Gable roof: a triangle in z-y, run along x (the prism's y axis turned onto x).
        const float roofBase = 0.2f + hut.y - 0.02f;
        // The first coordinate is the height with its sign reversed, because the turn by -90
        // degrees about z sends -x to up: the ridge at -0.95 ends up 0.95 above the roof's base.
        const Vector2 gable[] = {{0.0f, hz - 1.4f}, {0.0f, hz + 1.4f}, {-0.95f, hz}};
        // The prism grows from x = -1.55 to 1.55 and overhangs the 2.6 wide hut by 0.25 at each
        // end; in z the eaves overhang by 0.3.
        b.Prism(gable, 3.1f, accent, Palette::kStationWall, Palette::kStationWall,
                At({-1.55f, roofBase, 0}, {0, 0, -90}));
        // The chimney's foot is 0.45 above the roof's base, below the roof surface even at its low
        // side (about 0.49), so no gap shows under it.
        b.Box({0.35f, 0.6f, 0.35f}, Palette::kRockDark, At({0.8f, roofBase + 0.75f, hz + 0.5f}));
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Barrel(const Color& body) {
    const std::string key = "Barrel " + ColorKey(body);
    return Cached(key, [&] {
        const Color hoop = Palette::kMetalDark;
        // Runs from the bottom centre up and over the rim; radius 0 at both ends closes the shape.
        // The lid is sunk 0.05 below the rim by the step from 1.2 to 1.15. The short pairs of
        // points at 0.12-0.2, 0.55-0.65 and 1.0-1.08 form the hoops.
        const LathePoint profile[] = {{0.0f, 0.0f, Palette::kWoodDark},
                                      {0.40f, 0.0f, body},
                                      {0.45f, 0.12f, hoop},
                                      {0.47f, 0.2f, body},
                                      {0.5f, 0.55f, hoop},
                                      {0.5f, 0.65f, body},
                                      {0.47f, 1.0f, hoop},
                                      {0.45f, 1.08f, body},
                                      {0.41f, 1.2f, body},
                                      {0.36f, 1.2f, Palette::kWoodDark},
                                      {0.36f, 1.15f, Palette::kWoodDark},
                                      {0.0f, 1.15f, Palette::kWoodDark}};
        MeshBuilder b;
        b.Lathe(profile, 10);
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Buoy(const Color& color) {
    const std::string key = "Buoy " + ColorKey(color);
    return Cached(key, [&] {
        const Color white = Palette::kWhite;
        // The body reaches from -0.5 to 0.45 about the origin, so an object placed at water level
        // floats half sunk.
        const LathePoint profile[] = {{0.0f, -0.5f, color},  {0.3f, -0.5f, color},  {0.45f, -0.2f, color},
                                      {0.45f, 0.05f, white}, {0.45f, 0.25f, color}, {0.35f, 0.45f, color},
                                      {0.0f, 0.45f, color}};
        MeshBuilder b;
        b.Lathe(profile, 8);
        b.Frustum(0.06f, 0.06f, 0.85f, 6, white, At({0, 0.85f, 0}));
        // Slightly wider than the pole, so the band wraps round it instead of sharing its surface.
        b.Frustum(0.065f, 0.065f, 0.2f, 6, color, At({0, 0.9f, 0}));
        b.Icosphere(0.11f, 0, Palette::kWarningYellow, At({0, 1.32f, 0}));
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Rock(std::uint32_t seed, float radius, const Color& color) {
    Require(Positive(radius), "Rock needs a positive radius");
    const std::string key = fmt::format("Rock {} {} {}", seed, radius, ColorKey(color));
    return Cached(key, [&] {
        ShapeRandom random(seed);
        // A copy of the unit sphere, free to be deformed. Moving its shared points before any
        // triangle is made keeps the faces joined.
        IcosphereData d = MeshBuilder::UnitIcosphere(1);
        for (Vector3& p : d.points) {
            // Each point is pushed in or out along its own direction, which keeps the rock around
            // the origin.
            p *= radius * random.Range(0.78f, 1.18f);
            p.y *= 0.75f;
            // With radius 1.4 nothing lies below y = -0.35, so the rock sinks that far into ground
            // at y = 0.
            p.y = std::max(p.y, -0.25f * radius);  // a flat foot to sit on the ground
        }
        MeshBuilder b;
        for (const auto& f : d.faces) {
            const Vector3& a = d.points[static_cast<std::size_t>(f[0])];
            const Vector3& c1 = d.points[static_cast<std::size_t>(f[1])];
            const Vector3& c2 = d.points[static_cast<std::size_t>(f[2])];
            const Vector3 centroid = (a + c1 + c2) / 3.0f;
            // About a third of the faces are darker. The draw is made for each face before the
            // test on height, so the two effects combine: a dark face near the foot gets 0.84 *
            // 0.8 = 0.672.
            float shade = random.Value() < 0.35f ? 0.84f : 1.0f;
            if (centroid.y < -0.15f * radius) shade *= 0.8f;
            // The centroid can serve as the outward direction because the shape surrounds the
            // origin.
            b.Triangle(a, c1, c2, Shade(color, shade), centroid);
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Dock(float length, float width) {
    // The beams are set in by 0.25 from each edge; the lower limit on the width keeps each one on
    // its own side of the centre line.
    Require(Positive(length) && Positive(width) && width > 0.6f,
            "Dock needs a positive length and a width over 0.6");
    const std::string key = fmt::format("Dock {} {}", length, width);
    return Cached(key, [&] {
        MeshBuilder b;
        // Seeded from the length alone, so docks of equal length show the same pattern of plank
        // shades at any width.
        ShapeRandom random(static_cast<std::uint32_t>(length * 100.0f) ^ 0x5EEDu);
        // Rounds down and then stretches the spacing so the planks fill the length exactly: a
        // length of 5 gives 12 planks, each 0.417 apart.
        const int planks = std::max(1, static_cast<int>(length / 0.4f));
        const float pitch = length / static_cast<float>(planks);
        for (int k = 0; k < planks; ++k) {
            const Color wood = Shade(Palette::kWoodLight, random.Range(0.86f, 1.04f));
            // The boards leave a gap of 0.05; the lower bound keeps the depth positive on a dock
            // so short that the gap would use it up.
            b.Box({width, 0.08f, std::max(pitch - 0.05f, 0.02f)}, wood,
                  At({0, 0.46f, (static_cast<float>(k) + 0.5f) * pitch}));
        }
        for (float side : {1.0f, -1.0f}) {
            b.Box({0.14f, 0.16f, length}, Palette::kWoodDark,
                  At({side * (width * 0.5f - 0.25f), 0.34f, length * 0.5f}));
        }
        // At least two posts a side, so the division by posts - 1 is never by zero. A length of 5
        // gives 3 posts at z = 0.15, 2.5 and 4.85.
        const int posts = std::max(2, static_cast<int>(length / 2.0f) + 1);
        for (int k = 0; k < posts; ++k) {
            const float z = 0.15f + static_cast<float>(k) * (length - 0.3f) / static_cast<float>(posts - 1);
            for (float side : {1.0f, -1.0f}) {
                // Each post reaches from y = -2.0 to 0.7, from under water to 0.2 above the
                // planks.
                b.Column(0.12f, 2.7f, 6, Palette::kWoodDark, Palette::kBark,
                         At({side * (width * 0.5f - 0.1f), -0.65f, z}));
            }
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::BarrierGate(float width) {
    Require(Positive(width), "BarrierGate needs a positive width");
    const std::string key = fmt::format("BarrierGate {}", width);
    return Cached(key, [&] {
        // The gate extends far below the origin, so it also closes the water beneath the surface.
        constexpr float bottom = -5.5f;
        constexpr float top = 2.2f;
        MeshBuilder b;
        for (float side : {1.0f, -1.0f}) {
            // Half a pillar outside the edge, so `width` is the clear opening between the pillars
            // and the panel below fills it exactly.
            const float x = side * (width * 0.5f + 0.35f);
            b.Box({0.7f, top - bottom, 0.7f}, Palette::kConcrete, Palette::kWarningYellow, Palette::kConcrete,
                  At({x, (top + bottom) * 0.5f, 0}));
            b.Icosphere(0.15f, 0, Palette::kSignalRed, At({x, top + 0.12f, 0}));
        }
        constexpr float wallTop = 1.1f;
        b.Box({width, wallTop - bottom, 0.3f}, Palette::kMetalDark, At({0, (wallTop + bottom) * 0.5f, 0}));
        // Stripes come out near 0.8 wide and always fill the width: 4 units give 5 stripes, while
        // a narrow gate gets at least one of each colour.
        const int stripes = std::max(2, static_cast<int>(std::lround(width / 0.8f)));
        const float stripe = width / static_cast<float>(stripes);
        for (int i = 0; i < stripes; ++i) {
            const Color c = i % 2 == 0 ? Palette::kSignalRed : Palette::kWhite;
            // A little thicker than the wall (0.34 against 0.3) and standing on its top, from y =
            // 1.1 to 1.8.
            b.Box({stripe, 0.7f, 0.34f}, c,
                  At({-width * 0.5f + (static_cast<float>(i) + 0.5f) * stripe, wallTop + 0.35f, 0}));
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::RecyclingTank(const Color& accent) {
    const std::string key = "RecyclingTank " + ColorKey(accent);
    return Cached(key, [&] {
        constexpr int kSegments = 12;
        constexpr float plinthTop = 0.6f;
        constexpr float floorY = kRecycleFloorY;
        // The rim follows the oil height, and the wall and ladder follow the rim, so a change of
        // kRecycleOilHeight carries through to them.
        constexpr float top = floorY + 1.4568f * kRecycleOilHeight + 0.12f;
        constexpr float outer = kRecycleInnerRadius + 0.15f;
        MeshBuilder b;
        b.Box({3.0f, plinthTop, 3.0f}, Palette::kConcrete, At({0, plinthTop * 0.5f, 0}));
        // The 0.02 of extra radius pushes the floor into the wall and closes the seam between
        // them.
        b.Frustum(kRecycleInnerRadius + 0.02f, kRecycleInnerRadius + 0.02f, floorY - plinthTop, kSegments,
                  Palette::kMetalDark, At({0, (plinthTop + floorY) * 0.5f, 0}));
        b.Tube(kRecycleInnerRadius, outer, top - plinthTop, kSegments, accent,
               At({0, (plinthTop + top) * 0.5f, 0}));
        // These hoops are at fixed heights and do not move with the rim.
        for (float y : {1.3f, 2.2f}) {
            b.Tube(outer, outer + 0.05f, 0.1f, kSegments, Palette::kMetalDark, At({0, y, 0}));
        }
        // Ladder on the front.
        const float ladderZ = -(outer + 0.08f);
        for (float sx : {1.0f, -1.0f}) {
            b.Box({0.05f, top - plinthTop, 0.05f}, Palette::kMetal,
                  At({sx * 0.2f, (plinthTop + top) * 0.5f, ladderZ}));
        }
        // The rungs start 0.25 above the plinth, at 0.85, and repeat every 0.3 until the rim is
        // reached.
        for (float y = plinthTop + 0.25f; y < top; y += 0.3f) {
            b.Box({0.4f, 0.04f, 0.04f}, Palette::kMetal, At({0, y, ladderZ}));
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::RecycleOil() {
    // The factor 0.945 used below is under cos(15°) = 0.966, so even a corner of the oil that
    // points at the middle of a wall's flat stays about 2% of the radius clear of it.
    return Cached("RecycleOil", [] {
        MeshBuilder b;
        // Inside the tank's twelve-sided wall: its flats lie at r cos(15 degrees).
        b.Column(kRecycleInnerRadius * 0.945f, kRecycleOilHeight, 12, Palette::kOilBrown, Palette::kOilBlack,
                 Matrix4x4::identity());
        return b.Build("RecycleOil");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Shore(const std::string& name, const ShoreShape& shape,
                                                   const AreaColors& colors) {
    // These checks run on every call, even when the shore is already cached.
    if (shape.outline.size() < 3) {
        throw std::invalid_argument(fmt::format("Shore '{}': an outline needs at least 3 points, got {}",
                                                name, shape.outline.size()));
    }
    for (const Vector2& p : shape.outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            throw std::invalid_argument(fmt::format("Shore '{}': the outline has a non-finite point", name));
        }
    }
    // Catches outlines whose points all lie on one line, which have enough points but nothing to
    // fill.
    if (std::fabs(MeshBuilder::SignedArea(shape.outline)) < 1e-4f) {
        throw std::invalid_argument(fmt::format("Shore '{}': the outline encloses no area", name));
    }
    // Only the name is the key. A second call with the same name returns the first mesh whatever
    // its shape and colours, so each shore needs its own name until the cache is cleared.
    return Cached("Shore " + name, [&] {
        std::vector<Vector2> outer = shape.outline;
        // Brings every outline to a positive area, because outwardOf below depends on this
        // winding. The caller may list the points either way round.
        if (MeshBuilder::SignedArea(outer) < 0.0f) std::reverse(outer.begin(), outer.end());
        // A negative beach width counts as 0. The loop below pairs inner[i] with outer[i], so it
        // relies on the inset keeping the number and order of points.
        const std::vector<Vector2> inner = MeshBuilder::Inset(outer, std::max(shape.beachWidth, 0.0f));
        const std::size_t n = outer.size();
        // Outlines are flat: their y becomes the world's z, and the height is supplied separately.
        auto lift = [](const Vector2& p, float y) { return Vector3(p.x, y, p.y); };
        auto outwardOf = [](const Vector2& a, const Vector2& b) {
            const Vector2 d = b - a;
            return Vector3(d.y, 0.0f, -d.x).normalized();  // right of the edge = outside for this winding
        };
        MeshBuilder b;
        ShapeRandom random(shape.seed);
        // The same 0.4 is used for the points across the beach, so the wet and dry bands lie on
        // one even slope. From waterline 0 to beach top 0.5, the border is at 0.2.
        const float wetY = shape.waterlineY + (shape.beachTopY - shape.waterlineY) * 0.4f;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = (i + 1) % n;
            // For an edge from (0, 0) to (1, 0) this gives (0, 0, -1), the side away from the
            // land.
            const Vector3 out = outwardOf(outer[i], outer[j]);
            // Beach: the wet outer band, then the dry inner band.
            const Vector2 mi = Vector2::Lerp(outer[i], inner[i], 0.4f);
            const Vector2 mj = Vector2::Lerp(outer[j], inner[j], 0.4f);
            // Leans upwards and out to sea; it tells which face of the beach is the visible one.
            const Vector3 slope = Vector3::up() + out * 0.5f;
            b.Quad(lift(outer[i], shape.waterlineY), lift(outer[j], shape.waterlineY), lift(mj, wetY),
                   lift(mi, wetY), colors.sandWet, slope);
            b.Quad(lift(mi, wetY), lift(mj, wetY), lift(inner[j], shape.beachTopY),
                   lift(inner[i], shape.beachTopY), colors.sand, slope);
            // Skirt under the waterline so no gap shows through the water.
            b.Quad(lift(outer[i], shape.waterlineY), lift(outer[j], shape.waterlineY),
                   lift(outer[j], shape.waterlineY - shape.skirtDepth),
                   lift(outer[i], shape.waterlineY - shape.skirtDepth), Shade(colors.sandWet, 0.8f), out);
            // Cliff up to the land.
            if (shape.landTopY > shape.beachTopY) {
                // Skipped when the land is not higher than the beach, where a cliff would have no
                // height.
                b.Quad(lift(inner[i], shape.beachTopY), lift(inner[j], shape.beachTopY),
                       lift(inner[j], shape.landTopY), lift(inner[i], shape.landTopY), colors.cliff,
                       outwardOf(inner[i], inner[j]));
            }
        }
        // The land cap never lies below the beach's inner edge, so the two always join.
        const float capY = std::max(shape.landTopY, shape.beachTopY);
        // One draw per triangle, after the edge loop; about 30% of the land gets the darker grass.
        for (const auto& t : MeshBuilder::Triangulate(inner)) {
            const Color c = random.Value() < 0.3f ? colors.grassDark : colors.grass;
            b.Triangle(lift(inner[static_cast<std::size_t>(t[0])], capY),
                       lift(inner[static_cast<std::size_t>(t[1])], capY),
                       lift(inner[static_cast<std::size_t>(t[2])], capY), c, Vector3::up());
        }
        return b.Build("Shore " + name);
    });
}

// --- waste and life ---

std::shared_ptr<eng::Mesh> ProceduralMeshes::OilSlick(std::uint32_t seed, float radius) {
    Require(Positive(radius), "OilSlick needs a positive radius");
    const std::string key = fmt::format("OilSlick {} {}", seed, radius);
    return Cached(key, [&] {
        ShapeRandom random(seed);
        // Makes a wobbly ring round the origin. The angle only grows and just the radius varies,
        // between 0.7 and 1.1 of `r`, so the outline cannot cross itself. It uses one draw per
        // point.
        auto blob = [&](float r, int points) {
            std::vector<Vector2> outline;
            for (int i = 0; i < points; ++i) {
                const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(points);
                const float rr = r * random.Range(0.7f, 1.1f);
                outline.emplace_back(rr * std::sin(a), rr * std::cos(a));
            }
            return outline;
        };
        MeshBuilder b;
        b.Prism(blob(radius, 14), 0.06f, Palette::kOilBrown, Palette::kOilBlack, Palette::kOilBlack);
        // 0.005 thicker than the main blob, so the sheen shows on top of it instead of flickering
        // in the same plane.
        b.Prism(blob(radius * 0.4f, 8), 0.065f, Palette::kOilSheen, Palette::kOilSheen, Palette::kOilBlack,
                At({radius * 0.15f, 0, -radius * 0.1f}));
        // Three droplets with their centres 1.05 to 1.3 radii out, so the slick extends beyond
        // `radius`.
        for (int i = 0; i < 3; ++i) {
            const float a = random.Range(0.0f, kTwoPi);
            const float d = radius * random.Range(1.05f, 1.3f);
            b.Prism(blob(radius * random.Range(0.12f, 0.22f), 7), 0.05f, Palette::kOilBrown,
                    Palette::kOilBlack, Palette::kOilBlack, At({d * std::sin(a), 0, d * std::cos(a)}));
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Bottle(const Color& color) {
    const std::string key = "Bottle " + ColorKey(color);
    return Cached(key, [&] {
        const LathePoint profile[] = {{0.0f, -0.25f, color},
                                      {0.11f, -0.25f, color},
                                      {0.12f, -0.2f, color},
                                      {0.12f, 0.1f, color},
                                      {0.05f, 0.2f, color},
                                      {0.05f, 0.26f, Palette::kWhite},
                                      {0.055f, 0.26f, Palette::kWhite},
                                      {0.055f, 0.32f, Palette::kWhite},
                                      {0.0f, 0.32f, Palette::kWhite}};
        MeshBuilder b;
        // Lays the bottle on its side along x. Its axis is only 0.06 above the origin and its
        // radius 0.12, so about a quarter of its thickness dips below y = 0.
        b.Lathe(profile, 7, At({0, 0.06f, 0}, {0, 0, 90}));
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Coin() {
    return Cached("Coin", [] {
        const Color gold = Palette::kCoinGold;
        const Color rim = Shade(gold, 0.8f);
        // The thicker middle (0.05 against 0.03) reaches out to radius 0.18 and leaves a lower
        // border round it.
        const LathePoint profile[] = {{0.0f, -0.05f, gold}, {0.18f, -0.05f, gold}, {0.18f, -0.03f, gold},
                                      {0.3f, -0.03f, rim},  {0.3f, 0.03f, gold},   {0.18f, 0.03f, gold},
                                      {0.18f, 0.05f, gold}, {0.0f, 0.05f, gold}};
        MeshBuilder b;
        // Stands the coin on its edge, facing z, and lifts it by its radius so that it touches y =
        // 0.
        b.Lathe(profile, 10, At({0, 0.3f, 0}, {90, 0, 0}));
        return b.Build("Coin");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Tree(std::uint32_t seed, float height) {
    Require(Positive(height), "Tree needs a positive height");
    const std::string key = fmt::format("Tree {} {}", seed, height);
    return Cached(key, [&] {
        ShapeRandom random(seed);
        MeshBuilder b;
        const float trunk = height * 0.3f;
        b.Frustum(height * 0.06f, height * 0.045f, trunk, 5, Palette::kBark, At({0, trunk * 0.5f, 0}));
        // The foliage starts at 70% of the trunk's height, which hides the trunk's top inside the
        // lowest cone. For a height of 4 the trunk is 1.2 and the first cone starts at 0.84.
        float y = trunk * 0.7f;
        float r = height * random.Range(0.3f, 0.38f);
        const float layer = (height - y) / 2.2f;
        for (int i = 0; i < 3; ++i) {
            const Color leaf = Shade(Palette::kLeaf, i % 2 == 0 ? 1.0f : 1.15f);
            // Each cone is 1.2 layers tall but the next starts only 0.6 higher, so they overlap by
            // half. The random turn, up to one side of the six, keeps their edges from lining up.
            b.Frustum(r, 0.0f, layer * 1.2f, 6, leaf,
                      At({0, y + layer * 0.6f, 0}, {0, random.Range(0.0f, 60.0f), 0}));
            y += layer * 0.6f;
            r *= 0.75f;
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::MetalScrap(std::uint32_t seed) {
    const std::string key = fmt::format("MetalScrap {}", seed);
    return Cached(key, [&] {
        ShapeRandom random(seed);
        MeshBuilder b;
        // Three tilted plates stacked 0.07 apart, at heights 0.08, 0.15 and 0.22, with the middle
        // one darker.
        for (int i = 0; i < 3; ++i) {
            const Color c = i == 1 ? Palette::kMetalDark : Palette::kMetal;
            b.Box({random.Range(0.4f, 0.7f), 0.06f, random.Range(0.2f, 0.35f)}, c,
                  At({random.Range(-0.15f, 0.15f), 0.08f + 0.07f * static_cast<float>(i),
                      random.Range(-0.15f, 0.15f)},
                     {random.Range(-25.0f, 25.0f), random.Range(0.0f, 180.0f), random.Range(-25.0f, 25.0f)}));
        }
        b.Frustum(0.07f, 0.07f, 0.6f, 6, Shade(Palette::kDirt, 0.9f),
                  At({0.05f, 0.12f, 0.05f}, {0, random.Range(0.0f, 180.0f), 80}));
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Seal() {
    return Cached("Seal", [] {
        MeshBuilder b;
        const Color grey = Palette::kAnimalGrey;
        // A unit sphere scaled to an ellipsoid. Its centre height equals its vertical radius, so
        // the body rests on y = 0.
        b.Icosphere(1.0f, 1, grey, At({0, 0.42f, 0}, {0, 0, 0}, {0.45f, 0.42f, 0.75f}));
        // Slightly smaller and pushed forward, so the pale belly comes through the grey body
        // mainly at the front.
        b.Icosphere(1.0f, 1, Palette::kAnimalBelly, At({0, 0.36f, 0.2f}, {0, 0, 0}, {0.4f, 0.36f, 0.62f}));
        b.Icosphere(0.27f, 1, grey, At({0, 0.82f, 0.42f}));
        b.Icosphere(0.12f, 0, Palette::kAnimalBelly, At({0, 0.76f, 0.64f}));
        b.Icosphere(0.04f, 0, Palette::kRubber, At({0, 0.8f, 0.75f}));
        // Both the offset and the angles are multiplied by `side`, which makes the flippers mirror
        // images.
        for (float side : {1.0f, -1.0f}) {
            b.Icosphere(0.035f, 0, Palette::kRubber, At({side * 0.12f, 0.9f, 0.64f}));
            b.Box({0.35f, 0.05f, 0.18f}, Shade(grey, 0.85f),
                  At({side * 0.42f, 0.12f, 0.25f}, {0, side * 30.0f, side * -20.0f}));
            b.Box({0.25f, 0.04f, 0.2f}, Shade(grey, 0.85f),
                  At({side * 0.12f, 0.04f, -0.75f}, {0, side * 25.0f, 0}));
        }
        return b.Build("Seal");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Flame() {
    return Cached("Flame", [] {
        MeshBuilder b;
        for (int i = 0; i < 3; ++i) {
            // The log is first laid flat by the right-hand matrix and then turned to 0, 120 or 240
            // degrees; at height 0.08, equal to its radius, it lies on the ground.
            const float a = 120.0f * static_cast<float>(i);
            b.Frustum(0.08f, 0.08f, 0.8f, 5, Palette::kBark,
                      At({0, 0.08f, 0}, {0, a, 0}) * At({0, 0, 0}, {90, 0, 0}));
        }
        // Three cones of different size and off centre, so the flame looks uneven from every side.
        // The largest reaches from 0.05 to 0.95.
        b.Frustum(0.35f, 0.0f, 0.9f, 6, Palette::kFireOrange, At({0, 0.5f, 0}));
        b.Frustum(0.2f, 0.0f, 0.65f, 5, Palette::kFireYellow, At({0.05f, 0.45f, -0.12f}));
        b.Frustum(0.15f, 0.0f, 0.5f, 5, Palette::kFireOrange, At({-0.22f, 0.3f, 0.1f}));
        return b.Build("Flame");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::SnowPatch(std::uint32_t seed, float radius) {
    Require(Positive(radius), "SnowPatch needs a positive radius");
    const std::string key = fmt::format("SnowPatch {} {}", seed, radius);
    return Cached(key, [&] {
        ShapeRandom random(seed);
        IcosphereData d = MeshBuilder::UnitIcosphere(1);
        for (Vector3& p : d.points) {
            p *= radius * random.Range(0.85f, 1.1f);
            // Flattens the dome to 30% and presses the whole lower half onto y = 0, so the patch
            // is at most 0.33 of the radius high. Those flat faces have centroids at height 0,
            // which say nothing about up or down, hence the separate direction for them below.
            p.y = std::max(p.y * 0.3f, 0.0f);
        }
        MeshBuilder b;
        for (const auto& f : d.faces) {
            const Vector3& a = d.points[static_cast<std::size_t>(f[0])];
            const Vector3& c1 = d.points[static_cast<std::size_t>(f[1])];
            const Vector3& c2 = d.points[static_cast<std::size_t>(f[2])];
            const Vector3 centroid = (a + c1 + c2) / 3.0f;
            // Faces flattened onto the ground are the underside.
            const Vector3 outward = centroid.y <= 1e-5f ? Vector3::down() : centroid;
            // One draw per face, the underside included; about 30% of the faces show ground
            // through the snow.
            const Color c = random.Value() < 0.3f ? Palette::Area(6).grassDark : Palette::kSnow;
            b.Triangle(a, c1, c2, c, outward);
        }
        return b.Build(key);
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Tanker() {
    return Cached("Tanker", [] {
        // The second and third sections are alike, which gives a straight middle body from z = -9
        // to 6 between the shaped ends.
        const HullSection sections[] = {{-12.0f, 2.2f, -2.0f, 1.5f}, {-9.0f, 2.6f, -2.6f, 1.5f},
                                        {6.0f, 2.6f, -2.6f, 1.5f},   {9.5f, 2.0f, -2.3f, 1.7f},
                                        {11.5f, 0.9f, -1.6f, 2.0f},  {12.2f, 0.2f, -0.6f, 2.1f}};
        MeshBuilder b;
        AddHull(b, sections, {Palette::kHullRed, Palette::kRubber, Palette::kMetalDark, Palette::kHullRed},
                0.3f);
        // Bridge and funnel at the stern.
        b.Box({4.2f, 2.6f, 3.0f}, Palette::kWhite, At({0, 2.75f, -9.5f}));
        // Stands exactly on the bridge block: that ends at 2.75 + 1.3 = 4.05, where this one
        // begins. Its front face is at -9.3 + 1.1 = -8.2, the z of the window band.
        b.Box({5.0f, 0.8f, 2.2f}, Palette::kWhite, At({0, 4.45f, -9.3f}));
        b.Decal({0, 4.5f, -8.2f}, {2.2f, 0, 0}, {0, 0.22f, 0}, {0, 0, 1}, Palette::kWindow);
        b.Frustum(0.7f, 0.6f, 2.0f, 8, Palette::kSignalRed, At({0, 5.0f, -10.6f}));
        // Wider than the funnel's top by 0.01 and overlapping it from 5.9 to 6.0, so the dark cap
        // closes over it without a seam.
        b.Frustum(0.61f, 0.61f, 0.4f, 8, Palette::kRubber, At({0, 6.1f, -10.6f}));
        // Deck pipes and cargo domes.
        for (float side : {1.0f, -1.0f}) {
            b.Box({0.2f, 0.2f, 14.0f}, Palette::kMetal, At({side * 0.9f, 1.65f, -0.5f}));
        }
        for (float z : {-5.0f, -1.5f, 2.0f, 5.5f}) {
            // Half of the height 0.5 below the centre at 1.75 is 1.5, the level of the deck.
            b.Frustum(1.1f, 0.8f, 0.5f, 8, Palette::kMetal, At({0, 1.75f, z}));
        }
        return b.Build("Tanker");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::EnemyBoat() {
    return Cached("EnemyBoat", [] {
        // The deck climbs from 0.5 at the stern to 0.66 at the bow, where the hull narrows to a
        // half width of 0.1.
        const HullSection sections[] = {{-1.7f, 0.75f, -0.25f, 0.5f},
                                        {-0.6f, 0.85f, -0.35f, 0.5f},
                                        {0.6f, 0.8f, -0.35f, 0.55f},
                                        {1.4f, 0.4f, -0.2f, 0.62f},
                                        {1.8f, 0.1f, -0.02f, 0.66f}};
        MeshBuilder b;
        AddHull(b, sections, {Palette::kRubber, Palette::kMetalDark, Palette::kWoodDark, Palette::kSignalRed},
                0.08f);
        b.Box({1.0f, 0.6f, 0.7f}, Palette::kMetal, At({0, 0.8f, 0.2f}));
        b.Decal({0, 0.9f, 0.55f}, {0.38f, 0, 0}, {0, 0.12f, 0}, {0, 0, 1}, Palette::kWindow);
        // The motor overlaps the stern face at z = -1.7 by 0.025, so it looks attached.
        b.Box({0.35f, 0.6f, 0.35f}, Palette::kRubber, At({0, 0.55f, -1.85f}));
        return b.Build("EnemyBoat");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::WaterCannon() {
    return Cached("WaterCannon", [] {
        MeshBuilder b;
        // The foot starts at y = 0 on the vertical axis, so turning the object about y swivels the
        // cannon in place.
        b.Column(0.32f, 0.18f, 8, Palette::kMetalDark, Palette::kMetal, At({0, 0.09f, 0}));
        b.Box({0.36f, 0.3f, 0.42f}, Palette::kWarningYellow, At({0, 0.33f, 0}));
        // The quarter turn about x points the barrel's narrow end to +z, from 0.05 to 0.75; the
        // rubber ring covers the muzzle.
        b.Frustum(0.1f, 0.08f, 0.7f, 6, Palette::kMetal, At({0, 0.42f, 0.4f}, {90, 0, 0}));
        b.Frustum(0.11f, 0.11f, 0.08f, 6, Palette::kRubber, At({0, 0.42f, 0.74f}, {90, 0, 0}));
        return b.Build("WaterCannon");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::WaterBall() {
    return Cached("WaterBall", [] {
        MeshBuilder b;
        b.Icosphere(0.5f, 1, Palette::kWaterFoam);
        // The white ball is off centre and reaches about 0.55 from the middle, so a small patch of
        // it breaks through the 0.5 surface as a highlight.
        b.Icosphere(0.3f, 0, Palette::kWhite, At({0.12f, 0.2f, -0.1f}));
        return b.Build("WaterBall");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::MagnetPost() {
    return Cached("MagnetPost", [] {
        MeshBuilder b;
        b.Column(0.12f, 1.6f, 6, Palette::kMetalDark, Palette::kMetal, At({0, 0.8f, 0}));
        // The arm reaches from just behind the post to x = 1.25, and the block under its end marks
        // where something can hang.
        b.Box({1.3f, 0.12f, 0.12f}, Palette::kWarningYellow, At({0.6f, 1.6f, 0}));
        b.Box({0.2f, 0.2f, 0.2f}, Palette::kMetalDark, At({1.2f, 1.55f, 0}));
        return b.Build("MagnetPost");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::MagnetHead() {
    return Cached("MagnetHead", [] {
        // Built downwards from the origin, which is the point of suspension. The three links end
        // at -0.47, exactly where the red bar begins, and the two poles are flush with the bar's
        // ends.
        MeshBuilder b;
        for (int i = 0; i < 3; ++i)
            b.Box({0.06f, 0.14f, 0.06f}, Palette::kMetalDark,
                  At({0, -0.1f - 0.15f * static_cast<float>(i), 0}));
        b.Box({0.5f, 0.16f, 0.3f}, Palette::kSignalRed, At({0, -0.55f, 0}));
        for (float side : {-1.0f, 1.0f})
            b.Box({0.12f, 0.2f, 0.3f}, Palette::kMetal, At({side * 0.19f, -0.72f, 0}));
        return b.Build("MagnetHead");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::Helicopter() {
    return Cached("Helicopter", [] {
        MeshBuilder b;
        // Cabin, glass nose and engine housing.
        b.Icosphere(1.0f, 1, Palette::kSignalRed, At({0, 1.1f, 0.2f}, {0, 0, 0}, {0.75f, 0.7f, 1.2f}));
        // Reaches z = 1.45, just past the red cabin's 1.4, so the glass covers the nose.
        b.Icosphere(1.0f, 1, Palette::kGlass, At({0, 1.2f, 0.85f}, {0, 0, 0}, {0.6f, 0.5f, 0.6f}));
        b.Box({0.6f, 0.35f, 0.9f}, Palette::kWhite, At({0, 1.85f, -0.1f}));
        // The mast starts inside the engine housing and ends at about y = 2.33; the rotor is a
        // mesh of its own, so it can turn separately.
        b.Frustum(0.08f, 0.08f, 0.35f, 6, Palette::kMetalDark, At({0, 2.15f, 0}));
        // Tail boom, fin and tail rotor.
        b.Frustum(0.25f, 0.1f, 2.2f, 6, Palette::kSignalRed, At({0, 1.35f, -1.9f}, {-90, 0, 0}));
        b.Box({0.06f, 0.6f, 0.35f}, Palette::kWhite, At({0, 1.6f, -2.95f}));
        b.Box({0.04f, 0.7f, 0.1f}, Palette::kRubber, At({0.1f, 1.55f, -2.95f}, {0, 0, 20}));
        // Skids.
        for (float side : {-1.0f, 1.0f}) {
            // Centred at half their thickness, so the helicopter stands on y = 0.
            b.Box({0.08f, 0.08f, 2.0f}, Palette::kMetalDark, At({side * 0.6f, 0.04f, 0.15f}));
            for (float z : {-0.4f, 0.7f})
                b.Box({0.06f, 0.5f, 0.06f}, Palette::kMetalDark,
                      At({side * 0.5f, 0.3f, z}, {0, 0, side * 20.0f}));
        }
        return b.Build("Helicopter");
    });
}

std::shared_ptr<eng::Mesh> ProceduralMeshes::HelicopterRotor() {
    return Cached("HelicopterRotor", [] {
        MeshBuilder b;
        b.Column(0.12f, 0.1f, 6, Palette::kMetalDark, Palette::kMetal);
        // Two full-length bars crossed at the middle make four blades of 2.1 each. The hub, 0.1
        // high against 0.04, covers the place where they overlap, and its axis is the origin, so a
        // turn about y spins the rotor evenly.
        b.Box({4.2f, 0.04f, 0.22f}, Palette::kRubber);
        b.Box({0.22f, 0.04f, 4.2f}, Palette::kRubber);
        return b.Build("HelicopterRotor");
    });
}

}  // namespace content
