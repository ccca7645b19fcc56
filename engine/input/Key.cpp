/*
 * Translates between Key values and two fixed strings per key: a path name used for lookup in both
 * directions, and a display name that is only read out. One table, built at compile time and
 * indexed by the numeric Key value, serves all three public functions, so a key's two names stay
 * together in one row. Nothing here changes at run time, and no call has to come before another.
 */
#include "engine/input/Key.h"

#include "engine/input/InputStrings.h"

#include <array>
#include <cctype>

namespace eng {

namespace {

struct KeyName {
    const char* path;
    const char* display;
};

// Indexed by Key; letters and digits are filled in by code.
constexpr std::array<KeyName, static_cast<size_t>(Key::Count)> BuildTable() {
    // Value-initialised rows hold null pointers, not empty strings. Each Key between None and
    // Count therefore needs a row below, because the lookups build strings straight from these
    // pointers.
    std::array<KeyName, static_cast<size_t>(Key::Count)> t{};
    constexpr const char* kLetters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                        "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    constexpr const char* kUpper[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                      "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
    t[0] = {"", ""};
    // Relies on the enumerators A to Z being consecutive and in alphabetical order: i = 2 writes
    // "c" and "C" at Key::A + 2.
    for (int i = 0; i < 26; ++i) t[static_cast<int>(Key::A) + i] = {kLetters[i], kUpper[i]};
    // Zero comes last, so Digit1 + 9 gets "0". The numpad names further down start at zero
    // instead.
    constexpr const char* kDigits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) t[static_cast<int>(Key::Digit1) + i] = {kDigits[i], kDigits[i]};
    auto set = [&t](Key k, const char* path, const char* display) {
        t[static_cast<int>(k)] = {path, display};
    };
    set(Key::Space, "space", "Space");
    set(Key::Enter, "enter", "Enter");
    set(Key::Tab, "tab", "Tab");
    set(Key::Backquote, "backquote", "Backquote");
    set(Key::Quote, "quote", "Quote");
    set(Key::Semicolon, "semicolon", "Semicolon");
    set(Key::Comma, "comma", "Comma");
    set(Key::Period, "period", "Period");
    set(Key::Slash, "slash", "Slash");
    set(Key::Backslash, "backslash", "Backslash");
    set(Key::LeftBracket, "leftBracket", "Left Bracket");
    set(Key::RightBracket, "rightBracket", "Right Bracket");
    set(Key::Minus, "minus", "Minus");
    set(Key::Equals, "equals", "Equals");
    set(Key::LeftArrow, "leftArrow", "Left Arrow");
    set(Key::RightArrow, "rightArrow", "Right Arrow");
    set(Key::UpArrow, "upArrow", "Up Arrow");
    set(Key::DownArrow, "downArrow", "Down Arrow");
    set(Key::LeftShift, "leftShift", "Left Shift");
    set(Key::RightShift, "rightShift", "Right Shift");
    set(Key::LeftAlt, "leftAlt", "Left Alt");
    set(Key::RightAlt, "rightAlt", "Right Alt");
    set(Key::LeftCtrl, "leftCtrl", "Left Control");
    set(Key::RightCtrl, "rightCtrl", "Right Control");
    set(Key::LeftMeta, "leftMeta", "Left System");
    set(Key::RightMeta, "rightMeta", "Right System");
    set(Key::ContextMenu, "contextMenu", "Context Menu");
    set(Key::Escape, "escape", "Escape");
    set(Key::Backspace, "backspace", "Backspace");
    set(Key::PageUp, "pageUp", "Page Up");
    set(Key::PageDown, "pageDown", "Page Down");
    set(Key::Home, "home", "Home");
    set(Key::End, "end", "End");
    set(Key::Insert, "insert", "Insert");
    set(Key::Delete, "delete", "Delete");
    set(Key::CapsLock, "capsLock", "Caps Lock");
    set(Key::NumLock, "numLock", "Num Lock");
    set(Key::PrintScreen, "printScreen", "Print Screen");
    set(Key::ScrollLock, "scrollLock", "Scroll Lock");
    set(Key::Pause, "pause", "Pause");
    set(Key::NumpadEnter, "numpadEnter", "Numpad Enter");
    set(Key::NumpadDivide, "numpadDivide", "Numpad /");
    set(Key::NumpadMultiply, "numpadMultiply", "Numpad *");
    set(Key::NumpadPlus, "numpadPlus", "Numpad +");
    set(Key::NumpadMinus, "numpadMinus", "Numpad -");
    set(Key::NumpadPeriod, "numpadPeriod", "Numpad .");
    set(Key::NumpadEquals, "numpadEquals", "Numpad =");
    constexpr const char* kNumpadPath[] = {"numpad0", "numpad1", "numpad2", "numpad3", "numpad4",
                                           "numpad5", "numpad6", "numpad7", "numpad8", "numpad9"};
    constexpr const char* kNumpadDisplay[] = {"Numpad 0", "Numpad 1", "Numpad 2", "Numpad 3", "Numpad 4",
                                              "Numpad 5", "Numpad 6", "Numpad 7", "Numpad 8", "Numpad 9"};
    // Needs ten consecutive enumerators from Numpad0. A row written twice keeps the later names
    // without any error, so reordering Key can silently rename keys.
    for (int i = 0; i < 10; ++i) t[static_cast<int>(Key::Numpad0) + i] = {kNumpadPath[i], kNumpadDisplay[i]};
    constexpr const char* kFPath[] = {"f1", "f2", "f3", "f4",  "f5",  "f6",
                                      "f7", "f8", "f9", "f10", "f11", "f12"};
    constexpr const char* kFDisplay[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    // Key::F1 + 11 receives "f12". An index past the end of the table would stop the build, since
    // the table is evaluated as a constant.
    for (int i = 0; i < 12; ++i) t[static_cast<int>(Key::F1) + i] = {kFPath[i], kFDisplay[i]};
    return t;
}

constexpr auto kTable = BuildTable();

// Guards the table index: None, Count and values cast from beyond either end are rejected.
bool InRange(Key key) {
    return key > Key::None && key < Key::Count;
}

}  // namespace

// The view points at a string literal, so it stays valid for the whole run. A key out of range
// gives an empty view.
std::string_view KeyPathName(Key key) {
    return InRange(key) ? kTable[static_cast<size_t>(key)].path : "";
}

// Linear search that returns the first matching row. Only path names count: "leftCtrl" finds
// LeftCtrl, while its display name "Left Control" gives None. Callers can't tell an empty name
// from an unknown one, as both return None.
Key KeyFromPathName(std::string_view name) {
    if (name.empty()) return Key::None;
    // Starts at 1 to skip the row of empty strings at index 0.
    for (int k = 1; k < static_cast<int>(Key::Count); ++k) {
        if (EqualsIgnoreCase(kTable[k].path, name)) return static_cast<Key>(k);
    }
    return Key::None;
}

// Returns its own copy of the text, empty for a key out of range.
std::string KeyDisplayName(Key key) {
    return InRange(key) ? kTable[static_cast<size_t>(key)].display : "";
}

}  // namespace eng
