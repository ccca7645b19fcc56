/*
 * Checks how anchors, pivot, size delta and anchored position combine into a rectangle's size and
 * its place in the parent. The tests write those fields directly, then read the computed size,
 * local position or canvas corners back. Apart from the case with no parent rectangle, they work
 * on a canvas 800 by 600 units across at scale 1, with positions measured from its centre and y
 * pointing up.
 */
#include "engine/ui/RectTransform.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class RectTransformTest : public uitest::UiTest {};

TEST_F(RectTransformTest, TheCanvasRectangleSpansTheScreen) {
    RectTransform* root = canvasObject->GetComponent<RectTransform>();
    ASSERT_NE(root, nullptr);  // the canvas adds one
    EXPECT_EQ(root->size(), (Vector2{800, 600}));
    EXPECT_EQ(root->localPositionInParent(), Vector2::zero());
    // Canvas units are screen pixels divided by the scale factor, so 800 / 2 = 400 and 600 / 2 =
    // 300. The canvas origin stays at the middle of the screen, pixel (400, 300).
    canvas->scaleFactor = 2.0f;
    EXPECT_EQ(root->size(), (Vector2{400, 300}));
    EXPECT_EQ(canvas->CanvasToScreenPoint({0, 0}), (Vector2{400, 300}));
}

struct AnchorCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Vector2 size;      // expected
    Vector2 position;  // expected pivot position relative to the canvas centre
};

// The fixture already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring a second one.
class RectTransformAnchorTest : public RectTransformTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(RectTransformAnchorTest, AnchorsPlaceAndSizeTheRectangle) {
    const AnchorCase& c = GetParam();
    RectTransform* rt = MakeRect("Panel");
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->sizeDelta = c.sizeDelta;
    rt->anchoredPosition = c.anchoredPosition;
    EXPECT_EQ(rt->size(), c.size) << c.name;
    EXPECT_EQ(rt->localPositionInParent(), c.position) << c.name;
    const Rect r = rt->rect();
    EXPECT_EQ(r.position(), (Vector2{-c.pivot.x * c.size.x, -c.pivot.y * c.size.y})) << c.name;
}

// Size is the anchor span times the parent size, plus sizeDelta: the bottom strip is 800 + 0 by 0
// + 40. The pivot sits at the anchor point plus anchoredPosition: (400 - 5, 300 - 5) for the top
// right corner.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectTransformAnchorTest,
    ::testing::Values(
        AnchorCase{
            "centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 50}, {10, 20}, {100, 50}, {10, 20}},
        AnchorCase{
            "stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -20}, {0, 0}, {780, 580}, {0, 0}},
        AnchorCase{"top right corner", {1, 1}, {1, 1}, {1, 1}, {200, 100}, {-5, -5}, {200, 100}, {395, 295}},
        AnchorCase{"bottom strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 40}, {0, 10}, {800, 40}, {0, -290}},
        AnchorCase{"hint panel",
                   {1, 0.5f},
                   {1, 0.5f},
                   {0.5f, 0.5f},
                   {300, 144},
                   {-171, 144},
                   {300, 144},
                   {229, 144}}));

TEST_F(RectTransformTest, ChildrenNestAndScaleWithTheirParents) {
    RectTransform* panel = MakeRect("Panel");
    panel->sizeDelta = {200, 100};
    panel->anchoredPosition = {100, 0};
    RectTransform* icon = MakeRect("Icon", panel);
    icon->anchorMin = icon->anchorMax = {0, 0};
    icon->pivot = {0, 0};
    icon->sizeDelta = {10, 10};
    EXPECT_EQ(icon->parentRectTransform(), panel);
    EXPECT_EQ(icon->rootCanvas(), canvas);
    EXPECT_EQ(icon->localPositionInParent(), (Vector2{-100, -50}));
    auto corners = icon->GetCanvasCorners();
    // The panel's pivot is at (100, 0) and the icon's lower left corner is (-100, -50) from it.
    EXPECT_EQ(corners[0], (Vector3{0, -50, 0}));
    EXPECT_EQ(corners[2], (Vector3{10, -40, 0}));

    // Scaling the panel to zero hides the whole subtree in place.
    panel->transform()->SetLocalScale({2, 2, 1});
    corners = icon->GetCanvasCorners();
    // Scaling acts about the panel's pivot: x runs from 100 + 2 * -100 = -100 to 100 + 2 * -90 =
    // -80.
    EXPECT_EQ(corners[0], (Vector3{-100, -100, 0}));
    EXPECT_EQ(corners[2], (Vector3{-80, -80, 0}));
    panel->transform()->SetLocalScale(Vector3::zero());
    corners = icon->GetCanvasCorners();
    EXPECT_EQ(corners[0], corners[2]);
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAdjustsTheSizeDelta) {
    RectTransform* bar = MakeRect("Bar");
    bar->anchorMin = {0, 0.5f};
    bar->anchorMax = {1, 0.5f};
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
    bar->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 30);
    EXPECT_EQ(bar->size(), (Vector2{500, 30}));
    // The anchors span all 800 units across, so a width of 500 needs 500 - 800 = -300. They
    // coincide vertically, so there the delta is the height.
    EXPECT_EQ(bar->sizeDelta, (Vector2{-300, 30}));
}

TEST_F(RectTransformTest, WithoutAParentRectangleTheSizeDeltaIsTheSize) {
    auto* loose = GameObject::Create("Loose")->AddComponent<RectTransform>();
    loose->anchorMin = {0, 0};
    loose->anchorMax = {1, 1};
    loose->sizeDelta = {30, 40};
    loose->anchoredPosition = {5, 6};
    EXPECT_EQ(loose->size(), (Vector2{30, 40}));
    EXPECT_EQ(loose->localPositionInParent(), (Vector2{5, 6}));
    EXPECT_EQ(loose->rootCanvas(), nullptr);
}

}  // namespace
