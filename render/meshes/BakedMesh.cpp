/*
 * Moves mesh data between the engine's mesh and plain per-channel arrays. FromMesh copies the
 * channels and merges the triangles, then derives layout and bounds from what it copied. ToMesh
 * runs Validate first, so a bad index or channel length throws before an engine mesh is made. Code
 * that edits the arrays by hand has to refresh layout and bounds itself, since ToMesh uses both as
 * they stand.
 */
#include "render/meshes/BakedMesh.h"

#include "engine/gfx/scene/Mesh.h"

#include <cmath>
#include <stdexcept>

namespace vantrel {

namespace {
std::size_t ChannelLength(const BakedMesh& m, VertexAttribute a) {
    switch (a) {
        case VertexAttribute::Position:
            return m.positions.size();
        case VertexAttribute::Normal:
            return m.normals.size();
        case VertexAttribute::Tangent:
            return m.tangents.size();
        case VertexAttribute::TexCoord0:
            return m.uv0.size();
        case VertexAttribute::TexCoord1:
            return m.uv1.size();
        case VertexAttribute::TexCoord2:
            return m.uv2.size();
    }
    return 0;
}
// Gives the member's own name, so that Validate's messages point at the array at fault.
const char* Name(VertexAttribute a) {
    switch (a) {
        case VertexAttribute::Position:
            return "positions";
        case VertexAttribute::Normal:
            return "normals";
        case VertexAttribute::Tangent:
            return "tangents";
        case VertexAttribute::TexCoord0:
            return "uv0";
        case VertexAttribute::TexCoord1:
            return "uv1";
        case VertexAttribute::TexCoord2:
            return "uv2";
    }
    return "?";
}
}  // namespace

void BakedMesh::Validate() const {
    const std::size_t n = positions.size();
    for (VertexAttribute a :
         {VertexAttribute::Position, VertexAttribute::Normal, VertexAttribute::Tangent,
          VertexAttribute::TexCoord0, VertexAttribute::TexCoord1, VertexAttribute::TexCoord2}) {
        bool inLayout = false;
        for (const auto& d : layout) inLayout = inLayout || d.attribute == a;
        const std::size_t length = ChannelLength(*this, a);
        if (inLayout && length != n)
            throw std::invalid_argument(std::string(Name(a)) + ": length does not match the vertex count");
        // Positions are exempt because they define the vertex count even when the layout does not
        // list them. With 4 positions, 3 normals fail the check above if listed, and fail here if
        // not.
        if (!inLayout && length != 0 && a != VertexAttribute::Position)
            throw std::invalid_argument(std::string(Name(a)) + ": channel is not in the layout");
    }
    if (indices.size() % 3 != 0) throw std::invalid_argument("indices: not a multiple of 3");
    // With no vertices every index is out of range, so an empty mesh passes only with an empty
    // triangle list.
    for (int i : indices)
        if (i < 0 || static_cast<std::size_t>(i) >= n) throw std::invalid_argument("indices: out of range");
    for (const eng::Vector3& p : positions)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            throw std::invalid_argument("positions: not finite");
}

void BakedMesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = eng::Bounds();
        return;
    }
    // Starts from the first vertex at zero size, so the box holds only the mesh's own points: x
    // values 5 and 7 give 5 to 7.
    bounds = eng::Bounds(positions[0], eng::Vector3::zero());
    for (const eng::Vector3& p : positions) bounds.Encapsulate(p);
}

void BakedMesh::LayoutFromChannels() {
    layout.clear();
    // Position is listed even when there are no vertices. Each dimension matches the float count
    // of its array's element type.
    layout.push_back({VertexAttribute::Position, 3});
    if (!normals.empty()) layout.push_back({VertexAttribute::Normal, 3});
    if (!tangents.empty()) layout.push_back({VertexAttribute::Tangent, 4});
    if (!uv0.empty()) layout.push_back({VertexAttribute::TexCoord0, 2});
    if (!uv1.empty()) layout.push_back({VertexAttribute::TexCoord1, 3});
    if (!uv2.empty()) layout.push_back({VertexAttribute::TexCoord2, 1});
}

BakedMesh BakedMesh::FromMesh(const eng::Mesh& mesh) {
    BakedMesh out;
    out.name = mesh.name;
    out.positions = mesh.vertices();
    out.normals = mesh.normals();
    out.tangents = mesh.tangents();
    // The engine hands out four components per coordinate; only x and y are kept. uv1 and uv2 are
    // not read and stay empty.
    for (const eng::Vector4& v : mesh.uv(0)) out.uv0.push_back({v.x, v.y});
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        if (mesh.GetSubMesh(s).topology != eng::MeshTopology::Triangles) continue;
        // Indices count from the submesh's base vertex, so adding it makes them valid in the
        // merged list: index 2 with base 100 becomes 102. Other topologies are skipped because the
        // list is read in threes.
        for (int i : mesh.GetIndices(s)) out.indices.push_back(i + mesh.GetSubMesh(s).baseVertex);
    }
    out.LayoutFromChannels();
    out.RecalculateBounds();
    return out;
}

std::shared_ptr<eng::Mesh> BakedMesh::ToMesh() const {
    Validate();
    auto mesh = std::make_shared<eng::Mesh>(name);
    mesh->SetVertices(positions);
    if (!normals.empty()) mesh->SetNormals(normals);
    if (!tangents.empty()) mesh->SetTangents(tangents);
    if (!uv0.empty()) mesh->SetUVs(0, uv0);
    if (!uv1.empty()) mesh->SetUVs(1, uv1);
    if (!uv2.empty()) {
        std::vector<eng::Vector2> u2;
        // The mesh takes this channel as pairs, so the single float goes into x and y is zero.
        for (float f : uv2) u2.push_back({f, 0.0f});
        mesh->SetUVs(2, u2);
    }
    // Up to 65535 vertices the highest index is 65534, which fits 16 bits. The format is chosen
    // before the triangles are set.
    if (positions.size() > 65535) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetTriangles(indices, 0);
    mesh->SetBounds(bounds);
    return mesh;
}

}  // namespace vantrel
