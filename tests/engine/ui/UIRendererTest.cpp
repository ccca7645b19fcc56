// The UI drawn by the GPU on a headless device at 1280 x 720: a HUD (coin counter, a filled tank gauge, a
// progress slider, animal icons, a hint panel with key caps, a turned arrow, masked and faded parts) over a
// fixed painted picture, compared with tests/engine/ui/golden/hud-1280x720.png. SKIMMER_UPDATE_GOLDENS=1
// rewrites the PNG from what is drawn now (look at it before keeping it).

#include "engine/ui/UIRenderer.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/ImageFile.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Quaternion.h"
#include "engine/platform/Display.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace eng;

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A pixel counts as different once a colour channel is off by more than this, on the 0 to 255
// scale.
constexpr int kChannelTolerance = 2;
// Of the 1280 * 720 = 921600 pixels, at most 1843 may differ.
constexpr double kMaxDifferingShare = 0.002;

class UIRendererTest : public uitest::UiTest {
protected:
    // The display is created once and shared by the whole suite. Ownership leaves the smart
    // pointer here and is held by the static raw pointer until TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        std::string error;
        display_ =
            Display::Create({DisplayMode::Headless, kWidth, kHeight, "UIRendererTest"}, &error).release();
        ASSERT_NE(display_, nullptr) << "no headless GL device: " << error;
    }
    static void TearDownTestSuite() {
        // The renderer is uninstalled while the display still exists; keep this ahead of the
        // delete.
        UIRenderer::Uninstall();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        // The base set-up has to come first, because the lines below use its canvas.
        UiTest::SetUp();
        ASSERT_TRUE(GraphicsDevice::Available());
        // The canvas is pinned to the display's size, and at scale 4 it measures 320 by 180 units.
        // One unit in the layout below is therefore 4 pixels.
        canvas->pixelSizeOverride = {kWidth, kHeight};
        canvasObject->AddComponent<CanvasScaler>()->SetScaleFactor(4.0f);
    }

    // A UI object at an anchor with pivot, position and size in canvas units.
    RectTransform* Place(const char* name, RectTransform* parent, Vector2 anchor, Vector2 position,
                         Vector2 size) {
        // One point serves as both anchors and as the pivot, so position is the offset from a spot
        // on the parent to the same spot on the new rectangle: with {1, 1} and {-5, -5}, the top
        // right corner lies 5 units inside the parent's. Since the anchors coincide, sizeDelta is
        // the size itself.
        RectTransform* rt = MakeRect(name, parent);
        rt->SetAnchors(anchor, anchor, anchor);
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }
    Image* Img(RectTransform* rt, Color color) {
        auto* image = rt->gameObject()->AddComponent<Image>();
        image->color = color;
        return image;
    }

    static Display* display_;
};
Display* UIRendererTest::display_ = nullptr;

// Builds a checkerboard of 4-texel squares whose green channel grows with y. Being computed, it is
// the same on every run. Green stays below 60 + 120 + 20 = 200, so the cast to a byte loses
// nothing.
std::shared_ptr<Texture2D> Painted(int w, int h) {
    auto texture = std::make_shared<Texture2D>(w, h);
    texture->filterMode = FilterMode::Point;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool check = ((x / 4) + (y / 4)) % 2 == 0;
            const auto v = static_cast<std::uint8_t>(60 + (y * 120) / h);
            texture->SetPixel32(
                x, y,
                check ? Color32{30, v, 140, 255} : Color32{40, static_cast<std::uint8_t>(v + 20), 160, 255});
        }
    }
    texture->Apply(false);
    return texture;
}

