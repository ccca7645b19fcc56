/*
 * Checks how an on-screen stick turns a finger's position into virtual gamepad values. A press
 * places the stick's centre, a drag measures the offset from it against the movement range, and a
 * release zeroes the output and starts a fade or a return to the anchor. The tests call the
 * pointer methods directly with canvas positions and read the result from the virtual pad. Frames
 * matter only for the haptic limiter and the release animations, so plain drag tests run none.
 */
#include "input/OnScreenStickAxis.h"

#include "OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using arcade::quill::Axis;
using arcade::quill::HapticFeedbackCaller;
using arcade::quill::OnScreenStickAxis;
using arcade::quill::ReleaseBehavior;

// Sizes are given as the allowed area first and the base second, so 64 by 30 gives limits of 32
// and 15 on either side of the centre.
class OnScreenStickAxisTest : public inputtest::OverlayFixture {
protected:
    // A steering stick at the canvas centre: allowed x -32..32, y -15..15, range 14, dead zone 5.
    OnScreenStickAxis* Steering() { return Stick(Axis::Horizontal, {}, {64.0f, 30.0f}, {28.0f, 14.0f}); }
    // A thrust stick at the canvas centre: allowed x -18..18, y -28..28, range 14.
    OnScreenStickAxis* Thrust() { return Stick(Axis::Vertical, {}, {36.0f, 56.0f}, {14.0f, 28.0f}); }
};

TEST_F(OnScreenStickAxisTest, TheRangeIsHalfTheBaseAndTheLimitsAreTheAllowedArea) {
    OnScreenStickAxis* steer = Steering();
    EXPECT_EQ(steer->movementRange, 14.0f);
    EXPECT_EQ(steer->handleParent.get(), steer->GetComponent<eng::RectTransform>());
    // The limits are read after this explicit call and equal half the allowed area in each
    // direction.
    steer->InitialContextSetup();
    EXPECT_EQ(steer->limitHandleLeft, -32.0f);
    EXPECT_EQ(steer->limitHandleRight, 32.0f);
    EXPECT_EQ(steer->limitHandleBottom, -15.0f);
    EXPECT_EQ(steer->limitHandleTop, 15.0f);
    OnScreenStickAxis* thrust = Thrust();
    // Half the base's height of 28, not of its width of 14: the range follows the stick's axis.
    EXPECT_EQ(thrust->movementRange, 14.0f);
}

TEST_F(OnScreenStickAxisTest, ADragGivesZeroInTheDeadZoneAndFollowsTheFingerBeyondTheRange) {
    // The value is the offset along the axis divided by the range of 14, and zero up to the dead
    // zone. The dead zone isn't subtracted, so 7 gives 7 / 14 = 0.5. With sliding on, a finger at
    // 20 is 6 beyond the range and pulls the centre to 6. A finger outside the area is first held
    // to its edge: 50 becomes 32, and the centre 32 - 14 = 18.
    const struct {
        const char* name;
        eng::Vector2 press, drag;
        bool slide;
        float value;
        eng::Vector2 centre, thumb;
    } cases[] = {
        {"inside the dead zone", {0, 0}, {3, 2}, true, 0.0f, {0, 0}, {3, 2}},
        {"at the dead zone", {0, 0}, {5, 0}, true, 0.0f, {0, 0}, {5, 0}},
        {"half way", {0, 0}, {7, 0}, true, 0.5f, {0, 0}, {7, 0}},
        {"exactly the range", {0, 0}, {14, 0}, true, 1.0f, {0, 0}, {14, 0}},
        {"the range to the left", {0, 0}, {-14, 0}, true, -1.0f, {0, 0}, {-14, 0}},
        {"beyond, sliding", {0, 0}, {20, 4}, true, 1.0f, {6, 4}, {20, 4}},
        {"out of the area, sliding", {0, 0}, {50, 30}, true, 1.0f, {18, 15}, {32, 15}},
        {"beyond, anchored", {0, 0}, {20, 4}, false, 1.0f, {0, 0}, {14, 0}},
        // The centre stays one range inside the area along the axis; across it the press is kept.
        {"pressed near the right edge", {30, 10}, {30, 10}, true, 12.0f / 14.0f, {18, 10}, {30, 10}},
        {"pressed near the left edge", {-31, -3}, {-31, -3}, true, -13.0f / 14.0f, {-18, -3}, {-31, -3}},
    };
    for (const auto& c : cases) {
        OnScreenStickAxis* stick = Steering();
        stick->allowThumbSlide = c.slide;
        eng::PointerEventData down = At(c.press);
        stick->OnPointerDown(down);
        // With the threshold off, even small movements reach the stick as drags, which the dead
        // zone then judges.
        EXPECT_FALSE(down.useDragThreshold) << c.name;
        eng::PointerEventData drag = At(c.drag);
        stick->OnDrag(drag);
        EXPECT_NEAR(Pad().leftStickX, c.value, 1e-5f) << c.name;
        EXPECT_NEAR(stick->startLocal.x, c.centre.x, 1e-4f) << c.name;
        EXPECT_NEAR(stick->startLocal.y, c.centre.y, 1e-4f) << c.name;
        EXPECT_NEAR(PositionOf(stick->handle).x, c.thumb.x, 1e-4f) << c.name;
        EXPECT_NEAR(PositionOf(stick->handle).y, c.thumb.y, 1e-4f) << c.name;
        EXPECT_NEAR(PositionOf(stick->handleMovement).x, c.centre.x, 1e-4f) << c.name;
        eng::PointerEventData up = At(c.drag);
        stick->OnPointerUp(up);
        EXPECT_EQ(Pad().leftStickX, 0.0f) << c.name;
        // Removes the stick at once, so the next case starts with a new one on the same spot.
        eng::Object::DestroyImmediate(stick->gameObject());
    }
}

