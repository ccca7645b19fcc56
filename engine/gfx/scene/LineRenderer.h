#pragma once
// LineRenderer: a line through a list of points, drawn as a thin square tube of `width` along each piece.
// Points are in world space (useWorldSpace) or in the object's local space. The tube is rebuilt when the
// points change and drawn with the renderer's material like any mesh.

#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace eng {

class LineRenderer : public Renderer {
    ENG_COMPONENT(LineRenderer)
public:
    LineRenderer() = default;
    LineRenderer(const LineRenderer& other);

    bool useWorldSpace = true;
    float width = 0.05f;           // world units
    Color color = Color::white();  // the tube's vertex colour

    int positionCount() const { return static_cast<int>(positions_.size()); }
    // Resizes the point list; new points are at the origin.
    void SetPositionCount(int count);
    // Out-of-range indices are ignored (and read as the origin).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;

    Bounds localBounds() const override;
    Mesh* drawMesh() const override;
    void Fields(FieldVisitor& visitor) override;

private:
    void Rebuild() const;

    std::vector<Vector3> positions_;
    mutable std::shared_ptr<Mesh> mesh_;
    mutable bool dirty_ = true;
    mutable Matrix4x4 builtFor_;  // the object's world-to-local matrix the tube was built with
    mutable Color builtColor_;    // the colour its vertices carry
};

}  // namespace eng
