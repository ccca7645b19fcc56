/*
 * Holds a terrain as a square height grid and a map of layer weights, and answers height, normal
 * and strongest-layer queries at fractions u, v of its X and Z extent. Rebuild checks the array
 * sizes and hands the heights to the object's collider. Find turns a point on a collider into the
 * u, v that the queries take.
 */
#include "render/place/TerrainSurface.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/TerrainCollider.h"

#include <algorithm>
#include <cmath>

namespace vantrel::zizar {

// Clamping lets callers ask for a neighbour past the last row or column and get the edge height.
// The heights array must already hold the full grid, as Rebuild checks.
float TerrainSurface::Height(int x, int z) const {
    x = std::clamp(x, 0, heightResolution - 1);
    z = std::clamp(z, 0, heightResolution - 1);
    return heights[static_cast<std::size_t>(x + z * heightResolution)] * size.y;
}

bool TerrainSurface::Rebuild() {
    if (heightResolution < 2 ||
        heights.size() != static_cast<std::size_t>(heightResolution) * heightResolution) {
        eng::Log::Error("TerrainSurface: the heights do not match the height resolution.", gameObject());
        return false;
    }
    // Negative dimensions count as zero, so an empty alphamap passes when any dimension is zero or
    // less.
    if (alphamap.size() != static_cast<std::size_t>(std::max(0, alphamapWidth)) *
                               std::max(0, alphamapHeight) * std::max(0, alphamapLayers)) {
        eng::Log::Error("TerrainSurface: the alphamap does not match its size.", gameObject());
        return false;
    }
    // Reached only after both checks, so bad data leaves an existing collider as it was.
    auto* collider = gameObject()->GetComponent<eng::TerrainCollider>();
    if (!collider) collider = gameObject()->AddComponent<eng::TerrainCollider>();
    return collider->SetHeights(heightResolution, heights, size);
}

float TerrainSurface::HeightAt(float u, float v) const {
    if (heightResolution < 2) return 0.0f;
    const float fx = std::clamp(u, 0.0f, 1.0f) * (heightResolution - 1);
    const float fz = std::clamp(v, 0.0f, 1.0f) * (heightResolution - 1);
    // With resolution 5, u = 0.3 gives fx = 1.2: column 1 weighs 0.8 and column 2 weighs 0.2. The
    // result is relative to the terrain's origin, whose height is not added.
    const int x = static_cast<int>(fx), z = static_cast<int>(fz);
    const float tx = fx - x, tz = fz - z;
    const float h0 = Height(x, z) + (Height(x + 1, z) - Height(x, z)) * tx;
    const float h1 = Height(x, z + 1) + (Height(x + 1, z + 1) - Height(x, z + 1)) * tx;
    return h0 + (h1 - h0) * tz;
}

eng::Vector3 TerrainSurface::GetInterpolatedNormal(float u, float v) const {
    if (heightResolution < 2) return eng::Vector3::up();
    const float du = 1.0f / (heightResolution - 1);
    const float dx = size.x * du, dz = size.z * du;
    const float hl = HeightAt(u - du, v), hr = HeightAt(u + du, v);
    const float hd = HeightAt(u, v - du), hu = HeightAt(u, v + du);
    // Ground rising towards +x tilts the normal to -x: hl = 1, hr = 3 and dx = 1 give (-1, 1, 0)
    // before normalizing.
    eng::Vector3 n = {(hl - hr) / (2 * dx), 1.0f, (hd - hu) / (2 * dz)};
    return n.normalized();
}

int TerrainSurface::DominantLayer(float u, float v) const {
    if (alphamapWidth <= 0 || alphamapHeight <= 0 || alphamapLayers <= 0) return 0;
    const int x = std::clamp(static_cast<int>(u * alphamapWidth), 0, alphamapWidth - 1);
    const int y = std::clamp(static_cast<int>(v * alphamapHeight), 0, alphamapHeight - 1);
    // A texel's layer weights lie side by side: with width 4 and 3 layers, texel (2, 1) starts at
    // (2 + 4) * 3 = 18.
    const std::size_t base = (static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * alphamapWidth) *
                             static_cast<std::size_t>(alphamapLayers);
    int best = 0;
    float bestWeight = 0.0f;
    for (int l = 0; l < alphamapLayers; ++l) {
        const float w = alphamap[base + static_cast<std::size_t>(l)];
        // Strictly greater, so the lowest layer wins a tie and layer 0 stands when no weight is
        // positive.
        if (w > bestWeight) {
            bestWeight = w;
            best = l;
        }
    }
    return best;
}

const TerrainSurface* TerrainSurface::Of(const eng::Collider& collider) {
    return collider.gameObject() ? collider.gameObject()->GetComponent<TerrainSurface>() : nullptr;
}

// Only the position is taken off, so the object's rotation and scale play no part. Points outside
// clamp to the edge; on false, u and v stay unwritten.
bool TerrainSurface::Find(const eng::Collider& collider, const eng::Vector3& point, float& u, float& v) {
    const TerrainSurface* t = Of(collider);
    if (!t) return false;
    const eng::Vector3 origin = t->transform()->position();
    u = t->size.x == 0.0f ? 0.0f : std::clamp((point.x - origin.x) / t->size.x, 0.0f, 1.0f);
    v = t->size.z == 0.0f ? 0.0f : std::clamp((point.z - origin.z) / t->size.z, 0.0f, 1.0f);
    return true;
}

void TerrainSurface::Awake() {
    // A grid too small to form a cell is skipped quietly instead of logging Rebuild's error.
    if (heightResolution >= 2) Rebuild();
}

// The heights and alphamap arrays are not visited, so they have to be filled by other means to
// match these dimensions.
void TerrainSurface::Fields(eng::FieldVisitor& v) {
    v.Field("size", size);
    v.Field("heightResolution", heightResolution);
    v.Field("alphamapWidth", alphamapWidth);
    v.Field("alphamapHeight", alphamapHeight);
    v.Field("alphamapLayers", alphamapLayers);
}

}  // namespace vantrel::zizar
