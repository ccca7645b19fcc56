/*
 * Checks the touch overlay as a whole: sticks and buttons that feed one virtual gamepad, and the
 * manager that shows, hides and configures them. Pointer events go in on one side and the virtual
 * pad's state is read on the other, while the canvas group's alpha tells whether the overlay is
 * visible. Use of a physical pad hides the overlay and the pad's removal brings it back, which
 * depends on the manager having subscribed to the gamepad detection. Showing fades in over several
 * frames but hiding is immediate, so the tests run frames before they expect full alpha.
 */
#include "input/OverlayControlManager.h"

#include "OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using arcade::quill::Axis;
using arcade::quill::OnScreenStickAxis;
using Quillmarch::Input::OnScreenButton;
using Quillmarch::Input::OverlayControlManager;
using Quillmarch::Input::QMInputManager;

class OverlayControlManagerTest : public inputtest::OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        recomputes = 0;
        // A static hook that captures this fixture; it counts calls in place of the game's
        // coordinator.
        OverlayControlManager::recomputeVisibleControls = [this] { ++recomputes; };
    }
    void TearDown() override {
        // Cleared before the base tears down, so that nothing in there can call into this fixture.
        OverlayControlManager::recomputeVisibleControls = nullptr;
        OverlayFixture::TearDown();
    }

    // The overlay on the canvas: a thrust stick on the left, a steering stick on the right, the spray
    // (north, 4) and upgrade (south, 6) buttons and a right-trigger button (33) in the middle.
    OverlayControlManager* Overlay(bool startEnabled = true) {
        thrust = Stick(Axis::Vertical, {-120, 0}, {36, 56}, {14, 28});
        steer = Stick(Axis::Horizontal, {110, 0}, {64, 30}, {28, 14});
        spray = Button(4, {0, 40});
        upgrade = Button(6, {0, 0});
        trigger = Button(33, {0, -40});
        // The canvas is off while the manager is added, so that startEnabled, the group and the
        // items are in place when it wakes.
        canvas->SetActive(false);
        group = canvas->AddComponent<eng::CanvasGroup>();
        auto* overlay = canvas->AddComponent<OverlayControlManager>();
        overlay->startEnabled = startEnabled;
        overlay->canvasGroup = group;
        // Thrust is listed twice, for the stick and for the trigger button, so that tests can show
        // one action reaching several controls.
        overlay->controlItems = {{eng::InputActionReference("Thrust"), thrust},
                                 {eng::InputActionReference("Rotate"), steer},
                                 {eng::InputActionReference("Spray"), spray},
                                 {eng::InputActionReference("Upgrade"), upgrade},
                                 {eng::InputActionReference("Thrust"), trigger}};
        canvas->SetActive(true);
        return overlay;
    }
    // Connects a second gamepad, presses its south button (6) and runs the frame that takes the
    // press in. The pad is returned so that a test can remove it.
    eng::Gamepad* PhysicalPadPressed() {
        eng::Gamepad* pad = eng::InputSystem::AddDevice<eng::Gamepad>("Physical Pad");
        eng::InputSystem::QueueGamepadButton(*pad, 6, true);
        Frame();
        return pad;
    }

    OnScreenStickAxis *thrust = nullptr, *steer = nullptr;
    OnScreenButton *spray = nullptr, *upgrade = nullptr, *trigger = nullptr;
    eng::CanvasGroup* group = nullptr;
    int recomputes = 0;
};

TEST_F(OverlayControlManagerTest, AStickAndAButtonHeldByTwoFingersWorkTogether) {
    Overlay();
    // 0.4 s, longer than the quarter-second fade-in, so the touches meet a fully shown overlay.
    Frame(20);
    using Type = eng::PointerEvent::Type;
    Touch(Type::Down, 0, {-120, 0});
    // 10 units of the range of 14 are well over a tenth, so the thrust is already full.
    Touch(Type::Move, 0, {-120, 10});
    Touch(Type::Down, 1, {0, 40});
    EXPECT_EQ(Pad().rightTrigger, 1.0f) << "thrust forward";
    // Button numbers are bit positions in the pad's button mask, so north is bit 4.
    EXPECT_TRUE(Pad().buttons & (1u << 4)) << "spray held";
    // The thrust finger moves on while the spray is held: both stay.
    Touch(Type::Move, 0, {-120, 14});
    EXPECT_EQ(Pad().rightTrigger, 1.0f);
    EXPECT_TRUE(Pad().buttons & (1u << 4));
    // A third finger on the owned stick changes nothing.
    Touch(Type::Down, 2, {-120, -20});
    Touch(Type::Move, 2, {-120, -25});
    EXPECT_EQ(Pad().rightTrigger, 1.0f);
    EXPECT_EQ(Pad().leftTrigger, 0.0f);
    Touch(Type::Up, 2, {-120, -25});
    // Lifting the button's finger releases only the button; lifting the stick's releases the thrust.
    Touch(Type::Up, 1, {0, 40});
    EXPECT_FALSE(Pad().buttons & (1u << 4));
    EXPECT_EQ(Pad().rightTrigger, 1.0f);
    Touch(Type::Up, 0, {-120, 14});
    EXPECT_EQ(Pad().rightTrigger, 0.0f);
    EXPECT_EQ(thrust->activePointerId, -1);
}

