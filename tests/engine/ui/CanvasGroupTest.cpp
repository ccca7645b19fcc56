/*
 * Checks how a canvas group's own alpha and flags combine with those of the group above it, and
 * how a group opts out of that.
 */
#include "engine/ui/CanvasGroup.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <limits>

using namespace eng;

namespace {

class CanvasGroupTest : public uitest::UiTest {};

TEST_F(CanvasGroupTest, AlphaIsClampedAndFlagsCombineUpTheTree) {
    auto* overlay = canvasObject->AddComponent<CanvasGroup>();
    GameObject* stick = GameObject::Create("Stick", canvasObject->transform());
    auto* own = stick->AddComponent<CanvasGroup>();
    overlay->SetAlpha(2.0f);
    EXPECT_EQ(overlay->alpha(), 1.0f);
    // NaN fails every ordered comparison, so a plain min/max clamp could let it through; it has to
    // end as 0.
    overlay->SetAlpha(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(overlay->alpha(), 0.0f);
    overlay->SetAlpha(0.5f);
    own->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(own->EffectiveAlpha(), 0.25f);

    overlay->interactable = false;
    overlay->blocksRaycasts = false;
    EXPECT_FALSE(own->EffectiveInteractable());
    EXPECT_FALSE(own->EffectiveBlocksRaycasts());
    // Cuts off the overlay: its false flags no longer count and alpha returns from 0.5 * 0.5 =
    // 0.25 to the group's own 0.5.
    own->ignoreParentGroups = true;
    EXPECT_TRUE(own->EffectiveInteractable());
    EXPECT_FLOAT_EQ(own->EffectiveAlpha(), 0.5f);
}

}  // namespace
