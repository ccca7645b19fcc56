/*
 * Checks the mesh builder by measuring what it produces instead of comparing vertex lists. The 2D
 * steps, triangulating and insetting an outline, are tested through areas and corner positions.
 * The solids are built, turned into a mesh and measured with SignedVolume, which comes out right
 * only if the surface is closed and its faces look outwards. The tests share no state, as each
 * makes its own builders.
 */
#include "content/MeshBuilder.h"

#include "content/MeshChecks.h"
#include "content/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using content::At;
using content::MeshBuilder;
using content::Palette;
using eng::Vector2;
using eng::Vector3;
using meshtest::SignedVolume;

// Half the 2D cross product of two edges, positive for counter-clockwise corners. (0,0), (1,0),
// (0,1) gives 0.5, and swapping two corners gives -0.5.
float TriangleArea(const Vector2& a, const Vector2& b, const Vector2& c) {
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
}

struct OutlineCase {
    const char* name;
    std::vector<Vector2> outline;
    // The known area, or 0 when it is to be taken from SignedArea, as for the star.
    float area;
};

// Concave outlines, straight runs and both windings: the triangles must cover the outline exactly once.
TEST(MeshBuilderTest, TriangulateCoversOutlinesExactlyOnce) {
    // The areas can be counted by hand: the L is 2x1 plus 1x1, and the comb is a 5x1 back with
    // three 1x2 teeth, 5 + 6 = 11. The straight runs have corners in the middle of an edge, where
    // a triangle of zero area could arise.
    const OutlineCase cases[] = {
        {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0f},
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0f},
        {"comb",
         {{0, 0}, {5, 0}, {5, 3}, {4, 3}, {4, 1}, {3, 1}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}},
         11.0f},
        {"straight runs", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}}, 4.0f},
        {"star",
         {{0, 3},
          {0.7f, 1},
          {2.8f, 0.9f},
          {1.1f, -0.4f},
          {1.8f, -2.4f},
          {0, -1.2f},
          {-1.8f, -2.4f},
          {-1.1f, -0.4f},
          {-2.8f, 0.9f},
          {-0.7f, 1}},
         0.0f},
    };
    for (const OutlineCase& c : cases) {
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (reversed ? " reversed" : ""));
            std::vector<Vector2> outline = c.outline;
            if (reversed) std::reverse(outline.begin(), outline.end());
            const float expected = c.area > 0.0f ? c.area : std::fabs(MeshBuilder::SignedArea(outline));
            EXPECT_NEAR(std::fabs(MeshBuilder::SignedArea(outline)), expected, 1e-4f);
            // Summing signed areas catches both kinds of error: a gap leaves the sum too small and
            // an overlap makes it too large.
            float covered = 0.0f;
            for (const auto& t : MeshBuilder::Triangulate(outline)) {
                const float area = TriangleArea(outline[static_cast<std::size_t>(t[0])],
                                                outline[static_cast<std::size_t>(t[1])],
                                                outline[static_cast<std::size_t>(t[2])]);
                // Holds for the reversed outlines too, so the triangles come out counter-clockwise
                // whatever the winding of the input.
                EXPECT_GT(area, 0.0f) << "a triangle is not counter-clockwise";
                covered += area;
            }
            EXPECT_NEAR(covered, expected, 1e-4f);
        }
    }
    // Two points enclose nothing, and the result is an empty list rather than an exception.
    EXPECT_TRUE(MeshBuilder::Triangulate(std::vector<Vector2>{{0, 0}, {1, 0}}).empty());
}

TEST(MeshBuilderTest, InsetMovesEveryEdgeInwardsByTheDistance) {
    const std::vector<Vector2> square = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    const auto inner = MeshBuilder::Inset(square, 1.0f);
    ASSERT_EQ(inner.size(), 4u);
    // The corners keep their number and order, and each moves by 1 along both axes, since both
    // edges that meet there move by 1.
    const Vector2 expected[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(inner[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(inner[i].y, expected[i].y, 1e-5f);
    }
    // A needle-sharp corner moves no further than the mitre cap allows.
    const std::vector<Vector2> needle = {{0, 0}, {10, 0.5f}, {0, 1}};
    // Moving both edges in by 0.1 would push the tip about 2.0 along the needle, because its half
    // angle is only about 0.05 radians. The cap holds it to 0.25, which is 2.5 times the distance.
    const auto pulled = MeshBuilder::Inset(needle, 0.1f);
    EXPECT_LE((pulled[1] - needle[1]).magnitude(), 0.25f + 1e-5f);
}

TEST(MeshBuilderTest, PrismCapsCoverConcaveOutlinesInBothWindings) {
    const std::vector<Vector2> lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};  // area 3
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "clockwise" : "counter-clockwise");
        std::vector<Vector2> outline = lShape;
        if (reversed) std::reverse(outline.begin(), outline.end());
        MeshBuilder b;
        b.Prism(outline, 0.5f, Palette::kWhite, Palette::kSand, Palette::kRockDark);
        const auto mesh = b.Build("prism");
        // Area 3 times height 0.5. The volume must be positive for the clockwise outline as well,
        // so the builder has to correct the winding itself.
        EXPECT_NEAR(SignedVolume(*mesh), 1.5f, 1e-4f);
        float topArea = 0.0f;
        const auto& v = mesh->vertices();
        // Reads the vertices in threes without the index list, which relies on each triangle
        // having three vertices of its own, stored in order.
        for (std::size_t i = 0; i < v.size(); i += 3) {
            const Vector3 cross = Vector3::Cross(v[i + 1] - v[i], v[i + 2] - v[i]);
            // Only the top cap points straight up. The walls look sideways and the bottom looks
            // down, so neither adds to the sum.
            if (cross.normalized().y > 0.999f) topArea += cross.magnitude() * 0.5f;
        }
        EXPECT_NEAR(topArea, 3.0f, 1e-4f);
    }
}

