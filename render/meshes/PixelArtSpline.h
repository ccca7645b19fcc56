#pragma once
// PixelArtSpline: one line mesh from every spline of the object's spline container, for the line shader.
// Points are spaced along each spline at `pointsPerUnit`; each pair of neighbouring points becomes a line
// segment (two vertices) or a thin triangle (two vertices on the first point, one on the second), with a
// random colour per segment or one per spline. The mesh is the object's mesh filter's, rewritten in place on
// enable and whenever one of its splines changes.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace eng {
class Mesh;
class Spline;
class SplineContainer;
enum class SplineModification;
}  // namespace eng

namespace vantrel {

enum class LineMeshTopology { Lines = 0, Triangles = 1 };

class PixelArtSpline : public eng::Behaviour {
    ENG_COMPONENT(PixelArtSpline)
public:
    static constexpr int GizmoCap = 2000;

    // One vertex of the line mesh: 16 bytes, position then an 8-bit colour.
    struct VertexData {
        eng::Vector3 position;
        eng::Color32 color;
    };
    static_assert(sizeof(VertexData) == 16);

    struct Settings {
        LineMeshTopology topology = LineMeshTopology::Lines;
        int points = 2;
        bool randomVertexColorPerSegment = true;
    };

    PixelArtSpline() = default;
    PixelArtSpline(const PixelArtSpline& other);

    eng::Ref<eng::SplineContainer> splineContainer;
    LineMeshTopology meshTopology = LineMeshTopology::Lines;
    float pointsPerUnit = 4.0f;
    bool smoothLine = false;
    bool showVertices = false;

    // Vertices (and indices) one spline takes: 2 or 3 per segment.
    static int GetVertexAndIndexCount(const Settings& settings);
    // Points of a spline of `length` at `pointsPerUnit`: rounded up, at least 2.
    static int PointCount(float length, float pointsPerUnit);
    // Writes one spline's vertices and identity indices at `start` (the buffers are at least start + count
    // long). `seed` picks its colour sequence.
    template <class Index>
    static void BuildLine(const eng::Spline& spline, std::span<VertexData> vertices, std::span<Index> indices,
                          const Settings& settings, int start, int seed);

    void Rebuild();
    void RebuildIfChanged();
    const std::vector<std::shared_ptr<eng::Spline>>* splines() const;
    bool ValidateNotTooManyGizmos() const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    void OnSplineChanged(eng::Spline* spline, int knot, eng::SplineModification kind);

    std::shared_ptr<eng::Mesh> _mesh;
    bool _lastSettingsAvailable = false;
    LineMeshTopology _lastMeshTopology = LineMeshTopology::Lines;
    int _lastSplineContainerInstanceID = 0;
    float _lastPointsPerUnit = 0.0f;
    bool _lastSmoothLine = false;
    eng::EventToken subscription_ = 0;
    bool subscribed_ = false;
};

}  // namespace vantrel
