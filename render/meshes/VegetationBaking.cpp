/*
 * Measures how far mesh vertices lie from a root point along triangle edges, stores that distance
 * as an extra channel, and builds one large mesh that repeats a small card for each sampled
 * surface point. MeshGraph must run ComputeDistancesFromSource before its distances are read;
 * RootDistanceMesh then writes the normalised values into uv2 and can pass them on to another mesh
 * by nearest vertex. DetailMeshGenerator samples points in world space, brings them back to mesh
 * space and hands them to DetailMesh::Generate, which looks up root distances through
 * RootDistanceMesh when asked to.
 */
#include "render/meshes/VegetationBaking.h"

#include "engine/core/Log.h"
#include "engine/math/Random.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vantrel {

namespace {
constexpr float kWeldDistance = 1e-4f;
// Marks a vertex that no path has reached yet. It is an ordinary finite float, so it compares and
// sorts behind real distances without special handling.
constexpr float kUnreached = std::numeric_limits<float>::max();

// Linear scan on squared distances, which order the same as real ones and save the square root.
// The strict comparison keeps the lowest index when two positions are equally near.
int Nearest(std::span<const eng::Vector3> positions, const eng::Vector3& p) {
    if (positions.empty()) throw std::invalid_argument("The mesh has no vertices.");
    int best = 0;
    float bestD = (positions[0] - p).sqrMagnitude();
    for (std::size_t i = 1; i < positions.size(); ++i) {
        const float d = (positions[i] - p).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}
}  // namespace

// ---- MeshGraph ----

MeshGraph MeshGraph::Create(const BakedMesh& mesh) {
    // Build uses mesh.indices as subscripts without range checks of its own, so the mesh is
    // validated first.
    mesh.Validate();
    MeshGraph graph;
    graph.mesh = mesh;
    graph.Build();
    return graph;
}

void MeshGraph::Build() {
    vertices.clear();
    // 1.-2. The distinct indices of the triangle list, in first-seen order.
    std::vector<int> owner(mesh.positions.size(), -1);
    // Going through the triangle list means that a vertex no triangle uses never enters the graph;
    // its owner stays -1 and is not read later.
    std::vector<int> distinct;
    std::vector<bool> seen(mesh.positions.size(), false);
    for (int i : mesh.indices) {
        if (!seen[static_cast<std::size_t>(i)]) {
            seen[static_cast<std::size_t>(i)] = true;
            distinct.push_back(i);
        }
    }
    // 3. Weld vertices closer than 1e-4.
    for (int i : distinct) {
        const eng::Vector3& p = mesh.positions[static_cast<std::size_t>(i)];
        int found = -1;
        for (std::size_t v = 0; v < vertices.size(); ++v) {
            // A position is compared with the first one that opened the vertex, not with later
            // members, so welding does not chain. With points at 0, 0.00008 and 0.00016 on a line,
            // the second joins the first, but the third is 0.00016 away and opens its own vertex.
            if ((vertices[v].position - p).magnitude() < kWeldDistance) {
                found = static_cast<int>(v);
                break;
            }
        }
        if (found < 0) {
            vertices.push_back({});
            vertices.back().position = p;
            found = static_cast<int>(vertices.size()) - 1;
        }
        // Keeps the original mesh indices behind each welded vertex, so that results can be spread
        // back to all of them.
        vertices[static_cast<std::size_t>(found)].indices.push_back(i);
        owner[static_cast<std::size_t>(i)] = found;
    }
    // 4. Link the corners of every triangle.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        // Neighbours store raw pointers into vertices, so linking has to wait until welding has
        // added the last vertex; growing the container afterwards could leave those pointers
        // dangling.
        const int g[3] = {owner[static_cast<std::size_t>(mesh.indices[t])],
                          owner[static_cast<std::size_t>(mesh.indices[t + 1])],
                          owner[static_cast<std::size_t>(mesh.indices[t + 2])]};
        for (int a = 0; a < 3; ++a) {
            for (int b = 0; b < 3; ++b) {
                // Two corners may have been welded into one vertex; skipping them keeps a vertex
                // from becoming its own neighbour.
                if (a == b || g[a] == g[b]) continue;
                Vertex& from = vertices[static_cast<std::size_t>(g[a])];
                Vertex* to = &vertices[static_cast<std::size_t>(g[b])];
                const bool linked = std::any_of(from.neighbours.begin(), from.neighbours.end(),
                                                [&](const Neighbour& n) { return n.vertex == to; });
                // The two loops visit each corner pair in both orders, so links run both ways. An
                // edge shared by two triangles is met again and must not be added twice.
                if (!linked) from.neighbours.push_back({to, (from.position - to->position).magnitude()});
            }
        }
    }
}

