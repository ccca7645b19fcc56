// LineRenderer: the tube it builds through its points, in world or local space, and how it follows changes
// of the points, the colour and the object's transform.

#include "engine/gfx/scene/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"

#include <gtest/gtest.h>

namespace {

using eng::Vector3;

class LineRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        go = eng::GameObject::Create("Line");
        line = go->AddComponent<eng::LineRenderer>();
        line->width = 0.2f;
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    eng::GameObject* go = nullptr;
    eng::LineRenderer* line = nullptr;
};

TEST_F(LineRendererTest, ATwoPointLineIsATubeOfItsWidthBetweenThem) {
    line->SetPositionCount(2);
    line->SetPosition(0, {0.0f, 1.0f, 0.0f});
    line->SetPosition(1, {4.0f, 1.0f, 0.0f});
    const eng::Mesh* mesh = line->drawMesh();
    ASSERT_NE(mesh, nullptr);
    // No caps are added at the ends, as those would bring more vertices.
    EXPECT_EQ(mesh->vertices().size(), 16u);  // four faces of four corners
    const eng::Bounds b = line->localBounds();
    EXPECT_NEAR(b.min().x, 0.0f, 1e-5f);
    EXPECT_NEAR(b.max().x, 4.0f, 1e-5f);
    // The width is the full thickness: around y = 1 the tube reaches 0.1 to each side, from 0.9 to
    // 1.1. Along x it ends exactly at the points, with no extra half width.
    EXPECT_NEAR(b.size().y, 0.2f, 1e-5f);
    EXPECT_NEAR(b.size().z, 0.2f, 1e-5f);
    EXPECT_NEAR(b.center.y, 1.0f, 1e-5f);
}

// No rebuild is requested anywhere; reading localBounds after a change must already reflect it.
TEST_F(LineRendererTest, WorldPointsStayPutWhenTheObjectMovesAndLocalPointsMoveWithIt) {
    line->SetPositionCount(2);
    line->SetPosition(0, {0.0f, 0.0f, 0.0f});
    line->SetPosition(1, {0.0f, 0.0f, 2.0f});
    go->transform()->SetPosition({10.0f, 0.0f, 0.0f});
    // World space: the tube is built in the object's space, so it lies 10 units to its left.
    EXPECT_NEAR(line->localBounds().center.x, -10.0f, 1e-4f);
    // The second move proves that the bounds follow the transform again after they were built
    // once: 0 - 4 gives -4.
    go->transform()->SetPosition({4.0f, 0.0f, 0.0f});
    EXPECT_NEAR(line->localBounds().center.x, -4.0f, 1e-4f);
    // Local space: the points are the object's own.
    line->useWorldSpace = false;
    line->SetPosition(1, {0.0f, 0.0f, 3.0f});
    // The object still stands at x = 4, but that offset no longer enters the result.
    EXPECT_NEAR(line->localBounds().center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(line->localBounds().max().z, 3.0f, 1e-4f);
}

// A piece between two equal points has no direction and yields no vertices, while its neighbours
// still yield their 16. The vertical piece makes sure a line along the up axis gets a full tube as
// well.
TEST_F(LineRendererTest, PointsOutOfRangeAndEmptyPiecesAddNothing) {
    const struct {
        const char* name;
        std::vector<Vector3> points;
        std::size_t vertices;
    } cases[] = {
        {"no points", {}, 0},
        {"one point", {{1.0f, 0.0f, 0.0f}}, 0},
        {"a zero-length piece", {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, 0},
        {"a vertical piece", {{0.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}}, 16},
        {"three points, one piece empty", {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count comes first, because SetPosition ignores indices outside it.
        line->SetPositionCount(static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < c.points.size(); ++i) line->SetPosition(static_cast<int>(i), c.points[i]);
        // The mesh is dereferenced for the empty cases too, so drawMesh must return an empty mesh
        // there, not null.
        EXPECT_EQ(line->drawMesh()->vertices().size(), c.vertices);
    }
    line->SetPositionCount(2);
    // Writes outside the range are dropped without growing the line, and reads outside it give
    // zero.
    line->SetPosition(5, {9.0f, 9.0f, 9.0f});
    line->SetPosition(-1, {9.0f, 9.0f, 9.0f});
    EXPECT_EQ(line->GetPosition(5), Vector3::zero());
    EXPECT_EQ(line->GetPosition(-1), Vector3::zero());
    // A negative count is treated as 0.
    line->SetPositionCount(-3);
    EXPECT_EQ(line->positionCount(), 0);
}

// The points stay the same between the two colours, so the second drawMesh has to notice the
// colour change by itself.
TEST_F(LineRendererTest, ANewColourRecoloursTheBuiltTube) {
    line->SetPositionCount(2);
    line->SetPosition(1, {1.0f, 0.0f, 0.0f});
    line->color = eng::Color(1.0f, 0.0f, 0.0f, 1.0f);
    // Fatal, since front() on an empty list is undefined.
    ASSERT_FALSE(line->drawMesh()->colors().empty());
    EXPECT_EQ(line->drawMesh()->colors().front(), line->color);
    line->color = eng::Color(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(line->drawMesh()->colors().front(), line->color);
}

}  // namespace
