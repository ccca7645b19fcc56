/*
 * Checks that a 3D text component turns its text, font, anchor and character size into glyph quads
 * when shaped() is called. The tests only assign fields and call shaped() again, so the component
 * itself has to notice what changed.
 */
#include "engine/text/TextMesh3D.h"

#include "TextTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class TextMesh3DTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerLoop::ResetForTests(); }
    void TearDown() override { PlayerLoop::ResetForTests(); }
};

TEST_F(TextMesh3DTest, ShapesItsTextAndRebuildsWhenSettingsChange) {
    auto* label = GameObject::Create("Price")->AddComponent<TextMesh3D>();
    label->font = texttest::TestFont();
    label->text = "20";
    label->characterSize = 1.0f;
    const TextMesh3D::Output* out = &label->shaped();
    EXPECT_EQ(out->quads.size(), 2u);
    const Vector2 size = out->size;
    // World size is the layout width times characterSize times 0.1, so size 1 gives a factor of
    // 0.1 and size 2, below, gives 0.2.
    EXPECT_FLOAT_EQ(size.x, out->layout.width * 0.1f);

    label->text = "160";
    EXPECT_EQ(label->shaped().quads.size(), 3u);
    label->characterSize = 2.0f;
    EXPECT_FLOAT_EQ(label->shaped().size.x, label->shaped().layout.width * 0.2f);
    label->text = "";
    EXPECT_TRUE(label->shaped().quads.empty());
}

TEST_F(TextMesh3DTest, TheAnchorPlacesTheBlockAroundTheOrigin) {
    auto* label = GameObject::Create("Coins")->AddComponent<TextMesh3D>();
    label->font = texttest::TestFont();
    label->text = "8888";
    label->anchor = TextAnchor::MiddleCenter;
    const auto& out = label->shaped();
    // The bounds start inverted so that the first quad replaces them. Without quads minY would
    // stay at 1e9 and fail the check below.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const GlyphQuad& q : out.quads) {
        minX = std::min(minX, q.min.x);
        maxX = std::max(maxX, q.max.x);
        minY = std::min(minY, q.min.y);
        maxY = std::max(maxY, q.max.y);
    }
    // The sum is twice the block's midpoint, so the tolerance lets the centre lie up to 0.1 off
    // the origin.
    EXPECT_NEAR(minX + maxX, 0.0f, 0.2f);
    EXPECT_LT(minY, 0.0f);
    EXPECT_GT(maxY, 0.0f);
    EXPECT_EQ(label->activeFont(), texttest::TestFont());
}

TEST_F(TextMesh3DTest, WithoutAFontItUsesTheDefault) {
    auto* label = GameObject::Create("Label")->AddComponent<TextMesh3D>();
    label->text = "ok";
    EXPECT_EQ(label->activeFont(), Font::Default());
    EXPECT_EQ(label->shaped().quads.size(), 2u);
}

}  // namespace
