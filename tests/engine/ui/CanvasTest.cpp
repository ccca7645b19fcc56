/*
 * Checks which canvas counts as the root when canvases nest, and how a canvas gets its size
 * without an override.
 */
#include "engine/ui/Canvas.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"

#include <gtest/gtest.h>

using namespace eng;

namespace {

class CanvasTest : public uitest::UiTest {};

TEST_F(CanvasTest, NestedCanvasesShareTheRoot) {
    GameObject* inner = GameObject::Create("Inner", canvasObject->transform());
    auto* nested = inner->AddComponent<Canvas>();
    EXPECT_TRUE(canvas->isRootCanvas());
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), canvas);
    // A root canvas returns itself rather than null.
    EXPECT_EQ(canvas->rootCanvas(), canvas);
}

TEST_F(CanvasTest, WithoutAnOverrideItCoversTheScreen) {
    // A zero override means none is set, so the size comes from the screen.
    canvas->pixelSizeOverride = {0, 0};
    EXPECT_EQ(canvas->pixelSize(),
              (Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}));
    // With the factor taken as 1, canvas units and pixels are equal.
    canvas->scaleFactor = 0.0f;  // nonsense counts as 1
    EXPECT_EQ(canvas->canvasSize(), canvas->pixelSize());
}

}  // namespace
