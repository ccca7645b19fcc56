/*
 * Pins down how button numbers map onto the gamepad record: 0 to 13 are bits of the button mask,
 * 32 and 33 drive the two trigger floats, and the other numbers tried here are refused without
 * changing the record. The last test fixes the byte layout, because input events can write single
 * fields by byte offset.
 */
#include "engine/input/GamepadState.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using eng::GamepadButton;
using eng::GamepadState;

TEST(GamepadStateTest, ButtonNumbersAreBitsOfTheMask) {
    struct Case {
        GamepadButton button;
        int bit;
    };
    // The bits are written out by hand, so renumbering an enumerator fails here. South is 6, for
    // example, so pressing it must give the mask 1u << 6, which is 64.
    const Case cases[] = {
        {GamepadButton::DpadUp, 0},     {GamepadButton::DpadDown, 1},      {GamepadButton::DpadLeft, 2},
        {GamepadButton::DpadRight, 3},  {GamepadButton::North, 4},         {GamepadButton::East, 5},
        {GamepadButton::South, 6},      {GamepadButton::West, 7},          {GamepadButton::LeftStick, 8},
        {GamepadButton::RightStick, 9}, {GamepadButton::LeftShoulder, 10}, {GamepadButton::RightShoulder, 11},
        {GamepadButton::Start, 12},     {GamepadButton::Select, 13},
    };
    for (const Case& c : cases) {
        GamepadState s;
        ASSERT_TRUE(s.SetButton(c.button, true));
        EXPECT_EQ(s.buttons, 1u << c.bit) << c.bit;
        EXPECT_TRUE(s.IsPressed(c.bit));
        ASSERT_TRUE(s.SetButton(c.button, false));
        EXPECT_EQ(s.buttons, 0u);
    }
}

TEST(GamepadStateTest, ThirtyTwoAndThirtyThreeAreTheTriggers) {
    GamepadState s;
    ASSERT_TRUE(s.SetButton(32, true));
    ASSERT_TRUE(s.SetButton(33, true));
    EXPECT_EQ(s.buttons, 0u);  // no bit touched, in particular not bit 0 or 1
    EXPECT_EQ(s.leftTrigger, 1.0f);
    EXPECT_EQ(s.rightTrigger, 1.0f);
    EXPECT_TRUE(s.IsPressed(GamepadButton::LeftTrigger));
    ASSERT_TRUE(s.SetButton(GamepadButton::RightTrigger, false));
    EXPECT_EQ(s.rightTrigger, 0.0f);
}

TEST(GamepadStateTest, OtherNumbersAreRejectedAndChangeNothing) {
    // 14 and 31 lie between the two valid ranges and would still fit a 32-bit shift, so checking
    // the shift width alone would wrongly accept them.
    for (int button : {-1, 14, 31, 34, 64, 1000}) {
        GamepadState s;
        s.leftStickX = 0.5f;
        EXPECT_FALSE(GamepadState::IsValidButton(button)) << button;
        EXPECT_FALSE(s.SetButton(button, true)) << button;
        EXPECT_EQ(s.buttons, 0u);
        EXPECT_EQ(s.leftStickX, 0.5f);
        EXPECT_FALSE(s.IsPressed(button));
    }
}

TEST(GamepadStateTest, RecordLayoutIsButtonsThenSixFloats) {
    GamepadState s;
    s.buttons = 0x01020304u;
    s.leftStickX = 1.0f;
    s.rightTrigger = 0.25f;
    unsigned char bytes[28];
    // The mask takes 4 bytes and the six floats 24, 28 in all. The left stick's x follows the mask
    // at byte 4, and the right trigger comes last at 4 + 5 * 4 = 24.
    std::memcpy(bytes, &s, sizeof bytes);
    uint32_t buttons;
    std::memcpy(&buttons, bytes, 4);
    float lx, rt;
    std::memcpy(&lx, bytes + 4, 4);
    std::memcpy(&rt, bytes + 24, 4);
    EXPECT_EQ(buttons, 0x01020304u);
    EXPECT_EQ(lx, 1.0f);
    EXPECT_EQ(rt, 0.25f);
}

}  // namespace
