/*
 * Scatters points over a triangle mesh and thins them to a minimum spacing. MeshPointVolume moves
 * the mesh through a matrix and keeps running triangle areas, from which it draws area-weighted
 * random points; PoissonDiskSampling3D then removes points that lie too close together, using a
 * hashed grid. Filters and Processors work in place on the resulting list, and Tester::Generate
 * shows the whole chain from seeding to the way back into mesh space. All random choices come from
 * the engine's global generator, so the same seed gives the same points only while the order of
 * the draws stays the same. The thinning statistics are shared too and hold the latest run.
 */
#include "render/meshes/SurfacePoints.h"

#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "render/meshes/MeshUtil.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace vantrel {

namespace {
// A vector that is almost zero has no usable direction, and dividing by its length would give huge
// or undefined numbers, so it becomes zero.
eng::Vector3 NormalizedOrZero(const eng::Vector3& v) {
    const float length = v.magnitude();
    return length < 1e-5f ? eng::Vector3::zero() : v / length;
}
using Clock = std::chrono::steady_clock;
// Cuts off fractions: 1.9 ms counts as 1, and a quick step shows as 0.
int Ms(Clock::time_point a, Clock::time_point b) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count());
}
}  // namespace

void Point::Transform(const eng::Matrix4x4& m) {
    position = m.MultiplyPoint3x4(position);
    // Normals follow the inverse transpose, so a non-uniform scale keeps them perpendicular to the surface.
    normal = NormalizedOrZero(m.inverse().transpose().MultiplyVector(normal));
}

// Transform works out the inverse transpose again for each point, so the cost of this loop grows
// with a matrix inversion per point.
void Point::TransformPoints(std::vector<Point>& points, const eng::Matrix4x4& m) {
    for (Point& p : points) p.Transform(m);
}

std::vector<Point> Point::TransformPointsCopy(std::span<const Point> points, const eng::Matrix4x4& m) {
    std::vector<Point> out(points.begin(), points.end());
    TransformPoints(out, m);
    return out;
}

MeshPointVolume::MeshPointVolume(std::span<const eng::Vector3> v, std::span<const eng::Vector3> n,
                                 std::span<const int> idx, const eng::Matrix4x4& l2w)
    : localToWorldMatrix(l2w), worldToLocalMatrix(l2w.inverse()) {
    // All the input is checked before anything is built from it, because the loops below and the
    // later draws index the arrays without a check of their own.
    if (idx.size() % 3 != 0)
        throw std::invalid_argument("indices: the triangle list's length is not a multiple of 3");
    if (!n.empty() && n.size() != v.size())
        throw std::invalid_argument("normals: one normal per vertex is needed");
    for (int i : idx)
        if (i < 0 || static_cast<std::size_t>(i) >= v.size())
            throw std::invalid_argument("indices: an index lies outside the vertices");
    // The inverse is already at hand as the world-to-local matrix, so its transpose is the normal
    // matrix.
    const eng::Matrix4x4 normalMatrix = worldToLocalMatrix.transpose();
    vertices.reserve(v.size());
    for (const eng::Vector3& p : v) vertices.push_back(l2w.MultiplyPoint3x4(p));
    // Without input normals the list is filled with zeros, so a vertex index is valid in both
    // lists.
    normals.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        normals.push_back(n.empty() ? eng::Vector3::zero()
                                    : NormalizedOrZero(normalMatrix.MultiplyVector(n[i])));
    indices.assign(idx.begin(), idx.end());
    bounds = Util::TransformBounds(eng::Bounds(), l2w);
    triangleCount = static_cast<int>(indices.size() / 3);
    surfaceAreaCummulative.resize(static_cast<std::size_t>(triangleCount));
    // Half the cross product's length is the triangle's area. Areas of 1, 3 and 0.5 are stored as
    // the running sums 1, 4 and 4.5. The sums never fall, which the binary search in
    // RandomTriangleIndexWeighted needs.
    for (int t = 0; t < triangleCount; ++t) {
        const eng::Vector3& a = vertices[static_cast<std::size_t>(indices[3 * t])];
        const eng::Vector3& b = vertices[static_cast<std::size_t>(indices[3 * t + 1])];
        const eng::Vector3& c = vertices[static_cast<std::size_t>(indices[3 * t + 2])];
        surfaceArea += 0.5f * eng::Vector3::Cross(b - a, c - a).magnitude();
        surfaceAreaCummulative[static_cast<std::size_t>(t)] = surfaceArea;
    }
}

