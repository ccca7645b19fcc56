#pragma once
// A box collider: an axis-aligned box in the object's local space, scaled by the transform.

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider final : public Collider {
    ENG_COMPONENT(BoxCollider)

    // Local space. Negative sizes count by their magnitude.
    Vector3 center = Vector3::zero();
    Vector3 size = Vector3::one();

    ColliderShapeDesc DescribeShape() const override;
    void Fields(FieldVisitor& visitor) override;
};

}  // namespace eng
