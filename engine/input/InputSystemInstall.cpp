// InputSystem's wiring into the program: the player loop, the display's SDL events and the input script.

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/Display.h"

#include <SDL.h>
#include <fmt/format.h>

#include <optional>

namespace eng {

namespace {

struct Installation {
    bool active = false;
    int loopToken = -1;
    Display* display = nullptr;  // the display whose events we receive
    int displayToken = -1;
    bool ownSdl = false;  // we started SDL's controller subsystem ourselves (no display)
    std::optional<InputScript> script;
};

Installation& Installed() {
    static auto* installation = new Installation;
    return *installation;
}

// After the loop's other EarlyUpdate callbacks (the display's event pump among them, if it is one).
constexpr int kEarlyUpdateOrder = 100;

// SDL sends text events only while a text field asks for them (on a touch device its keyboard shows then).
void ApplyTextInput(bool on) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    if (on) {
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

void FollowDisplay() {
    Installation& in = Installed();
    Display* current = Display::Current();
    if (in.display == current) return;
    ApplyTextInput(InputSystem::textInputActive());
    // Only one display lives at a time, so a different one means the old one is gone with its handlers.
    in.display = current;
    in.displayToken = -1;
    if (current) {
        in.displayToken = current->AddEventHandler([](const void* e) { SdlInput::HandleEvent(e); });
        SdlInput::OpenConnectedControllers();
    }
}

void Frame() {
    Installation& in = Installed();
    FollowDisplay();
    if (!in.display && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
        // Nobody else reads SDL's queue without a display.
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) SdlInput::HandleEvent(&event);
    }
    if (in.script) in.script->InjectUpTo(Time::frameCount());
    if (InputSystem::settings()->updateMode == InputSettings::UpdateMode::ProcessEventsInDynamicUpdate) {
        InputSystem::Update();
    }
}

}  // namespace

bool InputSystem::Install(const std::string& inputScriptPath, std::string* error) {
    std::optional<InputScript> script;
    if (!inputScriptPath.empty()) {
        std::string message;
        script = InputScript::Load(inputScriptPath, &message);
        if (!script) {
            if (error) *error = message;
            return false;
        }
        Log::Info(fmt::format("input script {}: {} events", inputScriptPath, script->entries().size()));
    }
    Uninstall();
    Installation& in = Installed();
    in.script = std::move(script);
    if (!keyboard()) AddDeviceOfKind(DeviceKind::Keyboard, "Keyboard", true);
    if (!mouse()) AddDeviceOfKind(DeviceKind::Mouse, "Mouse", true);
    if (!touchscreen()) AddDeviceOfKind(DeviceKind::Touchscreen, "Touchscreen", true);
    SetTimeSource([] { return static_cast<double>(Time::unscaledTime()); });
    SetTextInputHandler(ApplyTextInput);
    if (!Display::Current()) {
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) {
            in.ownSdl = true;
        } else {
            Log::Warning(fmt::format("input: no game controllers ({})", SDL_GetError()));
        }
    }
    FollowDisplay();
    if (!in.display) SdlInput::OpenConnectedControllers();
    in.loopToken = PlayerLoop::AddCallback(LoopPhase::EarlyUpdate, Frame, kEarlyUpdateOrder);
    in.active = true;
    return true;
}

void InputSystem::Uninstall() {
    Installation& in = Installed();
    if (!in.active) return;
    PlayerLoop::RemoveCallback(in.loopToken);
    if (in.display && in.display == Display::Current()) in.display->RemoveEventHandler(in.displayToken);
    SdlInput::CloseControllers();
    if (in.ownSdl) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    in = Installation{};
}

}  // namespace eng
