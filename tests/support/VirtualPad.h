#pragma once
// A game controller that SDL reports like a plugged-in pad, for the tests that need one: a virtual joystick
// of controller type with every axis and button. Detach it with SDL_JoystickDetachVirtual(index).

#include <SDL.h>

namespace testsupport {

// Answers the pad's rumble requests, with the `userdata` given at attach time.
using PadRumble = int (*)(void* userdata, Uint16 low, Uint16 high);

// The new pad's device index, or a negative one when SDL refuses it (SDL_GetError() says why). A pad given
// no `rumble` has no motors.
inline int AttachVirtualPad(const char* name, PadRumble rumble = nullptr, void* userdata = nullptr) {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    desc.userdata = userdata;
    desc.Rumble = rumble;
    return SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace testsupport
