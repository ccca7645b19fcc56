/*
 * Builds a whole scene in one pass: a camera that only clears to a colour, an overlay canvas
 * scaled to the screen, an event system, and then the text, e-mail field and buttons. The handlers
 * sit on scene objects of their own, apart from the canvas, and each control reaches its handler
 * through a bound event. Handlers are therefore created before the controls that bind to them.
 * After the build nothing here runs again; input travels from the event system through the
 * controls to the newsletter and link components.
 */
#include "content/EndScreen.h"

#include "content/CanvasBuilder.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "services/DeploymentSettings.h"
#include "services/newsletter.h"
#include "services/openURL.h"

#include <algorithm>
#include <functional>
#include <string>

namespace content {
namespace {

// The screen's colours (sRGB).
constexpr eng::Color kBackground{0.09f, 0.20f, 0.30f, 1.0f};
constexpr eng::Color kTitle{0.98f, 0.93f, 0.78f, 1.0f};
constexpr eng::Color kBody{0.86f, 0.90f, 0.92f, 1.0f};
constexpr eng::Color kFieldBack{0.96f, 0.96f, 0.93f, 1.0f};
constexpr eng::Color kFieldText{0.10f, 0.12f, 0.16f, 1.0f};
constexpr eng::Color kPlaceholder{0.55f, 0.57f, 0.60f, 1.0f};
constexpr eng::Color kButton{0.91f, 0.55f, 0.16f, 1.0f};
constexpr eng::Color kButtonText{0.10f, 0.08f, 0.06f, 1.0f};

// The canvas is laid out for at least this many units each way; the scaler maps them onto the screen.
constexpr float kCanvasWidth = 640.0f;
constexpr float kCanvasHeight = 360.0f;

using canvas::AddText;
using canvas::Fill;

// Everything on this screen is placed against its parent's centre.
eng::GameObject* Ui(const std::string& name, eng::GameObject* parent, eng::Vector2 position,
                    eng::Vector2 size) {
    return canvas::Ui(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
}

eng::Button* MakeButton(const std::string& name, eng::GameObject* parent, eng::Vector2 position,
                        const std::string& caption) {
    // Every button is 180 by 30 units, which the positions passed in rely on to keep the row from
    // overlapping.
    eng::GameObject* go = Ui(name, parent, position, {180.0f, 30.0f});
    const canvas::TextButton made =
        canvas::AddTextButton(go, kButton, caption, 15.0f, kButtonText, {4.0f, 2.0f});
    // State colours apply to the target graphic, so the face has to be set for the selected tint
    // to show.
    made.button->targetGraphic = made.face;
    made.button->colors.selectedColor = {1.0f, 1.0f, 0.75f, 1.0f};
    return made.button;
}

}  // namespace

void BuildEndScreen(eng::Scene& scene) {
    // A plain backdrop: the camera only clears the screen; the UI draws over it.
    auto* camera = scene.CreateGameObject("Main Camera")->AddComponent<eng::Camera>();
    camera->gameObject()->tag = "MainCamera";
    camera->clearFlags = eng::CameraClearFlags::SolidColor;
    camera->backgroundColor = kBackground;

    eng::GameObject* canvasObject = scene.CreateGameObject("EndScreen Canvas");
    canvasObject->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    // The smaller of the two ratios wins, so neither direction is cut: 1920 by 1080 gives 3, while
    // 1280 by 1024 gives min(2, 2.84) = 2 and leaves a canvas 512 units high. The factor stays at
    // 1 on smaller screens, and it is worked out once, from the screen size at build time.
    canvasObject->AddComponent<eng::CanvasScaler>()->SetScaleFactor(
        std::max(1.0f, std::min(static_cast<float>(eng::Screen::width()) / kCanvasWidth,
                                static_cast<float>(eng::Screen::height()) / kCanvasHeight)));
    auto* eventSystem = scene.CreateGameObject("EventSystem")->AddComponent<eng::EventSystem>();

    AddText(Ui("Title", canvasObject, {0.0f, 125.0f}, {600.0f, 40.0f}), "Thank you for playing the demo!",
            28.0f, kTitle, eng::TextAnchor::MiddleCenter);
    AddText(Ui("Invitation", canvasObject, {0.0f, 78.0f}, {600.0f, 40.0f}),
            "Leave your e-mail address and we will tell you when the full game is out.", 14.0f, kBody,
            eng::TextAnchor::MiddleCenter);

    // The sign-up: the e-mail field sends its address on Enter; the whole of it hides once signed up.
    eng::GameObject* signUp = scene.CreateGameObject("Newsletter");
    // This component also serves the Quit button below, so it lives on its own object rather than
    // on the input field.
    auto* form = signUp->AddComponent<newsletter>();
    eng::GameObject* input = Ui("EmailInput", canvasObject, {0.0f, 35.0f}, {320.0f, 32.0f});
    auto* back = input->AddComponent<eng::Image>();
    back->color = kFieldBack;
    auto* field = input->AddComponent<eng::InputField>();
    field->targetGraphic = back;
    field->colors.selectedColor = {1.0f, 1.0f, 0.85f, 1.0f};
    field->contentType = eng::InputField::ContentType::EmailAddress;
    field->characterLimit = 254;
    field->caretColor = kFieldText;
    // The typed text and the placeholder share the same fill, size and alignment, so typing begins
    // where the placeholder stood.
    field->textComponent =
        AddText(Fill("Text", input, {10.0f, 4.0f}), "", 16.0f, kFieldText, eng::TextAnchor::MiddleLeft);
    field->placeholder = AddText(Fill("Placeholder", input, {10.0f, 4.0f}), "your@e-mail.address", 16.0f,
                                 kPlaceholder, eng::TextAnchor::MiddleLeft);
    // As a child of the field, the hint is placed from the field's centre (35 - 28 = 7 on the
    // canvas) and disappears with it when the field's object is deactivated.
    AddText(Ui("Hint", input, {0.0f, -28.0f}, {320.0f, 20.0f}), "Enter sends it", 11.0f, kBody,
            eng::TextAnchor::MiddleCenter);
    field->onSubmit += eng::Bind(form, &newsletter::getEmailInGame);
    form->inputField = input;
    // Selection starts on the e-mail field, not on a button.
    eventSystem->firstSelectedGameObject = input;

    // The links: the community (a generic link button), the crowdfunding page and the store page; then quit.
    auto* community = scene.CreateGameObject("CommunityLink")->AddComponent<openURL>();
    // The link is read from the settings once, during the build.
    community->link = eng::Settings::Get(DeploymentSettings::kCommunityLink);
    auto* patreon = scene.CreateGameObject("PatreonButton")->AddComponent<Patreon>();
    auto* wishlist = scene.CreateGameObject("WishlistButton")->AddComponent<Wishlist>();
    // Centres 195 apart with 180-wide buttons leave gaps of 15, and the row runs from -285 to 285,
    // inside the 640 units of width.
    MakeButton("Community", canvasObject, {-195.0f, -45.0f}, "Join the community")->onClick +=
        eng::Bind(community, &openURL::OpenURL);
    MakeButton("Support", canvasObject, {0.0f, -45.0f}, "Support us")->onClick +=
        eng::Bind(patreon, &Patreon::buttonPress);
    MakeButton("Wishlist", canvasObject, {195.0f, -45.0f}, "Wishlist the game")->onClick +=
        eng::Bind(wishlist, &Wishlist::buttonPress);
    MakeButton("Quit", canvasObject, {0.0f, -110.0f}, "Quit")->onClick +=
        eng::Bind(form, &newsletter::QuitGame);
}

}  // namespace content
