#pragma once
// An older, simpler tracker of connected gamepads (the virtual one included): connected while the input
// system knows a gamepad. A persistent singleton; nothing in the game reads it.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/input/InputSystem.h"

namespace Quillmarch::Input {

class XXInputManager : public eng::Behaviour {
    ENG_COMPONENT(XXInputManager)

public:
    eng::Event<bool> OnGamepadStatusChanged;
    bool _isGamepadConnected = false;

    XXInputManager() = default;
    XXInputManager(const XXInputManager& other)
        : Behaviour(other), _isGamepadConnected(other._isGamepadConnected) {}

    static XXInputManager* Instance() { return instance.get(); }
    bool IsGamepadConnected() const { return _isGamepadConnected; }

    void Awake() override;
    void OnDestroy() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    void SetStatus(bool connected);

    static eng::Ref<XXInputManager> instance;
    int deviceChangeToken_ = 0;
};

}  // namespace Quillmarch::Input
