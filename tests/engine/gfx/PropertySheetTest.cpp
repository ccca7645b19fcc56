#include "engine/gfx/PropertySheet.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

namespace {

// An array set again under the same id reuses its storage but must hold exactly the new values, whatever
// the id held before: an array of another kind, a scalar, or a longer or shorter array of its own kind.
TEST(PropertySheetTest, ArraysSetAgainHoldExactlyTheNewValues) {
    eng::PropertySheet sheet;
    const std::vector<eng::Vector4> four{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    const std::vector<eng::Vector4> one{{-1, -1, -1, -1}};
    sheet.SetFloat(1, 2.5f);
    sheet.SetVectorArray(1, four);
    ASSERT_NE(std::get_if<std::vector<eng::Vector4>>(sheet.Find(1)), nullptr);
    EXPECT_EQ(std::get<std::vector<eng::Vector4>>(*sheet.Find(1)).size(), 4u);
    sheet.SetVectorArray(1, one);
    const auto& shrunk = std::get<std::vector<eng::Vector4>>(*sheet.Find(1));
    ASSERT_EQ(shrunk.size(), 1u);
    EXPECT_EQ(shrunk[0].x, -1.0f);
    sheet.SetVectorArray(1, four);
    EXPECT_EQ(std::get<std::vector<eng::Vector4>>(*sheet.Find(1)).back().w, 16.0f);
    // A float array over a vector array changes the kind.
    const std::vector<float> floats{0.5f, 0.25f};
    sheet.SetFloatArray(1, floats);
    ASSERT_NE(std::get_if<std::vector<float>>(sheet.Find(1)), nullptr);
    EXPECT_EQ(std::get<std::vector<float>>(*sheet.Find(1)), floats);
    // An empty array is an array, not a missing value.
    sheet.SetFloatArray(2, {});
    ASSERT_TRUE(sheet.Has(2));
    EXPECT_TRUE(std::get<std::vector<float>>(*sheet.Find(2)).empty());
}

}  // namespace
