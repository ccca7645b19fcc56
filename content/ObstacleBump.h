#pragma once
// The default world's binding of a floating obstacle's collider time-out: when the boat (the object tagged
// "Player", or a collider on its rigid body) runs into the obstacle, the obstacle's colliderTimeOut is called
// by name, so the boat gets through instead of being held up.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace eng {
class Collision;
}

namespace content {

class ObstacleBump : public eng::Behaviour {
    ENG_COMPONENT(ObstacleBump)
public:
    ObstacleBump() = default;
    ObstacleBump(const ObstacleBump& other) = default;

    void OnCollisionEnter(eng::Collision& collision) override;
    void Fields(eng::FieldVisitor& visitor) override;
};

}  // namespace content
