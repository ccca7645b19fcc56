/*
 * Translates SDL events into queued input for the game's devices. HandleEvent picks a helper by
 * event type; the helper finds the target device, converts units and directions, and queues the
 * result with InputSystem. Two maps are shared: one ties an SDL joystick instance id to its open
 * controller and Gamepad, the other ties an SDL finger to a small touch id. A controller must pass
 * through ControllerAdded, from an event or from OpenConnectedControllers, before its buttons and
 * axes have any effect. CloseControllers empties both maps.
 */
#include "engine/input/SdlInput.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Display.h"

#include <SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace eng {

namespace {

// Pairs the SDL handle, which is opened and closed here, with the input device created for it.
// ControllerRemoved gives up both together.
struct OpenController {
    SDL_GameController* controller;
    Gamepad* pad;
};

std::map<SDL_JoystickID, OpenController>& Controllers() {
    // Allocated once and never deleted, so the map remains usable while other static objects are
    // being destroyed at exit.
    static auto* controllers = new std::map<SDL_JoystickID, OpenController>;
    return *controllers;
}

// SDL finger ids are large and arbitrary; the game sees the smallest free id from 0 up.
std::map<SDL_FingerID, int>& Fingers() {
    static auto* fingers = new std::map<SDL_FingerID, int>;
    return *fingers;
}

// Returns the touch id of a finger, handing out a new one only when allocate is true. -1 means the
// finger is not being tracked, as with a motion whose finger-down was not taken.
int FingerSlot(SDL_FingerID finger, bool allocate) {
    auto& fingers = Fingers();
    if (auto it = fingers.find(finger); it != fingers.end()) return it->second;
    if (!allocate) return -1;
    // With ids 0 and 2 in use, the search passes 0 and stops at 1, so an id freed by a lifted
    // finger is reused.
    int id = 0;
    while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; })) ++id;
    fingers[finger] = id;
    return id;
}

int ScreenHeight() {
    if (Display* d = Display::Current()) return d->Height();
    return 0;
}

int ScreenWidth() {
    if (Display* d = Display::Current()) return d->Width();
    return 0;
}

// Window coordinates (top-left origin, points) to screen pixels (bottom-left origin).
void ToScreen(Uint32 windowId, int x, int y, float& outX, float& outY) {
    // The scale stays 1 when the window is unknown or a size is zero, which also avoids dividing
    // by zero.
    float scaleX = 1.0f, scaleY = 1.0f;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        if (w > 0 && h > 0 && dw > 0 && dh > 0) {
            scaleX = static_cast<float>(dw) / static_cast<float>(w);
            scaleY = static_cast<float>(dh) / static_cast<float>(h);
        }
    }
    outX = static_cast<float>(x) * scaleX;
    // The scale is applied before the flip. In a 600-point-high window with a 1200-pixel drawable
    // and display height, y = 100 becomes 1200 - 200 = 1000.
    outY = static_cast<float>(ScreenHeight()) - static_cast<float>(y) * scaleY;
}

// Maps face buttons by position, so A is South whatever is printed on the pad. The -1 for other
// buttons makes HandleEvent drop the event.
int ButtonFor(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return static_cast<int>(GamepadButton::South);
        case SDL_CONTROLLER_BUTTON_B:
            return static_cast<int>(GamepadButton::East);
        case SDL_CONTROLLER_BUTTON_X:
            return static_cast<int>(GamepadButton::West);
        case SDL_CONTROLLER_BUTTON_Y:
            return static_cast<int>(GamepadButton::North);
        case SDL_CONTROLLER_BUTTON_BACK:
            return static_cast<int>(GamepadButton::Select);
        case SDL_CONTROLLER_BUTTON_START:
            return static_cast<int>(GamepadButton::Start);
        case SDL_CONTROLLER_BUTTON_LEFTSTICK:
            return static_cast<int>(GamepadButton::LeftStick);
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
            return static_cast<int>(GamepadButton::RightStick);
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return static_cast<int>(GamepadButton::LeftShoulder);
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return static_cast<int>(GamepadButton::RightShoulder);
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return static_cast<int>(GamepadButton::DpadUp);
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return static_cast<int>(GamepadButton::DpadDown);
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return static_cast<int>(GamepadButton::DpadLeft);
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return static_cast<int>(GamepadButton::DpadRight);
        default:
            return -1;  // guide, paddles, touchpad: not part of the gamepad record
    }
}

