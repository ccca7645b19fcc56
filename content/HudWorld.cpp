/*
 * Builds the on-screen display as a tree of UI objects under one canvas and connects it to a boat,
 * areas and harbour that must already exist. BuildHud lays out the coin counter, tank gauge, area
 * progress, animal icons, hint panels and arrow, then hands these objects to the gameplay scripts.
 * References run both ways: the meter and arrow scripts are given the boat and level manager to
 * read, while the boat, barrels, snow fields, delivery and camera are given the widgets they
 * address. The input manager gets its access to labels, translations and the selection through
 * static hooks, which are set before any widget is made.
 */
#include "content/HudWorld.h"

#include "content/AreasWorld.h"
#include "content/BoatWorld.h"
#include "content/CanvasBuilder.h"
#include "content/GeneratedSounds.h"
#include "content/HarbourWorld.h"
#include "content/Palette.h"
#include "content/WorldLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/text/Localization.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextLabel.h"
#include "gameplay/BarrelScript.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"
#include "gameplay/snowManager.h"
#include "input/InputManager.h"
#include "render/pipeline/VantrelCanvasScaler.h"
#include "shell/ArrowRotation.h"
#include "shell/HintsManager.h"
#include "shell/HudMeters.h"
#include "shell/sliderOilTankScript.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace content {
namespace {

using namespace canvas;

// HUD colours (sRGB).
constexpr eng::Color kPanel{0.07f, 0.09f, 0.13f, 0.78f};
constexpr eng::Color kFrame{0.93f, 0.93f, 0.88f, 1.0f};
constexpr eng::Color kTrack{0.16f, 0.19f, 0.24f, 1.0f};
constexpr eng::Color kOil{0.91f, 0.55f, 0.16f, 1.0f};
constexpr eng::Color kProgress{0.38f, 0.78f, 0.36f, 1.0f};
// The tint every animal icon starts with; the barrel scripts receive the icons and can change it.
constexpr eng::Color kAnimalLocked{0.30f, 0.33f, 0.38f, 1.0f};
constexpr eng::Color kKeyCap{0.22f, 0.25f, 0.31f, 1.0f};

// Each picture has the same size in characters as the rectangle it is shown in, for example 11 by
// 7 for the arrow, so one character covers one canvas unit. Changing a picture's size means
// changing the size passed to Ui as well.
struct Sprites {
    std::shared_ptr<eng::Sprite> coin = PixelSprite("Coin", {
                                                                "..ooo..",
                                                                ".o###o.",
                                                                "o##o##o",
                                                                "o##o##o",
                                                                "o##o##o",
                                                                ".o###o.",
                                                                "..ooo..",
                                                            });
    std::shared_ptr<eng::Sprite> drop = PixelSprite("Oil Drop", {
                                                                    "..#..",
                                                                    "..#..",
                                                                    ".###.",
                                                                    "#####",
                                                                    "##o##",
                                                                    "#####",
                                                                    ".###.",
                                                                });
    std::shared_ptr<eng::Sprite> flag = PixelSprite("Flag", {
                                                                "####.",
                                                                "#####",
                                                                "####.",
                                                                "#....",
                                                                "#....",
                                                                "#....",
                                                                "#....",
                                                            });
    std::shared_ptr<eng::Sprite> animal = PixelSprite("Animal", {
                                                                    "..###..",
                                                                    ".#####.",
                                                                    ".#o#o#.",
                                                                    ".#####.",
                                                                    "..###..",
                                                                    ".#####.",
                                                                    "#.#.#.#",
                                                                });
    // Points to the left: the arrow turns by its bearing plus a half turn.
    std::shared_ptr<eng::Sprite> arrow = PixelSprite("Arrow", {
                                                                  "...#.......",
                                                                  "..##.......",
                                                                  ".##########",
                                                                  "###########",
                                                                  ".##########",
                                                                  "..##.......",
                                                                  "...#.......",
                                                              });
};

// A framed bar: white frame, dark track, and the track object returned for the fill.
eng::GameObject* Bar(const std::string& name, eng::GameObject* parent, eng::Vector2 position,
                     eng::Vector2 size) {
    // Anchor and pivot are both the top right corner, so negative positions move the bar inwards:
    // at (-5, -5) with a width of 62 it spans 67 to 5 units from the right edge. The frame is what
    // the caller gets, and anything added to it comes after the track among its children and is
    // drawn over it.
    eng::GameObject* frame = Ui(name, parent, {1, 1}, {1, 1}, position, size);
    AddImage(frame, kFrame);
    // The inset of 1 leaves a border of the frame's colour visible around the track.
    eng::GameObject* track = Fill("Track", frame, 1.0f);
    AddImage(track, kTrack);
    return frame;
}

// The slide-out of a hint panel: over 0.5 s it drops 16 units and fades out, then stays out of sight until
// the hint manager deactivates it; the default state holds it in place and fully shown.
void AddHintAnimator(eng::GameObject* panel, float shownY) {
    // Both states drive the same function, which turns one value into a height and an opacity.
    // With a `shownY` of 6, a value of 0 gives y = 6 and alpha 1, 0.5 gives y = -2 and alpha 0.5,
    // and 1 gives y = -10 and alpha 0.
    auto controller = std::make_shared<eng::AnimatorController>("Hint");
    // `shownY` is captured by value because the function lives on in the controller after this
    // call has returned. A component that is missing is skipped, so a panel without a CanvasGroup
    // would slide but not fade.
    auto place = [shownY](eng::GameObject& go, float out) {
        if (auto* rt = go.GetComponent<eng::RectTransform>()) rt->anchoredPosition.y = shownY - 16.0f * out;
        if (auto* group = go.GetComponent<eng::CanvasGroup>()) group->SetAlpha(1.0f - out);
    };
    // The single key holds the value at 0, so this state actively writes the resting position and
    // full opacity and brings back a panel that had slid out.
    controller->AddState("Shown", 1.0f, {}, true)
        .CustomChannel({}, place, eng::AnimationCurve({{0.0f, 0.0f}}));
    // The state neither loops nor names a next one, so the panel remains at the end of the slide.
    // Nothing here leads into it either: it must be played by name.
    controller->AddState("MoveOut", 0.5f, {}, false)
        .CustomChannel({}, place, eng::AnimationCurve({{0.0f, 0.0f}, {0.5f, 1.0f}}));
    controller->defaultState = "Shown";
    panel->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(controller);
}

// A row of key caps ("W", "A", ...) with a caption after them, as child `index` of a hint panel.
eng::GameObject* GlyphRow(eng::GameObject* panel, const std::string& name,
                          std::initializer_list<const char*> keys, bool active) {
    eng::GameObject* row = Ui(name, panel, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 4.0f}, {200.0f, 11.0f});
    // Each cap adds its width and a gap of 2, and the starting -2 takes off the gap after the last
    // one. For W, A, S, D that is -2 + 4 * 11 = 42, so the first cap starts at x = -21.
    float total = -2.0f;
    for (const char* key : keys) total += 6.0f + 5.0f * static_cast<float>(std::string_view(key).size());
    float x = -0.5f * total;
    for (const char* key : keys) {
        // A cap takes 5 units per character plus 4: "W" is 9 wide and "Space" 29. The length is
        // counted in bytes, so labels outside plain ASCII would come out too wide. This must agree
        // with the sum above, or the row is off centre.
        const float width = 4.0f + 5.0f * static_cast<float>(std::string_view(key).size());
        // The pivot is on the cap's left edge while the anchor is the row's centre, so `x` is the
        // left edge measured from the middle.
        eng::GameObject* cap =
            Ui(std::string("Key ") + key, row, {0.5f, 0.5f}, {0.0f, 0.5f}, {x, 0.0f}, {width, 11.0f});
        AddImage(cap, kFrame);
        AddImage(Fill("Face", cap, 1.0f), kKeyCap);
        AddText(Fill("Label", cap, 1.0f), key, 8.0f, kFrame, eng::TextAnchor::MiddleCenter);
        x += width + 2.0f;
    }
    row->SetActive(active);
    return row;
}

