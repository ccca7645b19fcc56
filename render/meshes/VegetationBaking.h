#pragma once
// Bakers for vegetation meshes. MeshGraph welds a triangle mesh into a vertex graph and finds each vertex's
// shortest path over the surface from a root point; RootDistanceMesh writes that length, normalised, into a
// copy of the mesh (texture coordinate 2), or carries it over from a baked mesh by nearest vertex; DetailMesh
// combines one leaf card per scattered point, each vertex carrying its card's origin (texture coordinate 1).

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "render/meshes/BakedMesh.h"
#include "render/meshes/SurfacePoints.h"

#include <limits>
#include <span>
#include <vector>

namespace vantrel {

class MeshGraph {
public:
    struct Vertex;
    struct Neighbour {
        Vertex* vertex = nullptr;
        float distance = 0.0f;
    };
    struct Vertex {
        std::vector<int> indices;
        eng::Vector3 position;
        std::vector<Neighbour> neighbours;
        float distanceFromSource = std::numeric_limits<float>::max();
        float distanceFromSourceNormalized = std::numeric_limits<float>::max();
    };

    // The mesh is checked (BakedMesh::Validate) and kept by value.
    static MeshGraph Create(const BakedMesh& mesh);
    void Build();
    // Dijkstra from the vertex nearest the position. Normalised by the largest finite distance; vertices
    // the search never reached get 1 (with the warning); a graph whose largest distance is 0 gets 0.
    void ComputeDistancesFromSource(const eng::Vector3& sourcePosition);
    int GetClosestVertexIndex(const eng::Vector3& localPosition) const;
    std::vector<float> GetDistancesFromSource() const;
    std::vector<float> GetNormalizedDistancesFromSource() const;
    // The nearest graph vertex's index, as a float.
    float GetClosestVertexRootDistance(const eng::Vector3& localPosition) const;

    std::vector<Vertex> vertices;
    BakedMesh mesh;
    int subMeshIndex = 0;
};

struct RootDistanceMesh {
    static std::vector<VertexAttributeDescriptor> DetailDescriptors();
    static BakedMesh Generate(const BakedMesh& mesh, std::span<const float> rootDistances);
    static BakedMesh GenerateFromMeshGraph(const BakedMesh& baseMesh, const eng::Vector3& localRootPosition);
    static BakedMesh GenerateFromRootDistanceMesh(const BakedMesh& rootDistanceMesh,
                                                  const BakedMesh& targetMesh);
    // Per position (in the baked mesh's own space), the root distance of its nearest vertex.
    static std::vector<float> GetClosestRootDistances(const BakedMesh& rootDistanceMesh,
                                                      std::span<const eng::Vector3> localPositions);
};

struct DetailMesh {
    static std::vector<VertexAttributeDescriptor> DetailDescriptors();
    static std::vector<VertexAttributeDescriptor> DetailDescriptorsRootDistance();
    // `points` place the cards (in the space of the result); `rootLookup` are the same points in the source
    // mesh's own space, where its root distances are looked up (empty: use `points`).
    static BakedMesh Generate(std::span<const Point> points, const BakedMesh& sourceMesh,
                              const BakedMesh& detailMesh, const eng::Vector3& scale, bool usePointNormals,
                              bool useRootDistance, std::span<const Point> rootLookup = {});
};

// The detail bake as a library call: the settings of the generator component and the source's transform.
struct DetailMeshGenerator {
    bool sourceMeshHasRootDistance = false;
    bool usePointNormals = true;
    eng::Vector3 scale = eng::Vector3::one();
    int seed = 0;
    float radius = 1.0f;
    float quality = 1.0f;
    eng::Vector2 distanceFromSurface = {0.1f, 0.2f};
    float maxSlope = 45.0f;
    int discardMask = 0;
    float discardColliderRadius = 0.1f;
    int pointCount = 0;
    // The source holder's transform: its world matrix, and its local position, rotation and scale.
    eng::Matrix4x4 sourceLocalToWorld = eng::Matrix4x4::identity();
    eng::Vector3 sourceLocalPosition;
    eng::Quaternion sourceLocalRotation = eng::Quaternion::identity();
    eng::Vector3 sourceLocalScale = eng::Vector3::one();

    std::vector<Point> GeneratePoints(const BakedMesh& source);
    BakedMesh GenerateDetailMesh(const BakedMesh& source, const BakedMesh& detail);
};

}  // namespace vantrel
