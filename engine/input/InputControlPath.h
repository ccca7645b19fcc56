#pragma once
// Binding paths ("<Keyboard>/e", "<Gamepad>/buttonWest", "<Gamepad>/leftStick/left"): resolving them to a
// device kind and control, making them from a control, and the names a player reads.

#include "engine/input/InputDevice.h"

#include <optional>
#include <string>
#include <string_view>

namespace eng {

// A control of every device of one kind.
struct ControlRef {
    DeviceKind kind = DeviceKind::Keyboard;
    int control = 0;
    bool operator==(const ControlRef&) const = default;
};

class InputControlPath {
public:
    enum class HumanReadableStringOptions { None, OmitDevice };

    // The control a path names; layout and control names ignore case. Nullopt for anything else.
    static std::optional<ControlRef> Resolve(std::string_view path);

    // The layout-generic path of a control: "<Keyboard>/q", "<Gamepad>/buttonWest", "<Gamepad>/dpad/up".
    static std::string PathFor(ControlRef control);

    // The control part of the path ("q", "buttonWest", "dpad/up"); "" when the control is unknown.
    static std::string ControlPathName(ControlRef control);

    // What a player reads for one control: "E", "Space", "Button South", "D-Pad Up", "Left Trigger".
    static std::string ControlDisplayName(ControlRef control);

    // A path as a player reads it: "E [Keyboard]", or "E" with OmitDevice. Paths that name no known control
    // are shown word by word ("<Gamepad>/fooBar" -> "Foo Bar [Gamepad]"); an empty path gives "".
    static std::string ToHumanReadableString(
        std::string_view path, HumanReadableStringOptions options = HumanReadableStringOptions::None);

    // Splits "<Layout>/rest" into its parts; false when the path does not start with a bracketed layout.
    static bool Split(std::string_view path, std::string_view& layout, std::string_view& control);
};

}  // namespace eng
