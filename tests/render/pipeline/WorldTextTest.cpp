// World text on the CPU: which labels a camera sees, where they land on the buffer's pixel grid, how large
// they are drawn, and that the overlay holds only hard-edged ink and shadow texels.

#include "render/pipeline/WorldText.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/text/TextMesh3D.h"
#include "render/pipeline/RenderTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using vantrel::WorldText;

class WorldTextTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        camera = MakeCamera(320, 180);
        camera->orthographic = true;
        camera->orthographicSize = 9.0f;  // 18 units over 180 pixels: 10 pixels per unit
    }

    eng::TextMesh3D* Label(const std::string& text, const eng::Vector3& at, float characterSize,
                           eng::Color color = eng::Color(1.0f, 0.5f, 0.0f, 1.0f)) {
        auto* go = eng::GameObject::Create("Label " + text);
        go->transform()->SetPosition(at);
        auto* label = go->AddComponent<eng::TextMesh3D>();
        label->text = text;
        label->fontSize = 10;
        label->characterSize = characterSize;
        label->anchor = eng::TextAnchor::MiddleCenter;
        label->alignment = eng::TextAlignment::Center;
        label->color = color;
        return label;
    }

    std::vector<WorldText::Label> Collect() {
        const eng::Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        return WorldText::Collect(*camera, viewProjection, {320, 180});
    }

    eng::Camera* camera = nullptr;
    WorldText text;
};

TEST_F(WorldTextTest, LabelsInViewLandOnWholePixelsAtTheirWorldSize) {
    eng::TextMesh3D* price = Label("40", {2.05f, 1.02f, 10.0f}, 1.0f);
    const auto labels = Collect();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, price);
    // 2.05 units right of and 1.02 above the middle at 10 pixels per unit, rounded to a whole pixel.
    EXPECT_EQ(labels[0].anchorPixel, eng::Vector2Int(160 + 21, 90 + 10));
    // One line is about one unit tall (10 pixels at characterSize 1 and fontSize 10): a 10-pixel font or so.
    EXPECT_GE(labels[0].pixelSize, 8);
    EXPECT_LE(labels[0].pixelSize, 10);

    // Twice the character size, twice the pixels; so does twice the object's scale.
    price->characterSize = 2.0f;
    const auto bigger = Collect();
    ASSERT_EQ(bigger.size(), 1u);
    EXPECT_NEAR(bigger[0].pixelSize, 2 * labels[0].pixelSize, 1);
    price->characterSize = 1.0f;
    price->transform()->SetLocalScale({2.0f, 2.0f, 2.0f});
    const auto scaled = Collect();
    ASSERT_EQ(scaled.size(), 1u);
    EXPECT_NEAR(scaled[0].pixelSize, 2 * labels[0].pixelSize, 1);
}

TEST_F(WorldTextTest, HiddenEmptyTinyAndBehindTheCameraLabelsAreSkipped) {
    Label("", {0.0f, 0.0f, 10.0f}, 1.0f);
    Label("behind", {0.0f, 0.0f, -10.0f}, 1.0f);
    Label("tiny", {0.0f, 0.0f, 10.0f}, 0.2f);
    Label("far off", {400.0f, 0.0f, 10.0f}, 1.0f);
    Label("hidden", {0.0f, 0.0f, 10.0f}, 1.0f)->gameObject()->SetActive(false);
    eng::TextMesh3D* off = Label("switched off", {0.0f, 0.0f, 10.0f}, 1.0f);
    off->SetEnabled(false);
    eng::TextMesh3D* layered = Label("other layer", {0.0f, 0.0f, 10.0f}, 1.0f);
    layered->gameObject()->SetLayer(5);
    camera->cullingMask = ~(1u << 5);
    EXPECT_TRUE(Collect().empty());
}

TEST_F(WorldTextTest, TheOverlayHoldsOnlyInkAndShadowWithHardEdges) {
    const eng::Color ink(1.0f, 0.5f, 0.0f, 1.0f);
    Label("20", {0.0f, 0.0f, 10.0f}, 1.5f, ink);
    const auto labels = Collect();
    ASSERT_EQ(labels.size(), 1u);
    const int written = text.Stamp(labels, {320, 180});
    EXPECT_GT(written, 20);
    const auto& overlay = text.overlay();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay->width(), 320);
    ASSERT_EQ(overlay->height(), 180);
    const eng::Color32 inkTexel(ink);
    int inkCount = 0, shadowCount = 0, minX = 320, maxX = -1, minY = 180, maxY = -1;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 320; ++x) {
            const eng::Color32 t = overlay->GetPixel32(x, y);
            if (t.a == 0) continue;
            ASSERT_EQ(t.a, 255) << "a partly covered texel at " << x << ", " << y;
            if (t.r == inkTexel.r && t.g == inkTexel.g && t.b == inkTexel.b) {
                ++inkCount;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            } else {
                EXPECT_EQ(t.r, WorldText::kShadowR);
                ++shadowCount;
            }
        }
    }
    EXPECT_GT(inkCount, 10);
    EXPECT_GT(shadowCount, 0);
    // Centred on the label's pixel (160, 90): the ink straddles it.
    EXPECT_LT(minX, 160);
    EXPECT_GT(maxX, 160);
    EXPECT_LT(minY, 90);
    EXPECT_GT(maxY, 90);

    // A second frame without labels clears the overlay.
    EXPECT_EQ(text.Stamp({}, {320, 180}), 0);
    std::set<std::uint8_t> alphas;
    for (int y = 0; y < 180; y += 7)
        for (int x = 0; x < 320; x += 7) alphas.insert(overlay->GetPixel32(x, y).a);
    EXPECT_EQ(alphas, std::set<std::uint8_t>{0});
}

TEST_F(WorldTextTest, TheOverlayFollowsTheBufferSize) {
    Label("7", {0.0f, 0.0f, 10.0f}, 1.0f);
    text.Stamp(Collect(), {320, 180});
    text.Stamp(Collect(), {161, 91});
    EXPECT_EQ(text.overlay()->width(), 161);
    EXPECT_EQ(text.overlay()->height(), 91);
}

TEST_F(WorldTextTest, AnUnchangedOverlayIsNotUploadedAgain) {
    eng::TextMesh3D* label = Label("12", {0.0f, 0.0f, 10.0f}, 1.0f);
    text.Stamp(Collect(), {320, 180});
    const std::uint64_t first = text.overlay()->applyCount();
    EXPECT_GE(first, 1u);
    text.Stamp(Collect(), {320, 180});  // the same labels: nothing new to upload
    EXPECT_EQ(text.overlay()->applyCount(), first);
    label->text = "13";
    text.Stamp(Collect(), {320, 180});
    EXPECT_EQ(text.overlay()->applyCount(), first + 1);
    // The same number of texels in another shape is a new texture size: uploaded.
    text.Stamp(Collect(), {180, 320});
    EXPECT_EQ(text.overlay()->applyCount(), first + 2);
    text.Stamp(Collect(), {180, 320});
    EXPECT_EQ(text.overlay()->applyCount(), first + 2);
}

}  // namespace
