/*
 * Reduces boxes, turned profiles, spheres and extruded outlines to single triangles. The shape
 * methods work out corners and an outward direction in the part's own space; Triangle then settles
 * the winding, applies the placement and stores three corners and one colour. Append copies stored
 * triangles straight in, so it repeats the mirror and size tests itself. The corner and colour
 * lists must grow together, because Build finds triangle t at corners 3t to 3t + 2.
 */
#include "content/MeshBuilder.h"

#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <utility>

namespace content {

using eng::Color;
using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Twice the signed area of o, a, b: positive for a left turn, negative for a right turn, zero on a
// straight line. With (0, 0), (1, 0) and (0, 1) it gives 1.
float Cross2(const Vector2& o, const Vector2& a, const Vector2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
    return Cross2(a, b, p) >= 0.0f && Cross2(b, c, p) >= 0.0f && Cross2(c, a, p) >= 0.0f;
}

}  // namespace

Matrix4x4 At(const Vector3& position, const Vector3& eulerDegrees, const Vector3& scale) {
    return Matrix4x4::TRS(position, Quaternion::Euler(eulerDegrees), scale);
}

// --- MeshBuilder ---

void MeshBuilder::Triangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& color,
                           const Vector3& outward, const Matrix4x4& at) {
    Vector3 p0 = a, p1 = b, p2 = c;
    // Winding is judged before placement, while `outward` and the corners share one space. A cross
    // product pointing against `outward` means the front faces inwards; a zero `outward` keeps the
    // order given.
    if (outward.sqrMagnitude() > 0.0f && Vector3::Dot(Vector3::Cross(b - a, c - a), outward) < 0.0f) {
        std::swap(p1, p2);
    }
    Vector3 q0 = at.MultiplyPoint3x4(p0), q1 = at.MultiplyPoint3x4(p1), q2 = at.MultiplyPoint3x4(p2);
    // A mirroring placement, such as a scale of (-1, 1, 1), reverses the winding, so it is swapped
    // back.
    if (at.determinant() < 0.0f) std::swap(q1, q2);
    // Anything too small to give a face normal is too small to see.
    if (Vector3::Cross(q1 - q0, q2 - q0).magnitude() < 1e-8f) return;
    corners_.push_back(q0);
    corners_.push_back(q1);
    corners_.push_back(q2);
    colors_.push_back(color);
}

void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                       const Color& color, const Vector3& outward, const Matrix4x4& at) {
    // Both halves share the diagonal a-c, which must lie inside the quad. Lathe relies on Triangle
    // dropping the half that has no area where a profile meets the axis.
    Triangle(a, b, c, color, outward, at);
    Triangle(a, c, d, color, outward, at);
}

void MeshBuilder::Box(const Vector3& size, const Color& color, const Matrix4x4& at) {
    Box(size, color, color, color, at);
}

void MeshBuilder::Lathe(std::span<const LathePoint> profile, int segments, const Matrix4x4& at) {
    segments = std::max(segments, 3);
    auto point = [](float r, float y, float angle) {
        return Vector3(r * std::sin(angle), y, r * std::cos(angle));
    };
    for (std::size_t j = 0; j + 1 < profile.size(); ++j) {
        const LathePoint& p0 = profile[j];
        const LathePoint& p1 = profile[j + 1];
        // A stretch running along the axis sweeps out no surface.
        if (p0.radius <= 0.0f && p1.radius <= 0.0f) continue;
        const float dr = p1.radius - p0.radius;
        const float dy = p1.y - p0.y;
        for (int i = 0; i < segments; ++i) {
            const float a0 = kTwoPi * static_cast<float>(i) / static_cast<float>(segments);
            const float a1 = kTwoPi * static_cast<float>(i + 1) / static_cast<float>(segments);
            // Each facet is flat, so its direction is taken halfway between its two edges. A
            // profile going straight up (dr 0, dy positive) faces away from the axis; one going
            // straight out (dy 0, dr positive) faces down, as a bottom cap should.
            const float am = 0.5f * (a0 + a1);
            // The profile's right-hand normal, turned to this segment.
            const Vector3 outward(std::sin(am) * dy, -dr, std::cos(am) * dy);
            Quad(point(p0.radius, p0.y, a0), point(p0.radius, p0.y, a1), point(p1.radius, p1.y, a1),
                 point(p1.radius, p1.y, a0), p0.color, outward, at);
        }
    }
}

void MeshBuilder::Frustum(float bottomRadius, float topRadius, float height, int segments, const Color& color,
                          const Matrix4x4& at) {
    const float h = height * 0.5f;
    // Out along the bottom, up the side, back in along the top. With a top radius of 0 the last
    // stretch lies on the axis and Lathe skips it.
    const LathePoint profile[] = {
        {0, -h, color}, {bottomRadius, -h, color}, {topRadius, h, color}, {0, h, color}};
    Lathe(profile, segments, at);
}