TEST_F(UIRendererTest, TheHudMatchesItsGoldenPicture) {
    RectTransform* root = canvasObject->GetComponent<RectTransform>();
    // The fixed picture under the HUD.
    RectTransform* picture = MakeRect("Picture");
    picture->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
    // With stretched anchors a zero delta makes the picture exactly as large as the canvas. Its 80
    // by 45 texels then cover 16 by 16 pixels each.
    picture->sizeDelta = {};
    auto* raw = picture->gameObject()->AddComponent<RawImage>();
    raw->texture = Painted(80, 45);

    // Coins.
    RectTransform* coin = Place("Coin", root, {0, 1}, {5, -5}, {7, 7});
    Img(coin, Color(0.96f, 0.77f, 0.26f, 1.0f));
    RectTransform* coins = Place("Coins", root, {0, 1}, {15, -4}, {60, 9});
    auto* label = coins->gameObject()->AddComponent<TextLabel>();
    label->text = "1234";
    label->fontSize = 8.0f;
    label->color = Color(0.96f, 0.77f, 0.26f, 1.0f);

    // The tank gauge, 60 % full, and a progress slider at 35 %.
    RectTransform* frame = Place("Gauge Frame", root, {1, 1}, {-5, -5}, {62, 7});
    Img(frame, Color(0.93f, 0.93f, 0.88f, 1.0f));
    // The gauge is 4 units smaller than its frame both ways, which leaves a 2-unit border, or 8
    // pixels. Its filled part is 0.6 * 58 = 34.8 units wide.
    Image* gauge = Img(Place("Gauge", frame, {0.5f, 0.5f}, {}, {58, 3}), Color(0.91f, 0.55f, 0.16f, 1.0f));
    gauge->type = Image::Type::Filled;
    gauge->fillMethod = Image::FillMethod::Horizontal;
    gauge->SetFillAmount(0.6f);
    RectTransform* bar = Place("Progress", root, {1, 1}, {-5, -15}, {62, 5});
    Img(bar, Color(0.16f, 0.19f, 0.24f, 1.0f));
    RectTransform* fill = MakeRect("Fill", bar);
    Img(fill, Color(0.38f, 0.78f, 0.36f, 1.0f));
    auto* slider = bar->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->SetValue(0.35f);
    // Clearing the delta leaves the fill no size beyond the span between its anchors.
    fill->sizeDelta = {};

    // Animal icons, a few lit, on a faded panel; a radial timer.
    RectTransform* animals = Place("Animals", root, {0, 1}, {5, -16}, {68, 11});
    Img(animals, Color(0.07f, 0.09f, 0.13f, 0.78f));
    // The group's alpha multiplies that of the panel and of the icons below it: the panel ends at
    // 0.78 * 0.8 = 0.624.
    animals->gameObject()->AddComponent<CanvasGroup>()->SetAlpha(0.8f);
    for (int i = 0; i < 8; ++i) {
        // Icons are 7 units wide and 8 apart, which leaves gaps of 1. The last runs from 3 + 56 =
        // 59 to 66, inside the panel's 68.
        RectTransform* icon =
            Place("Icon", animals, {0, 0.5f}, {3.0f + 8.0f * static_cast<float>(i), 0.0f}, {7, 7});
        Img(icon, i < 3 ? Color(1, 1, 0.88f, 1) : Color(0.3f, 0.33f, 0.38f, 1));
    }
    Image* timer = Img(Place("Timer", root, {1, 0}, {-8, 8}, {12, 12}), Color(0.9f, 0.3f, 0.3f, 1));
    timer->type = Image::Type::Filled;
    timer->fillMethod = Image::FillMethod::Radial360;
    // Origin 2 starts a radial fill at the top; 0.7 of a turn is 252 degrees.
    timer->fillOrigin = 2;
    timer->SetFillAmount(0.7f);

    // A hint panel with its text and key caps; a masked strip whose child is cut at the panel's edge.
    RectTransform* panel = Place("Hint", root, {0.5f, 0}, {0, 6}, {212, 34});
    Img(panel, Color(0.07f, 0.09f, 0.13f, 0.78f));
    panel->gameObject()->AddComponent<Mask>();
    RectTransform* text = Place("Text", panel, {0.5f, 1}, {0, -3}, {204, 16});
    auto* hint = text->gameObject()->AddComponent<TextLabel>();
    hint->text = "Steer the boat and suck up the oil";
    hint->fontSize = 8.0f;
    hint->alignment = TextAnchor::UpperCenter;
    const char* keys[] = {"W", "A", "S", "D"};
    for (int i = 0; i < 4; ++i) {
        // Offsets of -18, -6, 6 and 18 centre the row of four caps. Each face is 2 units smaller
        // than its cap, so a 1-unit rim shows.
        RectTransform* cap =
            Place("Key", panel, {0.5f, 0}, {-18.0f + 12.0f * static_cast<float>(i), 9.5f}, {9, 11});
        Img(cap, Color(0.93f, 0.93f, 0.88f, 1.0f));
        auto* face = Place("Face", cap, {0.5f, 0.5f}, {}, {7, 9});
        Img(face, Color(0.22f, 0.25f, 0.31f, 1.0f));
        auto* letter = face->gameObject()->AddComponent<TextLabel>();
        letter->text = keys[i];
        letter->fontSize = 8.0f;
        letter->alignment = TextAnchor::MiddleCenter;
    }
    // The stripe starts 10 units left of the panel, so the mask cuts those off and 20 of its 30
    // units remain.
    Img(Place("Stripe", panel, {0, 0.5f}, {-10, 0}, {30, 4}), Color(0.9f, 0.9f, 0.2f, 1.0f));

    // The arrow, turned.
    RectTransform* arrow = Place("Arrow", root, {0.5f, 0.5f}, {0, 26}, {11, 3});
    Img(arrow, Color(0.93f, 0.93f, 0.88f, 1.0f));
    // The pivot is the arrow's centre, so it turns in place.
    arrow->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 30));

    // The default framebuffer is bound and cleared before drawing, so nothing drawn earlier can
    // show in the screenshot.
    display_->MakeCurrent();
    display_->BindDefaultFramebuffer();
    display_->Clear(0, 0, 0, 1);
    UIRenderer::RenderAll();
    EXPECT_EQ(UIRenderer::lastFrame().canvases, 1);
    EXPECT_GE(UIRenderer::lastFrame().drawCalls, 2);  // the picture, the plain quads, the glyphs

    const fs::path shot = fs::path(SKIMMER_TEST_TMP) / "ui-hud-actual.png";
    fs::create_directories(shot.parent_path());
    // The frame goes through a PNG file and is read back, so both pictures reach the comparison by
    // way of ReadPng. The file also remains for inspection after a mismatch.
    ASSERT_TRUE(display_->SaveScreenshot(shot.string()));
    Image32 actual;
    std::string error;
    ASSERT_TRUE(ReadPng(shot, actual, &error)) << error;
    const fs::path golden = fs::path(SKIMMER_SOURCE_DIR) / "tests/engine/ui/golden/hud-1280x720.png";
    const char* update = std::getenv("SKIMMER_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        fs::copy_file(shot, golden, fs::copy_options::overwrite_existing);
        // The skip ends the test here, so a rewritten picture is reported as skipped and not as a
        // match.
        GTEST_SKIP() << "rewrote " << golden.string();
    }
    Image32 expected;
    ASSERT_TRUE(ReadPng(golden, expected, &error))
        << error << " (run with SKIMMER_UPDATE_GOLDENS=1 to write it)";
    // The sizes must agree before the loop, which uses one index for both texel arrays.
    ASSERT_EQ(expected.width, actual.width);
    ASSERT_EQ(expected.height, actual.height);
    int differing = 0;
    for (std::size_t i = 0; i < actual.texels.size(); ++i) {
        const Color32& e = expected.texels[i];
        const Color32& a = actual.texels[i];
        // The largest of the red, green and blue differences decides; alpha is not compared. The
        // channels are promoted to int before subtracting, so 10 - 12 gives -2 and does not wrap.
        const int worst = std::max({std::abs(e.r - a.r), std::abs(e.g - a.g), std::abs(e.b - a.b)});
        if (worst > kChannelTolerance) ++differing;
    }
    EXPECT_LE(static_cast<double>(differing) / static_cast<double>(actual.texels.size()), kMaxDifferingShare)
        << differing << " pixels differ; the picture drawn is " << shot.string();
}

}  // namespace