TEST_F(OverlayControlManagerTest, TheMouseDrivesAStickAsAFingerWould) {
    Overlay();
    Frame(20);
    eng::PointerEvent e;
    e.pointerId = eng::PointerEvent::kMousePointerId;
    e.isTouch = false;
    const auto mouse = [&](eng::PointerEvent::Type type, float x) {
        e.type = type;
        // Pointer positions are screen coordinates: the canvas centre is at 160, 90 and the
        // steering stick sits 110 to its right. The argument is the offset from the stick's
        // centre.
        e.x = 160.0f + 110.0f + x;
        e.y = 90.0f;
        eng::EventSystem::current()->ProcessPointerEvent(e);
    };
    mouse(eng::PointerEvent::Type::Down, 0.0f);
    EXPECT_EQ(steer->activePointerId, eng::PointerEvent::kMousePointerId);
    mouse(eng::PointerEvent::Type::Move, 3.0f);  // under the UI's drag threshold: the stick still follows
    mouse(eng::PointerEvent::Type::Move, 7.0f);
    // 7 of the range of 14. The mouse's own pointer id owns the stick until the button goes up.
    EXPECT_NEAR(Pad().leftStickX, 0.5f, 1e-5f);
    mouse(eng::PointerEvent::Type::Up, 7.0f);
    EXPECT_EQ(Pad().leftStickX, 0.0f);
    EXPECT_EQ(steer->activePointerId, -1);
}

TEST_F(OverlayControlManagerTest, ButtonsPressTheirGamepadControlsOrTapThem) {
    Overlay();
    Frame();
    upgrade->OnButtonPressed();
    // Button calls change the virtual pad's state at once, without a frame in between.
    EXPECT_TRUE(Pad().buttons & (1u << 6));
    upgrade->OnButtonReleased();
    EXPECT_FALSE(Pad().buttons & (1u << 6));
    trigger->OnButtonPressed();
    // Number 33 isn't a bit in the mask: it drives the trigger's value between 0 and 1.
    EXPECT_EQ(Pad().rightTrigger, 1.0f);
    trigger->OnButtonReleased();
    EXPECT_EQ(Pad().rightTrigger, 0.0f);
    // A tap: pressed now, released on the next frame; its release does nothing.
    upgrade->tapOnClick = true;
    upgrade->OnButtonPressed();
    Frame();
    // OnButtonReleased isn't called here, so the tap has to let go by itself. The press is still
    // there after one frame, which gives the actions time to see it, and is gone after the second.
    EXPECT_TRUE(Quillmarch::Input::VirtualInputGamepad::Instance()->VirtualGamepad()->current().IsPressed(
        eng::GamepadButton::South));
    Frame();
    EXPECT_FALSE(Quillmarch::Input::VirtualInputGamepad::Instance()->VirtualGamepad()->current().IsPressed(
        eng::GamepadButton::South));
}

