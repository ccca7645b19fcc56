// The vegetation bakers: welding, shortest paths with unconnected pieces and single vertices, the root
// distance channel and its layout checks, detail meshes, and root distances looked up in the mesh's own
// space.

#include "render/meshes/VegetationBaking.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace vantrel {
namespace {

// Exercises the mesh graph, root distance and detail mesh generators on tiny meshes whose
// distances can be worked out by hand. Strip supplies the inputs: the caller gives positions and
// indices, and normals, tangents and uv0 are filled to the same length. The fixture collects
// warnings so that a test can check the exact text. Distances measured on a graph end up in uv2 of
// a root distance mesh, and from there in uv2 of the cards scattered over it.
BakedMesh Strip(std::vector<eng::Vector3> positions, std::vector<int> indices) {
    BakedMesh m;
    m.name = "Strip";
    m.positions = std::move(positions);
    m.indices = std::move(indices);
    // Counted on the member, because the parameter has already been moved from.
    const std::size_t n = m.positions.size();
    m.normals.assign(n, eng::Vector3::up());
    m.tangents.assign(n, {1, 0, 0, 1});
    m.uv0.assign(n, {0, 0});
    // uv1 and uv2 are still empty here, so the result lacks the root distance layout; a later test
    // relies on that to see the lookup refuse it.
    m.LayoutFromChannels();
    m.RecalculateBounds();
    return m;
}

class VegetationBakingTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Log::SetQuiet(true);
        // The listener captures this, so TearDown has to remove it by its token before the fixture
        // dies, or a later warning would be appended to a destroyed vector.
        token_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view m) {
            if (level == eng::LogLevel::Warning) warnings.emplace_back(m);
        });
    }
    void TearDown() override {
        eng::Log::RemoveListener(token_);
        eng::Log::SetQuiet(false);
    }
    std::vector<std::string> warnings;
    int token_ = 0;
};

TEST_F(VegetationBakingTest, VerticesCloserThanTheWeldDistanceBecomeOne) {
    struct Case {
        float gap;
        std::size_t vertices;
    } cases[] = {{5e-5f, 3}, {2e-4f, 4}};
    // The gaps bracket the weld distance: at 0.00005 the fourth position merges into corner 1 and
    // leaves 3 vertices, at 0.0002 all 4 stay.
    for (const Case& c : cases) {
        // Two triangles sharing an edge whose second copy of corner 1 sits `gap` away.
        const BakedMesh m = Strip({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1 + c.gap, 0, 0}}, {0, 2, 1, 0, 2, 3});
        const MeshGraph g = MeshGraph::Create(m);
        EXPECT_EQ(g.vertices.size(), c.vertices) << c.gap;
    }
}

TEST_F(VegetationBakingTest, UnconnectedPiecesNormaliseByTheLargestFiniteDistance) {
    // Piece one: a chain 0-1-2 along X (lengths 1 and 2); piece two far away.
    const BakedMesh m = Strip({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {50, 0, 0}, {51, 0, 0}, {50, 0, 1}},
                              {0, 1, 1, 1, 2, 2, 3, 4, 5});
    MeshGraph g = MeshGraph::Create(m);
    // The finite distances are 0, 1 and 1 + 2 = 3, so dividing by 3 gives 0, 1/3 and 1. The
    // infinite ones must stay out of the maximum, or every finite result would collapse to 0.
    g.ComputeDistancesFromSource({0, 0, 0});
    const auto d = g.GetNormalizedDistancesFromSource();
    EXPECT_FLOAT_EQ(d[0], 0.0f);
    EXPECT_FLOAT_EQ(d[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(d[2], 1.0f);
    for (int i : {3, 4, 5}) EXPECT_FLOAT_EQ(d[static_cast<std::size_t>(i)], 1.0f) << "unreached";
    // Three vertices are unreached but one warning is expected, so it is raised per call and not
    // per vertex. The assert also guards the index below.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Some vertices have infinite distance from source, is the mesh connected?");
}

TEST_F(VegetationBakingTest, ASingleVertexGraphGetsZeroNotNaN) {
    const BakedMesh m = Strip({{0, 0, 0}}, {0, 0, 0});
    MeshGraph g = MeshGraph::Create(m);
    // The source is nowhere near the only vertex, yet the result has to be 0: when the largest
    // distance is 0, a plain division would be 0 / 0.
    g.ComputeDistancesFromSource({5, 5, 5});
    const auto d = g.GetNormalizedDistancesFromSource();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0], 0.0f);
    EXPECT_FALSE(std::isnan(d[0]));
}

