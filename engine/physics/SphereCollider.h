#pragma once
// A sphere collider. Under a non-uniform scale the radius follows the largest axis of the world scale.

#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider final : public Collider {
    ENG_COMPONENT(SphereCollider)

    Vector3 center = Vector3::zero();
    float radius = 0.5f;

    ColliderShapeDesc DescribeShape() const override;
    void Fields(FieldVisitor& visitor) override;
};

}  // namespace eng