// The result indexes the welded vertices, not mesh.positions. An empty graph ends in the
// std::invalid_argument from Nearest.
int MeshGraph::GetClosestVertexIndex(const eng::Vector3& localPosition) const {
    std::vector<eng::Vector3> positions;
    positions.reserve(vertices.size());
    for (const Vertex& v : vertices) positions.push_back(v.position);
    return Nearest(positions, localPosition);
}

// Dijkstra's algorithm with a plain list in place of a heap: each round scans all open vertices,
// so the time grows at least with the square of the vertex count. The source position snaps to its
// closest vertex, and the gap between the two is not counted.
void MeshGraph::ComputeDistancesFromSource(const eng::Vector3& sourcePosition) {
    // 1. Everything open, the source at 0.
    const int s = GetClosestVertexIndex(sourcePosition);
    std::vector<Vertex*> open;
    for (Vertex& v : vertices) {
        v.distanceFromSource = kUnreached;
        open.push_back(&v);
    }
    vertices[static_cast<std::size_t>(s)].distanceFromSource = 0.0f;
    // 2. Take the nearest open vertex (the later one on ties) and relax its neighbours.
    while (!open.empty()) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < open.size(); ++i)
            if (open[i]->distanceFromSource <= open[best]->distanceFromSource) best = i;
        Vertex* u = open[best];
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(best));
        // If even the nearest open vertex is unreached, so are all the others, and the remaining
        // rounds just empty the list.
        if (u->distanceFromSource == kUnreached) continue;
        for (const Neighbour& n : u->neighbours) {
            // A vertex that has left the open list already has its final distance.
            if (std::find(open.begin(), open.end(), n.vertex) == open.end()) continue;
            const float d = u->distanceFromSource + n.distance;
            if (d < n.vertex->distanceFromSource) n.vertex->distanceFromSource = d;
        }
    }
    // 3.-4. Normalise by the largest finite distance; unreached vertices get 1.
    float maxFinite = 0.0f;
    bool unreached = false;
    for (const Vertex& v : vertices) {
        if (v.distanceFromSource > kUnreached / 1000.0f) {
            unreached = true;
        } else {
            maxFinite = std::max(maxFinite, v.distanceFromSource);
        }
    }
    if (unreached)
        eng::Log::Warning("Some vertices have infinite distance from source, is the mesh connected?");
    for (Vertex& v : vertices) {
        if (v.distanceFromSource > kUnreached / 1000.0f) {
            v.distanceFromSourceNormalized = 1.0f;
        } else {
            // Distances 0, 2 and 4 become 0, 0.5 and 1. If the source is the only vertex reached,
            // or all reached ones are at 0, the largest distance is 0 and the division is avoided.
            v.distanceFromSourceNormalized = maxFinite > 0.0f ? v.distanceFromSource / maxFinite : 0.0f;
        }
    }
}

// One value per original mesh vertex: welded duplicates get the same distance, and vertices
// outside all triangles keep 0. Unreached vertices return the huge marker value, unlike in the
// normalised variant, where they are 1.
std::vector<float> MeshGraph::GetDistancesFromSource() const {
    std::vector<float> out(mesh.positions.size(), 0.0f);
    for (const Vertex& v : vertices)
        for (int i : v.indices) out[static_cast<std::size_t>(i)] = v.distanceFromSource;
    return out;
}

std::vector<float> MeshGraph::GetNormalizedDistancesFromSource() const {
    std::vector<float> out(mesh.positions.size(), 0.0f);
    for (const Vertex& v : vertices)
        for (int i : v.indices) out[static_cast<std::size_t>(i)] = v.distanceFromSourceNormalized;
    return out;
}

float MeshGraph::GetClosestVertexRootDistance(const eng::Vector3& localPosition) const {
    return static_cast<float>(GetClosestVertexIndex(localPosition));
}

// ---- RootDistanceMesh ----

std::vector<VertexAttributeDescriptor> RootDistanceMesh::DetailDescriptors() {
    // GetClosestRootDistances compares a mesh's layout with this list, so a change to its entries
    // or their order makes meshes generated earlier fail that check.
    return {{VertexAttribute::Position, 3},
            {VertexAttribute::Normal, 3},
            {VertexAttribute::Tangent, 4},
            {VertexAttribute::TexCoord0, 2},
            {VertexAttribute::TexCoord2, 1}};
}

