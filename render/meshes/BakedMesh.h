#pragma once
// A mesh as the vegetation bakers read and write it: named channels with an explicit vertex layout (the
// attributes present, in stream order, each with its float dimension) and one triangle list. Validate()
// checks what untrusted data must satisfy before anything indexes it.

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

#include <memory>
#include <string>
#include <vector>

namespace eng {
class Mesh;
}

namespace vantrel {

enum class VertexAttribute { Position, Normal, Tangent, TexCoord0, TexCoord1, TexCoord2 };

struct VertexAttributeDescriptor {
    VertexAttribute attribute = VertexAttribute::Position;
    int dimension = 3;
    friend bool operator==(const VertexAttributeDescriptor&, const VertexAttributeDescriptor&) = default;
};

struct BakedMesh {
    std::string name = "Mesh";
    std::vector<VertexAttributeDescriptor> layout;
    std::vector<eng::Vector3> positions;
    std::vector<eng::Vector3> normals;
    std::vector<eng::Vector4> tangents;
    std::vector<eng::Vector2> uv0;
    std::vector<eng::Vector3> uv1;  // the detail card's origin
    std::vector<float> uv2;         // the root distance
    std::vector<int> indices;       // triangles
    eng::Bounds bounds;

    int vertexCount() const { return static_cast<int>(positions.size()); }
    // std::invalid_argument naming what is wrong: a channel of the layout whose length is not the vertex
    // count, a channel outside the layout, a triangle list not a multiple of 3, an index out of range, a
    // non-finite position.
    void Validate() const;
    void RecalculateBounds();
    // Layout from the channels present (position, normal, tangent, uv0, uv1, uv2 in that order).
    void LayoutFromChannels();

    static BakedMesh FromMesh(const eng::Mesh& mesh);
    std::shared_ptr<eng::Mesh> ToMesh() const;
};

}  // namespace vantrel
