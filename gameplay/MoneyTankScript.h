#pragma once
// A money tank towed behind a boat: every physics step it eases towards a point behind its target, its gold
// turns with the target, and a two-point tow line runs from the tank to the boat.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/LineRenderer.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

class MoneyTankScript : public eng::Behaviour {
    ENG_COMPONENT(MoneyTankScript)
public:
    MoneyTankScript() = default;
    MoneyTankScript(const MoneyTankScript& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::Transform> target;  // the towing boat
    float smoothness = 5.0f;          // per second: the share of the way to the tow point covered
    eng::Vector3 offset;              // the tow point, in the target's local space
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<eng::LineRenderer> lineRenderer;
    eng::Vector3 lineOffset;  // added to both line ends (world)
    eng::Ref<eng::GameObject> lineAnchorBoat;
    eng::Ref<eng::GameObject> lineAnchorMTank;
    eng::Ref<eng::GameObject> gold;

    void Awake() override;
    void FixedUpdate() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
