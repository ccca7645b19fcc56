/*
 * Builds the touch controls from code alone: a canvas, then two one-axis sticks and four buttons
 * as its children, then the manager that pairs each control with an input action. Stick and Button
 * do the same work for their kinds: place the object, paint its sprite, add the input component,
 * hand it its parts and hook up its hint pulse. The manager comes last because its list refers to
 * the finished controls. Offsets count from the anchored canvas corner to a control's centre, so
 * resizing a control grows it evenly around that point.
 */
#include "content/TouchOverlayWorld.h"

#include "content/CanvasBuilder.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "input/OnScreenButton.h"
#include "input/OnScreenStickAxis.h"
#include "input/OverlayControlManager.h"
#include "input/VirtualInputGamepad.h"
#include "render/pipeline/VantrelCanvasScaler.h"
#include "shell/HintPulse.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace content {
namespace {

using Quillmarch::Input::OnScreenButton;
using Quillmarch::Input::OverlayControlManager;
using Quillmarch::Input::VirtualInputGamepad;

// The sprites are painted pure white, so a control's colour and opacity come from these tints
// alone.
constexpr eng::Color kArea{1.0f, 1.0f, 1.0f, 0.10f};
constexpr eng::Color kBase{0.07f, 0.09f, 0.13f, 0.55f};
constexpr eng::Color kThumb{0.93f, 0.93f, 0.88f, 0.90f};
constexpr eng::Color kButton{0.07f, 0.09f, 0.13f, 0.70f};
constexpr eng::Color kGlyph{0.93f, 0.93f, 0.88f, 1.0f};

// A filled disc (or a rounded bar when w != h), painted at one texel per canvas unit.
std::shared_ptr<eng::Sprite> RoundSprite(const char* name, int w, int h) {
    auto texture = std::make_shared<eng::Texture2D>(w, h);
    texture->name = name;
    texture->filterMode = eng::FilterMode::Point;
    // Half the shorter side, so the caps always fit. A 14 by 28 bar gets r = 7, and its segment
    // runs from (7, 7) to (7, 21); a 16 by 16 disc gets r = 8, and the segment shrinks to the
    // point (8, 8).
    const float r = 0.5f * static_cast<float>(std::min(w, h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Distance from the segment between the two end-cap centres.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Clamping to the segment gives its nearest point without a case for upright or flat
            // bars. The lower bound can't pass the upper one, as r is at most half of either side.
            const float cx = std::clamp(px, r, static_cast<float>(w) - r);
            const float cy = std::clamp(py, r, static_cast<float>(h) - r);
            const float d = std::hypot(px - cx, py - cy);
            // Opaque or clear with nothing between, for a hard pixel edge. In a 16 by 16 disc the
            // limit is 7.5: texel (0, 7) lies about 7.52 from the centre and stays clear, while
            // (1, 7) lies about 6.52 away and is filled.
            const unsigned char a = d <= r - 0.5f ? 255 : 0;
            texture->SetPixel32(x, y, {255, 255, 255, a});
        }
    }
    texture->Apply(false);
    auto sprite = eng::Sprite::Create(texture);
    sprite->name = name;
    return sprite;
}

using canvas::AddImage;
using canvas::AddText;
using canvas::Rect;

// The controls are all placed by their centres.
eng::GameObject* Ui(const std::string& name, eng::GameObject* parent, eng::Vector2 anchor,
                    eng::Vector2 position, eng::Vector2 size) {
    return canvas::Ui(name, parent, anchor, {0.5f, 0.5f}, position, size);
}

// A pulse on `target` while the control's hint animation runs.
void WireHint(Quillmarch::Input::OverlayControlItem& item, eng::GameObject* target) {
    // The pulse sits on the target, which need not be the item's own object: a stick pulses its
    // base, a button pulses itself.
    auto* pulse = target->AddComponent<HintPulse>();
    item.onAnimateHintEnabled += eng::Bind(pulse, &HintPulse::StartPulse);
    item.onAnimateHintDisabled += eng::Bind(pulse, &HintPulse::StopPulse);
}

// A one-axis stick: the allowed area (which takes the touches) with the base and the thumb inside it.
eng::GameObject* Stick(const std::string& name, eng::GameObject* canvas, arcade::quill::Axis axis,
                       eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 areaSize,
                       eng::Vector2 baseSize) {
    // The area is the control's root: base and thumb are its children, centred in it, and it
    // carries the stick component, so the returned object is the one the manager looks the item up
    // on.
    eng::GameObject* area = Ui(name, canvas, anchor, position, areaSize);
    AddImage(area, kArea,
             RoundSprite("Stick Area", static_cast<int>(areaSize.x), static_cast<int>(areaSize.y)), true);
    // Must be added before the stick component is filled in below, which fetches this group from
    // the area.
    area->AddComponent<eng::CanvasGroup>();
    eng::GameObject* base = Ui("Base", area, {0.5f, 0.5f}, {}, baseSize);
    AddImage(base, kBase,
             RoundSprite("Stick Base", static_cast<int>(baseSize.x), static_cast<int>(baseSize.y)), false);
    eng::GameObject* thumb = Ui("Thumb", area, {0.5f, 0.5f}, {}, {10.0f, 10.0f});
    AddImage(thumb, kThumb, RoundSprite("Stick Thumb", 10, 10), false);

    auto* stick = area->AddComponent<arcade::quill::OnScreenStickAxis>();
    stick->axis = axis;
    stick->canvasGroup = area->GetComponent<eng::CanvasGroup>();
    // The thumb is the part that moves, the base is given as its movement range and the area as
    // the zone where touches count. For the thrust stick that is a 10 by 10 thumb, a 14 by 28 base
    // and a 36 by 56 area.
    stick->handle = Rect(thumb);
    stick->handleMovement = Rect(base);
    stick->handleAllowedArea = Rect(area);
    stick->deadZone = 3.0f;
    stick->releaseBehaviour = arcade::quill::ReleaseBehavior::RetreatToAnchor;
    WireHint(*stick, base);
    return area;
}

// Every button is 16 by 16 and anchored to the bottom right corner, so x offsets are negative. The
// gamepadButton number is passed on unchecked and has to be the control that the action is bound
// to.
eng::GameObject* Button(const std::string& name, eng::GameObject* canvas, int gamepadButton,
                        const std::string& glyph, eng::Vector2 position, bool showOnStart) {
    eng::GameObject* go = Ui(name, canvas, {1.0f, 0.0f}, position, {16.0f, 16.0f});
    AddImage(go, kButton, RoundSprite("Button", 16, 16), true);
    go->AddComponent<eng::CanvasGroup>();
    AddText(Ui("Glyph", go, {0.5f, 0.5f}, {}, {16.0f, 16.0f}), glyph, 5.0f, kGlyph);
    auto* button = go->AddComponent<OnScreenButton>();
    button->button = gamepadButton;
    button->mustShowOnStart = showOnStart;
    button->canvasGroup = go->GetComponent<eng::CanvasGroup>();
    // Press and release are bound to the same component as a pair, so the control that reports the
    // press also gets the matching release.
    button->onPointerDown += eng::Bind(button, &OnScreenButton::OnButtonPressed);
    button->onPointerUp += eng::Bind(button, &OnScreenButton::OnButtonReleased);
    WireHint(*button, go);
    return go;
}

}  // namespace