// Parts are turned to face outwards whatever order their corners come in, also under a mirroring placement.
TEST(MeshBuilderTest, PartsFaceOutwardsUnderAnyPlacement) {
    struct PlacementCase {
        const char* name;
        eng::Matrix4x4 at;
        float volume;
    };
    // The expected volume is the product of the scales without its sign: 1 * 2 * 3 = 6, and for
    // the mirrored case 1 * 2 * 1 = 2. Moving and turning change nothing.
    const PlacementCase cases[] = {
        {"identity", eng::Matrix4x4::identity(), 1.0f},
        {"turned and stretched", At({3, 1, -2}, {10, 30, 50}, {1, 2, 3}), 6.0f},
        {"mirrored", At({0, 0, 0}, {0, 30, 0}, {-1, 2, 1}), 2.0f},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        MeshBuilder box;
        box.Box({1, 1, 1}, Palette::kWhite, c.at);
        EXPECT_NEAR(SignedVolume(*box.Build("box")), c.volume, 1e-3f);
        MeshBuilder appended;
        MeshBuilder unit;
        unit.Box({1, 1, 1}, Palette::kWhite);
        // Here the faces were already oriented in `unit`, so a mirroring matrix turns them inside
        // out unless Append flips them back.
        appended.Append(unit, c.at);
        EXPECT_NEAR(SignedVolume(*appended.Build("appended")), c.volume, 1e-3f);
    }
    // A triangle given either way round ends up facing its outward hint.
    MeshBuilder b;
    // As given, these corners face down, since x cross z is -y, and must be flipped. The next call
    // has them facing up already.
    b.Triangle({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Palette::kWhite, Vector3::up());
    b.Triangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, Palette::kWhite, Vector3::up());
    const auto mesh = b.Build("two");
    ASSERT_EQ(mesh->normals().size(), 6u);
    for (const Vector3& n : mesh->normals()) EXPECT_NEAR(n.y, 1.0f, 1e-6f);
}

TEST(MeshBuilderTest, LatheClosesItsCapsAndTubesHaveInnerWalls) {
    const float pi = 3.14159265f;
    // A 64-sided frustum of radii 1 and 0.5, height 2, holds nearly the round one's volume.
    MeshBuilder frustum;
    frustum.Frustum(1.0f, 0.5f, 2.0f, 64, Palette::kWhite);
    // The volume of a round frustum, pi * h / 3 * (R * R + R * r + r * r), here about 3.67. With
    // 64 sides the solid holds about 99.8 % of that, well within the 1 % allowed.
    const float round = pi * 2.0f / 3.0f * (1.0f + 0.5f + 0.25f);
    EXPECT_NEAR(SignedVolume(*frustum.Build("frustum")), round, round * 0.01f);
    MeshBuilder tube;
    tube.Tube(0.5f, 1.0f, 1.0f, 64, Palette::kWhite);
    // The inner wall has to face the axis so that the hole is subtracted: pi * (1 - 0.25) * 1,
    // about 2.36.
    const float ring = pi * (1.0f - 0.25f);
    EXPECT_NEAR(SignedVolume(*tube.Build("tube")), ring, ring * 0.01f);
}

TEST(MeshBuilderTest, DegenerateTrianglesAreDroppedAndLargeMeshesGetWideIndices) {
    MeshBuilder b;
    b.Triangle({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, Palette::kWhite);
    EXPECT_TRUE(b.empty());
    // Two corners coincide, so one half of the quad has no area and is dropped. The count of 1
    // also shows that the collinear triangle above left nothing behind.
    b.Quad({0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, Palette::kWhite, Vector3::up());
    EXPECT_EQ(b.triangleCount(), 1);

    const auto none = MeshBuilder().Build("empty");
    EXPECT_EQ(none->vertexCount(), 0);

    MeshBuilder big;
    // 22000 triangles with three vertices each make 66000, more than the 65536 that 16-bit indices
    // can address.
    for (int i = 0; i < 22000; ++i) {
        const float x = static_cast<float>(i);
        big.Triangle({x, 0, 0}, {x, 0, 1}, {x + 1, 0, 0}, Palette::kWhite, Vector3::up());
    }
    const auto mesh = big.Build("big");
    EXPECT_EQ(mesh->vertexCount(), 66000);
    EXPECT_EQ(mesh->indexFormat(), eng::IndexFormat::UInt32);
    EXPECT_EQ(mesh->GetIndices(0).back(), 65999);
}

}  // namespace