// An initializer_list does not own its elements. They live as long as the array in BuildHints that
// they are written in, so a copy of a spec must not outlive that array.
struct PanelSpec {
    const char* name;
    const char* entry;
    std::initializer_list<const char*> keys;
    std::initializer_list<const char*> pad;
};

eng::GameObject* BuildHints(eng::GameObject* canvas, HudWorld& hud) {
    constexpr float kShownY = 6.0f;
    eng::GameObject* root = Ui("Hints", canvas, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {212.0f, 50.0f});
    // The order here becomes the order of the panels below the root. The length is tied to the
    // hint manager's count: one entry too many does not compile, while one too few leaves a spec
    // with null strings at the end.
    const std::array<PanelSpec, HintsManager::kPanelCount> panels{{
        {"MovementHint", "movement", {"W", "A", "S", "D"}, {"RT", "LT", "L"}},
        {"PlasticHint", "plastic", {"W", "A", "S", "D"}, {"RT", "LT", "L"}},
        {"WatercannonHint", "watercannon", {"Space"}, {"Y"}},
        {"MagnetHint", "magnet", {"F"}, {"X"}},
        {"SnowcannonHint", "snowcannon", {"Space"}, {"Y"}},
        {"EndBossHint", "endboss", {"Space"}, {"Y"}},
    }};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        const PanelSpec& spec = panels[i];
        eng::GameObject* panel =
            Ui(spec.name, root, {0.5f, 0.0f}, {0.5f, 0.0f}, {0.0f, kShownY}, {212.0f, 44.0f});
        AddImage(panel, kPanel);
        // The slide-out fades through this group, which covers the panel with its text and key
        // caps together.
        panel->AddComponent<eng::CanvasGroup>();
        AddHintAnimator(panel, kShownY);
        // Child 0: keyboard and touch glyphs; child 1: gamepad glyphs.
        GlyphRow(panel, "KeyboardGlyphs", spec.keys, true);
        // Both rows lie at the same place, so this one starts inactive and only one of them should
        // be active at a time.
        GlyphRow(panel, "GamepadGlyphs", spec.pad, false);
        // Up to two lines of text above the glyphs.
        eng::GameObject* title =
            Ui("Text", panel, {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -2.0f}, {204.0f, 22.0f});
        // The label is created empty; the LocalizedText beside it holds the table and entry that
        // its wording comes from.
        AddText(title, {}, 7.0f, kFrame, eng::TextAnchor::MiddleCenter);
        auto* localized = title->AddComponent<eng::LocalizedText>();
        localized->table = "Hints";
        localized->entry = spec.entry;
        // The movement panel greets a new game; the others wait for the gameplay.
        panel->SetActive(i == 0);
    }
    // The manager is added once all panels are in place, so it never exists beside an incomplete
    // set of children.
    auto* manager = root->AddComponent<HintsManager>();
    auto* alert = root->AddComponent<eng::AudioSource>();
    alert->clip = GeneratedSounds::PickupPlop();
    // Without this the sound would play as soon as the HUD appears, and not just when it is asked
    // for.
    alert->playOnAwake = false;
    alert->SetVolume(0.4f);
    manager->alertSound = alert;
    hud.hints = root;
    return root;
}

}  // namespace