void MeshBuilder::Tube(float innerRadius, float outerRadius, float height, int segments, const Color& color,
                       const Matrix4x4& at) {
    const float h = height * 0.5f;
    // The first point is repeated at the end because Lathe does not join the last point to the
    // first. On the way down the inner wall dy is negative, which turns that wall towards the
    // axis.
    const LathePoint profile[] = {{innerRadius, -h, color},
                                  {outerRadius, -h, color},
                                  {outerRadius, h, color},
                                  {innerRadius, h, color},
                                  {innerRadius, -h, color}};
    Lathe(profile, segments, at);
}

void MeshBuilder::Icosphere(float radius, int subdivisions, const Color& color, const Matrix4x4& at) {
    const IcosphereData d = UnitIcosphere(subdivisions);
    for (const auto& f : d.faces) {
        const Vector3 a = d.points[static_cast<std::size_t>(f[0])] * radius;
        const Vector3 b = d.points[static_cast<std::size_t>(f[1])] * radius;
        const Vector3 c = d.points[static_cast<std::size_t>(f[2])] * radius;
        // The sphere is centred on the origin, so the sum of a face's corners points out through
        // its middle.
        Triangle(a, b, c, color, a + b + c, at);
    }
}

void MeshBuilder::Prism(std::span<const Vector2> outline, float height, const Color& sides, const Color& top,
                        const Color& bottom, const Matrix4x4& at) {
    if (outline.size() < 3) return;
    const float area = SignedArea(outline);
    // Each triangle serves both caps; the opposite outward vectors make Triangle wind the two
    // copies in opposite ways.
    for (const auto& t : Triangulate(outline)) {
        const Vector2& a = outline[static_cast<std::size_t>(t[0])];
        const Vector2& b = outline[static_cast<std::size_t>(t[1])];
        const Vector2& c = outline[static_cast<std::size_t>(t[2])];
        Triangle({a.x, height, a.y}, {b.x, height, b.y}, {c.x, height, c.y}, top, {0, 1, 0}, at);
        Triangle({a.x, 0, a.y}, {b.x, 0, b.y}, {c.x, 0, c.y}, bottom, {0, -1, 0}, at);
    }
    // On a counter-clockwise outline the outside lies to the right of each edge: an edge along +x,
    // d = (1, 0), gets the outward vector (0, 0, -1). The sign flips this for a clockwise outline.
    const float sign = area >= 0.0f ? 1.0f : -1.0f;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % outline.size()];
        const Vector2 d = b - a;
        const Vector3 outward(sign * d.y, 0.0f, -sign * d.x);
        Quad({a.x, 0, a.y}, {b.x, 0, b.y}, {b.x, height, b.y}, {a.x, height, a.y}, sides, outward, at);
    }
}

void MeshBuilder::Append(const MeshBuilder& other, const Matrix4x4& at) {
    // Stored triangles are already wound, so only a mirroring placement calls for a swap.
    const bool mirrored = at.determinant() < 0.0f;
    for (std::size_t t = 0; t < other.colors_.size(); ++t) {
        Vector3 q0 = at.MultiplyPoint3x4(other.corners_[t * 3]);
        Vector3 q1 = at.MultiplyPoint3x4(other.corners_[t * 3 + 1]);
        Vector3 q2 = at.MultiplyPoint3x4(other.corners_[t * 3 + 2]);
        if (mirrored) std::swap(q1, q2);
        // The new placement may shrink a triangle until it no longer yields a usable normal.
        if (Vector3::Cross(q1 - q0, q2 - q0).magnitude() < 1e-8f) continue;
        corners_.push_back(q0);
        corners_.push_back(q1);
        corners_.push_back(q2);
        colors_.push_back(other.colors_[t]);
    }
}

std::shared_ptr<eng::Mesh> MeshBuilder::Build(std::string name) const {
    auto mesh = std::make_shared<eng::Mesh>(std::move(name));
    const std::size_t n = corners_.size();
    std::vector<Vector3> normals(n);
    std::vector<Color> colors(n);
    std::vector<int> indices(n);
    for (std::size_t t = 0; t < colors_.size(); ++t) {
        const Vector3& a = corners_[t * 3];
        const Vector3 cross = Vector3::Cross(corners_[t * 3 + 1] - a, corners_[t * 3 + 2] - a);
        // The length is not zero here: Triangle and Append keep out cross products shorter than
        // 1e-8.
        const Vector3 normal = cross / cross.magnitude();
        Color linear = colors_[t].linear();
        // Vertices are opaque whatever alpha the part's colour had.
        linear.a = 1.0f;
        for (std::size_t k = 0; k < 3; ++k) {
            normals[t * 3 + k] = normal;
            colors[t * 3 + k] = linear;
        }
    }
    // No vertex is shared, so the indices simply count up in storage order.
    std::iota(indices.begin(), indices.end(), 0);
    mesh->SetVertices(corners_);
    mesh->SetNormals(normals);
    mesh->SetColors(colors);
    // 21845 triangles make 65535 vertices and stay at the default format; one more makes 65538 and
    // needs 32 bits.
    if (n > 0xFFFF) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetTriangles(indices, 0);
    return mesh;
}

