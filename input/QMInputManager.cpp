/*
 * Keeps a single manager alive across scenes and tells listeners whether a physical gamepad is in
 * use. A pad counts from its first state event, not from being plugged in, and stops counting on a
 * removal or disconnection. Both listeners leave out the virtual gamepad, whose events come from
 * the touch controls.
 */
#include "input/QMInputManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "input/VirtualInputGamepad.h"

namespace Quillmarch::Input {

eng::Ref<QMInputManager> QMInputManager::instance;

namespace {
void RegisterStaticsOnce() {
    // Awake also runs for later copies, so the guard keeps the registration to one.
    static bool registered = false;
    if (registered) return;
    registered = true;
    eng::RegisterStatics("QMInputManager", [](eng::FieldVisitor& v) {
        // The visitor gets a local reference, so writing to it leaves instance unchanged.
        eng::Ref<QMInputManager> current(QMInputManager::Instance());
        v.Field("Instance", current);
    });
}
}  // namespace

bool QMInputManager::IsVirtualPad(const eng::InputDevice* device) {
    VirtualInputGamepad* pad = VirtualInputGamepad::Instance();
    return pad && pad->VirtualGamepad() && device == pad->VirtualGamepad();
}

void QMInputManager::Awake() {
    RegisterStaticsOnce();
    // 1. Say so in the log.
    eng::Log::Info("-- QMInputManager -- Awake");
    // 2. A later copy takes its whole object away.
    if (instance && instance.get() != this) {
        // Returns before any listener is added, so a copy has nothing registered to receive
        // events.
        Destroy(gameObject());
        return;
    }
    // 3. The one manager, kept across scene loads with its virtual gamepad.
    instance = this;
    DontDestroyOnLoad(gameObject());
    gameObject()->AddComponent<VirtualInputGamepad>();
    // 4. Device changes and the raw event stream.
    deviceChangeToken_ = eng::InputSystem::AddDeviceChangeListener(
        [this](eng::InputDevice& device, eng::InputDeviceChange change) { OnDeviceChange(device, change); });
    eventToken_ = eng::InputSystem::AddEventListener(
        [this](const eng::InputEvent& event, eng::InputDevice& device) { OnEvent(event, device); });
}

void QMInputManager::OnDestroy() {
    // The listeners capture this, so they must be gone before the object is. A zero token means
    // none was added.
    if (deviceChangeToken_) eng::InputSystem::RemoveDeviceChangeListener(deviceChangeToken_);
    if (eventToken_) eng::InputSystem::RemoveEventListener(eventToken_);
    deviceChangeToken_ = eventToken_ = 0;
    if (instance.get() == this) instance = nullptr;
}

void QMInputManager::Fields(eng::FieldVisitor& v) {
    v.Field("_isGamepadConnected", _isGamepadConnected);
}

void QMInputManager::OnEvent(const eng::InputEvent& event, eng::InputDevice& device) {
    if (!event.IsStateEvent() && !event.IsDeltaStateEvent()) return;
    if (device.kind() != eng::DeviceKind::Gamepad || IsVirtualPad(&device)) return;
    // Raises true once, on the change, rather than for every event of a pad in use.
    if (_isGamepadConnected) return;
    _isGamepadConnected = true;
    OnGamepadStatusChanged.Raise(true);
}

void QMInputManager::OnDeviceChange(eng::InputDevice& device, eng::InputDeviceChange change) {
    if (device.kind() != eng::DeviceKind::Gamepad || IsVirtualPad(&device)) return;
    if (change != eng::InputDeviceChange::Removed && change != eng::InputDeviceChange::Disconnected) return;
    // Every removal says so, also of a pad that never counted.
    _isGamepadConnected = false;
    // The flag is already cleared, so a handler reading it sees the new state. If another pad is
    // still in use, its next state event raises true again.
    OnGamepadStatusChanged.Raise(false);
}

}  // namespace Quillmarch::Input
