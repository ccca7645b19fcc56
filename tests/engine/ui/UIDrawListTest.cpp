#include "engine/ui/UIDrawList.h"

#include "UiTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/text/Font.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/TextLabel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

float PolygonArea(const UnitPolygon& p) {
    float a = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const Vector2& u = p[i];
        const Vector2& v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return std::abs(a) * 0.5f;
}

float TotalArea(const std::vector<UnitPolygon>& polys) {
    float a = 0.0f;
    for (const auto& p : polys) a += PolygonArea(p);
    return a;
}

// The pixel bounds of an item's vertices.
Rect Bounds(const UIDrawItem& item) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const UIVertex& v : item.vertices) {
        x0 = std::min(x0, v.position.x);
        y0 = std::min(y0, v.position.y);
        x1 = std::max(x1, v.position.x);
        y1 = std::max(y1, v.position.y);
    }
    return Rect::MinMaxRect(x0, y0, x1, y1);
}

class UIDrawListTest : public uitest::UiTest {
protected:
    Image* MakeImage(const char* name, RectTransform* parent = nullptr) {
        RectTransform* rt = MakeRect(name, parent);
        return rt->gameObject()->AddComponent<Image>();
    }
};

// A gauge anchored to the top-right corner, 5 units in, keeps its place and whole-pixel edges whatever the
// window and the scale factor (the game camera's pixel ratio at each size).
TEST_F(UIDrawListTest, AnchoredRectanglesFollowTheWindowAtWholePixels) {
    struct Case {
        int width, height;
        float scale;
    };
    const Case cases[] = {{1280, 720, 4.0f}, {800, 1280, 2.5f}, {1920, 1080, 6.0f}};
    Image* image = MakeImage("Gauge");
    RectTransform* rt = image->rectTransform();
    rt->SetAnchors({1, 1}, {1, 1}, {1, 1});
    rt->anchoredPosition = {-5.0f, -5.0f};
    rt->sizeDelta = {62.0f, 7.0f};
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        canvas->pixelSizeOverride = {c.width, c.height};
        scaler->SetScaleFactor(c.scale);
        const UICanvasDraw draw = BuildCanvasDraw(*canvas);
        ASSERT_EQ(draw.items.size(), 1u);
        const Rect b = Bounds(draw.items[0]);
        // Each corner is the exact point rounded to the nearest pixel.
        const float right = static_cast<float>(c.width) - 5.0f * c.scale;
        const float top = static_cast<float>(c.height) - 5.0f * c.scale;
        EXPECT_FLOAT_EQ(b.xMax(), std::round(right));
        EXPECT_FLOAT_EQ(b.yMax(), std::round(top));
        EXPECT_FLOAT_EQ(b.xMin(), std::round(right - 62.0f * c.scale));
        EXPECT_FLOAT_EQ(b.yMin(), std::round(top - 7.0f * c.scale));
        for (const UIVertex& v : draw.items[0].vertices) {
            EXPECT_EQ(v.position.x, std::round(v.position.x));
            EXPECT_EQ(v.position.y, std::round(v.position.y));
        }
    }
    // A stretched panel spans the canvas less its insets.
    rt->SetAnchors({0, 0}, {1, 1}, {0.5f, 0.5f});
    rt->anchoredPosition = {};
    rt->sizeDelta = {-20.0f, -20.0f};
    canvas->pixelSizeOverride = {800, 600};
    scaler->SetScaleFactor(2.0f);
    const Rect b = Bounds(BuildCanvasDraw(*canvas).items[0]);
    EXPECT_EQ(b, Rect::MinMaxRect(20, 20, 780, 580));
}

