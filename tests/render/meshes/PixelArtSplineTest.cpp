// The spline line mesh: vertex and index counts per topology and density, start offsets of several
// splines, the 16/32-bit index switch, point positions against the straight line they lie on, colours
// per segment or per spline, and rebuilds on spline edits and setting changes.

#include "render/meshes/PixelArtSpline.h"

#include "engine/anim/Spline.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using vantrel::LineMeshTopology;
using vantrel::PixelArtSpline;

// A straight spline of `length` along x from `from`, handles a third of the way (even parameter speed).
std::shared_ptr<eng::Spline> Straight(float length, eng::Vector3 from = {}) {
    // With handles of a third, the control points are evenly spaced and x grows linearly with the
    // curve parameter. For length 3 they are 0, 1, 2 and 3, and the middle of the curve gives (0 +
    // 3 + 6 + 3) / 8 = 1.5.
    const eng::Vector3 to = from + eng::Vector3(length, 0, 0);
    const eng::Vector3 h(length / 3.0f, 0, 0);
    return std::make_shared<eng::Spline>(
        std::vector<eng::BezierKnot>{eng::BezierKnot{from, {}, h}, eng::BezierKnot{to, h * -1.0f, {}}});
}

// Sets up one object with a spline container, a mesh filter and the line component. Tests replace
// the container's splines, change settings on the line, and read the result from the shared mesh,
// which the component fills in place.
class SplineLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        go = eng::GameObject::Create("Rope");
        container = go->AddComponent<eng::SplineContainer>();
        mesh = std::make_shared<eng::Mesh>("Rope");
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        line = go->AddComponent<PixelArtSpline>();
        // Assigned after the component was added, so the tests bring the mesh up to date
        // themselves, through Rebuild, a SetEnabled toggle or a knot edit.
        line->splineContainer = container;
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    eng::GameObject* go = nullptr;
    eng::SplineContainer* container = nullptr;
    std::shared_ptr<eng::Mesh> mesh;
    PixelArtSpline* line = nullptr;
};

TEST_F(SplineLineTest, CountsPerLengthDensityAndTopology) {
    struct Case {
        float length, pointsPerUnit;
        LineMeshTopology topology;
        int vertices;
        eng::MeshTopology drawn;
    };
    // Points are the length times the density, rounded up, and at least two. Each segment between
    // neighbours then takes 2 vertices as a line or 3 as a triangle: 10 * 4 = 40 points make 39
    // segments, so 78 or 117 vertices, while 0.2 * 4 = 0.8 is raised to two points and one
    // segment.
    const Case cases[] = {
        {0.2f, 4, LineMeshTopology::Lines, 2, eng::MeshTopology::Lines},
        {0.2f, 4, LineMeshTopology::Triangles, 3, eng::MeshTopology::Triangles},
        {10.0f, 4, LineMeshTopology::Lines, 78, eng::MeshTopology::Lines},
        {10.0f, 4, LineMeshTopology::Triangles, 117, eng::MeshTopology::Triangles},
        {0.0f, 4, LineMeshTopology::Lines, 2, eng::MeshTopology::Lines},  // at least two points
    };
    for (const Case& c : cases) {
        container->splines = {Straight(c.length)};
        line->pointsPerUnit = c.pointsPerUnit;
        line->meshTopology = c.topology;
        line->Rebuild();
        EXPECT_EQ(mesh->vertexCount(), c.vertices) << c.length;
        ASSERT_EQ(mesh->subMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, c.vertices);
        EXPECT_EQ(mesh->GetSubMesh(0).topology, c.drawn);
        // The index buffer is the identity sequence.
        const std::vector<int> indices = mesh->GetIndices(0);
        for (int i = 0; i < c.vertices; ++i) EXPECT_EQ(indices[static_cast<std::size_t>(i)], i);
    }
}

TEST_F(SplineLineTest, SplinesFollowEachOtherInOneMesh) {
    container->splines = {Straight(10.0f), Straight(10.0f, {0, 0, 5})};
    line->Rebuild();
    // Twice the 78 vertices of one 10-unit spline: no extra segment bridges the gap between the
    // two.
    ASSERT_EQ(mesh->vertexCount(), 156);
    EXPECT_EQ(mesh->indexFormat(), eng::IndexFormat::UInt16);
    // The second spline starts at vertex 78, on its own first point.
    EXPECT_TRUE(mesh->vertices()[77] == eng::Vector3(10, 0, 0));
    EXPECT_TRUE(mesh->vertices()[78] == eng::Vector3(0, 0, 5));
}

TEST_F(SplineLineTest, SixteenBitIndicesWhileTheTotalFits) {
    struct Case {
        float pointsPerUnit;
        LineMeshTopology topology;
        int total;
        eng::IndexFormat format;
    };
    // One unit long: ceil(pointsPerUnit) points.
    const Case cases[] = {
        {32767.5f, LineMeshTopology::Lines, 65534, eng::IndexFormat::UInt16},
        {21845.5f, LineMeshTopology::Triangles, 65535, eng::IndexFormat::UInt32},
    };
    for (const Case& c : cases) {
        container->splines = {Straight(1.0f)};
        line->pointsPerUnit = c.pointsPerUnit;
        line->meshTopology = c.topology;
        line->Rebuild();
        EXPECT_EQ(mesh->vertexCount(), c.total);
        EXPECT_EQ(mesh->indexFormat(), c.format);
    }
}

