/*
 * Geometry helpers with no state of their own, the main one being the smooth surface normal at a
 * raycast hit. GetInterpolatedNormalFromRaycastHit checks that the collider's arrays and the drawn
 * mesh's normals agree, carries the hit triangle to world space and blends its three normals with
 * the weights from Barycentric. Every check that fails falls back to the hit's own normal, so
 * callers get a usable result for other collider types too. The nearest-vertex search and the mesh
 * copy stand apart and throw on missing input instead.
 */
#include "render/meshes/MeshUtil.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/physics/MeshCollider.h"

#include <stdexcept>

namespace vantrel {

namespace {
// Lengths up to 1e-5 give zero rather than a huge or undefined direction.
eng::Vector3 NormalizedOrZero(const eng::Vector3& v) {
    const float length = v.magnitude();
    return length <= 1e-5f ? eng::Vector3::zero() : v / length;
}
}  // namespace

eng::Vector3 MeshUtil::Barycentric(const eng::Vector3& p, const eng::Vector3& a, const eng::Vector3& b,
                                   const eng::Vector3& c) {
    // Solves p - a = v·e0 + w·e1 by dot products, which drops the part of p off the triangle's
    // plane. For a=(0,0,0), b=(1,0,0), c=(0,1,0), p=(0.25,0.5,0), den is 1, v 0.25 and w 0.5,
    // giving (0.25, 0.25, 0.5).
    const eng::Vector3 e0 = b - a, e1 = c - a, e2 = p - a;
    const float d00 = eng::Vector3::Dot(e0, e0), d01 = eng::Vector3::Dot(e0, e1),
                d11 = eng::Vector3::Dot(e1, e1);
    const float d20 = eng::Vector3::Dot(e2, e0), d21 = eng::Vector3::Dot(e2, e1);
    // Zero when the corners lie on one line, so the triangle must have an area.
    const float den = d00 * d11 - d01 * d01;
    const float v = (d11 * d20 - d01 * d21) / den;
    const float w = (d00 * d21 - d01 * d20) / den;
    return {1.0f - v - w, v, w};
}

eng::Vector3 MeshUtil::GetInterpolatedNormalFromRaycastHit(const eng::RaycastHit& hit) {
    const auto* collider = dynamic_cast<const eng::MeshCollider*>(hit.collider);
    if (!collider || !collider->gameObject()) return hit.normal;
    const auto* filter = collider->gameObject()->GetComponent<eng::MeshFilter>();
    const eng::Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
    const std::vector<eng::Vector3>& vertices = collider->vertices();
    const std::vector<int32_t>& indices = collider->indices();
    // Equal counts let one corner index address both the collider's vertices and the mesh's
    // normals below.
    if (!mesh || mesh->normals().size() != vertices.size() || mesh->normals().empty()) {
        eng::Log::Error(
            "Mesh '" + (mesh ? mesh->name : collider->gameObject()->name) +
            "' has read/write disabled. Using hit normal. Enable read/write in model import settings.");
        return hit.normal;
    }
    // Untrusted indices: the triangle and its corners must lie inside the arrays.
    const long long t = hit.triangleIndex;
    // The wide type keeps 3 * t from overflowing. With 6 indices, triangle 1 ends at index 5 and
    // passes, while triangle 2 would end at 8.
    if (t < 0 || 3 * t + 2 >= static_cast<long long>(indices.size())) return hit.normal;
    int corner[3];
    for (int k = 0; k < 3; ++k) {
        corner[k] = indices[static_cast<std::size_t>(3 * t + k)];
        if (corner[k] < 0 || corner[k] >= static_cast<int>(vertices.size())) return hit.normal;
    }
    const eng::Matrix4x4 localToWorld = collider->transform()->localToWorldMatrix();
    // Under uneven scale the plain matrix would tilt normals off the surface. With scale (2,1,1),
    // normal (1,1,0) becomes (0.5,1,0), still perpendicular to the stretched edge (2,-1,0).
    const eng::Matrix4x4 normalMatrix = collider->transform()->worldToLocalMatrix().transpose();
    eng::Vector3 p[3], n[3];
    for (int k = 0; k < 3; ++k) {
        p[k] = localToWorld.MultiplyPoint3x4(vertices[static_cast<std::size_t>(corner[k])]);
        n[k] = NormalizedOrZero(
            normalMatrix.MultiplyVector(mesh->normals()[static_cast<std::size_t>(corner[k])]));
    }
    const eng::Vector3 b = Barycentric(hit.point, p[0], p[1], p[2]);
    // The sum is not brought back to unit length: two perpendicular normals at half weight each
    // give about 0.71.
    return n[0] * b.x + n[1] * b.y + n[2] * b.z;
}

std::vector<float> MeshUtil::GetMeshBranchWeights(const eng::Mesh& /*mesh*/, int /*rootVertexIndex*/) {
    return {};
}

int MeshUtil::GetClosestVertexIndex(std::span<const eng::Vector3> vertices, const eng::Vector3& position) {
    if (vertices.empty()) throw std::invalid_argument("The mesh has no vertices.");
    int best = 0;
    float bestDistance = (vertices[0] - position).sqrMagnitude();
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        // Squared distances sort the same way as distances and save the root.
        const float d = (vertices[i] - position).sqrMagnitude();
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

std::shared_ptr<eng::Mesh> MeshUtil::CopyMesh(const eng::Mesh* mesh) {
    if (!mesh) throw std::invalid_argument("mesh");
    auto copy = std::make_shared<eng::Mesh>(mesh->name);
    copy->SetVertices(mesh->vertices());
    copy->SetIndexFormat(mesh->indexFormat());
    // Sub-meshes keep their own topology and base vertex. Of the texture coordinates, channel 0
    // alone is carried over.
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
        const std::vector<int> indices = mesh->GetIndices(s);
        copy->SetIndices(indices, mesh->GetSubMesh(s).topology, s, true, mesh->GetSubMesh(s).baseVertex);
    }
    copy->SetUVs(0, mesh->uv(0));
    copy->SetNormals(mesh->normals());
    copy->SetColors(mesh->colors());
    copy->SetTangents(mesh->tangents());
    copy->RecalculateBounds();
    return copy;
}

}  // namespace vantrel
