#include "engine/ui/TextLabel.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/text/Font.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace eng;

namespace {

class TextLabelTest : public uitest::UiTest {
protected:
    TextLabel* MakeLabel(Vector2 size) {
        GameObject* go = GameObject::Create("Label", canvasObject->transform());
        auto* label = go->AddComponent<TextLabel>();
        label->rectTransform()->sizeDelta = size;
        label->fontSize = 32.0f;
        return label;
    }
    static float MinX(const TextLabel::Output& out) {
        float v = 1e9f;
        for (const auto& q : out.quads) v = std::min(v, q.min.x);
        return v;
    }
    static float MaxX(const TextLabel::Output& out) {
        float v = -1e9f;
        for (const auto& q : out.quads) v = std::max(v, q.max.x);
        return v;
    }
};

TEST_F(TextLabelTest, TextIsLaidOutInsideItsRectangle) {
    TextLabel* label = MakeLabel({400, 100});
    label->text = "12";
    const auto& out = label->shaped();
    ASSERT_EQ(out.quads.size(), 2u);
    EXPECT_GE(MinX(out), -200.0f);
    EXPECT_LT(MinX(out), -190.0f);  // upper left
    for (const auto& q : out.quads) EXPECT_LE(q.max.y, 50.0f);

    label->alignment = TextAnchor::UpperRight;
    const auto& right = label->shaped();
    EXPECT_LE(MaxX(right), 200.0f + 0.5f);
    EXPECT_GT(MaxX(right), 190.0f);
}

TEST_F(TextLabelTest, WordsWrapAtTheRectangleWidth) {
    TextLabel* label = MakeLabel({120, 200});
    label->text = "more speed for the boat";
    EXPECT_GT(label->shaped().layout.lineCount(), 1);
    EXPECT_LE(label->shaped().layout.width, 120.0f);
    label->enableWordWrapping = false;
    EXPECT_EQ(label->shaped().layout.lineCount(), 1);
    EXPECT_GT(label->preferredSize().x, 120.0f);
}

TEST_F(TextLabelTest, RightToLeftLabelsRunFromTheRight) {
    TextLabel* label = MakeLabel({400, 100});
    label->text = "abc \u05e9\u05dc\u05d5\u05dd";
    label->isRightToLeftText = true;
    const auto& glyphs = label->shaped().layout.glyphs;
    ASSERT_FALSE(glyphs.empty());
    EXPECT_TRUE(glyphs.front().rightToLeft);
    EXPECT_EQ(glyphs.back().cluster, 2u);
    label->isRightToLeftText = false;
    EXPECT_EQ(label->shaped().layout.glyphs.front().cluster, 0u);
}

TEST_F(TextLabelTest, FontSizeChangesTheLayout) {
    TextLabel* label = MakeLabel({800, 200});
    label->text = "Options";
    const float small = label->shaped().layout.width;
    label->fontSize = 64.0f;
    EXPECT_NEAR(label->shaped().layout.width, small * 2.0f, 0.05f);
}

}  // namespace

namespace {

// A right-to-left label reads from the right: "1 shalom" in Hebrew starts with the digit at the right
// edge and ends with the word's last letter at the left; left-to-right, the digit comes first on the left
// and the Hebrew word still runs right to left after it.
TEST_F(TextLabelTest, ARightToLeftLabelReadsFromTheRight) {
    TextLabel* label = MakeLabel({400, 60});
    label->text = "1 \u05E9\u05DC\u05D5\u05DD";
    label->alignment = TextAnchor::UpperRight;
    label->isRightToLeftText = true;
    const std::vector<ShapedGlyph> rtl = label->shapedForPixels(1.0f).layout.glyphs;
    ASSERT_EQ(rtl.size(), 6u);
    EXPECT_EQ(rtl.front().cluster, 8u);                             // the final letter, leftmost
    EXPECT_EQ(rtl.back().cluster, 0u);                              // the digit, rightmost
    EXPECT_NEAR(MaxX(label->shapedForPixels(1.0f)), 200.0f, 3.0f);  // right-aligned, less the bearing
    label->isRightToLeftText = false;
    const std::vector<ShapedGlyph> ltr = label->shapedForPixels(1.0f).layout.glyphs;
    ASSERT_EQ(ltr.size(), 6u);
    EXPECT_EQ(ltr.front().cluster, 0u);
    EXPECT_EQ(ltr.back().cluster, 2u);  // the word's first letter ends the line
}

}  // namespace
