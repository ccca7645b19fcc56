/*
 * Builds the two small scenes around the game scene from code, with no image or layout files. The
 * splash is a screen-space canvas holding one logo group, with a boat picture drawn from a
 * character map above a text title. The group carries the CanvasGroup, so a single alpha covers
 * both the boat and the title. The transit scene holds nothing but one object with its SceneSwap
 * component.
 */
#include "content/SplashScene.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "input/QMInputManager.h"
#include "shell/SceneLoader.h"
#include "shell/SceneSwap.h"

#include <memory>
#include <string>

namespace content {
namespace {

// The logo's boat, one character per texel: '#' hull, 'c' cabin, 'w' water, '.' nothing.
constexpr const char* kBoatRows[] = {
    "..........cc..........", ".........cccc.........", ".........cccc.........", "..####################",
    "...##################.", "....################..", "ww..wwwwwwwwwwwwww..ww", "..wwww..wwwwww..wwww..",
};

// Turns the character map into a 22 by 8 texture, one texel per character. The width is read from
// the first row only, so every row must keep that length. Point filtering keeps the texels
// hard-edged when enlarged.
std::shared_ptr<eng::Sprite> BoatSprite() {
    constexpr int h = static_cast<int>(std::size(kBoatRows));
    const int w = static_cast<int>(std::string_view(kBoatRows[0]).size());
    auto texture = std::make_shared<eng::Texture2D>(w, h);
    texture->name = "Splash Boat";
    texture->filterMode = eng::FilterMode::Point;
    for (int row = 0; row < h; ++row) {
        for (int x = 0; x < w; ++x) {
            const char c = kBoatRows[row][x];
            const eng::Color32 texel = c == '#'   ? eng::Color32{230, 120, 40, 255}
                                       : c == 'c' ? eng::Color32{240, 236, 224, 255}
                                       : c == 'w' ? eng::Color32{70, 150, 200, 255}
                                                  : eng::Color32{0, 0, 0, 0};
            // Row 0 of the map is the top of the picture while texture rows count from the bottom,
            // so row 0 goes to y = 7 and row 7 to y = 0.
            texture->SetPixel32(x, h - 1 - row, texel);
        }
    }
    texture->Apply(false);
    return eng::Sprite::Create(texture);
}

// Centres anchors and pivot, so a position is the offset of the element's middle from its parent's
// middle.
eng::RectTransform* Placed(eng::GameObject* go, eng::Vector2 position, eng::Vector2 size) {
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

}  // namespace

void BuildSplashScene(eng::Scene& scene) {
    // The gamepad detection lives from the first scene on; the game scene's copy then stands down.
    scene.CreateGameObject("QMInputManager")->AddComponent<Quillmarch::Input::QMInputManager>();

    // The splash's UI document: a canvas whose element "Logo" (a canvas group) fades in.
    eng::GameObject* document = scene.CreateGameObject("Splash");
    document->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    auto* scaler = document->AddComponent<eng::CanvasScaler>();
    scaler->SetScaleFactor(4.0f);
    document->AddComponent<SceneLoader>();

    eng::GameObject* logo = eng::GameObject::Create(SceneLoader::kLogoName, document->transform());
    Placed(logo, {0.0f, 0.0f}, {160.0f, 80.0f});
    logo->AddComponent<eng::CanvasGroup>();

    eng::GameObject* boat = eng::GameObject::Create("Boat", logo->transform());
    // 66 by 24 is three units per texel both ways. The boat spans y 2 to 26 and the title below
    // -26 to -6, so they don't overlap.
    Placed(boat, {0.0f, 14.0f}, {66.0f, 24.0f});
    auto* image = boat->AddComponent<eng::Image>();
    image->sprite = BoatSprite();
    image->raycastTarget = false;

    eng::GameObject* title = eng::GameObject::Create("Title", logo->transform());
    Placed(title, {0.0f, -16.0f}, {160.0f, 20.0f});
    auto* label = title->AddComponent<eng::TextLabel>();
    label->text = "SKIMMER";
    label->fontSize = 16.0f;
    label->color = eng::Color(0.93f, 0.93f, 0.88f, 1.0f);
    label->alignment = eng::TextAnchor::MiddleCenter;
    label->raycastTarget = false;
}

void BuildSceneSwapScene(eng::Scene& scene) {
    scene.CreateGameObject("SceneSwap")->AddComponent<SceneSwap>();
}

}  // namespace content