// Finds the first triangle whose running sum reaches a random number r, so large triangles are hit
// in proportion to their area. With sums 1, 4, 4.5 and r = 2.5, mid is 1 and 2.5 is not above 4,
// so hi becomes 0; then 2.5 is above 1, lo becomes 1, and as 2.5 is within 4 the result is 1, the
// triangle that covers two thirds of the area. Without triangles it returns -1.
int MeshPointVolume::RandomTriangleIndexWeighted() const {
    if (triangleCount == 0) return -1;
    const float r = eng::Random::Range(0.0f, surfaceArea);
    int lo = 0, hi = triangleCount - 1, mid = 0;
    while (hi >= lo) {
        mid = lo + (hi - lo) / 2;
        if (r > surfaceAreaCummulative[static_cast<std::size_t>(mid)]) {
            lo = mid + 1;
            if (lo < triangleCount && r <= surfaceAreaCummulative[static_cast<std::size_t>(lo)]) return lo;
        } else {
            hi = mid - 1;
        }
    }
    // Reached when r lies within the first sum, where the search has run down to mid = 0.
    return std::clamp(mid, 0, triangleCount - 1);
}

Point MeshPointVolume::RandomPointOnSurface() const {
    const int t = RandomTriangleIndexWeighted();
    // A mesh without triangles gives a default point, not an error.
    if (t < 0) return {};
    const int ia = indices[3 * t], ib = indices[3 * t + 1], ic = indices[3 * t + 2];
    const eng::Vector3& a = vertices[static_cast<std::size_t>(ia)];
    const eng::Vector3& b = vertices[static_cast<std::size_t>(ib)];
    const eng::Vector3& c = vertices[static_cast<std::size_t>(ic)];
    Point p;
    p.position = Util::RandomPointOnTriangle(a, b, c);
    p.normal = Util::BlendedVertexNormal(p.position, a, b, c, normals[static_cast<std::size_t>(ia)],
                                         normals[static_cast<std::size_t>(ib)],
                                         normals[static_cast<std::size_t>(ic)]);
    return p;
}

std::vector<Point> MeshPointVolume::RandomPointsOnSurface(int count) const {
    if (count <= 0 || triangleCount == 0) return {};
    count = Parameters::CapHandledPoints(count);
    std::vector<Point> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) points.push_back(RandomPointOnSurface());
    return points;
}

// Draws more points than will remain and lets the thinning choose among them. A radius that is not
// positive gives a count of zero, so the list is empty and the thinning, which throws on such a
// radius, is not called.
std::vector<Point> MeshPointVolume::RandomPointsOnSurfaceBlueNoise(float radius, float quality) const {
    std::vector<Point> points =
        RandomPointsOnSurface(PoissonDiskSampling3D::GetPointCountForSampling(surfaceArea, radius, quality));
    if (!points.empty()) PoissonDiskSampling3D::SamplePointsEuclidean(points, radius);
    return points;
}

