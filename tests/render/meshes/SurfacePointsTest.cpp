// Surface points: area-weighted sampling, the Poisson-disk thinning (no pair closer than r survives, pairs
// exactly r apart both do), the guards for empty meshes and bad radii, untrusted indices, normals under a
// non-uniform scale, the filters and determinism.

#include "render/meshes/SurfacePoints.h"

#include "engine/core/Log.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace vantrel {
namespace {

// A flat square of size s x s at y = 0, facing up, as two triangles.
struct Square {
    // Four corners shared by both triangles, with one normal per corner.
    std::vector<eng::Vector3> v;
    std::vector<eng::Vector3> n;
    std::vector<int> i;
    explicit Square(float s) {
        v = {{0, 0, 0}, {0, 0, s}, {s, 0, s}, {s, 0, 0}};
        n.assign(4, eng::Vector3::up());
        // In this winding the cross product of each triangle's edges points to +y, which agrees
        // with the normals. Each triangle covers half the square, s * s / 2.
        i = {0, 1, 2, 0, 2, 3};
    }
};

float MinDistance(const std::vector<Point>& points) {
    // Stays at this huge value when there are fewer than two points, so a lower-bound check then
    // passes without testing anything. Callers that need real pairs check the number of points as
    // well.
    float best = 1e30f;
    for (std::size_t a = 0; a < points.size(); ++a)
        for (std::size_t b = a + 1; b < points.size(); ++b)
            best = std::min(best, (points[a].position - points[b].position).magnitude());
    return best;
}

TEST(SurfacePointsTest, ThinnedPointsNeverLieCloserThanTheRadius) {
    // With only the 26 nearest cells checked, pairs down to about 0.58 r survived; two cells of reach fix it.
    for (int seed : {1, 2, 3, 4, 5}) {
        // Fixed seeds make a failure repeatable, and the seed is printed with it.
        eng::Random::InitState(seed);
        std::vector<Point> points;
        for (int k = 0; k < 3000; ++k)
            points.push_back({{eng::Random::Range(0.0f, 6.0f), eng::Random::Range(0.0f, 6.0f),
                               eng::Random::Range(0.0f, 6.0f)},
                              eng::Vector3::up()});
        PoissonDiskSampling3D::SamplePointsEuclidean(points, 0.5f);
        // Guards the distance check below, which would also pass if the thinning had removed
        // nearly everything.
        ASSERT_GT(points.size(), 100u);
        EXPECT_GE(MinDistance(points), 0.5f) << seed;
        // The stats are shared and describe the latest call only, so they have to be read before
        // the next sampling.
        EXPECT_EQ(PoissonDiskSampling3D::mostRecentStats.initialSampleSize, 3000);
        EXPECT_EQ(PoissonDiskSampling3D::mostRecentStats.finalSampleSize, static_cast<int>(points.size()));
    }
}

TEST(SurfacePointsTest, TheCaseTheNearNeighbourCheckMissed) {
    // Cell edge r / sqrt(3) = 0.577: x = 0.56 and x = 1.2 lie two cells apart, 0.64 r from each other.
    std::vector<Point> points = {
        {{0.56f, 0.1f, 0.1f}, {}}, {{1.2f, 0.1f, 0.1f}, {}}, {{0.0f, 0.0f, 0.0f}, {}}};
    PoissonDiskSampling3D::SamplePointsEuclidean(points, 1.0f);
    // 0.56 / 0.577 = 0.97 falls in cell 0 and 1.2 / 0.577 = 2.08 in cell 2, so both points survive
    // unless the search reaches two cells. The points at 0 and 1.2 may stay together, being about
    // 1.21 apart, but the middle one is too close to either.
    EXPECT_GE(MinDistance(points), 1.0f);
}

TEST(SurfacePointsTest, PointsExactlyTheRadiusApartBothSurvive) {
    std::vector<Point> points = {{{0, 0, 0}, {}}, {{2, 0, 0}, {}}};
    // Coordinates and radius are whole numbers that a float holds exactly, so this is a true tie
    // and shows that only distances strictly below the radius are rejected.
    PoissonDiskSampling3D::SamplePointsEuclidean(points, 2.0f);
    EXPECT_EQ(points.size(), 2u);
}

TEST(SurfacePointsTest, BadRadiiAndEmptyMeshesGiveNothingInsteadOfCrashing) {
    struct Case {
        float area, radius;
        int count;
    } cases[] = {
        {10, 1, 26}, {0, 1, 0}, {10, 0, 0}, {10, -1, 0}, {10, 1e-30f, std::numeric_limits<int>::max()}};
    // A zero area or a radius of zero or less gives a count of 0, and a count too large for an int
    // is held at the int maximum instead of overflowing.
    for (const Case& c : cases)
        EXPECT_EQ(PoissonDiskSampling3D::GetPointCountForSampling(c.area, c.radius, 1), c.count);
    std::vector<Point> points = {{{0, 0, 0}, {}}};
    // Unlike the count, which answers 0 for a bad radius, the thinning throws, as it cannot build
    // a grid from such a radius.
    EXPECT_THROW(PoissonDiskSampling3D::SamplePointsEuclidean(points, 0.0f), std::invalid_argument);
    EXPECT_THROW(PoissonDiskSampling3D::SamplePointsEuclidean(points, -1.0f), std::invalid_argument);

    // No triangles: no points and no random draws.
    const MeshPointVolume empty(std::vector<eng::Vector3>{{0, 0, 0}}, {}, {}, eng::Matrix4x4::identity());
    eng::Random::InitState(9);
    // Compared again after the calls on the empty mesh and those with a count of zero or less, to
    // show that none of them used up a random number.
    const auto state = eng::Random::GetState();
    EXPECT_TRUE(empty.RandomPointsOnSurface(10).empty());
    // -1 stands for no triangle, so a caller has to test for it before using the result as an
    // index.
    EXPECT_EQ(empty.RandomTriangleIndexWeighted(), -1);
    EXPECT_TRUE(empty.RandomPointsOnSurfaceBlueNoise(1.0f).empty());
    const Square sq(2);
    const MeshPointVolume volume(sq.v, sq.n, sq.i, eng::Matrix4x4::identity());
    EXPECT_TRUE(volume.RandomPointsOnSurface(0).empty());
    EXPECT_TRUE(volume.RandomPointsOnSurface(-3).empty());
    EXPECT_EQ(eng::Random::GetState(), state);
    // A zero-area mesh.
    const MeshPointVolume flat(std::vector<eng::Vector3>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {},
                               std::vector<int>{0, 1, 2}, eng::Matrix4x4::identity());
    // Three points on one line form a valid triangle without area. The mesh is accepted, and the
    // count derived from its area is 0.
    EXPECT_EQ(flat.surfaceArea, 0.0f);
    EXPECT_EQ(PoissonDiskSampling3D::GetPointCountForSampling(flat.surfaceArea, 1, 1), 0);
}

TEST(SurfacePointsTest, UntrustedIndicesAndNormalsAreRejectedFirst) {
    const std::vector<eng::Vector3> v = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // In turn: an index equal to the vertex count, a negative index, a number of indices that is
    // not a multiple of three, and two normals for three vertices. Normals may be left out
    // altogether, as the zero-area mesh above does, but otherwise their number has to match.
    struct Case {
        std::vector<int> indices;
        std::size_t normals;
    } cases[] = {{{0, 1, 3}, 3}, {{0, 1, -1}, 3}, {{0, 1}, 3}, {{0, 1, 2}, 2}};
    for (const Case& c : cases) {
        const std::vector<eng::Vector3> n(c.normals, eng::Vector3::up());
        // The constructor itself throws, so no volume exists whose later sampling could index
        // outside its arrays.
        EXPECT_THROW(MeshPointVolume(v, n, c.indices, eng::Matrix4x4::identity()), std::invalid_argument);
    }
}

TEST(SurfacePointsTest, PointsLieOnTheSurfaceWeightedByAreaAndRepeatWithTheSeed) {
    const Square sq(2);
    const eng::Matrix4x4 at =
        eng::Matrix4x4::TRS({10, 1, 0}, eng::Quaternion::identity(), eng::Vector3::one());
    const MeshPointVolume volume(sq.v, sq.n, sq.i, at);
    EXPECT_FLOAT_EQ(volume.surfaceArea, 4.0f);
    // The areas are kept as a running sum: 2 after the first triangle, half of the square's 4.
    // This is what lets a random area select a triangle in proportion to its size.
    EXPECT_FLOAT_EQ(volume.surfaceAreaCummulative[0], 2.0f);
    eng::Random::InitState(3);
    const auto a = volume.RandomPointsOnSurface(200);
    // The same seed again, so the second run must repeat the first exactly, which is why the
    // positions are compared without a tolerance.
    eng::Random::InitState(3);
    const auto b = volume.RandomPointsOnSurface(200);
    ASSERT_EQ(a.size(), 200u);
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].position, b[k].position);
        EXPECT_NEAR(a[k].position.y, 1.0f, 1e-5f);
        // The matrix moves the square, which spans 0 to 2 in x, to 10 to 12 and lifts it to y = 1,
        // so the points come out already transformed.
        EXPECT_GE(a[k].position.x, 10.0f - 1e-4f);
        EXPECT_LE(a[k].position.x, 12.0f + 1e-4f);
        EXPECT_NEAR(a[k].normal.y, 1.0f, 1e-5f);
    }
}

