#pragma once
// Collider: the shape of an object for contacts, triggers and queries. A collider belongs to the nearest
// Rigidbody on its own object or above it (attachedRigidbody) and moves with that body; without one it is
// static. A trigger (isTrigger) reports overlaps through OnTriggerEnter/Stay/Exit instead of colliding.
//
// Colliders take part in the simulation while enabled and on an object that is active in the hierarchy; the
// physics world picks changes up before each step and before each query, so game code just writes fields.

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <vector>

namespace eng {

class Rigidbody;

// What the physics world needs to build a collider's shape. Sizes are in the collider's local space, before
// the transform's world scale.
struct ColliderShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Mesh, Heightfield };
    Kind kind = Kind::Box;
    Vector3 center{};
    Vector3 size{};                                  // box
    float radius = 0.0f;                             // sphere, capsule
    float height = 0.0f;                             // capsule, end to end
    int direction = 1;                               // capsule axis: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vector3>* vertices = nullptr;  // mesh
    const std::vector<int32_t>* indices = nullptr;   // mesh, three per triangle
    uint64_t meshVersion = 0;                        // changes whenever the mesh data does
    // heightfield: resolution² heights in world units along X then Z, cell size size.x / (resolution - 1)
    // by size.z / (resolution - 1); center is the middle of the grid's box.
    const std::vector<float>* heights = nullptr;
    int resolution = 0;
    float minHeight = 0.0f, maxHeight = 0.0f;
};

class Collider : public Component {
public:
    ~Collider() override;

    bool enabled() const { return enabled_; }
    // A disabled collider leaves the simulation before the next step or query; pairs it was part of end
    // without an exit callback.
    void SetEnabled(bool value) { enabled_ = value; }
    bool IsEnabled() const override { return enabled_; }

    // Reports overlaps instead of colliding. Triggers meet other triggers as well as solid colliders; a pair
    // needs a rigid body on at least one side.
    bool isTrigger = false;

    // The rigid body this collider moves with (on this object or the nearest ancestor that has one), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty (all zero) while the collider is disabled or inactive.
    Bounds bounds() const;

    // Engine side: the shape to build.
    virtual ColliderShapeDesc DescribeShape() const = 0;

    void Fields(FieldVisitor& visitor) override;
    // Leaves the world at once (the memory goes later); pairs end without an exit callback.
    void OnDestroy() override;

protected:
    Collider();
    Collider(const Collider& other);

private:
    bool enabled_ = true;
};

}  // namespace eng
