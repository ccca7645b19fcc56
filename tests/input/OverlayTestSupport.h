#pragma once
// A touch overlay in a test world: a 320 x 180 screen-space canvas at one pixel per unit (screen pixel
// (160 + x, 90 + y) is canvas point (x, y)), the shared actions, the gamepad detection with its virtual
// pad, and sticks and buttons built as the default world builds them.

#include "InputGameTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "input/HapticFeedbackCaller.h"
#include "input/OnScreenButton.h"
#include "input/OnScreenStickAxis.h"
#include "input/QMInputManager.h"
#include "input/VirtualInputGamepad.h"

#include <string>

namespace inputtest {

class OverlayFixture : public GameInputFixture {
protected:
    void SetUp() override {
        GameInputFixture::SetUp();
        arcade::quill::HapticFeedbackCaller::ResetForTesting();
        eng::GameObject::Create("Input")->AddComponent<InputManager>();
        eng::GameObject::Create("QMInputManager")->AddComponent<Quillmarch::Input::QMInputManager>();
        canvas = eng::GameObject::Create("Canvas");
        auto* c = canvas->AddComponent<eng::Canvas>();
        c->renderMode = eng::RenderMode::ScreenSpaceOverlay;
        c->pixelSizeOverride = {320, 180};
        eng::GameObject::Create("EventSystem")->AddComponent<eng::EventSystem>();
    }
    void TearDown() override {
        arcade::quill::HapticFeedbackCaller::ResetForTesting();
        GameInputFixture::TearDown();
    }

    static eng::RectTransform* Rect(eng::GameObject* parent, const std::string& name, eng::Vector2 position,
                                    eng::Vector2 size) {
        eng::GameObject* go = eng::GameObject::Create(name, parent->transform());
        auto* rt = go->AddComponent<eng::RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f});
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }

    // A stick centred at `at` on the canvas: allowed area `area`, base `base` (its half size along the axis
    // is the range), thumb 10 x 10. Woken after its references are set, as a scene load would.
    arcade::quill::OnScreenStickAxis* Stick(arcade::quill::Axis axis, eng::Vector2 at, eng::Vector2 area,
                                            eng::Vector2 base) {
        eng::RectTransform* areaRect = Rect(canvas, "Stick", at, area);
        eng::GameObject* go = areaRect->gameObject();
        go->SetActive(false);
        go->AddComponent<eng::Image>();
        auto* group = go->AddComponent<eng::CanvasGroup>();
        eng::RectTransform* baseRect = Rect(go, "Base", {}, base);
        eng::RectTransform* thumbRect = Rect(go, "Thumb", {}, {10.0f, 10.0f});
        baseRect->gameObject()->AddComponent<eng::Image>()->raycastTarget = false;
        thumbRect->gameObject()->AddComponent<eng::Image>()->raycastTarget = false;
        auto* stick = go->AddComponent<arcade::quill::OnScreenStickAxis>();
        stick->axis = axis;
        stick->canvasGroup = group;
        stick->handle = thumbRect;
        stick->handleMovement = baseRect;
        stick->handleAllowedArea = areaRect;
        go->SetActive(true);
        return stick;
    }

    Quillmarch::Input::OnScreenButton* Button(int number, eng::Vector2 at) {
        eng::GameObject* go =
            Rect(canvas, "Button" + std::to_string(number), at, {16.0f, 16.0f})->gameObject();
        go->AddComponent<eng::Image>();
        auto* button = go->AddComponent<Quillmarch::Input::OnScreenButton>();
        button->button = number;
        button->canvasGroup = go->AddComponent<eng::CanvasGroup>();
        button->onPointerDown += eng::Bind(button, &Quillmarch::Input::OnScreenButton::OnButtonPressed);
        button->onPointerUp += eng::Bind(button, &Quillmarch::Input::OnScreenButton::OnButtonReleased);
        return button;
    }

    // A pointer event at canvas point (x, y).
    static eng::PointerEventData At(eng::Vector2 local, int pointerId = 0) {
        eng::PointerEventData d;
        d.pointerId = pointerId;
        d.isTouch = true;
        d.position = {160.0f + local.x, 90.0f + local.y};
        return d;
    }
    static void Touch(eng::PointerEvent::Type type, int id, eng::Vector2 local) {
        eng::PointerEvent e;
        e.type = type;
        e.pointerId = id;
        e.isTouch = true;
        e.x = 160.0f + local.x;
        e.y = 90.0f + local.y;
        eng::EventSystem::current()->ProcessPointerEvent(e);
    }

    static eng::GamepadState Pad() {
        return Quillmarch::Input::VirtualInputGamepad::Instance()->VirtualGamepad()->queued();
    }
    static eng::Vector2 PositionOf(const eng::Ref<eng::RectTransform>& rect) {
        return rect.get()->localPositionInParent();
    }

    eng::GameObject* canvas = nullptr;
};

}  // namespace inputtest
