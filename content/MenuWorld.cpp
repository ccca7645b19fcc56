/*
 * Builds the menu canvas and eight screen templates, then connects them to the rest of the game.
 * BuildMenus loads the locales, lays out the canvas with its tint, backdrop and animal panel,
 * calls one builder per screen and hands the results to a UIManager. A builder starts with Screen,
 * passes the returned ScreenBuilder to AddButton, which files each button under its index in the
 * screen's ButtonMenuScript, and ends with FrameOf. Child order and object names matter, because
 * animation channels and other code find parts by them. Three small behaviours then keep canvas
 * scale, backdrop opacity and icon colours current every frame.
 */
#include "content/MenuWorld.h"

#include "content/AreasWorld.h"
#include "content/CanvasBuilder.h"
#include "content/BoatWorld.h"
#include "content/GameAudio.h"
#include "content/GeneratedSounds.h"
#include "content/HudWorld.h"
#include "content/LightingWorld.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/text/Localization.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "input/InputManager.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "shell/ButtonMenuScript.h"
#include "shell/CustomSaveSystem.h"
#include "shell/HintsManager.h"
#include "shell/SaveManager.h"
#include "shell/UIManager.h"
#include "shell/buttonSelectScript.h"
#include "shell/textParentPositioner.h"

#include <array>
#include <string>

