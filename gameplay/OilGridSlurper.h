#pragma once
// One collector of the boat: a rectangle on the component's local X/Z plane, centred on its origin, whose
// cells the oil grid manager cleans every physics step. It registers with the manager while enabled.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <array>

class OilGridSlurper : public eng::Behaviour {
    ENG_COMPONENT(OilGridSlurper)
public:
    OilGridSlurper() = default;
    OilGridSlurper(const OilGridSlurper& other) = default;

    // Extent along local X (x) and local Z (y), local units.
    eng::Vector2 size{1.0f, 1.0f};

    // The four world corners: local (-x/2, 0, -y/2), (+x/2, 0, -y/2), (+x/2, 0, +y/2), (-x/2, 0, +y/2), in
    // this order, through the component's full transform.
    std::array<eng::Vector3, 4> GetRectanglePoints() const;

    // Moves this collector to the end of the manager's list (once); a collector enabled while no manager
    // exists stays unregistered until it is enabled again.
    void OnEnable() override;
    // Leaves the manager's list.
    void OnDisable() override;
    void Fields(eng::FieldVisitor& visitor) override;
};
