#pragma once
// Decides whether a physical gamepad is the input: one counts once it has sent input, and stops counting
// when a physical pad is removed. From that comes the touch-controls flag the whole game reads. A persistent
// singleton that also carries the virtual gamepad of the on-screen controls.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/InputEvent.h"
#include "engine/input/InputSystem.h"

namespace Quillmarch::Input {

class QMInputManager : public eng::Behaviour {
    ENG_COMPONENT(QMInputManager)

public:
    // Raised with true when a physical gamepad becomes the input, with false when one is removed.
    eng::Event<bool> OnGamepadStatusChanged;
    bool _isGamepadConnected = false;

    QMInputManager() = default;
    // A copy starts unsubscribed with no listeners of its own.
    QMInputManager(const QMInputManager& other)
        : Behaviour(other), _isGamepadConnected(other._isGamepadConnected) {}

    // The live manager, or null.
    static QMInputManager* Instance() { return instance.get(); }

    bool IsPhysicalGamepadConnected() const { return _isGamepadConnected; }
    // The game is built for touch platforms; this holds with or without a scene coordinator.
    bool IsMobilePlatform() const { return true; }
    // True while the on-screen controls are the input; false while a physical gamepad is in use.
    bool HasMobileTouchControlsActive() const { return IsMobilePlatform() && !_isGamepadConnected; }
    // The device is the virtual gamepad of the live VirtualInputGamepad.
    static bool IsVirtualPad(const eng::InputDevice* device);

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    void OnDeviceChange(eng::InputDevice& device, eng::InputDeviceChange change);
    void OnEvent(const eng::InputEvent& event, eng::InputDevice& device);

    static eng::Ref<QMInputManager> instance;
    int deviceChangeToken_ = 0;
    int eventToken_ = 0;
};

}  // namespace Quillmarch::Input