TEST_F(OnScreenStickAxisTest, TheThrustStickGivesFullThrustOnlyAboveATenth) {
    OnScreenStickAxis* stick = Thrust();
    // Small enough that the dead zone can't hide the threshold, which is a tenth of the range: 1.4
    // units.
    stick->deadZone = 0.5f;
    eng::PointerEventData down = At({0, 0});
    stick->OnPointerDown(down);
    const struct {
        // 1.3 / 14 is 0.093 and gives nothing, while 1.6 / 14 is 0.114 and gives full thrust. Half
        // deflection also gives 1, as thrust has no steps in between. Up drives the right trigger
        // and down the left.
        float y, right, left;
    } cases[] = {
        {1.3f, 0.0f, 0.0f}, {1.6f, 1.0f, 0.0f}, {7.0f, 1.0f, 0.0f}, {-1.3f, 0.0f, 0.0f}, {-1.6f, 0.0f, 1.0f}};
    for (const auto& c : cases) {
        eng::PointerEventData drag = At({0, c.y});
        stick->OnDrag(drag);
        EXPECT_EQ(Pad().rightTrigger, c.right) << c.y;
        EXPECT_EQ(Pad().leftTrigger, c.left) << c.y;
    }
}

TEST_F(OnScreenStickAxisTest, ASignChangePulsesAndIsLoggedOnTheThrustStick) {
    OnScreenStickAxis* stick = Thrust();
    Frame(5);  // clear of the haptic limiter's start
    eng::PointerEventData down = At({0, 0});
    stick->OnPointerDown(down);
    EXPECT_EQ(HapticFeedbackCaller::pulseCount(), 1);
    const struct {
        float y;
        int pulses;
    } drags[] = {{10, 2}, {12, 2}, {-10, 3}, {-3, 4}, {2, 4}};
    // The press gave the first pulse. After that a pulse comes when the sign changes: 0 to 1 at
    // 10, 1 to -1 at -10 and -1 to 0 at -3. At 12 and at 2 the sign stays as it was. The offset of
    // -3 is more than a tenth of the range, so it is the dead zone that makes it zero.
    for (const auto& d : drags) {
        Frame(3);  // 0.06 s: past the limiter
        eng::PointerEventData drag = At({0, d.y});
        stick->OnDrag(drag);
        EXPECT_EQ(HapticFeedbackCaller::pulseCount(), d.pulses) << d.y;
    }
    EXPECT_EQ(LogCount("Changed norm from 0 to 1"), 1);
    EXPECT_EQ(LogCount("Changed norm from 1 to -1"), 1);
    EXPECT_EQ(LogCount("Changed norm from -1 to 0"), 1);
    // The drag to 9 would change the sign from 0 to 1, so the unchanged count shows that the
    // switch works.
    stick->hapticFeedbackEnabled = false;
    Frame(3);
    eng::PointerEventData drag = At({0, 9});
    stick->OnDrag(drag);
    EXPECT_EQ(HapticFeedbackCaller::pulseCount(), 4);
}

TEST_F(OnScreenStickAxisTest, OnlyTheFingerThatPressedOwnsTheStick) {
    OnScreenStickAxis* stick = Steering();
    eng::PointerEventData first = At({0, 0}, 0);
    stick->OnPointerDown(first);
    eng::PointerEventData second = At({20, 0}, 1);
    stick->OnPointerDown(second);
    EXPECT_EQ(stick->activePointerId, 0);
    // Followed, this drag to 20 would give full deflection.
    stick->OnDrag(second);
    EXPECT_EQ(Pad().leftStickX, 0.0f) << "the second finger changes nothing";
    eng::PointerEventData drag = At({-10, 0}, 0);
    stick->OnDrag(drag);
    EXPECT_NEAR(Pad().leftStickX, -10.0f / 14.0f, 1e-5f);
    // A foreign finger's release must not free the stick, or the owner would lose it in mid-drag.
    stick->OnPointerUp(second);
    EXPECT_EQ(stick->activePointerId, 0);
    EXPECT_NE(Pad().leftStickX, 0.0f);
    // Reuses the drag event because it carries the owner's pointer id, 0. An id of -1 marks the
    // stick as free.
    stick->OnPointerUp(drag);
    EXPECT_EQ(stick->activePointerId, -1);
    EXPECT_EQ(Pad().leftStickX, 0.0f);
}

