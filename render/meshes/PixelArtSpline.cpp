/*
 * Turns the splines of a container into one coloured line mesh. Rebuild first works out how many
 * points each spline gets and where its vertices start, then BuildLine fills each spline's own
 * range of the common buffers, and the result goes into the mesh filter's mesh. Enabling rebuilds
 * and subscribes to the global spline event, which leads to a full rebuild when a spline of this
 * container changes; RebuildIfChanged covers changes to the component's own settings. The colours
 * come from the engine's global random generator, so Rebuild saves and restores its state around
 * the drawing.
 */
#include "render/meshes/PixelArtSpline.h"

#include "engine/core/Reflection.h"
#include "engine/anim/Spline.h"
#include "engine/core/GameObject.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Random.h"

#include <cmath>
#include <limits>

namespace vantrel {

// Copies the settings only. The mesh, the remembered settings and the event subscription stay
// behind, so the copy subscribes with its own token when it is enabled.
PixelArtSpline::PixelArtSpline(const PixelArtSpline& o)
    : eng::Behaviour(o),
      splineContainer(o.splineContainer),
      meshTopology(o.meshTopology),
      pointsPerUnit(o.pointsPerUnit),
      smoothLine(o.smoothLine),
      showVertices(o.showVertices) {}

// Neighbouring segments share no vertices, which lets each have its own colour. Five points make
// four segments: 8 vertices as lines, 12 as triangles.
int PixelArtSpline::GetVertexAndIndexCount(const Settings& settings) {
    const int perSegment = settings.topology == LineMeshTopology::Lines ? 2 : 3;
    return perSegment * (settings.points - 1);
}

// A length of 2.3 at 4 points per unit gives 9.2, rounded up to 10. The minimum of 2 keeps
// BuildLine from dividing by zero, and the ceiling of ten million is applied before the cast
// because a float too large for an int has no defined conversion.
int PixelArtSpline::PointCount(float length, float perUnit) {
    const float points = std::ceil(length * perUnit);
    if (!(points >= 2.0f)) return 2;  // also NaN
    return points > 1e7f ? 10000000 : static_cast<int>(points);
}

template <class Index>
void PixelArtSpline::BuildLine(const eng::Spline& spline, std::span<VertexData> vertices,
                               std::span<Index> indices, const Settings& settings, int start, int seed) {
    const int p = settings.points;
    const bool lines = settings.topology == LineMeshTopology::Lines;
    const int n = GetVertexAndIndexCount(settings);
    // 1. Each spline of a mesh has its own colour sequence.
    eng::Random::InitState(seed);
    // 2. The first point and colour.
    eng::Vector3 position = spline.EvaluatePosition(0.0f);
    // With one colour per spline this draw colours the whole line; with one per segment it is
    // replaced at the first vertex.
    eng::Color color = eng::Random::ColorHSV();
    // 3. Parameter steps.
    const float step = 1.0f / static_cast<float>(p - 1);
    // k counts the points passed so far. For three points as lines, step is 0.5 and the vertices
    // sit at parameters 0, 0.5, 0.5, 1: the position is kept after a segment's end, so the next
    // segment starts exactly there. As triangles the sequence is 0, 0, 0.5, 0.5, 0.5, 1.
    int k = 0;
    // 4. Vertices: a segment's start may take a new colour, its end moves on to the next point.
    for (int v = 0; v < n; ++v) {
        const bool segmentStart = lines ? v % 2 == 0 : v % 3 == 0;
        const bool segmentEnd = lines ? v % 2 == 1 : v % 3 == 2;
        if (segmentStart && settings.randomVertexColorPerSegment) color = eng::Random::ColorHSV();
        if (segmentEnd) {
            ++k;
            position = spline.EvaluatePosition(static_cast<float>(k) * step);
        }
        vertices[static_cast<std::size_t>(start + v)] = VertexData{position, eng::Color32(color)};
    }
    // 5. The index buffer is the identity sequence.
    for (int v = 0; v < n; ++v) indices[static_cast<std::size_t>(start + v)] = static_cast<Index>(start + v);
}

// The template's body is in this source file, so other files can link only against the index types
// instantiated here.
template void PixelArtSpline::BuildLine<uint16_t>(const eng::Spline&, std::span<VertexData>,
                                                  std::span<uint16_t>, const Settings&, int, int);
template void PixelArtSpline::BuildLine<uint32_t>(const eng::Spline&, std::span<VertexData>,
                                                  std::span<uint32_t>, const Settings&, int, int);

// Points into the container itself, so the result is valid only as long as the container is; null
// means that there is no container.
const std::vector<std::shared_ptr<eng::Spline>>* PixelArtSpline::splines() const {
    const eng::SplineContainer* container = splineContainer.get();
    return container ? &container->splines : nullptr;
}

void PixelArtSpline::Rebuild() {
    // 1. The mesh filter's mesh, emptied.
    auto* filter = gameObject()->GetComponent<eng::MeshFilter>();
    _mesh = filter ? filter->sharedMesh : nullptr;
    if (!_mesh) return;
    // Emptied before the splines are looked at, so a missing container or an empty list leaves an
    // empty mesh and not the old line.
    _mesh->Clear();
    const auto* list = splines();
    if (!list) return;
    // 2. Points, settings and start offsets per spline.
    std::vector<Settings> settings;
    std::vector<int> starts;
    int total = 0;
    for (const auto& spline : *list) {
        Settings s;
        s.topology = meshTopology;
        s.points = PointCount(spline ? spline->GetLength() : 0.0f, pointsPerUnit);
        s.randomVertexColorPerSegment = !smoothLine;
        // An empty spline slot still gets an entry here and in starts, with no vertices, so that
        // index i means the same spline in all three lists.
        settings.push_back(s);
        starts.push_back(total);
        total += spline ? GetVertexAndIndexCount(s) : 0;
    }
    if (total == 0) return;
    // 3. 16-bit indices while they fit.
    const bool wide = total > 65534;
    std::vector<VertexData> vertices(static_cast<std::size_t>(total));
    std::vector<uint16_t> narrow(wide ? 0 : static_cast<std::size_t>(total));
    std::vector<uint32_t> broad(wide ? static_cast<std::size_t>(total) : 0);
    // 4. Each spline's lines (their colour draws leave the game's own random sequence as it was).
    const eng::Random::State saved = eng::Random::GetState();
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (!(*list)[i]) continue;
        // The seed depends on the mesh and the start offset, so a rebuild with unchanged point
        // counts repeats the same colours. Each existing spline takes at least two vertices, so no
        // two share an offset. The products are unsigned because they are meant to wrap, which
        // signed ints may not do.
        const int seed = static_cast<int>(static_cast<uint32_t>(_mesh->GetInstanceID()) * 2654435761u ^
                                          static_cast<uint32_t>(starts[i]) * 40503u);
        if (wide) {
            BuildLine<uint32_t>(*(*list)[i], vertices, broad, settings[i], starts[i], seed);
        } else {
            BuildLine<uint16_t>(*(*list)[i], vertices, narrow, settings[i], starts[i], seed);
        }
    }
    eng::Random::SetState(saved);
    // 5. Into the mesh: one sub-mesh over every index, then its bounds.
    std::vector<eng::Vector3> positions(vertices.size());
    std::vector<eng::Color> colors(vertices.size());
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        positions[v] = vertices[v].position;
        colors[v] = vertices[v].color;
    }
    _mesh->SetIndexFormat(wide ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
    _mesh->SetVertices(positions);
    _mesh->SetColors(colors);
    std::vector<int> indices(vertices.size());
    for (std::size_t v = 0; v < indices.size(); ++v)
        indices[v] = wide ? static_cast<int>(broad[v]) : narrow[v];
    _mesh->SetIndices(
        indices,
        meshTopology == LineMeshTopology::Lines ? eng::MeshTopology::Lines : eng::MeshTopology::Triangles, 0,
        false);
    _mesh->RecalculateBounds();
}