TEST_F(SplineLineTest, SegmentsJoinNeighbouringPointsOnTheLine) {
    container->splines = {Straight(3.0f)};
    line->pointsPerUnit = 2.0f;  // 6 points, 5 segments
    line->Rebuild();
    ASSERT_EQ(mesh->vertexCount(), 10);
    for (int j = 0; j < 5; ++j) {
        // Six points over 3 units lie 0.6 apart, so segment 1 runs from 0.6 to 1.2. Each inner
        // point is stored twice, as the end of one segment and the start of the next.
        EXPECT_NEAR(mesh->vertices()[static_cast<std::size_t>(2 * j)].x, 3.0f * j / 5.0f, 0.01f) << j;
        EXPECT_NEAR(mesh->vertices()[static_cast<std::size_t>(2 * j + 1)].x, 3.0f * (j + 1) / 5.0f, 0.01f)
            << j;
    }
    line->meshTopology = LineMeshTopology::Triangles;
    line->Rebuild();
    ASSERT_EQ(mesh->vertexCount(), 15);
    for (int j = 0; j < 5; ++j) {
        const auto& v = mesh->vertices();
        // A segment drawn as a triangle repeats its start point and ends on the next one, so the
        // triangle has no area and shows as a line.
        EXPECT_TRUE(v[static_cast<std::size_t>(3 * j)] == v[static_cast<std::size_t>(3 * j + 1)]);
        EXPECT_NEAR(v[static_cast<std::size_t>(3 * j + 2)].x, 3.0f * (j + 1) / 5.0f, 0.01f);
    }
}

TEST_F(SplineLineTest, ColoursPerSegmentOrPerSpline) {
    container->splines = {Straight(5.0f)};
    line->smoothLine = true;
    line->Rebuild();
    std::set<std::tuple<float, float, float>> colours;
    for (const eng::Color& c : mesh->colors()) colours.insert({c.r, c.g, c.b});
    // The set holds distinct colours, so a size of one means the whole spline shares a single
    // colour.
    EXPECT_EQ(colours.size(), 1u);
    EXPECT_EQ(mesh->colors()[0].a, 1.0f);

    line->smoothLine = false;
    line->Rebuild();
    colours.clear();
    const auto& c = mesh->colors();
    // Steps over vertex pairs, which fits the line topology only. Writing the bound as v + 1 keeps
    // the unsigned index from wrapping when the list is empty.
    for (std::size_t v = 0; v + 1 < c.size(); v += 2) {
        EXPECT_TRUE(c[v] == c[v + 1]) << v;  // one colour per segment
        colours.insert({c[v].r, c[v].g, c[v].b});
    }
    // The 5-unit spline has 20 points and 19 segments, so the bound leaves room for a few segments
    // that happen to share a colour.
    EXPECT_GT(colours.size(), 10u);
    // The same mesh and spline give the same colours again.
    const std::vector<eng::Color> before = mesh->colors();
    line->Rebuild();
    EXPECT_EQ(mesh->colors().size(), before.size());
    for (std::size_t v = 0; v < before.size(); ++v) EXPECT_TRUE(mesh->colors()[v] == before[v]);
}

TEST_F(SplineLineTest, RebuildsOnEnableOnItsSplinesEditsAndOnSettingChanges) {
    container->splines = {Straight(1.0f)};
    auto stranger = Straight(2.0f);
    line->SetEnabled(false);
    // Emptied while the component is disabled, so the vertices found below can only come from
    // enabling it.
    mesh->Clear();
    line->SetEnabled(true);
    EXPECT_EQ(mesh->vertexCount(), 6);  // built on enable
    // The spline now ends at x = 2: 8 points, 7 segments, 14 vertices. Nothing calls Rebuild here,
    // so the edit itself must have reached the component.
    container->splines[0]->SetKnot(1, eng::BezierKnot{{2, 0, 0}});
    EXPECT_EQ(mesh->vertexCount(), 14);  // an edit of its spline
    // The version tells whether the mesh was written at all, which an equal vertex count could
    // not.
    const uint64_t version = mesh->version();
    stranger->SetKnot(1, eng::BezierKnot{{9, 0, 0}});
    EXPECT_EQ(mesh->version(), version);  // not its spline
    line->RebuildIfChanged();
    EXPECT_EQ(mesh->version(), version);  // nothing changed
    line->pointsPerUnit = 8.0f;
    // 2 units at density 8 give 16 points, 15 segments and 30 vertices.
    line->RebuildIfChanged();
    EXPECT_EQ(mesh->vertexCount(), 30);
    line->SetEnabled(false);
    // A component still listening would rebuild for 4 units at density 8, which is 32 points and
    // 62 vertices.
    container->splines[0]->SetKnot(1, eng::BezierKnot{{4, 0, 0}});
    EXPECT_EQ(mesh->vertexCount(), 30);  // unsubscribed while disabled
    // Without a mesh on the filter nothing happens.
    go->GetComponent<eng::MeshFilter>()->sharedMesh = nullptr;
    line->Rebuild();
    EXPECT_TRUE(line->ValidateNotTooManyGizmos());
}

TEST_F(SplineLineTest, ColouringLeavesTheGamesRandomSequenceAsItWas) {
    container->splines = {Straight(10.0f)};
    eng::Random::InitState(99);
    eng::Random::value();
    // One draw is made before the rebuild and one after it, so this value comes back only if the
    // rebuild leaves the generator in the state it found.
    const float expected = eng::Random::value();  // the second draw after seeding
    eng::Random::InitState(99);
    eng::Random::value();
    line->Rebuild();
    // Shows that the rebuild really ran; one that returned early would leave the random sequence
    // alone as well.
    ASSERT_EQ(mesh->vertexCount(), 78);
    EXPECT_EQ(eng::Random::value(), expected);
}

}  // namespace
