#pragma once
// The trigger volume that ends the demo: the boat entering it logs "NEXT AREA" and, when `canEnd` is set,
// loads the "EndScreen" scene. EnterCooldown shows `buttonText` for 2 s.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace eng {
class GameObject;
}
class BoatScript;

class tempCollider : public eng::Behaviour {
    ENG_COMPONENT(tempCollider)

public:
    eng::Ref<eng::GameObject> buttonText;
    bool canEnd = false;
    eng::Ref<eng::GameObject> boat;
    eng::Ref<BoatScript> boatScript;

    void EnterCooldown();

    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    eng::Routine Cooldown();
};