// Sint16 reaches -32768, one step further than its positive end, so dividing by 32767 gives
// slightly less than -1 there and the clamp trims it.
float AxisValue(Sint16 raw) {
    return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
}

// deviceIndex is only a place in SDL's current joystick list and can shift as devices come and go,
// so the lasting instance id is looked up before the map is consulted.
void ControllerAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (Controllers().count(instance)) return;  // SDL reports controllers present at start once more
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    // A failed open adds neither a device nor a map entry, so later events from that controller
    // find no pad and are ignored.
    if (!controller) {
        Log::Warning(fmt::format("Cannot open game controller {}: {}", deviceIndex, SDL_GetError()));
        return;
    }
    // SDL may return null for the name; null and empty both fall back to a generic one.
    const char* name = SDL_GameControllerName(controller);
    auto* pad = static_cast<Gamepad*>(
        InputSystem::AddDeviceOfKind(DeviceKind::Gamepad, name && *name ? name : "Gamepad", true));
    // Keyed by the instance id because button, axis and removal events carry that id, not the
    // device index.
    Controllers()[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller))] = {controller, pad};
}

void ControllerRemoved(SDL_JoystickID instance) {
    auto it = Controllers().find(instance);
    if (it == Controllers().end()) return;
    // Copied because the erase below invalidates the iterator. The entry goes first, so lookups
    // made while the device is being removed no longer find it.
    const OpenController open = it->second;
    Controllers().erase(it);
    SDL_GameControllerClose(open.controller);
    InputSystem::RemoveDevice(*open.pad);
}

// Each SDL event carries one axis, so only that one float of the gamepad state is queued and the
// other stick half or trigger is left alone.
void ControllerAxis(const SDL_ControllerAxisEvent& e) {
    Gamepad* pad = SdlInput::GamepadForInstance(e.which);
    if (!pad) return;
    switch (e.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset, AxisValue(e.value));
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:  // SDL's y grows downwards
            // The y value lies 4 bytes, one float, after x in the stick's state. A raw 32767,
            // fully down, is queued as -1.
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftStickOffset + 4, -AxisValue(e.value));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightStickOffset, AxisValue(e.value));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightStickOffset + 4, -AxisValue(e.value));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Triggers have no negative half, so anything below zero is cut off instead of being
            // passed on.
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kLeftTriggerOffset,
                                              std::clamp(AxisValue(e.value), 0.0f, 1.0f));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            InputSystem::QueueDeltaStateEvent(*pad, GamepadState::kRightTriggerOffset,
                                              std::clamp(AxisValue(e.value), 0.0f, 1.0f));
            break;
        default:
            break;
    }
}

void KeyChanged(const SDL_KeyboardEvent& e) {
    // Auto-repeat from a held key is no new press; only real presses and releases change the
    // state.
    if (e.repeat) return;
    Keyboard* keyboard = InputSystem::keyboard();
    const Key key = SdlInput::KeyFromScancode(e.keysym.scancode);
    // Scancodes without a Key value are dropped here.
    if (!keyboard || key == Key::None) return;
    InputSystem::QueueKey(*keyboard, key, e.type == SDL_KEYDOWN);
}

