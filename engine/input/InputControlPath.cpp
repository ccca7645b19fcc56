/*
 * Translates between binding path text and pairs of device kind and control number, and makes the
 * names shown to players. Split cuts a path into layout and control, KindFromLayout picks the
 * device kind, and Resolve then searches that kind's table. The way back, from number to path or
 * display name, reads the same tables, so one row serves both directions. Keyboard keys come from
 * the key name functions instead, with a small table for the modifiers that stand for either side.
 */
#include "engine/input/InputControlPath.h"

#include "engine/input/InputStrings.h"

#include <array>
#include <cctype>

namespace eng {

namespace {

// One table row: the number a ControlRef carries, the path text after the layout, and the text a
// player sees. Changing a path string breaks bindings already written with it, while the display
// text can change freely.
struct NamedControl {
    int control;
    const char* path;
    const char* display;
};

constexpr NamedControl kGamepadControls[] = {
    {static_cast<int>(GamepadControl::ButtonSouth), "buttonSouth", "Button South"},
    {static_cast<int>(GamepadControl::ButtonEast), "buttonEast", "Button East"},
    {static_cast<int>(GamepadControl::ButtonWest), "buttonWest", "Button West"},
    {static_cast<int>(GamepadControl::ButtonNorth), "buttonNorth", "Button North"},
    {static_cast<int>(GamepadControl::DpadUp), "dpad/up", "D-Pad Up"},
    {static_cast<int>(GamepadControl::DpadDown), "dpad/down", "D-Pad Down"},
    {static_cast<int>(GamepadControl::DpadLeft), "dpad/left", "D-Pad Left"},
    {static_cast<int>(GamepadControl::DpadRight), "dpad/right", "D-Pad Right"},
    {static_cast<int>(GamepadControl::LeftStickPress), "leftStickPress", "Left Stick Press"},
    {static_cast<int>(GamepadControl::RightStickPress), "rightStickPress", "Right Stick Press"},
    {static_cast<int>(GamepadControl::LeftShoulder), "leftShoulder", "Left Shoulder"},
    {static_cast<int>(GamepadControl::RightShoulder), "rightShoulder", "Right Shoulder"},
    {static_cast<int>(GamepadControl::Start), "start", "Start"},
    {static_cast<int>(GamepadControl::Select), "select", "Select"},
    {static_cast<int>(GamepadControl::LeftTrigger), "leftTrigger", "Left Trigger"},
    {static_cast<int>(GamepadControl::RightTrigger), "rightTrigger", "Right Trigger"},
    {static_cast<int>(GamepadControl::LeftStickX), "leftStick/x", "Left Stick X"},
    {static_cast<int>(GamepadControl::LeftStickY), "leftStick/y", "Left Stick Y"},
    {static_cast<int>(GamepadControl::LeftStickUp), "leftStick/up", "Left Stick Up"},
    {static_cast<int>(GamepadControl::LeftStickDown), "leftStick/down", "Left Stick Down"},
    {static_cast<int>(GamepadControl::LeftStickLeft), "leftStick/left", "Left Stick Left"},
    {static_cast<int>(GamepadControl::LeftStickRight), "leftStick/right", "Left Stick Right"},
    {static_cast<int>(GamepadControl::RightStickX), "rightStick/x", "Right Stick X"},
    {static_cast<int>(GamepadControl::RightStickY), "rightStick/y", "Right Stick Y"},
    {static_cast<int>(GamepadControl::RightStickUp), "rightStick/up", "Right Stick Up"},
    {static_cast<int>(GamepadControl::RightStickDown), "rightStick/down", "Right Stick Down"},
    {static_cast<int>(GamepadControl::RightStickLeft), "rightStick/left", "Right Stick Left"},
    {static_cast<int>(GamepadControl::RightStickRight), "rightStick/right", "Right Stick Right"},
};

// Holds just the modifiers that accept the left or the right key; single keys are named by
// KeyFromPathName, KeyPathName and KeyDisplayName.
constexpr NamedControl kKeyboardExtras[] = {
    {static_cast<int>(KeyboardControl::AnyShift), "shift", "Shift"},
    {static_cast<int>(KeyboardControl::AnyCtrl), "ctrl", "Control"},
    {static_cast<int>(KeyboardControl::AnyAlt), "alt", "Alt"},
};

constexpr NamedControl kMouseControls[] = {
    {static_cast<int>(MouseControl::LeftButton), "leftButton", "Left Button"},
    {static_cast<int>(MouseControl::RightButton), "rightButton", "Right Button"},
    {static_cast<int>(MouseControl::MiddleButton), "middleButton", "Middle Button"},
    {static_cast<int>(MouseControl::PositionX), "position/x", "Position X"},
    {static_cast<int>(MouseControl::PositionY), "position/y", "Position Y"},
    {static_cast<int>(MouseControl::DeltaX), "delta/x", "Delta X"},
    {static_cast<int>(MouseControl::DeltaY), "delta/y", "Delta Y"},
    {static_cast<int>(MouseControl::ScrollX), "scroll/x", "Scroll X"},
    {static_cast<int>(MouseControl::ScrollY), "scroll/y", "Scroll Y"},
};

constexpr NamedControl kTouchControls[] = {
    {static_cast<int>(TouchControl::Press), "press", "Press"},
    {static_cast<int>(TouchControl::PositionX), "position/x", "Position X"},
    {static_cast<int>(TouchControl::PositionY), "position/y", "Position Y"},
};

// The rows have static storage, so the returned span stays valid after the call. A kind outside
// the enum gives an empty span, which makes the searches below find nothing.
std::span<const NamedControl> TableFor(DeviceKind kind) {
    switch (kind) {
        case DeviceKind::Keyboard:
            return kKeyboardExtras;
        case DeviceKind::Mouse:
            return kMouseControls;
        case DeviceKind::Gamepad:
            return kGamepadControls;
        case DeviceKind::Touchscreen:
            return kTouchControls;
    }
    return {};
}

// Compares with DeviceLayoutName, so the names that are parsed and the names that PathFor writes
// cannot drift apart.
std::optional<DeviceKind> KindFromLayout(std::string_view layout) {
    for (DeviceKind k :
         {DeviceKind::Keyboard, DeviceKind::Mouse, DeviceKind::Gamepad, DeviceKind::Touchscreen}) {
        if (EqualsIgnoreCase(layout, DeviceLayoutName(k))) return k;
    }
    return std::nullopt;
}

// "fooBar/baz" -> "Foo Bar Baz".
std::string Words(std::string_view text) {
    std::string out;
    // Starting as true capitalizes the first letter. Separators only set this flag and add no
    // space themselves, so a run of them, or one at the end, leaves no stray blanks.
    bool startWord = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '/' || c == ' ' || c == '_') {
            startWord = true;
            continue;
        }
        const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
        // An upper-case letter opens a word even without a separator. For "fooBar/baz", 'f'
        // becomes "F", 'B' adds " B", and '/' makes the next 'b' add " B". Each capital of a run
        // stands alone, so "ABC" becomes "A B C".
        if ((startWord || upper) && !out.empty()) out += ' ';
        if (startWord || upper) {
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else {
            out += c;
        }
        startWord = false;
    }
    return out;
}

}  // namespace