TEST(SurfacePointsTest, NormalsFollowTheInverseTransposeUnderNonUniformScale) {
    // A 45-degree slope (normal (-1, 1, 0)/sqrt 2) stretched 4x along X: its true normal is (-1, 4, 0)/|.|.
    const eng::Matrix4x4 stretch = eng::Matrix4x4::TRS({}, eng::Quaternion::identity(), {4, 1, 1});
    Point p{{0, 0, 0}, eng::Vector3(-1, 1, 0).normalized()};
    // The inverse transpose divides x by 4 where positions are multiplied by it: (-1, 1) becomes
    // (-0.25, 1), which has the direction (-1, 4). Using the matrix directly would give (-4, 1)
    // and tilt the normal the wrong way.
    p.Transform(stretch);
    const eng::Vector3 expected = eng::Vector3(-1, 4, 0).normalized();
    EXPECT_NEAR(p.normal.x, expected.x, 1e-5f);
    EXPECT_NEAR(p.normal.y, expected.y, 1e-5f);
    // The volume's normals too.
    const std::vector<eng::Vector3> v = {{0, 0, 0}, {0, 0, 1}, {1, 1, 0}};
    const std::vector<eng::Vector3> n(3, eng::Vector3(-1, 1, 0).normalized());
    const MeshPointVolume volume(v, n, std::vector<int>{0, 1, 2}, stretch);
    EXPECT_NEAR(volume.normals[0].y, expected.y, 1e-5f);
}