namespace content {
namespace {

using namespace canvas;

// Menu colours (sRGB), the HUD's family.
constexpr eng::Color kPanel{0.07f, 0.09f, 0.13f, 0.92f};
constexpr eng::Color kFrame{0.93f, 0.93f, 0.88f, 1.0f};
constexpr eng::Color kFace{0.16f, 0.19f, 0.24f, 1.0f};
// Used for titles and also as the highlighted and selected tint of a button's frame, so changing
// it changes how the selection looks.
constexpr eng::Color kTitle{0.98f, 0.80f, 0.30f, 1.0f};
constexpr eng::Color kText{0.93f, 0.93f, 0.88f, 1.0f};
constexpr eng::Color kMuted{0.62f, 0.66f, 0.72f, 1.0f};
// Fills the volume bars and also tints a button's frame while it is pressed.
constexpr eng::Color kSliderFill{0.38f, 0.78f, 0.36f, 1.0f};
// Only red, green and blue are used: BuildMenus starts the backdrop at alpha 0 and GameViewTint
// sets the alpha from then on.
constexpr eng::Color kBackdrop{0.04f, 0.07f, 0.14f, 1.0f};
constexpr eng::Color kWater{0.22f, 0.52f, 0.80f, 1.0f};
constexpr eng::Color kAnimalLocked{0.30f, 0.33f, 0.38f, 1.0f};

// Seconds between two button appearances and two select animations.
constexpr float kButtonDelay = 0.05f;

// The clean-boat marker: the skimmer seen from the side, bow to the right.
std::shared_ptr<eng::Sprite> CleanBoatSprite() {
    // Built on the first call and shared by every image that shows it. The grid is 12 wide and 7
    // high, the ratio AddButton uses to size the boat, so a change of grid needs a change there
    // too.
    static const auto sprite = PixelSprite("Clean Boat", {
                                                             "....rr......",
                                                             "...#dd#.....",
                                                             "..######....",
                                                             "rrrrrrrrrrr.",
                                                             "#########o#.",
                                                             ".#######o#..",
                                                             "..oooooooo..",
                                                         });
    return sprite;
}

// Drawn in one shape for every animal; the image's colour is what tells a locked one from a freed
// one, so callers pass the tint.
std::shared_ptr<eng::Sprite> AnimalSprite() {
    static const auto sprite = PixelSprite("Menu Animal", {
                                                              "..###..",
                                                              ".#####.",
                                                              ".#o#o#.",
                                                              ".#####.",
                                                              "..###..",
                                                              ".#####.",
                                                              "#.#.#.#",
                                                          });
    return sprite;
}

std::shared_ptr<eng::Sprite> WaveSprite() {
    static const auto sprite = PixelSprite("Menu Wave", {
                                                            "..##....##....##..",
                                                            ".#..#..#..#..#..#.",
                                                            "#....##....##....#",
                                                        });
    return sprite;
}

// The label's own text can stay empty when this is used, since the component names the table and
// entry to take it from.
void Localize(eng::GameObject* go, const char* table, const char* entry) {
    auto* localized = go->AddComponent<eng::LocalizedText>();
    localized->table = table;
    localized->entry = entry;
}

// ---- animations

// One pose channel: a property of the button's selectable (offset x / y, scale) or of the button's group
// (alpha), keyed over the state's time.
using Keys = std::vector<eng::Keyframe>;

// Writes one axis only and leaves the other as it is, so a state needs two calls to fix the whole
// position. Every button state keys both axes, alpha and scale, so entering it sets the full pose
// whatever state played before.
void Offset(eng::AnimatorState& state, bool vertical, Keys keys) {
    state.CustomChannel(
        "Select",
        [vertical](eng::GameObject& go, float v) {
            if (auto* rt = go.GetComponent<eng::RectTransform>()) {
                if (vertical)
                    rt->anchoredPosition.y = v;
                else
                    rt->anchoredPosition.x = v;
            }
        },
        eng::AnimationCurve(std::move(keys)));
}

// The channel's path is empty rather than "Select", because the canvas group sits on the animated
// object itself, where AddAnimator puts it. An object without a group is passed over and simply
// does not fade.
void Alpha(eng::AnimatorState& state, Keys keys) {
    state.CustomChannel(
        {},
        [](eng::GameObject& go, float v) {
            if (auto* group = go.GetComponent<eng::CanvasGroup>()) group->SetAlpha(v);
        },
        eng::AnimationCurve(std::move(keys)));
}

// Both axes get the same curve, so the button grows and shrinks without distortion.
void Scale(eng::AnimatorState& state, Keys keys) {
    const eng::AnimationCurve curve(std::move(keys));
    state.Channel("Select", eng::AnimatedProperty::LocalScaleX, curve)
        .Channel("Select", eng::AnimatedProperty::LocalScaleY, curve);
}

// The states every menu button plays: appearing ("Create", sliders "SliderAnimation"), at rest
// ("StillButton"), highlighted ("Hover", whose first frame is the highlighted pose, since the highlight
// restarts it while the selection rests), pressed ("HoverAndSelect"), leaving with the others ("Select",
// sliders "SliderAnimationCleanUp").
std::shared_ptr<eng::AnimatorController> MakeButtonController(bool forSlider) {
    {
        auto c = std::make_shared<eng::AnimatorController>(forSlider ? "MenuSlider" : "MenuButton");
        // Each state is filled before the next one is added, so no reference from AddState is used
        // after a later AddState call.
        eng::AnimatorState& still = c->AddState("StillButton", 1.0f, {}, true);
        Offset(still, false, {{0.0f, 0.0f}});
        Offset(still, true, {{0.0f, 0.0f}});
        Alpha(still, {{0.0f, 1.0f}});
        Scale(still, {{0.0f, 1.0f}});
        eng::AnimatorState& create = c->AddState("Create", 0.3f, "StillButton");
        Offset(create, false, {{0.0f, -36.0f}, {0.3f, 0.0f}});
        Offset(create, true, {{0.0f, 0.0f}});
        // The fade is done at 0.2 s while the slide from -36 to 0 runs until 0.3 s, so the button
        // is fully visible for the last third of its movement.
        Alpha(create, {{0.0f, 0.0f}, {0.2f, 1.0f}});
        Scale(create, {{0.0f, 1.0f}});
        eng::AnimatorState& slider = c->AddState("SliderAnimation", 0.35f, "StillButton");
        Offset(slider, false, {{0.0f, 0.0f}});
        Offset(slider, true, {{0.0f, -10.0f}, {0.35f, 0.0f}});
        Alpha(slider, {{0.0f, 0.0f}, {0.25f, 1.0f}});
        Scale(slider, {{0.0f, 0.9f}, {0.35f, 1.0f}});
        // A slider's highlight is its frame alone: nothing takes a slider's hover pose off again.
        eng::AnimatorState& hover = c->AddState("Hover", 0.8f, {}, true);
        Offset(hover, false, {{0.0f, forSlider ? 0.0f : 6.0f}});
        Offset(hover, true, {{0.0f, 0.0f}});
        Alpha(hover, {{0.0f, 1.0f}});
        // The plain button's pulse starts and ends at 1.06, so the 0.8 s state can repeat without
        // a jump. The slider keeps scale 1 and offset 0, the same pose as at rest.
        if (forSlider)
            Scale(hover, {{0.0f, 1.0f}});
        else
            Scale(hover, {{0.0f, 1.06f}, {0.4f, 1.02f}, {0.8f, 1.06f}});
        eng::AnimatorState& pressed = c->AddState("HoverAndSelect", 0.9f);
        // Starts at offset 6 and scale 1.06, which is the first frame of "Hover", so pressing a
        // highlighted button does not make it jump. It holds at 10 from 0.15 s to 0.5 s, then runs
        // out to 60 in the same 0.4 s in which the alpha drops to 0.
        Offset(pressed, false, {{0.0f, 6.0f}, {0.15f, 10.0f}, {0.5f, 10.0f}, {0.9f, 60.0f}});
        Offset(pressed, true, {{0.0f, 0.0f}});
        Alpha(pressed, {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.9f, 0.0f}});
        Scale(pressed, {{0.0f, 1.06f}, {0.12f, 1.18f}, {0.3f, 1.06f}});
        // Like the pressed and clean-up states, this names no state to follow and ends at alpha 0,
        // so a button that has left does not return to "StillButton" by itself.
        eng::AnimatorState& select = c->AddState("Select", 0.4f);
        Offset(select, false, {{0.0f, 0.0f}, {0.4f, -48.0f}});
        Offset(select, true, {{0.0f, 0.0f}});
        Alpha(select, {{0.0f, 1.0f}, {0.4f, 0.0f}});
        Scale(select, {{0.0f, 1.0f}});
        eng::AnimatorState& cleanUp = c->AddState("SliderAnimationCleanUp", 0.4f);
        Offset(cleanUp, false, {{0.0f, 0.0f}});
        Offset(cleanUp, true, {{0.0f, 0.0f}, {0.4f, -12.0f}});
        Alpha(cleanUp, {{0.0f, 1.0f}, {0.4f, 0.0f}});
        Scale(cleanUp, {{0.0f, 1.0f}, {0.4f, 0.9f}});
        c->defaultState = "StillButton";
        return c;
    }
}

// The first call builds both controllers, whichever kind was asked for. All buttons then share
// these two objects, so changing one at run time would change every button that uses it.
std::shared_ptr<eng::AnimatorController> ButtonController(bool slider = false) {
    static const std::shared_ptr<eng::AnimatorController> button = MakeButtonController(false);
    static const std::shared_ptr<eng::AnimatorController> sliderController = MakeButtonController(true);
    return slider ? sliderController : button;
}

// Texts fade in when their screen appears and fade out with "NewGameConfirmationTextReverse"; the intro's
// picture fades out with "IntroVideoFadeOut".
std::shared_ptr<eng::AnimatorController> TextController() {
    static const std::shared_ptr<eng::AnimatorController> controller = [] {
        auto c = std::make_shared<eng::AnimatorController>("MenuText");
        // The following state is given by name, so "Shown" may be added after it. As "TextIn" is
        // also the default state, a text starts its fade without being told to, while the buttons
        // default to rest.
        eng::AnimatorState& in = c->AddState("TextIn", 0.4f, "Shown");
        Alpha(in, {{0.0f, 0.0f}, {0.4f, 1.0f}});
        eng::AnimatorState& shown = c->AddState("Shown", 1.0f, {}, true);
        Alpha(shown, {{0.0f, 1.0f}});
        eng::AnimatorState& out = c->AddState("NewGameConfirmationTextReverse", 0.5f);
        Alpha(out, {{0.0f, 1.0f}, {0.5f, 0.0f}});
        eng::AnimatorState& video = c->AddState("IntroVideoFadeOut", 1.0f);
        Alpha(video, {{0.0f, 1.0f}, {1.0f, 0.0f}});
        c->defaultState = "TextIn";
        return c;
    }();
    return controller;
}

// The canvas group has to exist because the alpha channels act through it; without one the fades
// would do nothing. A group already on the object is kept rather than doubled.
void AddAnimator(eng::GameObject* go, std::shared_ptr<eng::AnimatorController> controller) {
    if (!go->GetComponent<eng::CanvasGroup>()) go->AddComponent<eng::CanvasGroup>();
    go->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(controller);
}

// ---- screens

struct ScreenBuilder {
    // The root and its menu travel together through the builders: AddButton parents objects under
    // the one and registers them with the other.
    eng::GameObject* root = nullptr;
    ButtonMenuScript* menu = nullptr;
    std::shared_ptr<eng::AudioClip> switchClip = GeneratedSounds::PickupPlop();
};

eng::AudioSource* AddSound(eng::GameObject* go, std::shared_ptr<eng::AudioClip> clip, float volume) {
    auto* source = go->AddComponent<eng::AudioSource>();
    source->clip = std::move(clip);
    // The sources sit on objects that are switched on as screens open, so they must not play by
    // themselves; they sound only when a script plays them.
    source->playOnAwake = false;
    source->SetVolume(volume);
    source->outputAudioMixerGroup = GameMixer()->FindGroup("SFX");
    return source;
}

// A screen template: a framed panel carrying the button menu, placed against the canvas centre by
// `anchor` / `pivot`.
ScreenBuilder Screen(const char* name, const char* menuName, eng::Vector2 anchor, eng::Vector2 pivot,
                     eng::Vector2 size) {
    ScreenBuilder s;
    s.root = eng::GameObject::CreateTemplate(name);
    eng::RectTransform* rt = Rect(s.root);
    // Both anchors are the same point, so the panel does not stretch with the canvas and sizeDelta
    // is its full size.
    rt->SetAnchors(anchor, anchor, pivot);
    rt->sizeDelta = size;
    AddImage(s.root, kPanel);
    s.menu = s.root->AddComponent<ButtonMenuScript>();
    s.menu->menuName = menuName;
    s.menu->delay = kButtonDelay;
    s.menu->buttonSlurp = AddSound(s.root, GeneratedSounds::SlurpEnd(), 0.5f);
    return s;
}

// The panel's frame, drawn last so it rims whatever sits inside.
void FrameOf(eng::GameObject* screen) {
    // Adds one more child to the screen. Calling it after the other parts also leaves their child
    // indices alone, which matters for screens whose children are reached by number.
    eng::GameObject* frame = Fill("Frame", screen, 0.0f);
    // The entries are the top, bottom, left and right edges. Each stretches along one axis, where
    // its size is 0, and is 2 units thick on the other; with the pivot in the middle, 1 unit lies
    // inside the panel and 1 outside.
    for (const auto& [anchorMin, anchorMax, size] :
         std::array<std::tuple<eng::Vector2, eng::Vector2, eng::Vector2>, 4>{{
             {{0, 1}, {1, 1}, {0, 2}},
             {{0, 0}, {1, 0}, {0, 2}},
             {{0, 0}, {0, 1}, {2, 0}},
             {{1, 0}, {1, 1}, {2, 0}},
         }}) {
        eng::GameObject* edge = eng::GameObject::Create("Edge", frame->transform());
        eng::RectTransform* rt = Rect(edge);
        rt->SetAnchors(anchorMin, anchorMax, {0.5f, 0.5f});
        rt->sizeDelta = size;
        AddImage(edge, kFrame);
    }
}

// Hangs from the parent's top centre, so a negative y moves it down. A null `entry` leaves the
// label empty and unlocalised, for callers that write a fixed text themselves. The box is 6 units
// taller than the font, so a size of 14 gives a height of 20.
eng::GameObject* Title(eng::GameObject* parent, const char* name, const char* entry, eng::Vector2 position,
                       float width, float fontSize) {
    eng::GameObject* title = Ui(name, parent, {0.5f, 1.0f}, {0.5f, 1.0f}, position, {width, fontSize + 6.0f});
    AddText(title, {}, fontSize, kTitle, eng::TextAnchor::MiddleCenter);
    if (entry) Localize(title, "Menu", entry);
    return title;
}

// A text that fades (an animator on the text itself).
eng::GameObject* FadingText(eng::GameObject* parent, const char* name, const char* entry,
                            eng::Vector2 position, eng::Vector2 size, float fontSize,
                            const eng::Color& color) {
    eng::GameObject* text = Ui(name, parent, {0.5f, 1.0f}, {0.5f, 1.0f}, position, size);
    AddText(text, {}, fontSize, color, eng::TextAnchor::MiddleCenter);
    if (entry) Localize(text, "Menu", entry);
    // The controller starts in "TextIn", so the text begins transparent and reaches full alpha
    // after 0.4 s.
    AddAnimator(text, TextController());
    return text;
}

// Button k of a screen: the animated button object, its selectable on child 0 (frame image, keeper), the
// face and label below that, and the clean boat beside it. `label` is a Menu entry, or plain text when
// `plain` is set.
eng::GameObject* AddButton(ScreenBuilder& s, eng::GameObject* parent, int k, const std::string& label,
                           bool plain, eng::Vector2 position, eng::Vector2 size, float fontSize,
                           bool slider = false) {
    eng::GameObject* button =
        Ui("Button " + std::to_string(k), parent, {0.5f, 1.0f}, {0.5f, 1.0f}, position, size);
    AddAnimator(button, ButtonController(slider));
    button->SetActive(false);  // appears when the menu starts it

    // The controllers' offset and scale channels look for a child of exactly this name. Renaming
    // it, or adding another child before it, would break the animations or the code that takes
    // child 0 as the selectable.
    eng::GameObject* select = Fill("Select", button, 0.0f);
    eng::Image* frame = AddImage(select, kFrame, {}, true);
    eng::Selectable* selectable = nullptr;
    if (slider) {
        selectable = select->AddComponent<eng::Slider>();
    } else {
        selectable = select->AddComponent<eng::Button>();
    }
    // The state colours tint the frame image and not the face, which covers its middle, so a
    // selection shows as a coloured rim.
    selectable->targetGraphic = frame;
    selectable->colors.highlightedColor = kTitle;
    selectable->colors.selectedColor = kTitle;
    selectable->colors.pressedColor = kSliderFill;
    auto* keeper = select->AddComponent<buttonSelectScript>();
    keeper->buttonMenuScript = s.menu;
    // The same number as the button's slot in buttonAnimators and cleanBoats, so the script can
    // name its button to the menu by index.
    keeper->buttonID = k;
    keeper->switchSound = AddSound(select, s.switchClip, 0.35f);

    // Child 0 / 0: the face, whose child 0 is the label.
    eng::GameObject* face = Fill("Text", select, 1.0f);
    AddImage(face, kFace);
    eng::GameObject* text = Fill("Label", face, 2.0f);
    if (slider) {
        eng::RectTransform* rt = Rect(text);
        // Gives the label the left 45 percent and leaves the rest for the track. On a face 200
        // units wide that is 90 units less 4, so the label is 86 wide and runs from 3 to 89, while
        // a track from 50 to 95 percent would begin at 100.
        rt->SetAnchors({0, 0}, {0.45f, 1}, {0, 0.5f});
        rt->sizeDelta = {-4.0f, 0.0f};
        rt->anchoredPosition = {3.0f, 0.0f};
    }
    // A localised label starts empty and is filled through its entry; a plain one, such as a
    // language's own name, is set here and left alone by localisation.
    AddText(text, plain ? label : std::string(), fontSize, kText,
            slider ? eng::TextAnchor::MiddleLeft : eng::TextAnchor::MiddleCenter);
    text->GetComponent<eng::TextLabel>()->enableWordWrapping = false;
    if (!plain) Localize(text, "Menu", label.c_str());

    if (slider) {
        // The cast holds because `selectable` was created as a Slider under the same condition
        // above.
        auto* bar = static_cast<eng::Slider*>(selectable);
        eng::GameObject* track = eng::GameObject::Create("Track", select->transform());
        eng::RectTransform* rt = Rect(track);
        rt->SetAnchors({0.5f, 0.5f}, {0.95f, 0.5f}, {0.5f, 0.5f});
        rt->sizeDelta = {0.0f, 4.0f};
        AddImage(track, kPanel);
        eng::GameObject* fill = Fill("Fill", track, 0.0f);
        AddImage(fill, kSliderFill);
        eng::GameObject* handle = Ui("Handle", track, {0, 0.5f}, {0.5f, 0.5f}, {0, 0}, {4.0f, 8.0f});
        AddImage(handle, kFrame);
        bar->fillRect = Rect(fill);
        bar->handleRect = Rect(handle);
        bar->SetRange(0.0f, 1.0f);
        // The bar starts full without telling any listener, so building the screen does not count
        // as the player changing the volume.
        bar->SetValueWithoutNotify(1.0f);
    }

    // Child 1: the clean boat, left of the button (sliders have none: their frame shows the selection).
    eng::GameObject* boat = nullptr;
    if (!slider) {
        // The boat is 45 percent of the button's height and keeps the sprite's 12 to 7 ratio. For
        // a button 18 high that is 8.1 high and about 13.9 wide. Its right edge sits 3 units left
        // of the button, so a wider boat grows away from the label.
        const float h = size.y * 0.45f;
        boat = Ui("CleanBoat", button, {0, 0.5f}, {1, 0.5f}, {-3.0f, 0.0f}, {h * 12.0f / 7.0f, h});
        AddImage(boat, eng::Color::white(), CleanBoatSprite());
        boat->SetActive(false);
    }

    // Buttons may be added in any order: the lists grow to reach k and never shrink here. The end
    // screen adds 2 first, which makes three slots with 0 and 1 empty, then 3, and fills 0 and 1
    // afterwards.
    if (static_cast<int>(s.menu->buttonAnimators.size()) <= k) {
        s.menu->buttonAnimators.resize(static_cast<std::size_t>(k) + 1);
        s.menu->cleanBoats.resize(static_cast<std::size_t>(k) + 1);
    }
    s.menu->buttonAnimators[static_cast<std::size_t>(k)] = button->GetComponent<eng::Animator>();
    // Stored even when null, as it is for sliders, so that an index means the same button in both
    // lists.
    s.menu->cleanBoats[static_cast<std::size_t>(k)] = boat;
    return button;
}

// A column of menu buttons from the top of `parent`, one row every `step` units.
struct Column {
    float top;
    float step;
    float width;
    float height;
    float fontSize;
};

// A desktop key reminder under a screen; hidden on the touch build.
void KeyHint(eng::GameObject* screen, const char* text) {
    // Anchored to the screen's bottom edge with its pivot at its own top, so the hint hangs 3
    // units below the panel and takes no room inside it.
    eng::GameObject* hint = Ui("Key Hint", screen, {0.5f, 0.0f}, {0.5f, 1.0f}, {0.0f, -3.0f}, {220.0f, 9.0f});
    AddText(hint, text, 6.0f, kMuted, eng::TextAnchor::MiddleCenter);
    hint->AddComponent<HideOnMobile>();
}

// The scale-2 screens sit left of the centre: anchored at the centre, pivot on their left edge.
constexpr eng::Vector2 kCentre{0.5f, 0.5f};
constexpr eng::Vector2 kLeftEdge{0.0f, 0.5f};
constexpr float kColumnWidth = 230.0f;

eng::GameObject* BuildStartMenu() {
    ScreenBuilder s = Screen("StartMenu", "StartMenu", kCentre, kLeftEdge, {kColumnWidth, 190.0f});
    static constexpr const char* kLabels[] = {"continue", "newgame", "levelselect",
                                              "options",  "credits", "quit"};
    // Row k starts at -44 - 23k, so the last one, k = 5, starts at -159 and ends at -177, inside
    // the panel's 190. A seventh row would need a taller panel.
    for (int k = 0; k < 6; ++k)
        AddButton(s, s.root, k, kLabels[k], false, {0.0f, -44.0f - 23.0f * static_cast<float>(k)},
                  {150.0f, 18.0f}, 10.0f);
    // Added after the buttons, so that button k is also child k of the screen and the title is
    // child 6.
    eng::GameObject* title = Title(s.root, "Title", nullptr, {0.0f, -8.0f}, 200.0f, 20.0f);
    title->GetComponent<eng::TextLabel>()->text = "SKIMMER";
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildConfirmation() {
    ScreenBuilder s =
        Screen("NewGameConfirmation", "NewGameConfirmation", kCentre, kLeftEdge, {kColumnWidth, 110.0f});
    FadingText(s.root, "Question", "newgameconfirm", {0.0f, -10.0f}, {210.0f, 36.0f}, 11.0f, kTitle);
    // The two buttons are 80 wide with centres 45 either side of the middle, which leaves a gap of
    // 10 between them. The question before them is child 0, so here a button's child index is one
    // more than its number.
    AddButton(s, s.root, 0, "yes", false, {-45.0f, -62.0f}, {80.0f, 18.0f}, 10.0f);
    AddButton(s, s.root, 1, "no", false, {45.0f, -62.0f}, {80.0f, 18.0f}, 10.0f);
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildSelectLevel() {
    ScreenBuilder s = Screen("SelectLevel", "SelectLevel", kCentre, kLeftEdge, {kColumnWidth, 250.0f});
    for (int k = 0; k < 8; ++k) {
        // Fills two columns row by row. For k = 5 the column is the right one and k / 2 is 2,
        // which gives x = 52 and y = -84.
        const float x = k % 2 == 0 ? -52.0f : 52.0f;
        const float y = -36.0f - 24.0f * static_cast<float>(k / 2);
        // All eight buttons get the same entry, so nothing but the index k tells the areas apart
        // in this template.
        AddButton(s, s.root, k, "area", false, {x, y}, {92.0f, 18.0f}, 10.0f);
    }
    AddButton(s, s.root, 8, "back", false, {0.0f, -140.0f}, {100.0f, 18.0f}, 10.0f);
    Title(s.root, "Title", "levelselect", {0.0f, -8.0f}, 210.0f, 14.0f);
    FrameOf(s.root);
    return s.root;
}

// The label layout of an options row: the label keeps its place in every locale; the scripts with dense
// glyphs get a size up, the others the row's size.
void AddLocaleLayout(eng::GameObject* labelParent, float fontSize) {
    auto setUp = [fontSize](LocaleLayout* layout) {
        for (int i = 0; i < LocaleLayout::kLocaleCount; ++i) {
            const std::string_view code = LocaleLayout::kLocaleCodes[static_cast<std::size_t>(i)];
            const bool dense =
                code == "zh-Hans" || code == "ja" || code == "ko" || code == "ar" || code == "he";
            // The offset is 0 for every locale, so only the size varies: a row of size 8 becomes 9
            // for the dense scripts.
            layout->SetLocaleValues(i, 0.0f, dense ? fontSize + 1.0f : fontSize);
        }
    };
    setUp(labelParent->AddComponent<textParentPositioner>());
    // Gets the same values as the first layout, so when one takes over from the other the label's
    // place and size start out unchanged.
    auto* second = labelParent->AddComponent<TextParentPositioner2>();
    setUp(second);
    second->SetEnabled(false);  // the fullscreen and steering switches hand over to it while they are on
}

eng::GameObject* BuildOptions() {
    ScreenBuilder s = Screen("Options", "Options", kCentre, kLeftEdge, {kColumnWidth, 344.0f});
    // Children 0-4: the title and four headings, each a group whose first child fades.
    struct Heading {
        const char* name;
        const char* entry;
        float y;
        float size;
    };
    const std::array<Heading, 5> headings{{
        {"Title", "options", -4.0f, 14.0f},
        {"Audio", "audio", -26.0f, 8.0f},
        {"Graphics", "graphics", -82.0f, 8.0f},
        {"Controls", "controls", -138.0f, 8.0f},
        {"Gameplay", "gameplay", -212.0f, 8.0f},
    }};
    // The array's order fixes these groups as children 0 to 4, so a new heading would shift the
    // rule, the sliders and the rows behind it.
    for (const Heading& h : headings) {
        eng::GameObject* group =
            Ui(h.name, s.root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, h.y}, {210.0f, h.size + 6.0f});
        eng::GameObject* text = FadingText(group, "Text", h.entry, {0.0f, 0.0f}, {210.0f, h.size + 6.0f},
                                           h.size, h.size > 10.0f ? kTitle : kMuted);
        // The font size decides the style: at 14 the title is centred and in the title colour,
        // while the headings at 8 are muted and set to the left.
        text->GetComponent<eng::TextLabel>()->alignment =
            h.size > 10.0f ? eng::TextAnchor::MiddleCenter : eng::TextAnchor::MiddleLeft;
    }
    // Child 5: a rule under the title; child 6: the two volume sliders; child 7: the rows of option buttons
    // (after the sliders, so a fresh options screen's selection starts on the music slider).
    AddImage(Ui("Rule", s.root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -24.0f}, {196.0f, 1.0f}), kMuted);
    eng::GameObject* sliders = Fill("Volume", s.root, 0.0f);
    eng::GameObject* rows = Fill("Rows", s.root, 0.0f);
    constexpr eng::Vector2 kRow{196.0f, 15.0f};
    constexpr float kFont = 8.0f;
    AddButton(s, sliders, 0, "music", false, {0.0f, -40.0f}, kRow, kFont, true);
    AddButton(s, sliders, 1, "soundeffects", false, {0.0f, -58.0f}, kRow, kFont, true);
    // Button 2: the selection's resting place, never shown.
    {
        // Has the parts a menu expects of any button, an animator, a "Select" child and a boat,
        // but no selectable, image or label, so code that goes through the buttons by index finds
        // something here too.
        eng::GameObject* rest = Ui("Button 2", rows, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f});
        AddAnimator(rest, ButtonController());
        Fill("Select", rest, 0.0f);
        eng::GameObject* boat = Fill("CleanBoat", rest, 0.0f);
        boat->SetActive(false);
        rest->SetActive(false);
        // Must run after the two sliders and before the rows. At this point the lists hold two
        // entries and grow to three; after the rows it would cut off everything beyond button 2.
        s.menu->buttonAnimators.resize(3);
        s.menu->cleanBoats.resize(3);
        s.menu->buttonAnimators[2] = rest->GetComponent<eng::Animator>();
        s.menu->cleanBoats[2] = boat;
    }
    struct Row {
        int k;
        const char* text;
        float y;
        const char* labelObject;  // the name the key texts are written into
    };
    // Listed from top to bottom as shown, not by number: button 8 stands right below button 3. The
    // numbers are therefore the buttons' identities and not their child positions under "Rows".
    const std::array<Row, 10> buttons{{
        {3, "Shadows", -96.0f, nullptr},
        {8, "Fullscreen", -114.0f, nullptr},
        {4, "Upgrade", -152.0f, "SprayingText"},
        {5, "Water cannon", -170.0f, "SprayingTextReal"},
        {6, "Magnet", -188.0f, "MagnetText"},
        {9, "Steering", -226.0f, nullptr},
        {10, "Thrust", -244.0f, nullptr},
        {11, "Free Float", -262.0f, nullptr},
        {7, "language", -290.0f, nullptr},
        {12, "back", -314.0f, nullptr},
    }};
    for (const Row& row : buttons) {
        // Only the language and back rows carry Menu entries. The other texts are set as they
        // stand, without a LocalizedText to overwrite what is later written into them.
        const bool localized = row.k == 7 || row.k == 12;
        eng::GameObject* b = AddButton(s, rows, row.k, row.text, !localized, {0.0f, row.y}, kRow, kFont);
        // Goes from the button to its selectable, its face and then its label, the nesting
        // AddButton builds; a change of that nesting has to be followed here.
        if (row.labelObject)
            b->transform()->GetChild(0)->GetChild(0)->GetChild(0)->gameObject()->name = row.labelObject;
        AddLocaleLayout(b->transform()->GetChild(0)->GetChild(0)->gameObject(), kFont);
    }
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildPause() {
    ScreenBuilder s = Screen("PauseMenu", "PauseMenu", kCentre, kLeftEdge, {kColumnWidth, 150.0f});
    static constexpr const char* kLabels[] = {"options", "mainmenu", "resume", "quit"};
    for (int k = 0; k < 4; ++k)
        AddButton(s, s.root, k, kLabels[k], false, {0.0f, -40.0f - 24.0f * static_cast<float>(k)},
                  {150.0f, 18.0f}, 10.0f);
    Title(s.root, "Title", "paused", {0.0f, -8.0f}, 210.0f, 16.0f);
    KeyHint(s.root, "Esc / P / Start: resume");
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildLanguage() {
    ScreenBuilder s = Screen("Language", "Language", kCentre, kLeftEdge, {kColumnWidth, 230.0f});
    const auto& locales = eng::LocalizationSettings::AvailableLocales();
    // The number of cells is fixed at 25. With fewer locales the spare cells show "-", and locales
    // past the 25th get no button. The index k is the locale's place in the available list.
    for (int k = 0; k < 25; ++k) {
        const std::string name =
            k < static_cast<int>(locales.size()) ? locales[static_cast<std::size_t>(k)].nativeName : "-";
        // Three columns, filled row by row: k = 7 is column 1 of row 2, so x = 0 and y = -70.
        const float x = -72.0f + 72.0f * static_cast<float>(k % 3);
        const float y = -30.0f - 20.0f * static_cast<float>(k / 3);
        AddButton(s, s.root, k, name, true, {x, y}, {68.0f, 16.0f}, 7.0f);
    }
    // Language 24 stands alone at the left of row 8, so the back button takes the right cell of
    // that same row, at y = -190.
    AddButton(s, s.root, 25, "back", false, {72.0f, -30.0f - 20.0f * 8.0f}, {68.0f, 16.0f}, 7.0f);
    Title(s.root, "Title", "language", {0.0f, -6.0f}, 210.0f, 14.0f);
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildIntro() {
    ScreenBuilder s = Screen("IntroScreen", "IntroScreen", kCentre, kCentre, {640.0f, 400.0f});
    // 0: the title; 1: the text; 2: the picture; 3, 4: buttons 0 and 1.
    eng::GameObject* title = Title(s.root, "Title", nullptr, {0.0f, -16.0f}, 560.0f, 36.0f);
    title->GetComponent<eng::TextLabel>()->text = "SKIMMER";
    FadingText(s.root, "Text", "intro", {0.0f, -70.0f}, {560.0f, 48.0f}, 18.0f, kText);
    eng::GameObject* picture =
        Ui("Picture", s.root, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -128.0f}, {432.0f, 144.0f});
    AddImage(picture, kWater);
    AddAnimator(picture, TextController());
    // The waves start 10, 32 and 54 units above the picture's bottom edge and are added before the
    // boat, so the boat is drawn over them.
    for (int row = 0; row < 3; ++row)
        AddImage(
            Ui("Wave", picture, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 10.0f + 22.0f * row}, {396.0f, 12.0f}),
            {0.85f, 0.93f, 1.0f, 0.7f}, WaveSprite());
    // 96 by 56 is exactly eight times the sprite's 12 by 7, which keeps its pixels square.
    AddImage(Ui("Boat", picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 8.0f}, {96.0f, 56.0f}),
             eng::Color::white(), CleanBoatSprite());
    AddButton(s, s.root, 0, "play", false, {-110.0f, -310.0f}, {190.0f, 36.0f}, 18.0f);
    AddButton(s, s.root, 1, "storepage", false, {110.0f, -310.0f}, {190.0f, 36.0f}, 18.0f);
    FrameOf(s.root);
    return s.root;
}

