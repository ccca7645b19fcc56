#pragma once
// Collects flat-shaded, vertex-coloured triangles from simple parts (boxes, turned profiles, prisms,
// icospheres) and turns them into a mesh; ProceduralMeshes assembles the default world's props with it.
// Each triangle owns its three vertices and its face normal, which gives the low-poly look. Colours given
// to the builder are sRGB; the mesh stores them linear.
//
// Axes: left-handed, Y up, +Z forward; front faces are wound clockwise seen from the front, as the engine
// expects. Callers never need to mind the winding: every part is turned to face outwards.

#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace content {

// A placement for a part inside a builder: scale, then rotate by Euler degrees, then move.
eng::Matrix4x4 At(const eng::Vector3& position, const eng::Vector3& eulerDegrees = eng::Vector3::zero(),
                  const eng::Vector3& scale = eng::Vector3::one());

// One point of a profile turned about the Y axis. `color` paints the band from this point to the next.
struct LathePoint {
    float radius = 0.0f;
    float y = 0.0f;
    eng::Color color;
};

// The unit icosphere's corners and faces, for callers that displace the corners before building.
struct IcosphereData {
    std::vector<eng::Vector3> points;  // on the unit sphere
    std::vector<std::array<int, 3>> faces;
};

class MeshBuilder {
public:
    // A triangle. When `outward` is not zero the triangle is turned so that its front faces along it (given
    // in the same local space as the corners). Triangles with (almost) no area are dropped. `at` places the
    // corners; a mirroring placement keeps the faces outward.
    void Triangle(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c,
                  const eng::Color& color, const eng::Vector3& outward = eng::Vector3::zero(),
                  const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // A quad a-b-c-d (corners in order round the edge) as two triangles; a quad whose two corners meet
    // becomes one triangle.
    void Quad(const eng::Vector3& a, const eng::Vector3& b, const eng::Vector3& c, const eng::Vector3& d,
              const eng::Color& color, const eng::Vector3& outward,
              const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // A flat rectangle on a face (centre, half extents along two edges, the face's normal), lifted a
    // hundredth of a unit off it so the two do not fight: windows, doors, signs.
    void Decal(const eng::Vector3& center, const eng::Vector3& halfU, const eng::Vector3& halfV,
               const eng::Vector3& normal, const eng::Color& color,
               const eng::Matrix4x4& at = eng::Matrix4x4::identity());

    // A box of the given full size, centred on the origin of `at`.
    void Box(const eng::Vector3& size, const eng::Color& color,
             const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // The same with its own colours for the four sides, the top and the bottom.
    void Box(const eng::Vector3& size, const eng::Color& sides, const eng::Color& top,
             const eng::Color& bottom, const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // The profile turned about Y in `segments` steps (at least 3; the first corner lies on +Z). Walk the
    // profile with the solid on the left (up the outside, down the inside); start or end at radius 0 to
    // close a cap.
    void Lathe(std::span<const LathePoint> profile, int segments,
               const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // A closed frustum along Y centred on the origin: a cylinder when the radii match, a cone when the top
    // radius is 0.
    void Frustum(float bottomRadius, float topRadius, float height, int segments, const eng::Color& color,
                 const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // A closed cylinder along Y centred on the origin, with its own colour for the two caps.
    void Column(float radius, float height, int segments, const eng::Color& sides, const eng::Color& caps,
                const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // A thick-walled open tube along Y centred on the origin (inner and outer walls, rims top and bottom).
    void Tube(float innerRadius, float outerRadius, float height, int segments, const eng::Color& color,
              const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // An icosphere centred on the origin; subdivisions 0 (20 faces) to 4.
    void Icosphere(float radius, int subdivisions, const eng::Color& color,
                   const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // The outline (x, z), convex or not, either winding, extruded from y = 0 to y = height and capped.
    void Prism(std::span<const eng::Vector2> outline, float height, const eng::Color& sides,
               const eng::Color& top, const eng::Color& bottom,
               const eng::Matrix4x4& at = eng::Matrix4x4::identity());
    // Every triangle of another builder, placed by `at`.
    void Append(const MeshBuilder& other, const eng::Matrix4x4& at = eng::Matrix4x4::identity());

    int triangleCount() const { return static_cast<int>(colors_.size()); }
    bool empty() const { return colors_.empty(); }

    // A new mesh: one triangle submesh, face normals, linear vertex colours, bounds; 32-bit indices when the
    // vertex count needs them.
    std::shared_ptr<eng::Mesh> Build(std::string name) const;

    // --- polygon and sphere helpers ---
    // Positive for a counter-clockwise outline in (x, z) (x to the right, z up the page).
    static float SignedArea(std::span<const eng::Vector2> outline);
    // Ear clipping of a simple outline: index triples, counter-clockwise in (x, z) whatever the outline's
    // winding. A self-crossing outline leaves the part that has no ear uncovered rather than failing.
    static std::vector<std::array<int, 3>> Triangulate(std::span<const eng::Vector2> outline);
    // A counter-clockwise outline moved inwards by `distance` along each corner's bisector (the mitre is
    // capped, so sharp corners move at most 2.5 × distance).
    static std::vector<eng::Vector2> Inset(std::span<const eng::Vector2> outline, float distance);
    // Subdivisions 0 to 4 (larger values are clamped).
    static IcosphereData UnitIcosphere(int subdivisions);

private:
    std::vector<eng::Vector3> corners_;  // three per triangle, already placed and wound
    std::vector<eng::Color> colors_;     // one per triangle, sRGB
};

}  // namespace content
