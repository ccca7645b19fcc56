/*
 * Keeps one flag, and an event for its changes, in step with the gamepads the input system
 * reports. Awake subscribes to device changes and then takes the starting state; both paths end in
 * SetStatus.
 */
#include "input/XXInputManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <fmt/format.h>

namespace Quillmarch::Input {

eng::Ref<XXInputManager> XXInputManager::instance;

void XXInputManager::Awake() {
    if (instance && instance.get() != this) {
        // A duplicate returns before subscribing, so its token stays 0 and OnDestroy has nothing
        // to remove.
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
    deviceChangeToken_ = eng::InputSystem::AddDeviceChangeListener(
        [this](eng::InputDevice& device, eng::InputDeviceChange change) {
            if (device.kind() != eng::DeviceKind::Gamepad) return;
            if (change == eng::InputDeviceChange::Added || change == eng::InputDeviceChange::Reconnected) {
                SetStatus(true);
            } else if (change == eng::InputDeviceChange::Removed ||
                       change == eng::InputDeviceChange::Disconnected) {
                SetStatus(false);
            }
        });
    SetStatus(!eng::InputSystem::gamepads().empty());
}

void XXInputManager::OnDestroy() {
    // The listener captures this, so it must be gone before the object is.
    if (deviceChangeToken_) eng::InputSystem::RemoveDeviceChangeListener(deviceChangeToken_);
    deviceChangeToken_ = 0;
    if (instance.get() == this) instance = nullptr;
}

void XXInputManager::Fields(eng::FieldVisitor& v) {
    v.Field("_isGamepadConnected", _isGamepadConnected);
}

void XXInputManager::SetStatus(bool connected) {
    if (connected == _isGamepadConnected) return;
    // Set before the event is raised, so a listener that asks IsGamepadConnected gets the new
    // value. Repeated reports of the same state raise nothing.
    _isGamepadConnected = connected;
    OnGamepadStatusChanged.Raise(connected);
    eng::Log::Info(fmt::format("[InputManager] Gamepad connected: {0}", eng::BoolText(connected)));
}

}  // namespace Quillmarch::Input
