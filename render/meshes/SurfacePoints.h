#pragma once
// Random points on the surface of a triangle mesh: area-weighted white noise with blended normals, thinned to
// a minimum spacing by a 3D Poisson-disk elimination on a hashed grid, filtered by normal direction and by
// physics overlap, and optionally pushed along their normals. All draws come from the global generator
// (seeded by the caller).

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

#include <cstdint>
#include <span>
#include <vector>

namespace vantrel {

struct Point {
    eng::Vector3 position;
    eng::Vector3 normal;
    enum class GizmoVisualizationMode { Off = 0, Positions = 1, Normals = 2 };
    // Position as a point; normal through the matrix's inverse transpose, normalised (zero below 1e-5).
    void Transform(const eng::Matrix4x4& matrix);
    static void TransformPoints(std::vector<Point>& points, const eng::Matrix4x4& matrix);
    static std::vector<Point> TransformPointsCopy(std::span<const Point> points,
                                                  const eng::Matrix4x4& matrix);
};

// A mesh's triangles baked into world space for sampling. Indices and normals are checked first: a triangle
// list whose length is not a multiple of 3, an index outside the vertices, or a normal array of another
// length is a std::invalid_argument.
class MeshPointVolume {
public:
    MeshPointVolume(std::span<const eng::Vector3> vertices, std::span<const eng::Vector3> normals,
                    std::span<const int> indices, const eng::Matrix4x4& localToWorldMatrix);

    std::vector<eng::Vector3> vertices;
    std::vector<int> indices;
    std::vector<eng::Vector3> normals;
    eng::Bounds bounds;
    int triangleCount = 0;
    float surfaceArea = 0.0f;
    std::vector<float> surfaceAreaCummulative;
    eng::Matrix4x4 localToWorldMatrix;
    eng::Matrix4x4 worldToLocalMatrix;

    // -1 when there are no triangles.
    int RandomTriangleIndexWeighted() const;
    Point RandomPointOnSurface() const;
    // Empty for count <= 0 or a mesh without triangles (no draws then).
    std::vector<Point> RandomPointsOnSurface(int count) const;
    std::vector<Point> RandomPointsOnSurfaceBlueNoise(float radius, float quality = 1.0f) const;
};

// What the last thinning run did (counts and milliseconds per step).
struct PoissonStats {
    int initialSampleSize = 0;
    int finalSampleSize = 0;
    int totalDistanceChecks = 0;
    struct ElapsedMilliseconds {
        int total = 0;
        float msPer1000FinalSamples = 0;
        int cellAndHashGen = 0, sampleSortByHash = 0, hashTableGen = 0, sequenceGen = 0,
            poissonDiskSampling = 0;
    } elapsedMilliseconds;
};

class PoissonDiskSampling3D {
public:
    static constexpr int samplesPerCircleAreaBenchmark = 8;
    enum class PointState { Unknown = 0, Valid = 1, Invalid = 2 };
    using Stats = PoissonStats;
    static inline Stats mostRecentStats;

    // ceil(area / (pi r^2) x quality x 8); 0 for a radius that is not positive (or a result out of range).
    static int GetPointCountForSampling(float area, float radius, float quality);
    // Keeps a subset in which no two points lie closer than radius. Neighbour cells up to two away are
    // checked: the cell edge is r / sqrt(3), so a point within r may lie two cells off. A radius that is not
    // positive is a std::invalid_argument.
    static void SamplePointsEuclidean(std::vector<Point>& points, float radius);
    static std::int32_t CellHash(const eng::Vector3Int& cell);
};

struct Parameters {
    static constexpr int handledPointsLimit = 1000000;
    static int CapHandledPoints(int count);
};

struct Filters {
    static void PoissonDiskSampling3DEuclidean(std::vector<Point>& points, float radius) {
        PoissonDiskSampling3D::SamplePointsEuclidean(points, radius);
    }
    static void SelectPointsWithNormalAlignment(std::vector<Point>& points, const eng::Vector3& normal,
                                                float tolerance);
    static void DiscardPointsCollidingWithLayer(std::vector<Point>& points, int discardLayerMask,
                                                float colliderRadius);
};

struct Processors {
    static void MovePointsAlongTheirNormal(std::vector<Point>& points, float distance);
    static void MovePointsAlongTheirNormal(std::vector<Point>& points, float randomMin, float randomMax);
};

struct Util {
    static std::vector<eng::Vector3Int> GetCellNeighborhood(int range, bool includeCenter = false);
    static std::vector<eng::Vector2Int> GetCellNeighborhood2D(int range, bool includeCenter = false);
    static eng::Vector3 RandomPointOnTriangle(const eng::Vector3& v1, const eng::Vector3& v2,
                                              const eng::Vector3& v3);
    static eng::Vector3 Barycentric(const eng::Vector3& p, const eng::Vector3& a, const eng::Vector3& b,
                                    const eng::Vector3& c);
    static eng::Vector3 BlendedVertexNormal(const eng::Vector3& p, const eng::Vector3& a,
                                            const eng::Vector3& b, const eng::Vector3& c,
                                            const eng::Vector3& an, const eng::Vector3& bn,
                                            const eng::Vector3& cn);
    static eng::Bounds TransformBounds(const eng::Bounds& bounds, const eng::Matrix4x4& matrix);
    template <class T>
    static void ShuffleArray(std::vector<T>& array);
};

// The point-sampling runner as a library call (the editor's tester): draws points by one of three methods on
// a mesh, keeps those within maxSlope of straight up, thins them (blue noise), drops overlaps, and hands them
// back in the mesh's own space.
struct Tester {
    enum class MethodToTest {
        RandomPointsOnMeshWhiteNoiseWithCount = 0,
        RandomPointsOnMeshWhiteNoiseWithDensity = 1,
        RandomPointsOnMeshBlueNoise = 2
    };
    MethodToTest method = MethodToTest::RandomPointsOnMeshWhiteNoiseWithCount;
    int randomSeed = 0;
    float maxSlope = 45.0f;
    int discardMask = 0;
    float discardColliderRadius = 0.1f;
    bool generateInWorldSpace = true;
    int count = 10;
    float density = 1.0f;
    float radius = 1.0f;
    float quality = 1.0f;
    int generatedPoints = 0;
    long long generationMilliseconds = 0;
    PoissonStats mostRecentBlueNoiseGeneration;
    std::vector<Point> points;

    // std::out_of_range for a method outside the three.
    void Generate(std::span<const eng::Vector3> vertices, std::span<const eng::Vector3> normals,
                  std::span<const int> indices, const eng::Matrix4x4& holderLocalToWorld);
};

}  // namespace vantrel
