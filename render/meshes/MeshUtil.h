#pragma once
// A small mesh toolbox: the normal at a raycast hit interpolated from the hit triangle's vertex normals,
// barycentric coordinates, the nearest vertex and a mesh copy.

#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

#include <memory>
#include <span>
#include <vector>

namespace eng {
class Mesh;
}

namespace vantrel {

struct MeshUtil {
    // On a mesh collider whose object draws a mesh with normals: the hit triangle's vertex normals (through
    // the inverse transpose of the object's matrix) blended at the hit point. Otherwise the hit normal. A
    // triangle or vertex index outside the mesh also gives the hit normal.
    static eng::Vector3 GetInterpolatedNormalFromRaycastHit(const eng::RaycastHit& hit);
    static eng::Vector3 Barycentric(const eng::Vector3& p, const eng::Vector3& a, const eng::Vector3& b,
                                    const eng::Vector3& c);
    // Reserved; returns nothing.
    static std::vector<float> GetMeshBranchWeights(const eng::Mesh& mesh, int rootVertexIndex);
    // The nearest vertex (the first on ties); std::invalid_argument "The mesh has no vertices." when empty.
    static int GetClosestVertexIndex(std::span<const eng::Vector3> vertices,
                                     const eng::Vector3& localPosition);
    // std::invalid_argument for a null mesh.
    static std::shared_ptr<eng::Mesh> CopyMesh(const eng::Mesh* mesh);
};

}  // namespace vantrel