// The hooks are static and therefore shared by every input manager; calling this again replaces
// them. The functions capture nothing, so they hold no pointer into a HUD that may be gone later.
void ConnectInputUiHooks() {
    InputManager::uiHooks.setText = [](eng::GameObject& object, const std::string& text) {
        // A label on the object itself is preferred, then the first one below it, inactive
        // children included, so hidden prompts can be prepared too. The result is false when there
        // is no label to write to.
        eng::TextLabel* label = object.GetComponent<eng::TextLabel>();
        if (!label) label = object.GetComponentInChildren<eng::TextLabel>(true);
        if (!label) return false;
        label->text = text;
        return true;
    };
    InputManager::uiHooks.localize = [](const std::string& table, const std::string& entry) {
        return eng::LocalizationSettings::GetLocalizedString(table, entry);
    };
    InputManager::uiHooks.clearSelection = [] {
        // Without a current event system there is no selection to clear, and the call does
        // nothing.
        if (eng::EventSystem* es = eng::EventSystem::current()) es->SetSelectedGameObject(nullptr);
    };
}

// `boat.script`, `areas.levelManager` and `areas.cameraRig` are used without a null check and must
// be set. A missing tank station, coin label or harbour boat is allowed for.
HudWorld BuildHud(eng::Scene& scene, const BoatWorld& boat, const AreasWorld& areas, const Harbour& harbour) {
    HudWorld hud;
    eng::LocalizationSettings::EnsureLoaded();
    ConnectInputUiHooks();
    const Sprites sprites;

    // The canvas: one canvas unit is one render pixel of the game camera.
    hud.canvas = scene.CreateGameObject("HUD Canvas");
    hud.canvas->AddComponent<eng::Canvas>()->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    hud.canvas->AddComponent<eng::CanvasScaler>();
    hud.canvas->AddComponent<vantrel::VantrelCanvasScaler>();
    hud.eventSystem = scene.CreateGameObject("EventSystem");
    hud.eventSystem->AddComponent<eng::EventSystem>();

    // Coins, top left: the tank station's UI counter moves onto the canvas beside a coin.
    eng::GameObject* coins = Ui("Coins", hud.canvas, {0, 1}, {0, 1}, {5.0f, -5.0f}, {60.0f, 9.0f});
    AddImage(Ui("Coin Icon", coins, {0, 0.5f}, {0, 0.5f}, {0.0f, 0.0f}, {7.0f, 7.0f}), Palette::kCoinGold,
             sprites.coin);
    // Station 1 is the tank station, the one that BuildHarbour gave the coin labels.
    UpgradeStation* drain =
        harbour.stations[1] ? harbour.stations[1]->GetComponent<UpgradeStation>() : nullptr;
    eng::TextLabel* coinText = drain ? drain->coinTextTwo.get() : nullptr;
    if (coinText) {
        hud.coinLabel = coinText->gameObject();
        // The move comes before the layout below because anchors are relative to the parent, which
        // from here on is the coin row.
        hud.coinLabel->transform()->SetParent(coins->transform(), false);
    } else {
        // Covers a missing station or a station without a label, so `coinText` is set from here on
        // either way. An existing station is told about the new label.
        hud.coinLabel = eng::GameObject::Create("Coin Counter UI", coins->transform());
        coinText = AddText(hud.coinLabel, "0", 8.0f, Palette::kCoinGold, eng::TextAnchor::MiddleLeft);
        if (drain) drain->coinTextTwo = coinText;
    }
    eng::RectTransform* coinRect = Rect(hud.coinLabel);
    // Stretched over the row, with its left edge moved 10 units to clear the 7 unit coin. In the
    // 60 by 9 row the label becomes 50 wide and 13 high, so it ends at the row's right edge and
    // reaches 2 units beyond it above and below.
    coinRect->SetAnchors({0, 0}, {1, 1}, {0, 0.5f});
    coinRect->anchoredPosition = {10.0f, 0.0f};
    coinRect->sizeDelta = {-10.0f, 4.0f};
    // BuildHarbour gave its label only a text and a colour, so the remaining style is set here for
    // both cases.
    coinText->fontSize = 8.0f;
    coinText->alignment = eng::TextAnchor::MiddleLeft;
    coinText->enableWordWrapping = false;
    coinText->raycastTarget = false;

    // The tank gauge, top right: a display slider (0.5 full .. 1.5 empty) that the gauge image follows.
    eng::GameObject* tankBar = Bar("Oil Tank", hud.canvas, {-5.0f, -5.0f}, {62.0f, 7.0f});
    AddImage(Ui("Oil Icon", tankBar, {0, 0.5f}, {1, 0.5f}, {-3.0f, 0.0f}, {5.0f, 7.0f}), kOil, sprites.drop);
    // An inset of 2 from the frame leaves one unit of the track visible around the gauge: 58 by 3
    // in a bar of 62 by 7.
    eng::GameObject* gauge = Fill("Gauge", tankBar, 2.0f);
    eng::Image* gaugeImage = AddImage(gauge, kOil);
    gaugeImage->type = eng::Image::Type::Filled;
    gaugeImage->fillMethod = eng::Image::FillMethod::Horizontal;
    gaugeImage->fillOrigin = static_cast<int>(eng::Image::OriginHorizontal::Left);
    gaugeImage->SetFillAmount(0.0f);
    hud.oilMeter = tankBar;
    auto* tankSlider = tankBar->AddComponent<eng::Slider>();
    // With no interaction and no navigation, the slider only carries a value and menu selection
    // cannot move onto it.
    tankSlider->interactable = false;
    tankSlider->navigation.mode = eng::Navigation::Mode::None;
    // The range is set first so that the starting value of 1.5 lies within it. That value means
    // empty and so agrees with the gauge's fill amount of 0 above.
    tankSlider->SetRange(0.5f, 1.5f);
    tankSlider->SetValueWithoutNotify(1.5f);
    auto* gaugeScript = tankBar->AddComponent<sliderOilTankScript>();
    gaugeScript->oilTank = gaugeImage;
    gaugeScript->slider = tankSlider;

    // The area progress, below it: a slider whose fill stretches to the value.
    eng::GameObject* progressBar = Bar("Area Progress", hud.canvas, {-5.0f, -15.0f}, {62.0f, 5.0f});
    AddImage(Ui("Flag Icon", progressBar, {0, 0.5f}, {1, 0.5f}, {-3.0f, 0.0f}, {5.0f, 7.0f}), kFrame,
             sprites.flag);
    eng::GameObject* fillArea = Fill("Fill Area", progressBar, 2.0f);
    eng::GameObject* fill = Fill("Fill", fillArea, 0.0f);
    AddImage(fill, kProgress);
    auto* progress = progressBar->AddComponent<eng::Slider>();
    progress->interactable = false;
    progress->navigation.mode = eng::Navigation::Mode::None;
    // This slider sizes its fill itself. The tank slider has no fill rectangle, as its image is
    // handed to a script instead.
    progress->fillRect = Rect(fill);
    progress->SetRange(0.0f, 1.0f);
    progress->SetValueWithoutNotify(0.0f);
    hud.progressBar = progressBar;

    // Freed animals, under the coins: one icon per barrel, lit when its animal is freed.
    const int animalCount = static_cast<int>(areas.barrels.size());
    // The width grows by 8 for each barrel. With 5 barrels the strip is 44 wide, and the last icon
    // spans 35 to 42. With none, an empty strip 4 wide remains.
    hud.animalProgress = Ui("Animal Progress", hud.canvas, {0, 1}, {0, 1}, {5.0f, -16.0f},
                            {4.0f + 8.0f * static_cast<float>(animalCount), 11.0f});
    AddImage(hud.animalProgress, kPanel);
    hud.animalProgress->AddComponent<eng::CanvasGroup>();
    {
        auto controller = std::make_shared<eng::AnimatorController>("AnimalProgress");
        controller->AddState("Idle", 1.0f, {}, true);
        // The strip grows to 1.25 at 0.2 s, is back at 1 after 0.6 s and returns to "Idle". Only
        // width and height are animated, and the state has to be played by name.
        eng::AnimatorState& pop = controller->AddState("AnimalProgress", 0.6f, "Idle");
        const eng::AnimationCurve curve({{0.0f, 1.0f}, {0.2f, 1.25f}, {0.6f, 1.0f}});
        pop.Channel({}, eng::AnimatedProperty::LocalScaleX, curve)
            .Channel({}, eng::AnimatedProperty::LocalScaleY, curve);
        controller->defaultState = "Idle";
        hud.animalProgress->AddComponent<eng::Animator>()->runtimeAnimatorController = std::move(controller);
    }
    std::vector<eng::Ref<eng::Image>> icons;
    for (int i = 0; i < animalCount; ++i) {
        eng::GameObject* icon = Ui("Animal " + std::to_string(i + 1), hud.animalProgress, {0, 0.5f},
                                   {0, 0.5f}, {3.0f + 8.0f * static_cast<float>(i), 0.0f}, {7.0f, 7.0f});
        icons.emplace_back(AddImage(icon, kAnimalLocked, sprites.animal));
        hud.animalIcons.push_back(icon);
    }
    auto* progressAnim = hud.animalProgress->GetComponent<eng::Animator>();
    for (eng::GameObject* barrel : areas.barrels) {
        if (auto* script = barrel->GetComponent<BarrelScript>()) {
            // Every barrel script gets the whole list of icons, not just one, along with the
            // strip's animator. A barrel without a script is skipped here although it still counts
            // for an icon.
            script->animalsProgressUI = icons;
            script->animalsProgressUIParentAnim = progressAnim;
        }
    }

    // The hints and the arrow.
    BuildHints(hud.canvas, hud);
    // BuildHints must have run by now, since it is what sets `hud.hints`.
    auto* hints = hud.hints->GetComponent<HintsManager>();

    hud.arrowManager =
        Ui("ArrowManager", hud.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 26.0f}, {11.0f, 11.0f});
    hud.arrow = Ui("Arrow", hud.arrowManager, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {11.0f, 7.0f});
    AddImage(hud.arrow, kFrame, sprites.arrow);
    // Only this child is hidden. The rotation script sits on the parent, which stays active, so it
    // can go on running while the arrow is out of sight.
    hud.arrow->SetActive(false);
    auto* arrow = hud.arrowManager->AddComponent<ArrowRotation>();
    arrow->arrow = hud.arrow;
    arrow->boat = boat.boat;
    arrow->upgradeManager = harbour.stations[1];
    arrow->levelManager = areas.levelManager->GetComponent<LevelManager>();
    // Every area's way point is the delivery berth: a full tank, or an area ready to open, means delivering.
    eng::GameObject* wayPointRoot = scene.CreateGameObject("WayPoints");
    // The list is indexed by area, so there is one point per area although they all share a
    // position. Entry 0 is named "WayPoint1".
    for (int area = 0; area < LevelManager::kAreaCount; ++area) {
        eng::GameObject* point =
            eng::GameObject::Create("WayPoint" + std::to_string(area + 1), wayPointRoot->transform());
        point->transform()->SetPosition(layout::kDeliveryPoint);
        arrow->wayPoints.emplace_back(point);
        hud.wayPoints.push_back(point);
    }

    // Who feeds and addresses it.
    boat.script->oilMeter = hud.oilMeter;
    // The boat script is handed the whole bar objects, not their sliders, which sit as components
    // on those same objects.
    boat.script->progressBar = hud.progressBar;
    boat.script->hintsManager = hints;
    auto* meters = hud.canvas->AddComponent<HudMeters>();
    meters->boat = boat.script;
    meters->levelManager = areas.levelManager->GetComponent<LevelManager>();
    if (auto* levels = areas.levelManager->GetComponent<LevelManager>()) levels->hintsManager = hints;
    // The snow fields are searched through the whole scene, inactive ones included. They must
    // exist by now: a field added later gets no hint manager from here.
    for (eng::GameObject* root : scene.GetRootGameObjects()) {
        for (snowManager* field : root->GetComponentsInChildren<snowManager>(true))
            field->hintsManager = hints;
    }
    // The boat is null when the harbour was built without one, and then there is no delivery
    // script to connect.
    if (harbour.boat) {
        if (auto* delivery = harbour.boat->GetComponent<DeliveryScript>()) delivery->hintsManager = hints;
    }
    // The rig is given the arrow's parent, not the arrow, so switching that object off stops the
    // rotation script as well.
    if (auto* rig = areas.cameraRig->GetComponent<CameraController>()) {
        rig->arrowManager = hud.arrowManager;
        rig->tutorialHints = hud.hints;
    }
    return hud;
}

}  // namespace content