// Filled images show the fraction of their rectangle the fill method grows, from its origin. (Radial fills
// grow by angle; the amounts here are the ones where angle and area agree.)
TEST_F(UIDrawListTest, FillAmountsCoverTheirShareOfTheImage) {
    using M = Image::FillMethod;
    struct Case {
        M method;
        int origin;
        bool clockwise;
        float amount;
    };
    const Case cases[] = {
        {M::Horizontal, 0, true, 0.3f},   {M::Horizontal, 1, true, 0.3f}, {M::Vertical, 0, true, 0.6f},
        {M::Vertical, 1, true, 0.6f},     {M::Radial90, 0, true, 0.5f},   {M::Radial90, 2, false, 0.5f},
        {M::Radial180, 0, true, 0.5f},    {M::Radial180, 3, false, 0.5f}, {M::Radial360, 0, true, 0.125f},
        {M::Radial360, 2, false, 0.375f}, {M::Radial360, 1, true, 0.75f}, {M::Radial360, 3, true, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.method) << " origin " << c.origin << " amount " << c.amount);
        EXPECT_NEAR(TotalArea(ImageFillPolygons(c.method, c.origin, c.clockwise, c.amount)), c.amount, 1e-4f);
    }
    // Where the fill sits: a bar from the right covers x 0.7..1; a quarter of a radial fill from the top,
    // clockwise, is the top-right quarter.
    const std::vector<UnitPolygon> fromRight = ImageFillPolygons(M::Horizontal, 1, true, 0.3f);
    ASSERT_EQ(fromRight.size(), 1u);
    for (const Vector2& p : fromRight[0]) EXPECT_GE(p.x, 0.7f - 1e-5f);
    for (const UnitPolygon& poly : ImageFillPolygons(M::Radial360, 2, true, 0.25f)) {
        for (const Vector2& p : poly) {
            EXPECT_GE(p.x, 0.5f - 1e-5f);
            EXPECT_GE(p.y, 0.5f - 1e-5f);
        }
    }
    // Nothing for an empty or NaN fill; the whole square at 1.
    EXPECT_TRUE(ImageFillPolygons(M::Radial360, 0, true, 0.0f).empty());
    EXPECT_TRUE(ImageFillPolygons(M::Vertical, 0, true, std::nanf("")).empty());
    EXPECT_NEAR(TotalArea(ImageFillPolygons(M::Radial180, 1, true, 1.0f)), 1.0f, 1e-5f);
}

// A horizontal gauge at 40 % of a 100-pixel bar ends on a whole pixel.
TEST_F(UIDrawListTest, ABarFillEndsOnAWholePixel) {
    Image* image = MakeImage("Bar");
    image->rectTransform()->sizeDelta = {100.0f, 10.0f};
    image->type = Image::Type::Filled;
    image->fillMethod = Image::FillMethod::Horizontal;
    image->SetFillAmount(0.403f);
    const Rect b = Bounds(BuildCanvasDraw(*canvas).items[0]);
    EXPECT_FLOAT_EQ(b.xMin(), 350.0f);
    EXPECT_FLOAT_EQ(b.width, 40.0f);
}

// A mask clips what is below it; its own graphic hides with showMaskGraphic off; a canvas group fades and
// lets pointers through when it does not block them.
TEST_F(UIDrawListTest, MasksClipAndGroupsFade) {
    Image* window = MakeImage("Window");
    window->rectTransform()->sizeDelta = {100.0f, 100.0f};
    auto* mask = window->gameObject()->AddComponent<Mask>();
    Image* content = MakeImage("Content", window->rectTransform());
    content->rectTransform()->sizeDelta = {300.0f, 50.0f};
    UICanvasDraw draw = BuildCanvasDraw(*canvas);
    ASSERT_EQ(draw.items.size(), 2u);
    EXPECT_EQ(Bounds(draw.items[1]), Rect::MinMaxRect(350, 275, 450, 325));
    ASSERT_EQ(draw.hits.size(), 2u);
    EXPECT_FALSE(draw.hits[1].Contains({300.0f, 300.0f}));  // on the content, outside the mask
    EXPECT_TRUE(draw.hits[1].Contains({400.0f, 300.0f}));

    mask->showMaskGraphic = false;
    auto* group = window->gameObject()->AddComponent<CanvasGroup>();
    group->SetAlpha(0.5f);
    draw = BuildCanvasDraw(*canvas);
    ASSERT_EQ(draw.items.size(), 1u);
    EXPECT_EQ(draw.items[0].graphic, content);
    EXPECT_FLOAT_EQ(draw.items[0].vertices[0].color.a, 0.5f);

    group->blocksRaycasts = false;
    EXPECT_TRUE(BuildCanvasDraw(*canvas).hits.empty());
    group->SetAlpha(0.0f);
    EXPECT_TRUE(BuildCanvasDraw(*canvas).items.empty());
    // An inactive branch draws nothing.
    group->SetAlpha(1.0f);
    window->gameObject()->SetActive(false);
    EXPECT_TRUE(BuildCanvasDraw(*canvas).items.empty());
}