void MouseChanged(const SDL_Event& e) {
    Mouse* mouse = InputSystem::mouse();
    if (!mouse) return;
    MouseState state;
    // Starts from the mouse's queued state rather than a blank one, so a motion event keeps the
    // held buttons and a wheel event keeps the position.
    std::memcpy(&state, mouse->queuedState().data(), sizeof state);
    // Scroll is an amount per event, not a lasting position; without this reset a later motion or
    // click would repeat the previous wheel step.
    state.scrollX = state.scrollY = 0.0f;
    if (e.type == SDL_MOUSEMOTION) {
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a touch
        ToScreen(e.motion.windowID, e.motion.x, e.motion.y, state.positionX, state.positionY);
    } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        // Bits 0, 1 and 2 stand for left, right and middle. A right press sets mask 2 and its
        // release clears only that bit. Other mouse buttons leave bit at -1 and queue nothing.
        int bit = -1;
        if (e.button.button == SDL_BUTTON_LEFT) bit = 0;
        if (e.button.button == SDL_BUTTON_RIGHT) bit = 1;
        if (e.button.button == SDL_BUTTON_MIDDLE) bit = 2;
        if (bit < 0) return;
        // A click brings its own position, so the pointer is right even if no motion event came
        // just before it.
        ToScreen(e.button.windowID, e.button.x, e.button.y, state.positionX, state.positionY);
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            state.buttons |= 1u << bit;
        } else {
            state.buttons &= ~(1u << bit);
        }
    } else if (e.type == SDL_MOUSEWHEEL) {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
        // SDL marks the wheel as flipped under natural scrolling; the sign change gives both
        // settings the same direction.
        const float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        state.scrollX = sign * e.wheel.preciseX;
        state.scrollY = sign * e.wheel.preciseY;
    }
    InputSystem::QueueMouse(*mouse, state);
}

void FingerChanged(const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;  // SDL's copy of a mouse click
    Touchscreen* screen = InputSystem::touchscreen();
    if (!screen) return;
    TouchState touch;
    // Only a finger-down may create an id. Motions and lifts of untracked fingers get -1 and are
    // dropped on the next line.
    touch.touchId = FingerSlot(e.fingerId, e.type == SDL_FINGERDOWN);
    if (touch.touchId < 0) return;
    touch.positionX = e.x * static_cast<float>(ScreenWidth());
    // SDL gives finger positions as fractions of the window from the top left. On a
    // 1080-pixel-high screen, y = 0.25 becomes 0.75 * 1080 = 810 from the bottom.
    touch.positionY = (1.0f - e.y) * static_cast<float>(ScreenHeight());
    if (e.type == SDL_FINGERDOWN) {
        touch.phase = static_cast<int>(TouchPhase::Began);
    } else if (e.type == SDL_FINGERMOTION) {
        touch.phase = static_cast<int>(TouchPhase::Moved);
    } else {
        touch.phase = static_cast<int>(TouchPhase::Ended);
        // The event already holds its touch id, so the id can be released here for the next finger
        // while this touch still ends under its old number.
        Fingers().erase(e.fingerId);
    }
    InputSystem::QueueTouch(*screen, touch);
}

}  // namespace

// The pointer must refer to a complete SDL_Event. Each case reads the union member that belongs to
// its type, so a new case must do the same.
void SdlInput::HandleEvent(const void* sdlEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            KeyChanged(e.key);
            break;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            MouseChanged(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            FingerChanged(e.tfinger);
            break;
        case SDL_TEXTINPUT:
            InputSystem::QueueText(e.text.text);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event SDL puts a device index in which; for a removed event the same
            // field is an instance id. The two helpers take different kinds of number and must not
            // be swapped.
            ControllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ControllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            Gamepad* pad = GamepadForInstance(e.cbutton.which);
            const int button = ButtonFor(e.cbutton.button);
            // Both lookups can fail: the controller may not be open or its pad no longer added, or
            // the button may have no counterpart.
            if (pad && button >= 0)
                InputSystem::QueueGamepadButton(*pad, button, e.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        }
        case SDL_CONTROLLERAXISMOTION:
            ControllerAxis(e.caxis);
            break;
        default:
            break;
    }
}

// Does nothing until SDL's game controller subsystem is initialised. Controllers already in the
// map are skipped by ControllerAdded, so a later added event for the same one creates no second
// device.
void SdlInput::OpenConnectedControllers() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) ControllerAdded(i);
}