eng::GameObject* BuildEndScreen() {
    ScreenBuilder s = Screen("EndScreen", "EndScreen", {0.0f, 0.5f}, kCentre, {600.0f, 400.0f});
    // 0: the title; 1: the text; 2-5: the buttons, new game first (the pad starts on it).
    Title(s.root, "Title", "thanks", {0.0f, -24.0f}, 560.0f, 32.0f);
    FadingText(s.root, "Text", "endtext", {0.0f, -84.0f}, {560.0f, 40.0f}, 18.0f, kText);
    // The order of these calls sets the child order while the numbers stay the ones the menu acts
    // on, so new game comes first here although it is button 2.
    AddButton(s, s.root, 2, "newgame", false, {-120.0f, -160.0f}, {220.0f, 36.0f}, 18.0f);
    AddButton(s, s.root, 3, "quit", false, {120.0f, -160.0f}, {220.0f, 36.0f}, 18.0f);
    AddButton(s, s.root, 0, "community", false, {-120.0f, -220.0f}, {220.0f, 36.0f}, 18.0f);
    AddButton(s, s.root, 1, "storepage", false, {120.0f, -220.0f}, {220.0f, 36.0f}, 18.0f);
    // Six icons 60 units apart from -150 to 150, so the row is centred under the buttons.
    for (int i = 0; i < 6; ++i)
        AddImage(
            Ui("Animal", s.root, {0.5f, 0.0f}, {0.5f, 0.0f}, {-150.0f + 60.0f * i, 40.0f}, {28.0f, 28.0f}),
            {0.98f, 0.80f, 0.30f, 1.0f}, AnimalSprite());
    FrameOf(s.root);
    return s.root;
}

}  // namespace

