/*
 * Holds the input state of the whole process and turns queued events into device state, pointer
 * events and action evaluations. The Queue functions check an event and write it at once into the
 * device's queuedState_; state_ follows only when Update drains the queue through ProcessEvent.
 * Listeners, actions and rebindings run code that may change the lists being walked, so those
 * loops go over a copy and check that an entry still counts before using it. There is no locking,
 * so all calls belong on one thread.
 */
#include "engine/input/InputSystem.h"

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/RebindingOperation.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <exception>

namespace eng {

namespace {

// The function sits behind a shared_ptr so that copying a list is cheap and a listener that
// removes itself while running is not destroyed under its own call.
template <typename Fn>
struct Listener {
    int token;
    std::shared_ptr<Fn> fn;
};

// Never destroyed: objects torn down at exit (assets held in statics) may still call in.
struct State {
    // The owner behind every raw device pointer handed out; since nothing is erased here, a
    // pointer to a removed device stays valid.
    std::vector<std::shared_ptr<InputDevice>> owned;  // every device ever added, removed ones included
    // Devices currently added, in the order they were added. FirstOfKind depends on that order.
    std::vector<InputDevice*> devices;
    std::vector<InputEvent> queue;
    std::vector<InputAction*> actions;
    std::vector<std::shared_ptr<RebindingOperation>> rebindings;
    std::vector<PointerEvent> pointerEvents;
    // Text queued since the last update; Update moves it to `text`, which readers see until the
    // following update.
    std::string pendingText;
    std::string text;
    int textInputUsers = 0;
    std::function<void(bool)> textInputHandler;
    std::vector<Listener<InputSystem::DeviceChangeListener>> deviceListeners;
    std::vector<Listener<InputSystem::EventListener>> eventListeners;
    InputSettings settings;
    uint64_t updateCount = 0;
    // Starts at 1, which leaves 0 free to mean no device. Reset does not rewind it, so an id kept
    // from before a reset cannot match a newer device.
    int nextDeviceId = 1;
    int nextToken = 1;
    // Empty means the steady clock is used.
    std::function<double()> timeSource;
};

// Built on first use, so it is ready even for calls made during static initialisation.
State& S() {
    static State* state = new State;
    return *state;
}

// Seconds since the first call, so the clock starts near 0.
double SteadySeconds() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Fn>
void RemoveListener(std::vector<Listener<Fn>>& list, int token) {
    std::erase_if(list, [token](const Listener<Fn>& l) { return l.token == token; });
}

// Lets a loop over a copied list skip a listener that an earlier one has removed.
template <typename Fn>
bool StillListed(const std::vector<Listener<Fn>>& list, int token) {
    return std::any_of(list.begin(), list.end(), [token](const Listener<Fn>& l) { return l.token == token; });
}

void NotifyDeviceChange(InputDevice& device, InputDeviceChange change) {
    // A listener added during this notification is not in the copy and first hears of the next
    // change.
    const auto snapshot = S().deviceListeners;
    for (const auto& l : snapshot) {
        if (!StillListed(S().deviceListeners, l.token)) continue;
        // An exception is logged and the loop goes on, so one failing listener does not keep the
        // news from the others.
        try {
            (*l.fn)(device, change);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Input device-change listener failed: {}", e.what()));
        }
    }
}

// Translates one applied event into pointer events. A touch event already describes one finger's
// change and is read directly; a mouse event may be a whole record or a slice, so the states
// before and after it are compared.
void RecordPointerEvents(const InputDevice& device, std::span<const uint8_t> before,
                         const InputEvent& event) {
    auto& out = S().pointerEvents;
    if (device.kind() == DeviceKind::Touchscreen) {
        TouchState touch;
        if (!event.ReadAs(touch)) return;
        PointerEvent p;
        p.pointerId = touch.touchId;
        p.isTouch = true;
        p.x = touch.positionX;
        p.y = touch.positionY;
        p.time = event.time;
        switch (static_cast<TouchPhase>(touch.phase)) {
            case TouchPhase::Began:
                p.type = PointerEvent::Type::Down;
                break;
            case TouchPhase::Moved:
                p.type = PointerEvent::Type::Move;
                break;
            case TouchPhase::Ended:
                p.type = PointerEvent::Type::Up;
                break;
            case TouchPhase::Canceled:
                p.type = PointerEvent::Type::Cancel;
                break;
            // None and Stationary report no change, so they give no pointer event.
            default:
                return;
        }
        out.push_back(p);
        return;
    }
    if (device.kind() != DeviceKind::Mouse) return;
    MouseState was, now;
    if (before.size() == sizeof was) std::memcpy(&was, before.data(), sizeof was);
    const auto current = device.state();
    std::memcpy(&now, current.data(), sizeof now);
    PointerEvent base;
    base.pointerId = PointerEvent::kMousePointerId;
    base.x = now.positionX;
    base.y = now.positionY;
    base.time = event.time;
    // The move goes out ahead of the buttons, so a press that arrives together with movement
    // happens at the new position. One event can give up to four entries: a move and three
    // buttons.
    if (was.positionX != now.positionX || was.positionY != now.positionY) {
        PointerEvent p = base;
        p.type = PointerEvent::Type::Move;
        out.push_back(p);
    }
    for (int b = 0; b < 3; ++b) {
        const bool down = (now.buttons >> b) & 1u;
        // Only changed bits count. Going from buttons 1 to 2 gives Up for button 0, then Down for
        // button 1.
        if (down == static_cast<bool>((was.buttons >> b) & 1u)) continue;
        PointerEvent p = base;
        p.type = down ? PointerEvent::Type::Down : PointerEvent::Type::Up;
        p.button = b;
        out.push_back(p);
    }
}

}  // namespace

// ---- devices

const std::vector<InputDevice*>& InputSystem::devices() {
    return S().devices;
}

// Each kind is paired with its own class here, and the static_casts by kind elsewhere in this code
// depend on that pairing.
InputDevice* InputSystem::AddDeviceOfKind(DeviceKind kind, const std::string& name, bool native) {
    std::shared_ptr<InputDevice> device;
    switch (kind) {
        case DeviceKind::Keyboard:
            device = std::make_shared<Keyboard>(name);
            break;
        case DeviceKind::Mouse:
            device = std::make_shared<Mouse>(name);
            break;
        case DeviceKind::Gamepad:
            device = std::make_shared<Gamepad>(name);
            break;
        case DeviceKind::Touchscreen:
            device = std::make_shared<Touchscreen>(name);
            break;
    }
    device->deviceId_ = S().nextDeviceId++;
    device->added_ = true;
    device->native_ = native;
    S().owned.push_back(device);
    S().devices.push_back(device.get());
    // Comes last, so that a listener can already find the device by id and queue events for it.
    NotifyDeviceChange(*device, InputDeviceChange::Added);
    return device.get();
}

// Returns false when the device is not listed, which makes a second removal harmless. The object
// itself lives on in `owned`.
bool InputSystem::RemoveDevice(InputDevice& device) {
    auto& list = S().devices;
    auto it = std::find(list.begin(), list.end(), &device);
    if (it == list.end()) return false;
    list.erase(it);
    // Cleared before the notification, so listeners already see the device as gone and
    // CheckedQueue refuses new events for it.
    device.added_ = false;
    NotifyDeviceChange(device, InputDeviceChange::Removed);
    // Controls of a device that left read as released from now on.
    const DeviceKind kind = device.kind();
    EvaluateActions(&kind, CurrentTime());
    return true;
}

// Searches only the devices currently added, so the id of a removed device gives null.
InputDevice* InputSystem::GetDeviceById(int deviceId) {
    for (InputDevice* d : S().devices) {
        if (d->deviceId() == deviceId) return d;
    }
    return nullptr;
}

namespace {
// Gives the earliest added device of the kind that is still listed, or null.
template <typename T>
T* FirstOfKind(DeviceKind kind) {
    for (InputDevice* d : InputSystem::devices()) {
        if (d->kind() == kind) return static_cast<T*>(d);
    }
    return nullptr;
}
}  // namespace

Keyboard* InputSystem::keyboard() {
    return FirstOfKind<Keyboard>(DeviceKind::Keyboard);
}
Mouse* InputSystem::mouse() {
    return FirstOfKind<Mouse>(DeviceKind::Mouse);
}
Touchscreen* InputSystem::touchscreen() {
    return FirstOfKind<Touchscreen>(DeviceKind::Touchscreen);
}

std::vector<Gamepad*> InputSystem::gamepads() {
    std::vector<Gamepad*> pads;
    for (InputDevice* d : S().devices) {
        if (d->kind() == DeviceKind::Gamepad) pads.push_back(static_cast<Gamepad*>(d));
    }
    return pads;
}

// ---- listeners

int InputSystem::AddDeviceChangeListener(DeviceChangeListener listener) {
    // Both listener lists draw from this counter, so a token passed to the wrong remove function
    // matches nothing.
    const int token = S().nextToken++;
    S().deviceListeners.push_back({token, std::make_shared<DeviceChangeListener>(std::move(listener))});
    return token;
}

void InputSystem::RemoveDeviceChangeListener(int token) {
    RemoveListener(S().deviceListeners, token);
}

int InputSystem::AddEventListener(EventListener listener) {
    const int token = S().nextToken++;
    S().eventListeners.push_back({token, std::make_shared<EventListener>(std::move(listener))});
    return token;
}

void InputSystem::RemoveEventListener(int token) {
    RemoveListener(S().eventListeners, token);
}

// ---- queue

bool InputSystem::CheckedQueue(InputDevice& device, InputEvent event) {
    // The single gate into the queue. Sizes are checked here because device code later writes the
    // bytes into fixed-size records.
    if (!device.added()) {
        Log::Error(
            fmt::format("Input event for device '{}' dropped: the device is not added", device.name()));
        return false;
    }
    const size_t size = event.data.size();
    if (event.IsStateEvent() && size != device.stateSize()) {
        Log::Error(fmt::format("State event for device '{}' dropped: {} bytes, its state has {}",
                               device.name(), size, device.stateSize()));
        return false;
    }
    // A slice must be non-empty and end within the record: for a 20-byte mouse state, 4 bytes at
    // offset 16 fit and 4 bytes at offset 18 do not. Touchscreens take whole records only, as each
    // event is one finger's change and not part of a lasting state.
    if (event.IsDeltaStateEvent() && (device.kind() == DeviceKind::Touchscreen || size == 0 ||
                                      event.stateOffset + size > device.stateSize())) {
        Log::Error(fmt::format(
            "Delta-state event for device '{}' dropped: {} bytes at offset {} do not fit its state",
            device.name(), size, event.stateOffset));
        return false;
    }
    // A negative time stands for now.
    if (event.time < 0.0) event.time = CurrentTime();
    event.deviceId = device.deviceId();
    // Done at queue time so that the next partial change builds on this one, and before the event
    // is moved into the queue, which empties it.
    device.WriteInto(device.queuedState_, event);
    S().queue.push_back(std::move(event));
    return true;
}

// The bytes are copied, so the caller's buffer may be reused as soon as this returns.
bool InputSystem::QueueStateEvent(InputDevice& device, const void* data, size_t size, double time) {
    InputEvent e;
    e.type = InputEventType::State;
    e.time = time;
    e.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return CheckedQueue(device, std::move(e));
}

bool InputSystem::QueueDeltaStateEvent(InputDevice& device, size_t offset, const void* data, size_t size,
                                       double time) {
    InputEvent e;
    e.type = InputEventType::DeltaState;
    e.time = time;
    e.stateOffset = static_cast<uint32_t>(offset);
    e.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    return CheckedQueue(device, std::move(e));
}

bool InputSystem::QueueGamepadButton(Gamepad& pad, int button, bool pressed, double time) {
    // Starts from the queued state, not the current one. Pressing ButtonSouth and then Start in
    // one frame queues two events, and the second must still hold ButtonSouth or it would release
    // it.
    GamepadState state = pad.queued();
    if (!state.SetButton(button, pressed)) {
        Log::Error(
            fmt::format("Gamepad button {} does not exist; '{}' is left as it is", button, pad.name()));
        return false;
    }
    // Triggers have their own float in the record, so just that float is sent; other buttons send
    // the whole button field.
    if (button == static_cast<int>(GamepadButton::LeftTrigger))
        return QueueDeltaStateEvent(pad, GamepadState::kLeftTriggerOffset, state.leftTrigger, time);
    if (button == static_cast<int>(GamepadButton::RightTrigger))
        return QueueDeltaStateEvent(pad, GamepadState::kRightTriggerOffset, state.rightTrigger, time);
    return QueueDeltaStateEvent(pad, GamepadState::kButtonsOffset, &state.buttons, sizeof state.buttons,
                                time);
}

// Sends the full key record with one key changed, built on the queued state for the same reason as
// gamepad buttons: W and then A in one frame leaves both down. None and out-of-range keys return
// false without a log entry.
bool InputSystem::QueueKey(Keyboard& keyboard, Key key, bool pressed, double time) {
    if (key <= Key::None || key >= Key::Count) return false;
    std::vector<uint8_t> state(keyboard.queuedState().begin(), keyboard.queuedState().end());
    Keyboard::SetKey(state, key, pressed);
    return QueueStateEvent(keyboard, state.data(), state.size(), time);
}

bool InputSystem::QueueTouch(Touchscreen& screen, const TouchState& touch, double time) {
    // Phase None is refused here; Stationary passes, though it produces no pointer event later.
    if (touch.touchId < 0 || touch.phase < static_cast<int>(TouchPhase::Began) ||
        touch.phase > static_cast<int>(TouchPhase::Canceled)) {
        Log::Error(fmt::format("Touch event dropped: touch id {} phase {}", touch.touchId, touch.phase));
        return false;
    }
    return QueueStateEvent(screen, &touch, sizeof touch, time);
}

// The scroll fields are amounts for this one event and are summed by the device, so they should be
// zero when nothing scrolled.
bool InputSystem::QueueMouse(Mouse& mouse, const MouseState& state, double time) {
    return QueueStateEvent(mouse, &state, sizeof state, time);
}

size_t InputSystem::queuedEventCount() {
    return S().queue.size();
}

// ---- update

void InputSystem::Update() {
    State& s = S();
    ++s.updateCount;
    const double time = CurrentTime();
    // Pointer events and text last for one update, so whoever reads them must do so before the
    // next.
    s.pointerEvents.clear();
    s.text.clear();
    // After the swap the pending buffer is empty, so text queued by a callback during this update
    // shows up in the next one.
    s.text.swap(s.pendingText);
    // Must run before the events are applied, or the new movement would be added to the previous
    // update's sums.
    for (InputDevice* d : s.devices) d->BeginUpdate();
    // Lifted fingers and per-update mouse sums reset above; actions on them see that now.
    for (DeviceKind kind : {DeviceKind::Mouse, DeviceKind::Touchscreen}) EvaluateActions(&kind, time);

    std::vector<InputEvent> events;
    // Takes the queue away before walking it. An event queued by a callback lands in the fresh
    // queue and waits for the next update, so the loop cannot run on without end.
    events.swap(s.queue);
    for (const InputEvent& e : events) ProcessEvent(e);

    const auto operations = s.rebindings;
    for (const auto& op : operations) {
        // Called even when no event arrived, so a waiting operation still sees time pass. An
        // earlier one may have ended a later one, hence the fresh waiting() test.
        if (op->waiting()) op->Tick(CurrentTime());
    }
}

// Carries one event through in a fixed order: listeners, device state, pointer events, rebindings,
// actions.
void InputSystem::ProcessEvent(const InputEvent& event) {
    InputDevice* device = GetDeviceById(event.deviceId);
    if (!device) return;  // removed after the event was queued

    // Listeners run before ApplyEvent, so they see the event next to the state it is about to
    // change.
    const auto listeners = S().eventListeners;
    for (const auto& l : listeners) {
        if (!StillListed(S().eventListeners, l.token)) continue;
        try {
            (*l.fn)(event, *device);
        } catch (const std::exception& e) {
            Log::Error(fmt::format("Input event listener failed: {}", e.what()));
        }
    }
    // A listener may have removed the device. The pointer is still valid, but the event no longer
    // applies.
    if (!device->added()) return;

    // A copy, because ApplyEvent overwrites the record in place and the steps after it need both
    // versions.
    const std::vector<uint8_t> before(device->state().begin(), device->state().end());
    device->ApplyEvent(event);
    device->lastUpdateTime_ = event.time;
    RecordPointerEvents(*device, before, event);

    // A waiting rebinding takes the controls it matches before any action sees them.
    bool taken = false;
    const auto operations = S().rebindings;
    for (const auto& op : operations) {
        // Every waiting operation is offered the change, even after another has taken it.
        if (op->waiting() && op->OnStateChange(*device, before, event.time)) taken = true;
    }
    // Only the actions' evaluation is skipped; the device state and the recorded pointer events
    // stand.
    if (taken) return;
    const DeviceKind kind = device->kind();
    EvaluateActions(&kind, event.time);
}

// A null kind evaluates all registered actions; otherwise only those that use the kind.
void InputSystem::EvaluateActions(const DeviceKind* kind, double time) {
    const auto snapshot = S().actions;
    for (InputAction* a : snapshot) {
        const auto& live = S().actions;
        // The pointer is only compared until it is found in the live list, because a callback may
        // have destroyed the action as well as disabled it.
        if (std::find(live.begin(), live.end(), a) == live.end()) continue;  // disabled by a callback
        if (kind && !a->UsesKind(*kind)) continue;
        a->Evaluate(time);
    }
}

uint64_t InputSystem::updateCount() {
    return S().updateCount;
}
InputSettings* InputSystem::settings() {
    return &S().settings;
}
const std::vector<PointerEvent>& InputSystem::pointerEventsThisUpdate() {
    return S().pointerEvents;
}

// ---- typed text

void InputSystem::QueueText(std::string_view utf8) {
    S().pendingText.append(utf8);
}

const std::string& InputSystem::textThisUpdate() {
    return S().text;
}

void InputSystem::BeginTextInput() {
    State& s = S();
    // Users are counted and the handler hears only the outer edges: Begin, Begin, End, End calls
    // it with true on the first and false on the last.
    if (s.textInputUsers++ == 0 && s.textInputHandler) s.textInputHandler(true);
}

void InputSystem::EndTextInput() {
    State& s = S();
    // An End without a matching Begin is ignored, so the count cannot go negative and swallow a
    // later Begin.
    if (s.textInputUsers == 0) return;
    if (--s.textInputUsers == 0 && s.textInputHandler) s.textInputHandler(false);
}

bool InputSystem::textInputActive() {
    return S().textInputUsers > 0;
}

void InputSystem::SetTextInputHandler(std::function<void(bool)> handler) {
    S().textInputHandler = std::move(handler);
}

// ---- time

double InputSystem::CurrentTime() {
    return S().timeSource ? S().timeSource() : SteadySeconds();
}

void InputSystem::SetTimeSource(std::function<double()> source) {
    S().timeSource = std::move(source);
}

// ---- actions and rebindings

void InputSystem::RegisterAction(InputAction* action) {
    auto& list = S().actions;
    // Registering twice keeps one entry, so an action is not evaluated twice for one event.
    if (std::find(list.begin(), list.end(), action) == list.end()) list.push_back(action);
}

void InputSystem::UnregisterAction(InputAction* action) {
    std::erase(S().actions, action);
}

void InputSystem::ActionDestroyed(InputAction* action) {
    UnregisterAction(action);
    // The copy keeps the loop and the operation valid if cancelling removes it from the list.
    const auto operations = S().rebindings;
    for (const auto& op : operations) {
        if (op->action() == action) {
            op->ActionDestroyed();
            op->Cancel();
        }
    }
}

// The list shares ownership, so a registered operation stays alive without its caller holding on
// to it.
void InputSystem::RegisterRebinding(std::shared_ptr<RebindingOperation> operation) {
    S().rebindings.push_back(std::move(operation));
}

void InputSystem::UnregisterRebinding(RebindingOperation* operation) {
    std::erase_if(S().rebindings, [operation](const auto& op) { return op.get() == operation; });
}

// Returns the system to an empty start without sending Removed notifications. The registered
// actions, the owned devices and the id and token counters are kept, so old ids and tokens do not
// match new devices or listeners.
void InputSystem::Reset() {
    State& s = S();
    // Keep removed devices' objects alive for whoever still points at them.
    for (InputDevice* d : s.devices) d->added_ = false;
    s.devices.clear();
    s.queue.clear();
    // The list is emptied before the operations are disposed, and the copy keeps them alive
    // meanwhile; an unregister call made from Dispose then finds nothing to erase.
    const auto operations = s.rebindings;
    s.rebindings.clear();
    for (const auto& op : operations) op->Dispose();
    s.pointerEvents.clear();
    s.pendingText.clear();
    s.text.clear();
    s.textInputUsers = 0;
    s.textInputHandler = nullptr;
    s.deviceListeners.clear();
    s.eventListeners.clear();
    s.settings = InputSettings{};
    s.updateCount = 0;
    s.timeSource = nullptr;
}

}  // namespace eng
