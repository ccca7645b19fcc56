/*
 * Checks the translation between binding path text, control references and labels for display.
 * Resolve turns a path into a device kind plus a control number, PathFor goes the other way, and
 * ToHumanReadableString makes the label. Resolve and PathFor are also run back to back over the
 * keyboard, so a key on which the two disagree fails.
 */
#include "engine/input/InputControlPath.h"

#include <gtest/gtest.h>

namespace {

using eng::ControlRef;
using eng::DeviceKind;
using eng::GamepadControl;
using eng::InputControlPath;
using eng::Key;
using Options = InputControlPath::HumanReadableStringOptions;

TEST(InputControlPathTest, ResolvesTheBindingPathsOfTheGame) {
    struct Case {
        const char* path;
        DeviceKind kind;
        int control;
    };
    // A control number means something only together with its device kind: leftButton of the mouse
    // and press of the touchscreen are both 0. The BUTTONWEST row shows that case is ignored, and
    // dpad/down that a path may have a further level and still name one control.
    const Case cases[] = {
        {"<Keyboard>/s", DeviceKind::Keyboard, static_cast<int>(Key::S)},
        {"<Keyboard>/downArrow", DeviceKind::Keyboard, static_cast<int>(Key::DownArrow)},
        {"<Gamepad>/leftShoulder", DeviceKind::Gamepad, static_cast<int>(GamepadControl::LeftShoulder)},
        {"<Gamepad>/rightTrigger", DeviceKind::Gamepad, static_cast<int>(GamepadControl::RightTrigger)},
        {"<Gamepad>/dpad/down", DeviceKind::Gamepad, static_cast<int>(GamepadControl::DpadDown)},
        {"<Gamepad>/rightStick/left", DeviceKind::Gamepad, static_cast<int>(GamepadControl::RightStickLeft)},
        {"<Gamepad>/leftStick/right", DeviceKind::Gamepad, static_cast<int>(GamepadControl::LeftStickRight)},
        {"<Gamepad>/buttonSouth", DeviceKind::Gamepad, static_cast<int>(GamepadControl::ButtonSouth)},
        {"<Gamepad>/start", DeviceKind::Gamepad, static_cast<int>(GamepadControl::Start)},
        {"<gamepad>/BUTTONWEST", DeviceKind::Gamepad, static_cast<int>(GamepadControl::ButtonWest)},
        {"<Mouse>/leftButton", DeviceKind::Mouse, 0},
        {"<Touchscreen>/press", DeviceKind::Touchscreen, 0},
    };
    for (const Case& c : cases) {
        const auto ref = InputControlPath::Resolve(c.path);
        // Has to stop the test on failure, because the next line dereferences the optional.
        ASSERT_TRUE(ref.has_value()) << c.path;
        EXPECT_EQ(*ref, (ControlRef{c.kind, c.control})) << c.path;
    }
}

TEST(InputControlPathTest, BadPathsResolveToNothing) {
    // Each part of a path is broken in turn: missing brackets, no control, an empty control name,
    // an unknown key, an unknown device, an unknown stick direction and an empty device name.
    for (const char* path : {"", "1DAxis", "Keyboard/e", "<Keyboard>", "<Keyboard>/", "<Keyboard>/ww",
                             "<Joystick>/trigger", "<Gamepad>/leftStick/sideways", "<>/e"}) {
        EXPECT_FALSE(InputControlPath::Resolve(path).has_value()) << path;
    }
}

TEST(InputControlPathTest, PathsMadeFromControlsAreLayoutGenericAndReadBack) {
    EXPECT_EQ(InputControlPath::PathFor({DeviceKind::Keyboard, static_cast<int>(Key::Q)}), "<Keyboard>/q");
    EXPECT_EQ(InputControlPath::PathFor({DeviceKind::Gamepad, static_cast<int>(GamepadControl::ButtonWest)}),
              "<Gamepad>/buttonWest");
    EXPECT_EQ(InputControlPath::PathFor({DeviceKind::Gamepad, static_cast<int>(GamepadControl::DpadUp)}),
              "<Gamepad>/dpad/up");
    // A number that belongs to no gamepad control gives an empty path, which Resolve in turn
    // rejects.
    EXPECT_EQ(InputControlPath::PathFor({DeviceKind::Gamepad, 999}), "");
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        const ControlRef ref{DeviceKind::Keyboard, k};
        EXPECT_EQ(InputControlPath::Resolve(InputControlPath::PathFor(ref)), ref);
    }
}

TEST(InputControlPathTest, ReadableNames) {
    struct Case {
        const char* path;
        const char* omitDevice;
        const char* withDevice;
    };
    // "fooBar" becomes "Foo Bar" by splitting at the capital and raising the first letter.
    // "dpad/up" becomes "D-Pad Up", a spelling that splitting alone would not give.
    const Case cases[] = {
        {"<Keyboard>/e", "E", "E [Keyboard]"},
        {"<Keyboard>/space", "Space", "Space [Keyboard]"},
        {"<Keyboard>/escape", "Escape", "Escape [Keyboard]"},
        {"<Gamepad>/buttonSouth", "Button South", "Button South [Gamepad]"},
        {"<Gamepad>/buttonEast", "Button East", "Button East [Gamepad]"},
        {"<Gamepad>/buttonWest", "Button West", "Button West [Gamepad]"},
        {"<Gamepad>/buttonNorth", "Button North", "Button North [Gamepad]"},
        {"<Gamepad>/leftTrigger", "Left Trigger", "Left Trigger [Gamepad]"},
        {"<Gamepad>/dpad/up", "D-Pad Up", "D-Pad Up [Gamepad]"},
        {"<Gamepad>/fooBar", "Foo Bar", "Foo Bar [Gamepad]"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // The device follows the control in square brackets unless it is left out by option. An
        // empty path stays empty in both forms instead of leaving bare brackets.
        EXPECT_EQ(InputControlPath::ToHumanReadableString(c.path, Options::OmitDevice), c.omitDevice)
            << c.path;
        EXPECT_EQ(InputControlPath::ToHumanReadableString(c.path), c.withDevice) << c.path;
    }
}

}  // namespace
