#pragma once
// A height-grid collider for static ground: resolution × resolution heights over a rectangle of
// size.x × size.z, the object's position being the rectangle's minimum corner and heights running from 0
// to size.y. Rays hit its top side like any ground; it never moves with a body.

#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace eng {

class TerrainCollider final : public Collider {
    ENG_COMPONENT(TerrainCollider)

    // Replaces the grid: heights in 0..1, row-major along X then Z, scaled by size.y. A count that is not
    // resolution², a resolution below 2, a negative or non-finite size or height is rejected with a logged
    // error, leaving the old grid.
    bool SetHeights(int resolution, std::vector<float> heights01, const Vector3& size);
    int resolution() const { return resolution_; }
    const Vector3& size() const { return size_; }
    // Heights in world units (0..size.y), as the shape uses them.
    const std::vector<float>& heights() const { return heights_; }

    ColliderShapeDesc DescribeShape() const override;
    void Fields(FieldVisitor& visitor) override;

private:
    int resolution_ = 0;
    Vector3 size_;
    std::vector<float> heights_;
    float minHeight_ = 0.0f;
    float maxHeight_ = 0.0f;
    uint64_t version_ = 0;
};

}  // namespace eng
