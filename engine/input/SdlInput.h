#pragma once
// Feeds SDL's keyboard, mouse, touch and game-controller events into the input system: keys become keyboard
// state events, controllers become Gamepad devices (A/B/X/Y as south/east/west/north, sticks up-positive,
// triggers 0..1) whose buttons and axes arrive as delta-state events, fingers become touches with small ids
// (>= 0). Screen positions are pixels with the origin at the bottom left.

#include "engine/input/Key.h"

namespace eng {

class Gamepad;

class SdlInput {
public:
    // Takes a `const SDL_Event*`. Events of other kinds are ignored.
    static void HandleEvent(const void* sdlEvent);
    // Opens the game controllers already connected (their added events may have passed before we listened).
    static void OpenConnectedControllers();
    // Closes every controller opened here and removes its device.
    static void CloseControllers();
    // The key at an SDL scancode's position; Key::None for keys the game does not name.
    static Key KeyFromScancode(int scancode);
    // Runs the rumble motors of every open controller that has them, at low / high frequency strengths
    // 0..1, for `durationMs`. Returns how many controllers rumble.
    static int RumbleControllers(float lowFrequency, float highFrequency, int durationMs);
    // The device of an open controller by SDL joystick instance id, or null.
    static Gamepad* GamepadForInstance(int instanceId);
};

}  // namespace eng