// ---- the small menu behaviours

void MenuCanvasScaler::Update() {
    // Keeps the canvas kCanvasHeight units tall at any resolution: a screen twice that height
    // gives a factor of 2. Done every frame so that a resized window or a switch to fullscreen is
    // picked up; the width in units follows the aspect ratio.
    if (auto* scaler = GetComponent<eng::CanvasScaler>())
        scaler->SetScaleFactor(static_cast<float>(eng::Screen::height()) / kCanvasHeight);
}

void MenuCanvasScaler::Fields(eng::FieldVisitor&) {}

// Runs late in the frame so that a tint changed during this frame's updates reaches the backdrop
// in the same frame. Without a veil or a RawImage on this object it does nothing.
void GameViewTint::LateUpdate() {
    eng::Image* image = veil.get();
    auto* tint = GetComponent<eng::RawImage>();
    if (!image || !tint) return;
    // The view shows through at the tint's alpha, darkened by its grey.
    const eng::Color c = tint->color;
    // Only red is read, so the tint is taken to be a grey. White at full alpha gives 1 and a clear
    // veil; a grey of 0.25 at full alpha gives 0.25 and a veil of alpha 0.75.
    const float through = c.a * c.r;
    image->color.a = 1.0f - through;
}

void GameViewTint::Fields(eng::FieldVisitor& v) {
    v.Field("veil", veil);
}

