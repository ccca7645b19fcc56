#pragma once
// A terrain stand-in: a height grid over a rectangle, with an alphamap of splat weights per layer. It builds
// the TerrainCollider (a height grid) on its object from the heights (so rays hit it like any ground), and
// answers what the grounding step asks of a terrain: the dominant splat layer and the interpolated normal at
// (u, v), the fractions of the hit point across its rectangle.

#include "engine/core/Behaviour.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace eng {
class Collider;
}

namespace vantrel::zizar {

class TerrainSurface : public eng::Behaviour {
    ENG_COMPONENT(TerrainSurface)

    // World size of the terrain (x, height scale, z); the object's position is its minimum corner.
    eng::Vector3 size = {16, 1, 16};
    // heightResolution × heightResolution heights in 0..1, row-major along X then Z.
    int heightResolution = 0;
    std::vector<float> heights;
    // alphamapWidth × alphamapHeight texels of alphamapLayers weights each.
    int alphamapWidth = 0;
    int alphamapHeight = 0;
    int alphamapLayers = 0;
    std::vector<float> alphamap;

    // Rebuilds the height-grid collider from the heights. False (logged) when the arrays do not match their
    // sizes.
    bool Rebuild();
    // The first layer with the strictly largest weight at the texel under (u, v); 0 when all are 0.
    int DominantLayer(float u, float v) const;
    eng::Vector3 GetInterpolatedNormal(float u, float v) const;
    float HeightAt(float u, float v) const;

    // The terrain of the collider's object, or null.
    static const TerrainSurface* Of(const eng::Collider& collider);
    // When the collider is a terrain's: true with (u, v) of the point (clamped to 0..1, 0 for a zero size).
    static bool Find(const eng::Collider& collider, const eng::Vector3& point, float& u, float& v);

    void Awake() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    float Height(int x, int z) const;
};

}  // namespace vantrel::zizar
