/*
 * Checks integer vectors: rounding from floats, arithmetic, conversion back to floats, and use as
 * keys in hashed containers.
 */
#include "engine/math/VectorInt.h"

#include <gtest/gtest.h>

#include <unordered_map>
#include <unordered_set>

using eng::Vector2;
using eng::Vector2Int;
using eng::Vector3;
using eng::Vector3Int;

namespace {

TEST(VectorIntTest, RoundingFromFloats) {
    // Halves round to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(Vector2Int::RoundToInt({2.5f, 3.5f}), Vector2Int(2, 4));
    EXPECT_EQ(Vector2Int::FloorToInt({-0.5f, 1.9f}), Vector2Int(-1, 1));
    EXPECT_EQ(Vector2Int::CeilToInt({-0.5f, 1.1f}), Vector2Int(0, 2));
    EXPECT_EQ(Vector3Int::RoundToInt({-2.5f, 0.49f, 7.5f}), Vector3Int(-2, 0, 8));
    EXPECT_EQ(Vector3Int::FloorToInt({-1.5f, 2.0f, 3.99f}), Vector3Int(-2, 2, 3));
}

TEST(VectorIntTest, ArithmeticAndConversion) {
    EXPECT_EQ(Vector2Int(1, 2) + Vector2Int(3, 4), Vector2Int(4, 6));
    EXPECT_EQ(Vector3Int(1, 2, 3) * 2, Vector3Int(2, 4, 6));
    // Division truncates towards zero: -7 / 2 is -3, where flooring would give -4.
    EXPECT_EQ(Vector2Int(7, -7) / 2, Vector2Int(3, -3));
    EXPECT_EQ(Vector2Int(3, 4).magnitude(), 5.0f);
    const Vector2 f = Vector2Int(3, -1);
    EXPECT_EQ(f.y, -1.0f);
    const Vector3 g = Vector3Int(1, 2, 3);
    EXPECT_EQ(g.z, 3.0f);
    Vector2Int c{10, -10};
    c.Clamp({0, 0}, {5, 5});
    EXPECT_EQ(c, Vector2Int(5, 0));
}

TEST(VectorIntTest, UsableAsHashKeys) {
    std::unordered_map<Vector2Int, int> cells;
    // Covers negative coordinates too; 40 by 40 distinct keys must give 1600 entries.
    for (int x = -20; x < 20; ++x)
        for (int y = -20; y < 20; ++y) cells[{x, y}] = x * 100 + y;
    EXPECT_EQ(cells.size(), 1600u);
    EXPECT_EQ(cells.at({-3, 17}), -283);

    std::unordered_set<Vector3Int> points{{1, 2, 3}, {3, 2, 1}, {1, 2, 3}};
    EXPECT_EQ(points.size(), 2u);
    // A hash that merely added or xored the components would give both the same value.
    EXPECT_NE(std::hash<Vector2Int>{}({1, 2}), std::hash<Vector2Int>{}({2, 1}));
}

}  // namespace