BakedMesh RootDistanceMesh::Generate(const BakedMesh& mesh, std::span<const float> rootDistances) {
    mesh.Validate();
    // 1. One value per vertex.
    if (rootDistances.size() != mesh.positions.size())
        throw std::invalid_argument("rootDistances.Length must match mesh.vertexCount");
    const std::size_t n = mesh.positions.size();
    if (mesh.normals.size() != n || mesh.tangents.size() != n || mesh.uv0.size() != n)
        throw std::invalid_argument("mesh: normals, tangents and uv0 are needed for every vertex");
    // 2. The copy and its name.
    BakedMesh out = mesh;
    // The suffix is added only once, so generating again from a mesh already named "Fern (Root
    // Distances)" leaves the name as it is.
    static const std::string kSuffix = " (Root Distances)";
    if (!(out.name.size() >= kSuffix.size() &&
          out.name.compare(out.name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0))
        out.name += kSuffix;
    // 3. The layout with the root distance.
    out.layout = DetailDescriptors();
    // The new layout has no TexCoord1, so data copied from the input mesh is dropped.
    out.uv1.clear();
    out.uv2.assign(rootDistances.begin(), rootDistances.end());
    out.RecalculateBounds();
    return out;
}

BakedMesh RootDistanceMesh::GenerateFromMeshGraph(const BakedMesh& baseMesh,
                                                  const eng::Vector3& localRootPosition) {
    MeshGraph graph = MeshGraph::Create(baseMesh);
    graph.ComputeDistancesFromSource(localRootPosition);
    // The graph works on a copy of baseMesh and returns one value per original position, so the
    // length check in Generate holds.
    return Generate(baseMesh, graph.GetNormalizedDistancesFromSource());
}

std::vector<float> RootDistanceMesh::GetClosestRootDistances(const BakedMesh& rootDistanceMesh,
                                                             std::span<const eng::Vector3> localPositions) {
    // Only meshes with exactly the layout written by Generate are accepted, since uv2 is read
    // below by vertex index.
    if (rootDistanceMesh.layout != DetailDescriptors())
        throw std::invalid_argument(
            "rootDistanceMesh: Mesh does not have the expected vertex attribute format");
    rootDistanceMesh.Validate();
    std::vector<float> out;
    out.reserve(localPositions.size());
    for (const eng::Vector3& p : localPositions)
        out.push_back(rootDistanceMesh.uv2[static_cast<std::size_t>(Nearest(rootDistanceMesh.positions, p))]);
    return out;
}

BakedMesh RootDistanceMesh::GenerateFromRootDistanceMesh(const BakedMesh& rootDistanceMesh,
                                                         const BakedMesh& targetMesh) {
    // Each target vertex takes the value of the single nearest source vertex, without
    // interpolation. Both meshes must share one local space for the distances to mean anything.
    return Generate(targetMesh, GetClosestRootDistances(rootDistanceMesh, targetMesh.positions));
}

// ---- DetailMesh ----

std::vector<VertexAttributeDescriptor> DetailMesh::DetailDescriptors() {
    return {{VertexAttribute::Position, 3},
            {VertexAttribute::Normal, 3},
            {VertexAttribute::Tangent, 4},
            {VertexAttribute::TexCoord0, 2},
            {VertexAttribute::TexCoord1, 3}};
}

std::vector<VertexAttributeDescriptor> DetailMesh::DetailDescriptorsRootDistance() {
    auto d = DetailDescriptors();
    d.push_back({VertexAttribute::TexCoord2, 1});
    return d;
}

// A non-empty rootLookup must match points in length and order, because roots[j] is read for
// points[j]. With useRootDistance, sourceMesh must have the root distance layout, or the lookup
// throws.
BakedMesh DetailMesh::Generate(std::span<const Point> points, const BakedMesh& sourceMesh,
                               const BakedMesh& detailMesh, const eng::Vector3& scale, bool usePointNormals,
                               bool useRootDistance, std::span<const Point> rootLookup) {
    detailMesh.Validate();
    const std::size_t dn = detailMesh.positions.size();
    // 1. The result's name.
    BakedMesh out;
    out.name = sourceMesh.name + " (Detail)";
    out.layout = useRootDistance ? DetailDescriptorsRootDistance() : DetailDescriptors();
    // Root distances are looked up with points in the source mesh's own space.
    std::vector<float> roots;
    if (useRootDistance) {
        std::vector<eng::Vector3> lookup;
        for (const Point& p : (rootLookup.empty() ? points : rootLookup)) lookup.push_back(p.position);
        roots = RootDistanceMesh::GetClosestRootDistances(sourceMesh, lookup);
    }
    // 2.-4. One scaled copy of the card per point, at the origin, carrying the point.
    for (std::size_t j = 0; j < points.size(); ++j) {
        // Shifts the card's indices to this copy's vertices. For a card of 4 vertices, the third
        // point has base 8, so card index 1 becomes 9.
        const int base = static_cast<int>(out.positions.size());
        for (std::size_t k = 0; k < dn; ++k) {
            out.positions.push_back(eng::Vector3::Scale(detailMesh.positions[k], scale));
            const eng::Vector3 n =
                detailMesh.normals.size() == dn ? detailMesh.normals[k] : eng::Vector3::up();
            out.normals.push_back(usePointNormals ? points[j].normal : n);
            out.tangents.push_back(detailMesh.tangents.size() == dn ? detailMesh.tangents[k]
                                                                    : eng::Vector4(1, 0, 0, 1));
            out.uv0.push_back(detailMesh.uv0.size() == dn ? detailMesh.uv0[k] : eng::Vector2(0, 0));
            // The position holds just the scaled card corner; the point is repeated on every
            // vertex of the copy, so whatever draws the mesh needs both to place the card.
            out.uv1.push_back(points[j].position);
            if (useRootDistance) out.uv2.push_back(roots[j]);
        }
        for (int i : detailMesh.indices) out.indices.push_back(base + i);
    }
    // 5. Bounds around the points, grown by half the card's diagonal.
    if (!points.empty()) {
        // The bounds start at the first point, so the origin is not pulled in when all points lie
        // far from it. They come from the points because the card corners alone sit around the
        // origin.
        out.bounds = eng::Bounds(points[0].position, eng::Vector3::zero());
        for (const Point& p : points) out.bounds.Encapsulate(p.position);
        BakedMesh card = detailMesh;
        card.RecalculateBounds();
        const float grow = card.bounds.size().magnitude() * 0.5f;
        out.bounds.extents += eng::Vector3(grow, grow, grow) * 0.5f;
    }
    return out;
}

// ---- DetailMeshGenerator ----

std::vector<Point> DetailMeshGenerator::GeneratePoints(const BakedMesh& source) {
    source.Validate();
    // Seeding comes before any draw, so the sampling starts from the same generator state for the
    // same seed.
    eng::Random::InitState(seed);
    const MeshPointVolume volume(source.positions, source.normals, source.indices, sourceLocalToWorld);
    // Draws more points than will be kept, so the thinning has enough to choose from. For an area
    // of 10, radius 1 and quality 1, the count is 10 / pi x 8 = 25.5, rounded up to 26.
    std::vector<Point> points = volume.RandomPointsOnSurface(
        PoissonDiskSampling3D::GetPointCountForSampling(volume.surfaceArea, radius, quality));
    Filters::SelectPointsWithNormalAlignment(points, eng::Vector3::up(), maxSlope);
    // Moving comes before thinning and the overlap test, so both judge the final positions.
    // Thinning first could let the offsets push neighbours closer than radius again.
    Processors::MovePointsAlongTheirNormal(points, distanceFromSurface.x, distanceFromSurface.y);
    // A radius that is not positive gives a count of 0 and thus no points; the check then skips
    // the thinning, which would throw for such a radius.
    if (!points.empty()) Filters::PoissonDiskSampling3DEuclidean(points, radius);
    Filters::DiscardPointsCollidingWithLayer(points, discardMask, discardColliderRadius);
    // Slope, spacing, offset and overlap were all handled in world space, so the way back to mesh
    // space has to come last.
    Point::TransformPoints(points, volume.worldToLocalMatrix);
    pointCount = static_cast<int>(points.size());
    return points;
}

BakedMesh DetailMeshGenerator::GenerateDetailMesh(const BakedMesh& source, const BakedMesh& detail) {
    if (source.positions.empty() || detail.positions.empty()) {
        eng::Log::Error(
            "Can not generate detail mesh. Make sure the detail and source mesh are set and that the "
            "assigned mesh "
            "filter contains a mesh.");
        return {};
    }
    // Mesh-space points (for the root lookup), and the same points in the holder's parent space.
    const std::vector<Point> local = GeneratePoints(source);
    const std::vector<Point> placed = Point::TransformPointsCopy(
        local, eng::Matrix4x4::TRS(sourceLocalPosition, sourceLocalRotation, sourceLocalScale));
    // The cards use the placed points, but root distances are looked up with the mesh-space ones,
    // because the source's vertices are in mesh space. Using the placed points there would find
    // the wrong vertices as soon as the holder is moved, rotated or scaled.
    return DetailMesh::Generate(placed, source, detail, scale, usePointNormals, sourceMeshHasRootDistance,
                                local);
}

}  // namespace vantrel
