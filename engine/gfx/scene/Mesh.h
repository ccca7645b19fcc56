#pragma once
// Mesh: vertex channels (positions, normals, tangents, colours, up to four UV sets), 16- or 32-bit indices
// split into submeshes, and bounds. The CPU arrays are the truth; the GPU buffers are rebuilt from them on
// the first draw after a change. Meshes are assets shared by mesh filters through std::shared_ptr.
//
// Vertex attribute locations seen by shaders: 0 position (vec3), 1 normal (vec3), 2 tangent (vec4),
// 3 colour (vec4), 4..7 UV sets 0..3 (vec4; unused components are 0, w defaults to 1 only for colours).

#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng {

enum class IndexFormat { UInt16 = 0, UInt32 = 1 };
enum class MeshTopology { Triangles = 0, Lines = 3, LineStrip = 4, Points = 5 };

struct SubMeshDescriptor {
    int indexStart = 0;
    int indexCount = 0;
    MeshTopology topology = MeshTopology::Triangles;
    // Added to every index of the submesh.
    int baseVertex = 0;
    Bounds bounds;
};

class Mesh : public Object {
public:
    explicit Mesh(std::string name_ = "Mesh") : name(std::move(name_)) {}
    ~Mesh() override;
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::string GetName() const override { return name; }

    // --- vertices ---
    int vertexCount() const { return static_cast<int>(vertices_.size()); }
    const std::vector<Vector3>& vertices() const { return vertices_; }
    const std::vector<Vector3>& normals() const { return normals_; }
    const std::vector<Vector4>& tangents() const { return tangents_; }
    const std::vector<Color>& colors() const { return colors_; }
    // UV set 0..3 as 4-vectors (2D sets have z = w = 0).
    const std::vector<Vector4>& uv(int channel) const;

    // Setting the positions resizes nothing else; channels whose length differs from the vertex count are
    // treated as absent when drawing (with an error logged once per upload).
    void SetVertices(std::span<const Vector3> positions);
    void SetNormals(std::span<const Vector3> normals);
    void SetTangents(std::span<const Vector4> tangents);
    void SetColors(std::span<const Color> colors);
    void SetUVs(int channel, std::span<const Vector2> uvs);
    void SetUVs(int channel, std::span<const Vector3> uvs);
    void SetUVs(int channel, std::span<const Vector4> uvs);

    // --- indices ---
    IndexFormat indexFormat() const { return indexFormat_; }
    // 16-bit indices cap the vertex count at 65535: SetIndices/SetTriangles reject larger indices then.
    void SetIndexFormat(IndexFormat format);
    int subMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    // Grows or shrinks the submesh list; new submeshes are empty triangle lists.
    void SetSubMeshCount(int count);
    const SubMeshDescriptor& GetSubMesh(int index) const;
    // The submesh's indices (without base vertex). Throws std::out_of_range for a bad index.
    std::vector<int> GetIndices(int submesh) const;
    std::vector<int> GetTriangles(int submesh) const { return GetIndices(submesh); }
    // Replaces the submesh's indices; the submesh count grows when needed. Throws std::out_of_range for a
    // negative submesh, std::invalid_argument for an index outside the vertices (after baseVertex), a
    // triangle list whose length is not a multiple of 3, or an index beyond the 16-bit range in UInt16
    // format.
    void SetIndices(std::span<const int> indices, MeshTopology topology, int submesh,
                    bool calculateBounds = true, int baseVertex = 0);
    void SetTriangles(std::span<const int> triangles, int submesh, bool calculateBounds = true,
                      int baseVertex = 0) {
        SetIndices(triangles, MeshTopology::Triangles, submesh, calculateBounds, baseVertex);
    }
    // All indices of every submesh, in submesh order.
    const std::vector<uint32_t>& indexData() const { return indices_; }

    // --- bounds and helpers ---
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& bounds) { bounds_ = bounds; }
    void RecalculateBounds();
    // Smooth normals from the triangles of every submesh (area-weighted).
    void RecalculateNormals();
    // Drops every channel, index and submesh.
    void Clear();

    // Bumped on every change; the GPU copy follows it.
    uint64_t version() const { return version_; }

    // GPU side (used by the draw code): binds the vertex array, uploading first when stale. False without a
    // device or when the mesh has no vertices.
    bool BindForDraw();

private:
    void Changed() { ++version_; }
    void RebuildSubMeshOffsets(int changed, std::vector<uint32_t> newIndices);

    std::vector<Vector3> vertices_;
    std::vector<Vector3> normals_;
    std::vector<Vector4> tangents_;
    std::vector<Color> colors_;
    std::vector<Vector4> uvs_[4];
    std::vector<uint32_t> indices_;
    std::vector<SubMeshDescriptor> subMeshes_;
    IndexFormat indexFormat_ = IndexFormat::UInt16;
    Bounds bounds_;
    uint64_t version_ = 1;

    // GPU names of device generation gpuGeneration_, uploaded at gpuVersion_.
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    unsigned ebo_ = 0;
    uint64_t gpuGeneration_ = 0;
    uint64_t gpuVersion_ = 0;
};

}  // namespace eng
