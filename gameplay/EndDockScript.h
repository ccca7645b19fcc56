#pragma once
// The end dock in the last area: while the boat lies in its trigger volume the use prompt shows, and the
// Upgrade action starts the credits (once per scene).

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

class BoatScript;
class EndBoss;

class EndDockScript : public eng::Behaviour {
    ENG_COMPONENT(EndDockScript)
public:
    EndDockScript() = default;
    EndDockScript(const EndDockScript& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<EndBoss> endBoss;
    // The Upgrade action is held (from its press and release edges).
    bool ePressed = false;
    eng::Ref<eng::GameObject> useKeyKeyboard;
    eng::Ref<eng::GameObject> useKeyController;
    eng::Ref<eng::GameObject> exitIcon;
    eng::Ref<BoatScript> boatScript;
    // The dock has been used.
    bool keyPressed = false;

    void Update() override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    void HidePrompts();
};