TEST(SurfacePointsTest, FiltersAndProcessors) {
    std::vector<Point> points = {
        {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}, {{2, 0, 0}, {1, 0, 0}}, {{3, 0, 0}, {0, 0, 0}}};
    // The filter edits the list in place, and the steps below work on what it leaves.
    Filters::SelectPointsWithNormalAlignment(points, eng::Vector3::up(), 45.0f);
    ASSERT_EQ(points.size(), 3u) << "0 and 45 degrees kept, 90 dropped, a zero normal counts as 0";
    Processors::MovePointsAlongTheirNormal(points, 2.0f);
    // The first point starts at the origin with an upward normal, so a move of 2 puts it at y = 2.
    EXPECT_FLOAT_EQ(points[0].position.y, 2.0f);
    Filters::DiscardPointsCollidingWithLayer(points, -1, 1.0f);
    EXPECT_EQ(points.size(), 3u) << "a mask with every bit set is negative and discards nothing";
}

TEST(SurfacePointsTest, CellNeighbourhoods) {
    // A neighbourhood of range r has (2r + 1) cells along each axis, less one when the centre is
    // left out. Range 2 gives 125 - 1 = 124 in 3D and 25 - 1 = 24 in 2D, and a negative range
    // gives an empty list.
    struct Case {
        int range;
        bool centre;
        std::size_t count3, count2;
    } cases[] = {{-1, true, 0, 0}, {0, false, 0, 0}, {0, true, 1, 1}, {1, false, 26, 8}, {2, false, 124, 24}};
    for (const Case& c : cases) {
        EXPECT_EQ(Util::GetCellNeighborhood(c.range, c.centre).size(), c.count3) << c.range;
        EXPECT_EQ(Util::GetCellNeighborhood2D(c.range, c.centre).size(), c.count2) << c.range;
    }
    EXPECT_EQ(Util::GetCellNeighborhood(1)[0].x, -1);
    EXPECT_EQ(Util::GetCellNeighborhood(1)[1].z, 0) << "z runs fastest";
}

