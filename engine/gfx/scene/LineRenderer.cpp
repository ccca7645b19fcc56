/*
 * Turns a point list into a tube mesh lazily: the setters only change the list and raise a dirty
 * flag, while localBounds and drawMesh run Rebuild before they answer. Rebuild returns early while
 * the inputs it compares still match, so asking for the bounds and then the mesh does the geometry
 * work once.
 */
#include "engine/gfx/scene/LineRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"

#include <algorithm>

namespace eng {

// The mesh is left out so that the copy builds its own; with a shared pointer, one line's rebuild
// would overwrite the other's geometry.
LineRenderer::LineRenderer(const LineRenderer& other)
    : Renderer(other),
      useWorldSpace(other.useWorldSpace),
      width(other.width),
      color(other.color),
      positions_(other.positions_) {}

void LineRenderer::SetPositionCount(int count) {
    positions_.resize(static_cast<std::size_t>(std::max(count, 0)));
    dirty_ = true;
}

void LineRenderer::SetPosition(int index, const Vector3& position) {
    if (index < 0 || index >= positionCount()) return;
    if (positions_[static_cast<std::size_t>(index)] == position) return;
    positions_[static_cast<std::size_t>(index)] = position;
    dirty_ = true;
}

Vector3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vector3::zero();
    return positions_[static_cast<std::size_t>(index)];
}

void LineRenderer::Rebuild() const {
    // Renderer::bounds() applies the object's local-to-world matrix afterwards, so world-space
    // points are first brought into local space. Moving the object changes this matrix and thereby
    // forces a rebuild.
    const Matrix4x4 toLocal = useWorldSpace ? transform()->worldToLocalMatrix() : Matrix4x4::identity();
    if (!dirty_ && mesh_ && toLocal == builtFor_ && color == builtColor_) return;
    dirty_ = false;
    builtFor_ = toLocal;
    builtColor_ = color;
    if (!mesh_) mesh_ = std::make_shared<Mesh>("Line");
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    const float h = 0.5f * width;
    for (std::size_t i = 0; i + 1 < positions_.size(); ++i) {
        const Vector3 a = toLocal.MultiplyPoint3x4(positions_[i]);
        const Vector3 b = toLocal.MultiplyPoint3x4(positions_[i + 1]);
        const Vector3 along = b - a;
        // A piece shorter than about 1e-6 has no usable direction.
        if (along.sqrMagnitude() < 1e-12f) continue;
        const Vector3 dir = along.normalized();
        Vector3 side = Vector3::Cross(dir, Vector3::up());
        // A piece almost parallel to the up axis gives a near-zero cross product, so the right
        // axis is used instead.
        if (side.sqrMagnitude() < 1e-6f) side = Vector3::Cross(dir, Vector3::right());
        side = side.normalized() * h;
        const Vector3 up = Vector3::Cross(side, dir).normalized() * h;
        // Four long faces of a square tube.
        const Vector3 corners[4] = {side + up, up - side, -side - up, side - up};
        for (int f = 0; f < 4; ++f) {
            const int base = static_cast<int>(vertices.size());
            const Vector3& c0 = corners[f];
            const Vector3& c1 = corners[(f + 1) % 4];
            // Each face gets four vertices of its own, so normals are not averaged across the
            // tube's edges. One piece adds 16 vertices and 24 indices.
            vertices.insert(vertices.end(), {a + c0, a + c1, b + c1, b + c0});
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
    mesh_->Clear();
    // Vertices go in before triangles because SetIndices checks indices against the vertex count.
    mesh_->SetVertices(vertices);
    const std::vector<Color> colors(vertices.size(), color);
    mesh_->SetColors(colors);
    mesh_->SetTriangles(triangles, 0);
    mesh_->RecalculateNormals();
    mesh_->RecalculateBounds();
}

Bounds LineRenderer::localBounds() const {
    Rebuild();
    return mesh_->bounds();
}

Mesh* LineRenderer::drawMesh() const {
    Rebuild();
    return mesh_.get();
}

void LineRenderer::Fields(FieldVisitor& visitor) {
    Renderer::Fields(visitor);
    visitor.Field("useWorldSpace", useWorldSpace);
    visitor.Field("width", width);
    visitor.Field("color", color);
    visitor.Field("positions", positions_);
}

}  // namespace eng