// On success both outputs are views into the caller's path and live only as long as that text. On
// failure they are left untouched.
bool InputControlPath::Split(std::string_view path, std::string_view& layout, std::string_view& control) {
    // The shortest accepted form is "<a>", three characters long.
    if (path.size() < 3 || path[0] != '<') return false;
    const size_t close = path.find('>');
    // A closing bracket at position 1 means an empty layout, "<>", which is refused.
    if (close == std::string_view::npos || close == 1) return false;
    layout = path.substr(1, close - 1);
    std::string_view rest = path.substr(close + 1);
    // The slash is optional and just one is dropped: "<Mouse>/press" and "<Mouse>press" both give
    // "press". A bare "<Mouse>" succeeds with an empty control, so callers have to check for that.
    if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
    control = rest;
    return true;
}

std::optional<ControlRef> InputControlPath::Resolve(std::string_view path) {
    std::string_view layout, control;
    if (!Split(path, layout, control) || control.empty()) return std::nullopt;
    const auto kind = KindFromLayout(layout);
    if (!kind) return std::nullopt;
    // Single keys are tried first; a name that is no key, such as "shift", goes on to the table of
    // either-side modifiers.
    if (*kind == DeviceKind::Keyboard) {
        const Key key = KeyFromPathName(control);
        if (key != Key::None) return ControlRef{*kind, static_cast<int>(key)};
    }
    for (const NamedControl& c : TableFor(*kind)) {
        if (EqualsIgnoreCase(control, c.path)) return ControlRef{*kind, c.control};
    }
    return std::nullopt;
}

std::string InputControlPath::ControlPathName(ControlRef ref) {
    // Numbers from 1 up to Key::Count are single keys. Other keyboard numbers go to the table, and
    // one found nowhere gives an empty string.
    if (ref.kind == DeviceKind::Keyboard && ref.control > 0 && ref.control < static_cast<int>(Key::Count)) {
        return std::string(KeyPathName(static_cast<Key>(ref.control)));
    }
    for (const NamedControl& c : TableFor(ref.kind)) {
        if (c.control == ref.control) return c.path;
    }
    return "";
}

std::string InputControlPath::PathFor(ControlRef ref) {
    const std::string name = ControlPathName(ref);
    // An unknown control gives an empty path, not a bare "<Gamepad>/" that would name nothing.
    if (name.empty()) return "";
    return std::string("<") + DeviceLayoutName(ref.kind) + ">/" + name;
}

std::string InputControlPath::ControlDisplayName(ControlRef ref) {
    // Uses the same range test as ControlPathName, so both treat the same numbers as single keys.
    if (ref.kind == DeviceKind::Keyboard && ref.control > 0 && ref.control < static_cast<int>(Key::Count)) {
        return KeyDisplayName(static_cast<Key>(ref.control));
    }
    for (const NamedControl& c : TableFor(ref.kind)) {
        if (c.control == ref.control) return c.display;
    }
    return "";
}

std::string InputControlPath::ToHumanReadableString(std::string_view path,
                                                    HumanReadableStringOptions options) {
    if (path.empty()) return "";
    std::string_view layout, control;
    // Text without a bracketed layout is still made readable and has no device to append, so the
    // options do not matter here.
    if (!Split(path, layout, control)) return Words(path);
    std::string text;
    // The table's wording is preferred because word splitting cannot always produce it: "dpad/up"
    // reads "D-Pad Up" here, while Words would give "Dpad Up".
    if (const auto ref = Resolve(path)) {
        text = ControlDisplayName(*ref);
    } else {
        text = Words(control);
    }
    if (options == HumanReadableStringOptions::OmitDevice) return text;
    const auto kind = KindFromLayout(layout);
    // A known layout gets its standard spelling, so "<gamepad>/buttonSouth" reads "Button South
    // [Gamepad]". An unknown one is shown as written: "<Pen>/tip" reads "Tip [Pen]".
    const std::string device = kind ? DeviceLayoutName(*kind) : std::string(layout);
    // A path with only a layout, such as "<Keyboard>", shows the device name alone, without
    // brackets.
    return text.empty() ? device : text + " [" + device + "]";
}

}  // namespace eng