// --- 2D polygons in (x, z) ---

float MeshBuilder::SignedArea(std::span<const Vector2> poly) {
    // Shoelace sum over the edges, the last point joined to the first. The unit square (0, 0), (1,
    // 0), (1, 1), (0, 1) adds 0 + 1 + 1 + 0, halved to 1; walked the other way it gives -1.
    // Doubles limit the rounding when large products cancel.
    double sum = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vector2& a = poly[i];
        const Vector2& b = poly[(i + 1) % poly.size()];
        sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(sum * 0.5);
}

// Ear clipping. Triangles are index triples into `poly`, counter-clockwise in (x, z) whatever the outline's
// winding. A self-crossing outline leaves the part that has no ear untriangulated instead of looping.
std::vector<std::array<int, 3>> MeshBuilder::Triangulate(std::span<const Vector2> poly) {
    std::vector<std::array<int, 3>> result;
    if (poly.size() < 3) return result;
    // `ring` holds the indices of the points not yet cut off. Reversing it for a clockwise outline
    // makes a positive turn mean a convex corner below, while the indices still refer to the
    // caller's order.
    std::vector<int> ring(poly.size());
    std::iota(ring.begin(), ring.end(), 0);
    if (SignedArea(poly) < 0.0f) std::reverse(ring.begin(), ring.end());
    constexpr float kFlat = 1e-9f;
    // Each pass removes one point or returns, so the loop ends. The unit square first gives up the
    // ear {3, 0, 1}, leaving 1, 2, 3 as the last triangle.
    while (ring.size() > 3) {
        bool clipped = false;
        const std::size_t m = ring.size();
        for (std::size_t i = 0; i < m && !clipped; ++i) {
            const int ia = ring[(i + m - 1) % m];
            const int ib = ring[i];
            const int ic = ring[(i + 1) % m];
            const Vector2& a = poly[static_cast<std::size_t>(ia)];
            const Vector2& b = poly[static_cast<std::size_t>(ib)];
            const Vector2& c = poly[static_cast<std::size_t>(ic)];
            const float turn = Cross2(a, b, c);
            // Dropping a point yields no triangle, so the result can hold fewer than the point
            // count minus 2.
            if (std::fabs(turn) <= kFlat) {
                // A point on a straight run (or a spike) adds no area: drop it.
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                clipped = true;
                break;
            }
            if (turn < 0.0f) continue;  // reflex corner
            bool blocked = false;
            for (int other : ring) {
                if (other == ia || other == ib || other == ic) continue;
                const Vector2& p = poly[static_cast<std::size_t>(other)];
                // A point on the same spot as an ear's corner is ignored, so an outline that
                // passes one place twice is not blocked by its own repeated corner.
                if ((p - a).sqrMagnitude() < 1e-12f || (p - b).sqrMagnitude() < 1e-12f ||
                    (p - c).sqrMagnitude() < 1e-12f) {
                    continue;
                }
                if (InTriangle(p, a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (blocked) continue;
            result.push_back({ia, ib, ic});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
            clipped = true;
        }
        if (!clipped) return result;
    }
    // The last three points can have become flat too, and then add nothing.
    if (Cross2(poly[static_cast<std::size_t>(ring[0])], poly[static_cast<std::size_t>(ring[1])],
               poly[static_cast<std::size_t>(ring[2])]) > kFlat) {
        result.push_back({ring[0], ring[1], ring[2]});
    }
    return result;
}

// The outline moved inwards by `distance` along each corner's bisector (mitre capped so sharp corners do
// not shoot off). `poly` must be counter-clockwise.
std::vector<Vector2> MeshBuilder::Inset(std::span<const Vector2> poly, float distance) {
    const std::size_t n = poly.size();
    std::vector<Vector2> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2& prev = poly[(i + n - 1) % n];
        const Vector2& cur = poly[i];
        const Vector2& next = poly[(i + 1) % n];
        const Vector2 d0 = (cur - prev).normalized();
        const Vector2 d1 = (next - cur).normalized();
        const Vector2 n0(-d0.y, d0.x);  // inward for a counter-clockwise outline
        const Vector2 n1(-d1.y, d1.x);
        Vector2 bisector = (n0 + n1).normalized();
        // Where the outline doubles back the two normals cancel and leave no bisector, so the
        // first edge's normal stands in.
        if (bisector.sqrMagnitude() < 0.5f) bisector = n0;
        // Dividing by this cosine shifts both edges by the full distance: at a square corner it is
        // 0.707, so a distance of 1 moves the corner 1.414 along the bisector.
        const float cosHalf = std::max(Vector2::Dot(bisector, n0), 0.4f);
        out[i] = cur + bisector * (distance / cosHalf);
    }
    return out;
}

// --- icosphere ---

IcosphereData MeshBuilder::UnitIcosphere(int subdivisions) {
    subdivisions = std::clamp(subdivisions, 0, 4);
    // The golden ratio, which makes the twelve points below the corners of a regular icosahedron
    // before they are scaled to length 1.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    IcosphereData d;
    d.points = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vector3& p : d.points) p.Normalize();
    d.faces = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
               {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
               {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each pass splits every face in four: 20, 80, 320, 1280, then 5120 faces.
    for (int s = 0; s < subdivisions; ++s) {
        // Keyed by an edge's two corners, smaller index first, so both faces along the edge get
        // the same midpoint. A caller that displaces a point thus moves every face around it and
        // opens no gap.
        std::map<std::pair<int, int>, int> midpoints;
        auto mid = [&](int a, int b) {
            const std::pair<int, int> key(std::min(a, b), std::max(a, b));
            const auto found = midpoints.find(key);
            if (found != midpoints.end()) return found->second;
            const Vector3 p =
                ((d.points[static_cast<std::size_t>(a)] + d.points[static_cast<std::size_t>(b)]) * 0.5f)
                    .normalized();
            d.points.push_back(p);
            const int index = static_cast<int>(d.points.size()) - 1;
            midpoints.emplace(key, index);
            return index;
        };
        std::vector<std::array<int, 3>> next;
        next.reserve(d.faces.size() * 4);
        for (const auto& f : d.faces) {
            const int ab = mid(f[0], f[1]);
            const int bc = mid(f[1], f[2]);
            const int ca = mid(f[2], f[0]);
            // Three corner pieces and the middle one, each keeping the parent's winding.
            next.push_back({f[0], ab, ca});
            next.push_back({f[1], bc, ab});
            next.push_back({f[2], ca, bc});
            next.push_back({ab, bc, ca});
        }
        d.faces = std::move(next);
    }
    return d;
}

// A box with its own colours for the sides, the top and the bottom.
void MeshBuilder::Box(const Vector3& size, const Color& sides, const Color& top, const Color& bottom,
                      const Matrix4x4& at) {
    const Vector3 h = size * 0.5f;
    const float x = h.x, y = h.y, z = h.z;
    // The corners only need to run round each face in order; the outward vector decides the
    // winding.
    Quad({x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z}, sides, {1, 0, 0}, at);
    Quad({-x, -y, -z}, {-x, y, -z}, {-x, y, z}, {-x, -y, z}, sides, {-1, 0, 0}, at);
    Quad({-x, y, -z}, {x, y, -z}, {x, y, z}, {-x, y, z}, top, {0, 1, 0}, at);
    Quad({-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}, bottom, {0, -1, 0}, at);
    Quad({-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, sides, {0, 0, 1}, at);
    Quad({-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, sides, {0, 0, -1}, at);
}

// A solid column along Y with separate side and cap colours.
void MeshBuilder::Column(float radius, float height, int segments, const Color& sides, const Color& caps,
                         const Matrix4x4& at) {
    const float h = height * 0.5f;
    // A band takes the colour of the point it starts from, so the second point paints the side,
    // the first and third paint the caps, and the last colour goes unread.
    const LathePoint profile[] = {{0, -h, caps}, {radius, -h, sides}, {radius, h, caps}, {0, h, caps}};
    Lathe(profile, segments, at);
}

// A flat rectangle on a face, lifted a little off it so it does not fight the face underneath.
void MeshBuilder::Decal(const Vector3& center, const Vector3& halfU, const Vector3& halfV,
                        const Vector3& normal, const Color& color, const Matrix4x4& at) {
    // The lift is measured before `at` applies, so a scaling placement scales the gap too. It
    // assumes a normal of length 1.
    const Vector3 c = center + normal * 0.012f;
    Quad(c - halfU - halfV, c + halfU - halfV, c + halfU + halfV, c - halfU + halfV, color, normal, at);
}

}  // namespace content
