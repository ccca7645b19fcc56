#pragma once
// A capsule collider: a cylinder with half-sphere caps along one local axis. height is end to end, caps
// included; a height below twice the radius makes a sphere. The radius follows the larger of the world scales
// across the axis, the height the scale along it.

#include "engine/physics/Collider.h"

namespace eng {

class CapsuleCollider final : public Collider {
    ENG_COMPONENT(CapsuleCollider)

    Vector3 center = Vector3::zero();
    float radius = 0.5f;
    float height = 2.0f;
    // 0 = X, 1 = Y, 2 = Z; other values count as Y.
    int direction = 1;

    ColliderShapeDesc DescribeShape() const override;
    void Fields(FieldVisitor& visitor) override;
};

}  // namespace eng