// The loop ends because each ControllerRemoved call erases the entry it was given. Touch ids are
// forgotten as well, so fingers still down are ignored until they touch again.
void SdlInput::CloseControllers() {
    while (!Controllers().empty()) ControllerRemoved(Controllers().begin()->first);
    Fingers().clear();
}

int SdlInput::RumbleControllers(float lowFrequency, float highFrequency, int durationMs) {
    const auto strength = [](float v) {
        // NaN and infinities become 0, since converting them to an integer would be undefined. 0.5
        // gives 32767 after truncation, and 1 gives the full 65535.
        return static_cast<Uint16>(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f) * 65535.0f);
    };
    int rumbling = 0;
    for (auto& [id, open] : Controllers()) {
        // Skips pads that are no longer added to the input system even though their controller is
        // still open.
        if (!open.pad->added() || SDL_GameControllerHasRumble(open.controller) != SDL_TRUE) continue;
        // Counts only calls that SDL reports as successful with 0. A negative duration is raised
        // to 0, because as Uint32 it would turn into a very long one.
        if (SDL_GameControllerRumble(open.controller, strength(lowFrequency), strength(highFrequency),
                                     static_cast<Uint32>(std::max(durationMs, 0))) == 0)
            ++rumbling;
    }
    return rumbling;
}

// A pad can still be in the map after the input system has dropped it; such a pad is reported as
// null, so no events are queued for it.
Gamepad* SdlInput::GamepadForInstance(int instanceId) {
    auto it = Controllers().find(static_cast<SDL_JoystickID>(instanceId));
    if (it == Controllers().end() || !it->second.pad->added()) return nullptr;
    return it->second.pad;
}

// Scancodes name physical positions, not characters, so the result is the same under every
// keyboard layout. The range checks rely on Key listing its letters, digits, function keys and
// numpad digits consecutively in SDL's order; reordering that enum would silently remap keys.
Key SdlInput::KeyFromScancode(int scancode) {
    // The distance from A carries over: SDL_SCANCODE_C is 2 past A, which gives Key::A + 2.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (scancode - SDL_SCANCODE_A));
    // SDL places 0 after 9, so the 0 key is 9 steps past Digit1.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0)  // 1..9 then 0, as Key orders them
        return static_cast<Key>(static_cast<int>(Key::Digit1) + (scancode - SDL_SCANCODE_1));
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (scancode - SDL_SCANCODE_F1));
    // Numpad 0 follows 9 in SDL's numbering and is handled in the switch below.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Numpad1) + (scancode - SDL_SCANCODE_KP_1));
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Quote;
        case SDL_SCANCODE_GRAVE:
            return Key::Backquote;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_PRINTSCREEN:
            return Key::PrintScreen;
        case SDL_SCANCODE_SCROLLLOCK:
            return Key::ScrollLock;
        case SDL_SCANCODE_PAUSE:
            return Key::Pause;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_RIGHT:
            return Key::RightArrow;
        case SDL_SCANCODE_LEFT:
            return Key::LeftArrow;
        case SDL_SCANCODE_DOWN:
            return Key::DownArrow;
        case SDL_SCANCODE_UP:
            return Key::UpArrow;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return Key::NumLock;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::NumpadDivide;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::NumpadMultiply;
        case SDL_SCANCODE_KP_MINUS:
            return Key::NumpadMinus;
        case SDL_SCANCODE_KP_PLUS:
            return Key::NumpadPlus;
        case SDL_SCANCODE_KP_ENTER:
            return Key::NumpadEnter;
        case SDL_SCANCODE_KP_0:
            return Key::Numpad0;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::NumpadPeriod;
        case SDL_SCANCODE_KP_EQUALS:
            return Key::NumpadEquals;
        case SDL_SCANCODE_APPLICATION:
            return Key::ContextMenu;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        case SDL_SCANCODE_LGUI:
            return Key::LeftMeta;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_RGUI:
            return Key::RightMeta;
        // KeyChanged takes None as the sign to ignore the key.
        default:
            return Key::None;
    }
}

}  // namespace eng