int PoissonDiskSampling3D::GetPointCountForSampling(float area, float radius, float quality) {
    // Written as negated comparisons so that NaN is turned away too.
    if (!(radius > 0.0f) || !(area > 0.0f) || !(quality > 0.0f)) return 0;
    // The area is measured in circles of the given radius, then multiplied by the samples wanted
    // per circle. Halving the radius asks for four times the points.
    const double count = std::ceil(static_cast<double>(area) / (3.14159265358979 * radius * radius) *
                                   quality * samplesPerCircleAreaBenchmark);
    // The limit is tested while the count is still a double, because converting one that is too
    // large to int is undefined.
    if (!std::isfinite(count) || count > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(count);
}

// Mixes the three cell coordinates into one word. Cell (1, 2, 0) gives 1 xor 32 = 33. The
// neighbour search also hashes cells with negative coordinates, as it steps below the grid's lower
// corner.
std::int32_t PoissonDiskSampling3D::CellHash(const eng::Vector3Int& c) {
    // Shifts on unsigned words (left shifts of negative values are not defined); right shifts arithmetic.
    const auto ux = static_cast<std::uint32_t>(c.x), uy = static_cast<std::uint32_t>(c.y),
               uz = static_cast<std::uint32_t>(c.z);
    const std::uint32_t h = ux ^ (uy << 4) ^ static_cast<std::uint32_t>(c.y >> 28) ^
                            static_cast<std::uint32_t>(c.z >> 4) ^ (uz << 28);
    return static_cast<std::int32_t>(h);
}

// Visits the samples in random order, keeps each one that is still undecided and rejects those
// around it. Points exactly r apart both stay, as the test is strict. The list is replaced by the
// survivors, ordered by cell hash and not as they came in; an invalid radius throws before the
// list is touched.
void PoissonDiskSampling3D::SamplePointsEuclidean(std::vector<Point>& points, float r) {
    if (!(r > 0.0f) || !std::isfinite(r)) throw std::invalid_argument("radius: must be larger than zero");
    const auto t0 = Clock::now();
    struct Sample {
        Point point;
        PointState state = PointState::Unknown;
        eng::Vector3Int cellCoordinate;
        std::int32_t cellHash = 0;
    };
    Stats stats;
    stats.initialSampleSize = static_cast<int>(points.size());
    // 1.-2. Samples with their cells and hashes.
    std::vector<Sample> samples(points.size());
    eng::Vector3 lo = points.empty() ? eng::Vector3::zero() : points[0].position;
    for (const Point& p : points) lo = eng::Vector3::Min(lo, p.position);
    // The cell edge is r divided by the square root of three, which makes the cell's diagonal r:
    // two points in one cell are never farther apart than that.
    const float cell = r / 1.7320508f;
    for (std::size_t i = 0; i < points.size(); ++i) {
        Sample& s = samples[i];
        s.point = points[i];
        const eng::Vector3 rel = (points[i].position - lo) / cell;
        s.cellCoordinate = {static_cast<int>(std::floor(rel.x)), static_cast<int>(std::floor(rel.y)),
                            static_cast<int>(std::floor(rel.z))};
        s.cellHash = CellHash(s.cellCoordinate);
    }
    const auto t1 = Clock::now();
    // 3. Sorted by hash (stable, so equal hashes keep their order run to run).
    std::stable_sort(samples.begin(), samples.end(),
                     [](const Sample& a, const Sample& b) { return a.cellHash < b.cellHash; });
    const auto t2 = Clock::now();
    // 4. Hash -> first index of its run.
    std::unordered_map<std::int32_t, std::size_t> firstByHash;
    // emplace does not overwrite an existing key, so each hash keeps the lowest index. Samples
    // with equal hashes are neighbours after the sort, and a run can be walked from there until
    // the hash changes.
    for (std::size_t i = 0; i < samples.size(); ++i) firstByHash.emplace(samples[i].cellHash, i);
    const auto t3 = Clock::now();
    // 5. Visiting order.
    std::vector<std::size_t> order(samples.size());
    // The indices are shuffled and not the samples, since the runs depend on the sorted order.
    // Without the shuffle the points would be kept in grid order.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    Util::ShuffleArray(order);
    // r is about 1.73 cell edges, so a point closer than r is at most two cells away along each
    // axis.
    const auto t4 = Clock::now();
    // 6. Neighbour cells within two (see the header).
    const std::vector<eng::Vector3Int> neighbours = Util::GetCellNeighborhood(2);
    // 7. Keep, and strike out what lies too close.
    const float r2 = r * r;
    for (std::size_t index : order) {
        Sample& kept = samples[index];
        if (kept.state != PointState::Unknown) continue;
        kept.state = PointState::Valid;
        auto run = firstByHash.find(kept.cellHash);
        if (run != firstByHash.end()) {
            // The others in the run are rejected without measuring a distance. No undecided sample
            // is left in it afterwards, so its entry is erased and later neighbour searches pass
            // it by.
            for (std::size_t j = run->second; j < samples.size() && samples[j].cellHash == kept.cellHash;
                 ++j) {
                if (j == index) continue;
                if (samples[j].state == PointState::Valid) eng::Log::Error("This shouldn't happen.");
                samples[j].state = PointState::Invalid;
            }
            firstByHash.erase(run);
        }
        for (const eng::Vector3Int& o : neighbours) {
            const eng::Vector3Int c = {kept.cellCoordinate.x + o.x, kept.cellCoordinate.y + o.y,
                                       kept.cellCoordinate.z + o.z};
            auto it = firstByHash.find(CellHash(c));
            if (it == firstByHash.end()) continue;
            const std::int32_t hash = samples[it->second].cellHash;
            for (std::size_t j = it->second; j < samples.size() && samples[j].cellHash == hash; ++j) {
                // A run with a kept sample has lost its map entry, so a search should not come
                // upon one; the message marks a broken invariant.
                if (samples[j].state == PointState::Valid) {
                    eng::Log::Error("This shouldn't happen.");
                    continue;
                }
                // Rejected samples are skipped before the distance is measured, so the counter
                // holds only the checks really made.
                if (samples[j].state != PointState::Unknown) continue;
                ++stats.totalDistanceChecks;
                if ((samples[j].point.position - kept.point.position).sqrMagnitude() < r2)
                    samples[j].state = PointState::Invalid;
            }
        }
    }
    const auto t5 = Clock::now();
    // 8. The kept points, in sorted order.
    points.clear();
    for (const Sample& s : samples)
        if (s.state == PointState::Valid) points.push_back(s.point);
    // 9. Statistics.
    stats.finalSampleSize = static_cast<int>(points.size());
    auto& ms = stats.elapsedMilliseconds;
    ms.total = Ms(t0, Clock::now());
    // For example, 30 ms for 6000 kept points is 5 ms per thousand; an empty result gives 0 and
    // avoids the division.
    ms.msPer1000FinalSamples = points.empty() ? 0.0f : static_cast<float>(ms.total) / points.size() * 1000.0f;
    ms.cellAndHashGen = Ms(t0, t1);
    ms.sampleSortByHash = Ms(t1, t2);
    ms.hashTableGen = Ms(t2, t3);
    ms.sequenceGen = Ms(t3, t4);
    ms.poissonDiskSampling = Ms(t4, t5);
    mostRecentStats = stats;
}

int Parameters::CapHandledPoints(int count) {
    if (count <= handledPointsLimit) return count;
    eng::Log::Warning(
        "Initial size for blue noise point generation is over one million. It is capped to one million to "
        "keep "
        "the tools from hanging.");
    return handledPointsLimit;
}

void Filters::SelectPointsWithNormalAlignment(std::vector<Point>& points, const eng::Vector3& normal,
                                              float tol) {
    // The tolerance is in degrees. Against an up vector, a unit normal with a dot product of 0.5
    // is tilted by 60 degrees and goes at a tolerance of 45, while one exactly at the tolerance
    // stays. The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN. A zero
    // normal has no direction and counts as angle 0.
    std::erase_if(points, [&](const Point& p) {
        const float lengths = p.normal.magnitude() * normal.magnitude();
        float angle = 0.0f;
        if (lengths >= 1e-15f)
            angle =
                std::acos(std::clamp(eng::Vector3::Dot(p.normal, normal) / lengths, -1.0f, 1.0f)) * 57.29578f;
        return angle > tol;
    });
}

void Filters::DiscardPointsCollidingWithLayer(std::vector<Point>& points, int mask, float radius) {
    // A zero mask selects no layer, so the sphere query per point is saved.
    if (mask <= 0) return;
    std::erase_if(points, [&](const Point& p) {
        return !eng::Physics::OverlapSphere(p.position, radius, mask).empty();
    });
}

// The step is the distance times the normal's length, so a point with a zero normal stays where it
// is.
void Processors::MovePointsAlongTheirNormal(std::vector<Point>& points, float distance) {
    for (Point& p : points) p.position += p.normal * distance;
}

// Each point takes its own draw from the global generator, so the number of points affects all
// later draws.
void Processors::MovePointsAlongTheirNormal(std::vector<Point>& points, float randomMin, float randomMax) {
    for (Point& p : points) p.position += p.normal * eng::Random::Range(randomMin, randomMax);
}

// Returns offsets, not cells. Range 2 gives 5 x 5 x 5 = 125 of them, or 124 without the centre; a
// negative range gives none.
std::vector<eng::Vector3Int> Util::GetCellNeighborhood(int range, bool includeCenter) {
    std::vector<eng::Vector3Int> out;
    if (range < 0) return out;
    for (int x = -range; x <= range; ++x)
        for (int y = -range; y <= range; ++y)
            for (int z = -range; z <= range; ++z)
                if (includeCenter || x != 0 || y != 0 || z != 0) out.push_back({x, y, z});
    return out;
}

std::vector<eng::Vector2Int> Util::GetCellNeighborhood2D(int range, bool includeCenter) {
    std::vector<eng::Vector2Int> out;
    if (range < 0) return out;
    for (int x = -range; x <= range; ++x)
        for (int y = -range; y <= range; ++y)
            if (includeCenter || x != 0 || y != 0) out.push_back({x, y});
    return out;
}

eng::Vector3 Util::RandomPointOnTriangle(const eng::Vector3& v1, const eng::Vector3& v2,
                                         const eng::Vector3& v3) {
    const float r1 = eng::Random::Range(0.0f, 1.0f);
    const float r2 = eng::Random::Range(0.0f, 1.0f);
    // The square root spreads the points evenly over the area; with r1 itself they would crowd
    // around v1. For r1 = 0.25 and r2 = 0.5, s is 0.5 and the weights are 0.5, 0.25 and 0.25,
    // which add up to 1, so the point stays inside the triangle.
    const float s = std::sqrt(r1);
    return v1 * (1 - s) + v2 * (s * (1 - r2)) + v3 * (s * r2);
}

eng::Vector3 Util::Barycentric(const eng::Vector3& p, const eng::Vector3& a, const eng::Vector3& b,
                               const eng::Vector3& c) {
    return MeshUtil::Barycentric(p, a, b, c);
}

eng::Vector3 Util::BlendedVertexNormal(const eng::Vector3& p, const eng::Vector3& a, const eng::Vector3& b,
                                       const eng::Vector3& c, const eng::Vector3& an, const eng::Vector3& bn,
                                       const eng::Vector3& cn) {
    const eng::Vector3 w = Barycentric(p, a, b, c);
    if (!std::isfinite(w.x) || !std::isfinite(w.y) || !std::isfinite(w.z))
        return an;  // a degenerate triangle
    // The sum is not brought back to unit length: halfway between two unit normals at right angles
    // it is about 0.71 long.
    return an * w.x + bn * w.y + cn * w.z;
}

eng::Bounds Util::TransformBounds(const eng::Bounds& b, const eng::Matrix4x4& m) {
    const eng::Vector3 lo = b.min(), hi = b.max();
    // Starts as a box of no size at the first corner, so that the origin is not included by
    // accident. The bits of i then pick the other seven corners: i = 5 takes the high x, the low y
    // and the high z.
    eng::Bounds out(m.MultiplyPoint3x4(lo), eng::Vector3::zero());
    for (int i = 1; i < 8; ++i)
        out.Encapsulate(
            m.MultiplyPoint3x4({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z}));
    return out;
}

template <class T>
void Util::ShuffleArray(std::vector<T>& array) {
    // Swaps the last of the first n elements with a random one of them, possibly itself, then
    // shortens the range. It relies on the integer Range leaving out its upper end, as k = n would
    // point past the array in the first round. Lists of fewer than two elements use no random
    // draw.
    for (std::size_t n = array.size(); n >= 2; --n) {
        const int k = eng::Random::Range(0, static_cast<int>(n));
        std::swap(array[n - 1], array[static_cast<std::size_t>(k)]);
    }
}
// The template is defined in this source file, so a new element type needs its own line here to
// link from elsewhere.
template void Util::ShuffleArray(std::vector<std::size_t>&);
template void Util::ShuffleArray(std::vector<Point>&);

void Tester::Generate(std::span<const eng::Vector3> vertices, std::span<const eng::Vector3> normals,
                      std::span<const int> indices, const eng::Matrix4x4& holderLocalToWorld) {
    // 1.-3. The matrix, the seed and the volume.
    const eng::Matrix4x4 matrix = generateInWorldSpace ? holderLocalToWorld : eng::Matrix4x4::identity();
    // Seeding comes before the first draw, so the points and the later shuffle repeat for equal
    // input.
    eng::Random::InitState(randomSeed);
    const auto start = Clock::now();
    const MeshPointVolume volume(vertices, normals, indices, matrix);
    // 4. Draw by the method, keep what faces up enough, thin for blue noise.
    switch (method) {
        case MethodToTest::RandomPointsOnMeshWhiteNoiseWithCount:
            points = volume.RandomPointsOnSurface(count);
            break;
        case MethodToTest::RandomPointsOnMeshWhiteNoiseWithDensity: {
            // An area of 4.5 at density 10 asks for 45 points. The value stays a double until it
            // is known to fit an int, and the max turns a negative count or NaN into 0.
            const double n = std::ceil(static_cast<double>(volume.surfaceArea) * density);
            points =
                volume.RandomPointsOnSurface(n > Parameters::handledPointsLimit
                                                 ? Parameters::CapHandledPoints(static_cast<int>(
                                                       std::min<double>(n, std::numeric_limits<int>::max())))
                                                 : static_cast<int>(std::max(0.0, n)));
            break;
        }
        // Only draws the candidates here; the thinning follows the slope filter below, so a point
        // that is too steep cannot push out a neighbour that would have been kept.
        case MethodToTest::RandomPointsOnMeshBlueNoise:
            points = volume.RandomPointsOnSurface(
                PoissonDiskSampling3D::GetPointCountForSampling(volume.surfaceArea, radius, quality));
            break;
        default:
            throw std::out_of_range("method");
    }
    Filters::SelectPointsWithNormalAlignment(points, eng::Vector3::up(), maxSlope);
    if (method == MethodToTest::RandomPointsOnMeshBlueNoise && !points.empty())
        PoissonDiskSampling3D::SamplePointsEuclidean(points, radius);
    // 5. Overlaps.
    Filters::DiscardPointsCollidingWithLayer(points, discardMask, discardColliderRadius);
    // 6. Back into the mesh's own space.
    Point::TransformPoints(points, volume.worldToLocalMatrix);
    // 7. Results.
    generatedPoints = static_cast<int>(points.size());
    generationMilliseconds = Ms(start, Clock::now());
    mostRecentBlueNoiseGeneration = PoissonDiskSampling3D::mostRecentStats;
}

}  // namespace vantrel