TEST(SurfacePointsTest, TheCapWarnsAboveOneMillion) {
    // Going over the cap logs a warning, which is silenced for this test and switched on again at
    // the end so that later tests keep their output.
    eng::Log::SetQuiet(true);
    EXPECT_EQ(Parameters::CapHandledPoints(5), 5);
    EXPECT_EQ(Parameters::CapHandledPoints(2000000), 1000000);
    eng::Log::SetQuiet(false);
}

}  // namespace
}  // namespace vantrel

namespace vantrel {
namespace {

TEST(SurfacePointsTest, TheTesterRunsEachMethodAndSurvivesAnEmptyMesh) {
    const Square sq(4);
    // One Tester serves all the runs, so settings carry over from step to step and each Generate
    // must replace the previous points rather than add to them.
    Tester tester;
    tester.count = 50;
    tester.Generate(sq.v, sq.n, sq.i, eng::Matrix4x4::identity());
    EXPECT_EQ(tester.generatedPoints, 50);
    tester.method = Tester::MethodToTest::RandomPointsOnMeshWhiteNoiseWithDensity;
    tester.density = 2.0f;
    tester.Generate(sq.v, sq.n, sq.i, eng::Matrix4x4::identity());
    // The 4 x 4 square has an area of 16, and 16 * 2 points per unit of area gives 32.
    EXPECT_EQ(tester.generatedPoints, 32);
    tester.method = Tester::MethodToTest::RandomPointsOnMeshBlueNoise;
    tester.radius = 0.5f;
    tester.Generate(sq.v, sq.n, sq.i, eng::Matrix4x4::identity());
    // Thinning decides how many blue-noise points remain, so only a loose lower bound is checked.
    // It also makes sure the distance check has pairs to compare.
    EXPECT_GT(tester.generatedPoints, 10);
    EXPECT_GE(MinDistance(tester.points), 0.5f);
    // A mesh without triangles: nothing, where the search once read past an empty list.
    tester.method = Tester::MethodToTest::RandomPointsOnMeshWhiteNoiseWithCount;
    tester.Generate(std::vector<eng::Vector3>{{0, 0, 0}}, {}, {}, eng::Matrix4x4::identity());
    EXPECT_EQ(tester.generatedPoints, 0);
    // A value outside the enumerators has to end in an exception, not in a silent run that keeps
    // the old points.
    tester.method = static_cast<Tester::MethodToTest>(7);
    EXPECT_THROW(tester.Generate(sq.v, sq.n, sq.i, eng::Matrix4x4::identity()), std::out_of_range);
}

}  // namespace
}  // namespace vantrel