// Text is shaped at its size in pixels: at scale 3 a 10-unit label uses a 30-pixel font, and its glyph
// quads sit on whole pixels.
TEST_F(UIDrawListTest, TextIsRasterisedAtItsPixelSize) {
    RectTransform* rt = MakeRect("Label");
    rt->sizeDelta = {100.0f, 20.0f};
    auto* label = rt->gameObject()->AddComponent<TextLabel>();
    label->text = "Skim 42";
    label->fontSize = 10.0f;
    canvasObject->AddComponent<CanvasScaler>()->SetScaleFactor(3.0f);
    const UICanvasDraw draw = BuildCanvasDraw(*canvas);
    ASSERT_EQ(draw.items.size(), 1u);
    ASSERT_NE(draw.items[0].font, nullptr);
    EXPECT_EQ(draw.items[0].font->pixelSize(), 30);
    EXPECT_EQ(draw.items[0].vertices.size(), 6u * 4u);  // six visible glyphs
    for (const UIVertex& v : draw.items[0].vertices) EXPECT_EQ(v.position.x, std::round(v.position.x));
}

// A camera canvas covers its camera's target and draws before the overlays, by camera depth.
TEST_F(UIDrawListTest, CameraCanvasesCoverTheirCameraAndDrawFirst) {
    GameObject* cameraObject = GameObject::Create("UI Camera");
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->targetTexture = std::make_shared<RenderTexture>(320, 180);
    GameObject* cameraCanvasObject = GameObject::Create("Camera Canvas");
    auto* cameraCanvas = cameraCanvasObject->AddComponent<Canvas>();
    cameraCanvas->renderMode = RenderMode::ScreenSpaceCamera;
    cameraCanvas->worldCamera = camera;
    cameraCanvas->sortingOrder = 10;
    EXPECT_EQ(cameraCanvas->pixelSize(), Vector2(320, 180));
    cameraCanvasObject->AddComponent<CanvasScaler>()->SetScaleFactor(2.0f);
    EXPECT_EQ(cameraCanvas->canvasSize(), Vector2(160, 90));
    const std::vector<Canvas*> roots = CollectRootCanvases();
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0], cameraCanvas);
    RectTransform* rt = MakeRect("Corner", cameraCanvasObject->GetComponent<RectTransform>());
    rt->SetAnchors({1, 1}, {1, 1}, {1, 1});
    rt->sizeDelta = {10, 10};
    rt->gameObject()->AddComponent<Image>();
    EXPECT_EQ(Bounds(BuildCanvasDraw(*cameraCanvas).items[0]), Rect::MinMaxRect(300, 160, 320, 180));
}

TEST_F(UIDrawListTest, RootCanvasesDrawInSortingOrder) {
    GameObject* top = GameObject::Create("Top");
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 5;
    GameObject* bottom = GameObject::Create("Bottom");
    bottom->AddComponent<Canvas>()->sortingOrder = -1;
    GameObject* world = GameObject::Create("World");
    world->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    GameObject::Create("Nested", top->transform())->AddComponent<Canvas>();
    const std::vector<Canvas*> roots = CollectRootCanvases();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->gameObject(), bottom);
    EXPECT_EQ(roots[1], canvas);
    EXPECT_EQ(roots[2], topCanvas);
}

}  // namespace
