// Meshes: channels, submeshes, index checks and bounds.

#include "engine/gfx/scene/Mesh.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using eng::Vector3;

TEST(MeshTest, SubmeshesKeepTheirOwnIndices) {
    eng::Mesh mesh("Two parts");
    const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {2, 2, 2}};
    mesh.SetVertices(v);
    const int first[] = {0, 1, 2};
    const int second[] = {1, 3, 2};
    mesh.SetTriangles(first, 0);
    mesh.SetTriangles(second, 1);
    ASSERT_EQ(mesh.subMeshCount(), 2);
    EXPECT_EQ(mesh.GetIndices(1), (std::vector<int>{1, 3, 2}));
    // The submeshes lie one after the other in a single index buffer: the first holds 3 indices,
    // so the second starts at 3, and at 6 once the first has grown to 6.
    EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 3);
    // Replacing the first shifts the second.
    const int longer[] = {0, 1, 2, 2, 1, 0};
    mesh.SetTriangles(longer, 0);
    EXPECT_EQ(mesh.GetSubMesh(1).indexStart, 6);
    EXPECT_EQ(mesh.GetIndices(1), (std::vector<int>{1, 3, 2}));
    EXPECT_EQ(mesh.bounds().max(), Vector3(2, 2, 2));
    // Only the vertices that the submesh's indices reach count here, 0 to 2, so the vertex at (2,
    // 2, 2) widens the mesh bounds but not these.
    EXPECT_EQ(mesh.GetSubMesh(0).bounds.max(), Vector3(1, 1, 0));
    mesh.SetSubMeshCount(1);
    // Dropping the second submesh takes its 3 indices out of the buffer, from 9 down to 6.
    EXPECT_EQ(mesh.indexData().size(), 6u);
}

TEST(MeshTest, BadIndicesAreRejected) {
    eng::Mesh mesh;
    const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(v);
    // With three vertices the highest valid index is 2.
    const int outside[] = {0, 1, 3};
    EXPECT_THROW(mesh.SetTriangles(outside, 0), std::invalid_argument);
    const int ragged[] = {0, 1};
    EXPECT_THROW(mesh.SetTriangles(ragged, 0), std::invalid_argument);
    const int ok[] = {0, 1, 2};
    EXPECT_THROW(mesh.SetTriangles(ok, -1), std::out_of_range);
    EXPECT_THROW(mesh.GetIndices(4), std::out_of_range);
    EXPECT_THROW(mesh.uv(4), std::out_of_range);
}

TEST(MeshTest, SixteenBitIndicesCapTheVertexRange) {
    eng::Mesh mesh;
    std::vector<Vector3> many(70000);
    mesh.SetVertices(many);
    // 69999 is a real vertex here but exceeds 65535, the largest value 16 bits can hold.
    const int far[] = {0, 1, 69999};
    EXPECT_THROW(mesh.SetTriangles(far, 0), std::invalid_argument);
    mesh.SetIndexFormat(eng::IndexFormat::UInt32);
    EXPECT_NO_THROW(mesh.SetTriangles(far, 0));
    // Going back to 16 bits is refused while a stored index would not fit.
    EXPECT_THROW(mesh.SetIndexFormat(eng::IndexFormat::UInt16), std::invalid_argument);
}

TEST(MeshTest, NormalsFaceTheClockwiseFront) {
    eng::Mesh mesh;
    // Clockwise seen from -Z (in front of the triangle, looking along +Z).
    const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    mesh.SetVertices(v);
    const int t[] = {0, 1, 2};
    mesh.SetTriangles(t, 0);
    mesh.RecalculateNormals();
    // The edges from vertex 0 are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0, -1).
    EXPECT_EQ(mesh.normals()[0], Vector3(0, 0, -1));
    const uint64_t version = mesh.version();
    mesh.Clear();
    EXPECT_GT(mesh.version(), version);
    EXPECT_EQ(mesh.vertexCount(), 0);
}

}  // namespace