void PixelArtSpline::RebuildIfChanged() {
    const eng::SplineContainer* container = splineContainer.get();
    const int containerId = container ? container->GetInstanceID() : 0;
    // The first call only records the settings, so the comparison below finds no difference and
    // nothing is rebuilt; the first mesh comes from OnEnable.
    if (!_lastSettingsAvailable) {
        _lastMeshTopology = meshTopology;
        _lastSplineContainerInstanceID = containerId;
        _lastPointsPerUnit = pointsPerUnit;
        _lastSmoothLine = smoothLine;
        _lastSettingsAvailable = true;
    }
    const bool changed =
        _lastMeshTopology != meshTopology || _lastSplineContainerInstanceID != containerId ||
        _lastSmoothLine != smoothLine ||
        std::fabs(_lastPointsPerUnit - pointsPerUnit) > std::numeric_limits<float>::denorm_min();
    if (changed) Rebuild();
    _lastMeshTopology = meshTopology;
    _lastSplineContainerInstanceID = containerId;
    _lastPointsPerUnit = pointsPerUnit;
    _lastSmoothLine = smoothLine;
}

bool PixelArtSpline::ValidateNotTooManyGizmos() const {
    return !_mesh || !showVertices || _mesh->vertexCount() < GizmoCap;
}

// The event is raised for splines in general, so those of other containers are filtered out. Which
// knot changed and how does not matter, since the whole mesh is made anew.
void PixelArtSpline::OnSplineChanged(eng::Spline* spline, int, eng::SplineModification) {
    const eng::SplineContainer* container = splineContainer.get();
    if (container && container->Contains(spline)) Rebuild();
}

void PixelArtSpline::OnEnable() {
    // The flag prevents a second subscription, which would overwrite the token needed to remove
    // the first. The handler captures this object, so it must not stay registered after the object
    // is gone.
    if (!subscribed_) {
        subscription_ = eng::Spline::Changed +=
            [this](eng::Spline* s, int k, eng::SplineModification m) { OnSplineChanged(s, k, m); };
        subscribed_ = true;
    }
    // A scene built in code stores no mesh: make it now.
    Rebuild();
}

void PixelArtSpline::OnDisable() {
    if (subscribed_) eng::Spline::Changed -= subscription_;
    subscribed_ = false;
}

void PixelArtSpline::Fields(eng::FieldVisitor& v) {
    v.Field("splineContainer", splineContainer);
    v.Field("meshTopology", meshTopology);
    v.Field("pointsPerUnit", pointsPerUnit);
    v.Field("smoothLine", smoothLine);
    v.Field("showVertices", showVertices);
}

}  // namespace vantrel