// Creates the whole overlay in the scene and returns plain pointers to its objects; the struct
// owns none of them.
TouchOverlayWorld BuildTouchOverlay(eng::Scene& scene) {
    TouchOverlayWorld world;
    world.canvas = scene.CreateGameObject("Touch Overlay");
    auto* canvas = world.canvas->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 10;  // over the HUD, and first to take touches
    world.canvas->AddComponent<eng::CanvasScaler>();
    world.canvas->AddComponent<vantrel::VantrelCanvasScaler>();
    // Kept for the manager below, which gets this group to act on the overlay as a whole, while
    // each control has a group of its own.
    auto* group = world.canvas->AddComponent<eng::CanvasGroup>();

    // Thrust on the left thumb, steering on the right, the tool buttons above the steering stick.
    world.thrustStick = Stick("Thrust Stick", world.canvas, arcade::quill::Axis::Vertical, {0.0f, 0.0f},
                              {24.0f, 32.0f}, {36.0f, 56.0f}, {14.0f, 28.0f});
    // Covers 6 to 70 units in from the right edge and 4 to 34 up from the bottom. The tool buttons
    // start at 38, which leaves a gap of 4, so a larger area here would run into them.
    world.steerStick = Stick("Steer Stick", world.canvas, arcade::quill::Axis::Horizontal, {1.0f, 0.0f},
                             {-38.0f, 19.0f}, {64.0f, 30.0f}, {28.0f, 14.0f});
    // First of a row centred 46 units up. The buttons step left by 18, from -14 to -32 to -50,
    // which leaves 2 units between neighbours that are 16 wide.
    world.upgradeButton = Button("Upgrade Button", world.canvas, VirtualInputGamepad::kButtonSouth, "BUY",
                                 {-14.0f, 46.0f}, false);
    world.sprayButton = Button("Spray Button", world.canvas, 4, "JET", {-32.0f, 46.0f}, false);
    world.magnetButton = Button("Magnet Button", world.canvas, 7, "MAG", {-50.0f, 46.0f}, false);
    // One step of 18 above the upgrade button, and the only button built with mustShowOnStart set.
    world.pauseButton =
        Button("Pause Button", world.canvas, VirtualInputGamepad::kButtonStart, "II", {-14.0f, 64.0f}, true);

    auto* manager = world.canvas->AddComponent<OverlayControlManager>();
    // Hidden until the scene's fade-in has ended; the scene coordinator shows it then.
    manager->startEnabled = false;
    manager->canvasGroup = group;
    // Looks the control up by the base type that sticks and buttons share, so one list can hold
    // both kinds.
    const auto item = [](eng::GameObject* go) {
        return eng::Ref<Quillmarch::Input::OverlayControlItem>(
            go->GetComponent<Quillmarch::Input::OverlayControlItem>());
    };
    // The action name is the link between a control and the game's input, and it need not match
    // the object's name: the steer stick serves "Rotate". Renaming an action means changing its
    // string here too.
    manager->controlItems = {{eng::InputActionReference("Thrust"), item(world.thrustStick)},
                             {eng::InputActionReference("Rotate"), item(world.steerStick)},
                             {eng::InputActionReference("Upgrade"), item(world.upgradeButton)},
                             {eng::InputActionReference("Spray"), item(world.sprayButton)},
                             {eng::InputActionReference("Magnet"), item(world.magnetButton)},
                             {eng::InputActionReference("Pause"), item(world.pauseButton)}};
    return world;
}

}  // namespace content