TEST_F(OverlayControlManagerTest, ControlsShowAndHideByActionAndANullActionMeansEveryControl) {
    OverlayControlManager* overlay = Overlay();
    Frame();
    const eng::InputActionReference thrustAction("Thrust");
    overlay->SetControlAsVisible(&thrustAction, false);
    EXPECT_FALSE(thrust->mustShow);
    EXPECT_FALSE(trigger->mustShow) << "every control of the action";
    EXPECT_TRUE(steer->mustShow);
    EXPECT_EQ(thrust->canvasGroup.get()->alpha(), 0.0f);
    // A hidden control must also stop taking touches, or an invisible stick would still catch
    // fingers.
    EXPECT_FALSE(thrust->canvasGroup.get()->blocksRaycasts);
    overlay->SetControlAsVisible(nullptr, false);
    for (auto* item : {static_cast<Quillmarch::Input::OverlayControlItem*>(thrust),
                       static_cast<Quillmarch::Input::OverlayControlItem*>(steer),
                       static_cast<Quillmarch::Input::OverlayControlItem*>(spray)})
        EXPECT_FALSE(item->mustShow);
    overlay->SetControlAsVisible(nullptr, true);
    EXPECT_TRUE(upgrade->mustShow);
    // The log names the action, or says null when the call was meant for all controls.
    EXPECT_EQ(LogCount("Show Control as visible Thrust False"), 1);
    EXPECT_EQ(LogCount("Show Control as visible null True"), 1);

    std::vector<bool> hints;
    spray->onAnimateHintEnabled += [&] { hints.push_back(true); };
    spray->onAnimateHintDisabled += [&] { hints.push_back(false); };
    const eng::InputActionReference sprayAction("Spray");
    overlay->SetControlAnimationHint(&sprayAction, true);
    overlay->SetControlAnimationHint(&thrustAction, true);
    overlay->SetControlAnimationHint(nullptr, false);
    // Spray hears its own hint go on and the null call turn all hints off. The hint for Thrust
    // doesn't reach it, so there are two entries and not three.
    EXPECT_EQ(hints, (std::vector<bool>{true, false}));

    EXPECT_TRUE(overlay->IsUsingSlidingJoysticks());
    // One call changes the sticks' allowThumbSlide, the flag that lets the centre follow a finger
    // beyond the range.
    overlay->SetSlidingJoysticks(false);
    EXPECT_FALSE(overlay->IsUsingSlidingJoysticks());
    EXPECT_FALSE(steer->allowThumbSlide);
}

TEST_F(OverlayControlManagerTest, APhysicalPadHidesTheOverlayAtOnceAndItsRemovalBringsItBack) {
    Overlay();
    Frame(20);
    ASSERT_EQ(group->alpha(), 1.0f);
    eng::Gamepad* pad = PhysicalPadPressed();
    // One frame after the press the overlay is fully transparent, so hiding has no fade. Input is
    // blocked along with it.
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_EQ(LogCount("OverlayControlManager - OnGamepadStateChanged True"), 1);
    // While the pad is in use, showing is refused.
    Frame(20);
    EXPECT_EQ(group->alpha(), 0.0f);
    // Going away needs no new choice of controls; the recompute belongs to coming back.
    EXPECT_EQ(recomputes, 0);

    eng::InputSystem::RemoveDevice(*pad);
    Frame();
    EXPECT_EQ(recomputes, 1) << "the coordinator recomputes the controls";
    // The overlay takes input from the start of the fade, before it is fully visible.
    EXPECT_TRUE(group->interactable);
    // Six frames since the removal are 0.12 s, about half of the fade. Ten more make 0.32 s, past
    // its end.
    Frame(5);
    EXPECT_GT(group->alpha(), 0.0f);
    EXPECT_LT(group->alpha(), 1.0f);
    Frame(10);  // a quarter of a second from transparent
    EXPECT_EQ(group->alpha(), 1.0f);
}

TEST_F(OverlayControlManagerTest, AnOverlayMadeBeforeTheGamepadDetectionSubscribesOnceItExists) {
    // Destroyed at once, so that Instance() is null when the overlay is enabled.
    eng::Object::DestroyImmediate(QMInputManager::Instance()->gameObject());
    ASSERT_EQ(QMInputManager::Instance(), nullptr);
    Overlay();  // enabled without a detection to subscribe to: no crash
    Frame(20);
    EXPECT_EQ(group->alpha(), 1.0f);
    eng::GameObject::Create("Late QMInputManager")->AddComponent<QMInputManager>();
    // The overlay has this one frame to find the new detection and subscribe. Without the
    // subscription the pad's press would pass unheard and the overlay would stay visible.
    Frame();
    PhysicalPadPressed();
    EXPECT_EQ(group->alpha(), 0.0f) << "it heard the pad";
}

TEST_F(OverlayControlManagerTest, StartingDisabledHidesTheOverlayUntilShown) {
    OverlayControlManager* overlay = Overlay(false);
    // Longer than a whole fade-in, so an alpha of zero means that no fade was started.
    Frame(20);
    EXPECT_EQ(group->alpha(), 0.0f);
    EXPECT_FALSE(group->blocksRaycasts);
    overlay->EnableAndShow();
    Frame(20);
    EXPECT_EQ(group->alpha(), 1.0f);
    overlay->DisableAndHide();
    // Read without a frame in between: DisableAndHide acts immediately, while EnableAndShow needs
    // frames for its fade.
    EXPECT_EQ(group->alpha(), 0.0f);
    // Showing and hiding again must not wake the manager a second time.
    EXPECT_EQ(LogCount("-- OverlayControlManager -- Awake"), 1);
}

}  // namespace
