#pragma once
// A triangle-mesh collider for static scenery (and kinematic bodies). Raycasts report the triangle index
// (the triangle's position in the index list / 3). Front faces are those whose corners run clockwise when
// seen from outside (the renderer's convention); rays only hit front faces. A mesh collider on a dynamic
// (non-kinematic) rigid body is not simulated: an error is logged once and the body ignores it.

#include "engine/physics/Collider.h"

#include <cstdint>
#include <vector>

namespace eng {

class MeshCollider final : public Collider {
    ENG_COMPONENT(MeshCollider)

    // Replaces the mesh (object-space vertices, three indices per triangle). Indices outside the vertex list
    // and a count that is not a multiple of three are rejected with a logged error, leaving the old mesh.
    bool SetMesh(std::vector<Vector3> vertices, std::vector<int32_t> indices);
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<int32_t>& indices() const { return indices_; }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    ColliderShapeDesc DescribeShape() const override;
    void Fields(FieldVisitor& visitor) override;

private:
    std::vector<Vector3> vertices_;
    std::vector<int32_t> indices_;
    uint64_t version_ = 0;
};

}  // namespace eng
