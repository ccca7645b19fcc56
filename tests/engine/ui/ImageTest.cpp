/*
 * Checks an image's fill amount limits, and how its final colour and activity follow the canvas
 * groups and object it sits on. Both tests build their objects under the fixture's canvas, which
 * the image must find through its parents.
 */
#include "engine/ui/Image.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"

#include <gtest/gtest.h>

#include <limits>

using namespace eng;

namespace {

class ImageTest : public uitest::UiTest {};

TEST_F(ImageTest, FillAmountIsClampedToZeroToOne) {
    auto* gauge = GameObject::Create("Gauge", canvasObject->transform())->AddComponent<Image>();
    gauge->type = Image::Type::Filled;
    struct Case {
        float in;
        float out;
    };
    // Infinity clamps to 1 like any value that is too large, while NaN has no order and becomes 0.
    const Case cases[] = {{0.25f, 0.25f},
                          {-1.0f, 0.0f},
                          {1.5f, 1.0f},
                          {1.0f, 1.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const Case& c : cases) {
        gauge->SetFillAmount(c.in);
        EXPECT_EQ(gauge->fillAmount(), c.out) << c.in;
    }
}

TEST_F(ImageTest, AGraphicGetsARectangleAndFadesWithItsGroups) {
    GameObject* panel = GameObject::Create("Panel", canvasObject->transform());
    auto* outer = panel->AddComponent<CanvasGroup>();
    GameObject* iconObject = GameObject::Create("Icon", panel->transform());
    auto* inner = iconObject->AddComponent<CanvasGroup>();
    auto* icon = iconObject->AddComponent<Image>();
    // The test never adds a rectangle itself; it must be there once the image is added.
    EXPECT_NE(icon->rectTransform(), nullptr);
    EXPECT_EQ(icon->canvas(), canvas);

    icon->color = Color(1, 1, 0.88235295f, 0.8f);
    outer->SetAlpha(0.5f);
    inner->SetAlpha(0.5f);
    // The image's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(icon->EffectiveAlpha(), 0.2f);
    inner->ignoreParentGroups = true;
    // Only the outer group drops out; the inner one still applies, giving 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(icon->EffectiveAlpha(), 0.4f);
    // Fading changes alpha alone, so blue keeps its value.
    EXPECT_FLOAT_EQ(icon->EffectiveColor().b, 0.88235295f);

    iconObject->SetActive(false);  // labels and images hide with their object
    EXPECT_FALSE(icon->isActiveAndEnabled());
}

}  // namespace