TEST_F(OnScreenStickAxisTest, FadeOutEndsFullyTransparentAfterHalfASecond) {
    OnScreenStickAxis* stick = Steering();
    Frame();
    eng::PointerEventData down = At({0, 0});
    stick->OnPointerDown(down);
    eng::PointerEventData drag = At({10, 0});
    stick->OnDrag(drag);
    stick->OnPointerUp(drag);
    // Ten frames are 0.2 s, part of the way through the fade. The twenty after them bring it to
    // 0.6 s, past its end.
    Frame(10);
    const float alpha = stick->canvasGroup.get()->alpha();
    EXPECT_GT(alpha, 0.0f);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_NEAR(PositionOf(stick->handle).x, 10.0f, 1e-4f) << "thumb and base stay";
    Frame(20);
    EXPECT_EQ(stick->canvasGroup.get()->alpha(), 0.0f);
    // The next press stops it and shows the stick again.
    stick->OnPointerDown(down);
    EXPECT_EQ(stick->canvasGroup.get()->alpha(), 1.0f);
}

TEST_F(OnScreenStickAxisTest, RetreatToAnchorSettlesAtHalfAlphaOnTheAnchorEvenAfterLongFrames) {
    // Steps of 0.3 s reach 0.9 s and then 1.2 s, so they jump over the end of the one-second
    // return. The exact comparisons below need the last step to land on the anchor, not just near
    // it.
    for (const double frameTime : {0.02, 0.3}) {
        eng::PlayerLoop::SetFixedFrameTime(frameTime);
        OnScreenStickAxis* stick = Steering();
        stick->releaseBehaviour = ReleaseBehavior::RetreatToAnchor;
        Frame();
        // Pressing off the anchor moves the base too, so both base and thumb have a way to go
        // back.
        eng::PointerEventData down = At({8, 3});
        stick->OnPointerDown(down);
        eng::PointerEventData drag = At({12, 3});
        stick->OnDrag(drag);
        stick->OnPointerUp(drag);
        Frame(static_cast<int>(std::ceil(1.0 / frameTime)) + 1);
        EXPECT_EQ(stick->canvasGroup.get()->alpha(), 0.5f) << frameTime;
        EXPECT_EQ(PositionOf(stick->handle).x, 0.0f) << frameTime;
        EXPECT_EQ(PositionOf(stick->handle).y, 0.0f) << frameTime;
        EXPECT_EQ(PositionOf(stick->handleMovement).x, 0.0f) << frameTime;
        eng::Object::DestroyImmediate(stick->gameObject());
    }
}

TEST_F(OnScreenStickAxisTest, TheReleaseEasingStopsAtOne) {
    const struct {
        float t, e;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 1.0f}, {1.4f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(arcade::quill::ReleaseEase(c.t), c.e) << c.t;
}

TEST_F(OnScreenStickAxisTest, TheFloatingStickShowsWhileHeldAndPulsesAtFullDeflection) {
    eng::RectTransform* area = Rect(canvas, "Floating", {}, {200.0f, 120.0f});
    eng::GameObject* go = area->gameObject();
    // Kept inactive until its fields are set, so that the stick finds its handles when it wakes.
    go->SetActive(false);
    go->AddComponent<eng::Image>();
    eng::RectTransform* base = Rect(go, "Base", {}, {40.0f, 40.0f});
    eng::RectTransform* thumb = Rect(go, "Thumb", {}, {10.0f, 10.0f});
    auto* stick = go->AddComponent<arcade::quill::OnScreenFloatingStick>();
    stick->axis = Axis::Horizontal;
    stick->handle = thumb;
    stick->handleMovement = base;
    go->SetActive(true);
    EXPECT_FALSE(thumb->gameObject()->activeSelf());
    Frame(5);
    eng::PointerEventData down = At({20, 10});
    stick->OnPointerDown(down);
    EXPECT_TRUE(thumb->gameObject()->activeSelf());
    EXPECT_EQ(HapticFeedbackCaller::pulseCount(), 1);
    const struct {
        float x;
        float value;
        int pulses;
    } drags[] = {{30, 0.0f, 1}, {45, 0.5f, 1}, {70, 1.0f, 2}, {130, 1.0f, 2}};
    for (const auto& d : drags) {
        Frame(3);
        eng::PointerEventData drag = At({d.x, 10});
        stick->OnDrag(drag);
        EXPECT_NEAR(Pad().leftStickX, d.value, 1e-5f) << d.x;
        EXPECT_EQ(HapticFeedbackCaller::pulseCount(), d.pulses) << d.x;
    }
    // 130 - 50 = 80. The finger is outside the 200 wide area, whose edge is at 100, and is still
    // followed.
    EXPECT_NEAR(stick->startLocal.x, 80.0f, 1e-4f) << "the centre follows one range behind";
    eng::PointerEventData up = At({130, 10});
    stick->OnPointerUp(up);
    EXPECT_EQ(Pad().leftStickX, 0.0f);
    EXPECT_FALSE(thumb->gameObject()->activeSelf());
    EXPECT_EQ(stick->activePointerId, -1);
}

}  // namespace