TEST_F(VegetationBakingTest, RootDistancesGoIntoTexCoord2WithTheFixedLayout) {
    const BakedMesh m = Strip({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
    const BakedMesh baked = RootDistanceMesh::GenerateFromMeshGraph(m, {0, 0, 0});
    EXPECT_EQ(baked.name, "Strip (Root Distances)");
    EXPECT_EQ(baked.layout, RootDistanceMesh::DetailDescriptors());
    ASSERT_EQ(baked.uv2.size(), 3u);
    EXPECT_FLOAT_EQ(baked.uv2[0], 0.0f);
    // Both edges leaving vertex 0 have length 1, which is also the maximum, so vertex 1 gets 1 /
    // 1.
    EXPECT_FLOAT_EQ(baked.uv2[1], 1.0f);
    EXPECT_EQ(RootDistanceMesh::Generate(baked, baked.uv2).name, baked.name) << "the suffix is added once";
    // Two distances for three vertices: the counts have to match.
    EXPECT_THROW(RootDistanceMesh::Generate(m, std::vector<float>{1, 2}), std::invalid_argument);
    // A mesh without the root-distance layout cannot be read as one.
    EXPECT_THROW(RootDistanceMesh::GetClosestRootDistances(m, std::vector<eng::Vector3>{{0, 0, 0}}),
                 std::invalid_argument);
    // The plain mesh has the same positions as the baked one but no distances, so carrying them
    // over must reproduce uv2 entry for entry.
    const BakedMesh carried = RootDistanceMesh::GenerateFromRootDistanceMesh(baked, m);
    EXPECT_EQ(carried.uv2, baked.uv2);
}

TEST_F(VegetationBakingTest, DetailMeshesRepeatTheCardPerPointAndAreEmptyWithoutPoints) {
    const BakedMesh card = Strip({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 2, 1});
    const BakedMesh source = Strip({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
    // No points is valid input: the result is an empty mesh that still gets its name.
    const BakedMesh none = DetailMesh::Generate({}, source, card, eng::Vector3::one(), true, false);
    EXPECT_TRUE(none.positions.empty());
    EXPECT_EQ(none.name, "Strip (Detail)");
    const std::vector<Point> points = {{{5, 0, 0}, {0, 0, 1}}, {{-5, 0, 0}, {0, 0, 1}}};
    const BakedMesh two = DetailMesh::Generate(points, source, card, {2, 2, 2}, true, false);
    ASSERT_EQ(two.positions.size(), 6u);
    // The second card's indices are shifted by the card's 3 vertices, so 0, 2, 1 becomes 3, 5, 4.
    EXPECT_EQ(two.indices, (std::vector<int>{0, 2, 1, 3, 5, 4}));
    // Entry 4 is corner 1 of the second card: (1, 0, 0) times the scale 2. The point itself, (-5,
    // 0, 0), is stored in uv1 on the card's vertices, and the normal comes from the point too.
    EXPECT_EQ(two.positions[4], eng::Vector3(2, 0, 0)) << "cards stay at the origin, scaled";
    EXPECT_EQ(two.uv1[3], eng::Vector3(-5, 0, 0));
    EXPECT_EQ(two.normals[0], eng::Vector3(0, 0, 1));
    EXPECT_EQ(two.layout, DetailMesh::DetailDescriptors());
    EXPECT_NO_THROW(two.Validate());
}

TEST_F(VegetationBakingTest, RootDistancesAreLookedUpWithMeshSpacePoints) {
    // A trunk from (0,0,0) to (0,4,0); the holder sits 100 units away and is scaled, so the placed points lie
    // nowhere near the mesh's own vertices.
    const BakedMesh trunk = Strip({{0, 0, 0}, {0.5f, 0, 0}, {0, 4, 0}, {0.5f, 4, 0}}, {0, 2, 1, 1, 2, 3});
    const BakedMesh rooted = RootDistanceMesh::GenerateFromMeshGraph(trunk, {0, 0, 0});
    const BakedMesh card = Strip({{0, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}}, {0, 2, 1});
    DetailMeshGenerator g;
    g.radius = 0.5f;
    g.maxSlope = 180.0f;
    g.distanceFromSurface = {0, 0};
    g.sourceMeshHasRootDistance = true;
    g.sourceLocalPosition = {100, 0, 0};
    g.sourceLocalScale = {3, 3, 3};
    // Has to describe the same transform as the local position and scale above, since the check
    // below undoes exactly that one.
    g.sourceLocalToWorld = eng::Matrix4x4::TRS({100, 0, 0}, eng::Quaternion::identity(), {3, 3, 3});
    const BakedMesh detail = g.GenerateDetailMesh(rooted, card);
    // Without at least one point the loop below would check nothing and still pass.
    ASSERT_GT(g.pointCount, 0);
    ASSERT_EQ(detail.uv2.size(), detail.positions.size());
    // Steps by 3 because each card has 3 vertices, and looks at the first of each.
    for (std::size_t c = 0; c < detail.uv1.size(); c += 3) {
        const eng::Vector3 origin = detail.uv1[c];
        // Placed in the holder's parent space, but the root distance is that of the vertex nearest the
        // mesh-space point.
        const eng::Vector3 meshPoint = (origin - eng::Vector3(100, 0, 0)) / 3.0f;
        // For example, an origin of (101.5, 12, 0) maps back to (0.5, 4, 0), which is vertex 3.
        // Searching with the placed point instead would compare x values near 100 with vertices
        // between 0 and 0.5.
        std::size_t nearest = 0;
        for (std::size_t v = 1; v < rooted.positions.size(); ++v)
            if ((rooted.positions[v] - meshPoint).sqrMagnitude() <
                (rooted.positions[nearest] - meshPoint).sqrMagnitude())
                nearest = v;
        EXPECT_FLOAT_EQ(detail.uv2[c], rooted.uv2[nearest]);
        EXPECT_GT(origin.x, 90.0f);
    }
}

TEST_F(VegetationBakingTest, UntrustedMeshDataIsRejectedBeforeUse) {
    BakedMesh bad = Strip({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2, 1});
    bad.indices = {0, 2, 7};
    EXPECT_THROW(MeshGraph::Create(bad), std::invalid_argument);
    // The indices are made valid again so that only the missing normal can cause the next throw.
    bad.indices = {0, 2, 1};
    bad.normals.pop_back();
    EXPECT_THROW(MeshGraph::Create(bad), std::invalid_argument);
    // Two indices do not make a whole triangle.
    bad = Strip({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 2});
    EXPECT_THROW(bad.Validate(), std::invalid_argument);
}

}  // namespace
}  // namespace vantrel