void AnimalProgressMirror::LateUpdate() {
    // Pairs the icons by index and stops at the shorter list. A pair with a missing image is
    // skipped, so the other icons still follow the HUD.
    for (std::size_t i = 0; i < icons.size() && i < hudIcons.size(); ++i) {
        eng::Image* icon = icons[i].get();
        const eng::Image* hud = hudIcons[i].get();
        if (icon && hud) icon->color = hud->color;
    }
}

void AnimalProgressMirror::Fields(eng::FieldVisitor& v) {
    v.Field("hudIcons", hudIcons);
    v.Field("icons", icons);
}

MenuWorld BuildMenus(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const HudWorld& hud,
                     eng::GameObject* saveManager, eng::GameObject* inputManager) {
    MenuWorld world;
    // Has to come before the templates are built, since BuildLanguage reads the list of locales
    // for its button names.
    eng::LocalizationSettings::EnsureLoaded();
    buttonSelectScript::RegisterStaticFields();

    // The menu canvas over the HUD.
    world.root = scene.CreateGameObject("MenuUIGroup");
    auto* canvas = world.root->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 10;
    world.root->AddComponent<eng::CanvasScaler>();
    world.root->AddComponent<MenuCanvasScaler>();

    // Child 0: the game view's tint; child 1: the backdrop it shows, while a screen is open.
    eng::GameObject* renderImage = Fill("Render Image", world.root, 0.0f);
    auto* raw = renderImage->AddComponent<eng::RawImage>();
    raw->raycastTarget = false;
    raw->SetEnabled(false);  // the view is drawn by the pipeline; only the colour is read
    eng::GameObject* backdrop = Fill("Menu Background", world.root, 0.0f);
    eng::Image* veil = AddImage(backdrop, {kBackdrop.r, kBackdrop.g, kBackdrop.b, 0.0f});
    backdrop->SetActive(false);
    // Sits on the same object as the RawImage because it looks for the tint there; the backdrop is
    // the separate image it writes to.
    renderImage->AddComponent<GameViewTint>()->veil = veil;

    // Child 2: the pause menu's panel of freed animals, right of the menu.
    const int animals = static_cast<int>(hud.animalIcons.size());
    // The icons stand in two rows, so the width follows half their number, rounded up: seven
    // animals make four columns and 24 + 120 = 144 units. With no animals the panel still has room
    // for one column.
    eng::GameObject* panel =
        Ui("Animal Progress", world.root, {1.0f, 0.0f}, {0.5f, 0.0f}, {-305.0f, 144.0f},
           {24.0f + 30.0f * static_cast<float>(animals > 0 ? (animals + 1) / 2 : 1), 78.0f});
    AddImage(panel, kPanel);
    FrameOf(panel);
    auto* mirror = panel->AddComponent<AnimalProgressMirror>();
    // Fills each column from top to bottom before the next: i = 3 is column 1, row 1, so its
    // corner is at x = 42 and y = -42.
    for (int i = 0; i < animals; ++i) {
        const int column = i / 2;
        const int row = i % 2;
        eng::GameObject* icon =
            Ui("Animal " + std::to_string(i + 1), panel, {0.0f, 1.0f}, {0.0f, 1.0f},
               {12.0f + 30.0f * static_cast<float>(column), -12.0f - 30.0f * row}, {24.0f, 24.0f});
        // Both lists are extended in the same pass, so an index names the same animal in each.
        // Every entry of hud.animalIcons must point to an object here, since its image is looked
        // up directly.
        mirror->icons.emplace_back(AddImage(icon, kAnimalLocked, AnimalSprite()));
        mirror->hudIcons.emplace_back(
            hud.animalIcons[static_cast<std::size_t>(i)]->GetComponent<eng::Image>());
    }
    // The panel stays active but invisible until something raises the alpha.
    panel->AddComponent<eng::CanvasGroup>()->SetAlpha(0.0f);
    {
        auto controller = std::make_shared<eng::AnimatorController>("MenuAnimalProgress");
        // The state has no channels, so the animator itself leaves the group's alpha alone.
        controller->AddState("Idle", 1.0f, {}, true);
        panel->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(controller);
    }

    // The eight templates, in the screen manager's order.
    world.templates = {BuildStartMenu(), BuildConfirmation(), BuildSelectLevel(), BuildOptions(),
                       BuildPause(),     BuildLanguage(),     BuildIntro(),       BuildEndScreen()};

    auto* ui = world.root->AddComponent<UIManager>();
    // The templates are picked by UIManager's indices, so the list above has to stay in the order
    // of those constants; swapping two builders would open the wrong screen.
    ui->startMenuPrefab = world.templates[UIManager::kStartMenu];
    ui->newGameConfirmationPrefab = world.templates[UIManager::kNewGameConfirmation];
    ui->selectLevelPrefab = world.templates[UIManager::kSelectLevel];
    ui->optionsPrefab = world.templates[UIManager::kOptions];
    ui->pausePrefab = world.templates[UIManager::kPause];
    ui->languagePrefab = world.templates[UIManager::kLanguage];
    ui->introScreenPrefab = world.templates[UIManager::kIntroScreen];
    ui->endScreenPrefab = world.templates[UIManager::kEndScreen];

    // Both managers may be null, as may the components looked up on them; the UI manager then gets
    // null references in their place.
    auto* save = saveManager ? saveManager->GetComponent<SaveManager>() : nullptr;
    ui->saveManager = save;
    ui->saveSystem = saveManager ? saveManager->GetComponent<CustomSaveSystem>() : nullptr;
    ui->boatScript = boat.script;
    ui->inputManager = inputManager ? inputManager->GetComponent<InputManager>() : nullptr;
    ui->renderImage = renderImage;
    ui->arrowManager = hud.arrowManager;
    if (hud.hints) {
        eng::Transform* panels = hud.hints->transform();
        // Maps the hint panels to the manager's fields by child order, so the HUD has to create
        // them in this sequence. If there are fewer than six, the remaining fields stay unset.
        std::array<eng::Ref<eng::GameObject>*, 6> hints{&ui->movementHint,    &ui->plasticHint,
                                                        &ui->watercannonHint, &ui->magnetHint,
                                                        &ui->snowcannonHint,  &ui->endBossHint};
        for (int i = 0; i < 6 && i < panels->childCount(); ++i) *hints[i] = panels->GetChild(i)->gameObject();
    }
    ui->animalProgress = panel;
    ui->menuBackground = backdrop;
    ui->mainMixer = GameMixer();
    if (areas.camera) ui->cameraData = areas.camera->GetComponent<vantrel::VantrelAdditionalCameraData>();
    // The four shadow levels the saved "shadows" option picks from, the lighting world's.
    const auto& levels = ShadowLevels();
    // A level's position in this list is its number in the options, from 0 for off to 3 for high,
    // so the order must be kept.
    ui->shadowSettingLevels.assign(levels.begin(), levels.end());

    // Who asks the menus: the save game for its options and mixer, the camera for the end screen.
    if (save) save->uIManager = ui;
    if (auto* rig = areas.cameraRig ? areas.cameraRig->GetComponent<CameraController>() : nullptr)
        rig->uiManager = world.root;
    return world;
}

}  // namespace content
