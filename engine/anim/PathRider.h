#pragma once
// Carries its object along a bezier path (PathCreator) at a steady speed: every frame the distance travelled
// grows by speed × frame time (scaled) and the object takes the path's point, and optionally its rotation,
// at that distance. Disabling it stops the object where it is; enabling it again goes on from there.

#include "engine/anim/PathCreator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace eng {

class PathRider : public Behaviour {
    ENG_COMPONENT(PathRider)
public:
    PathRider() = default;
    PathRider(const PathRider& other) = default;

    // The path to follow; without one the rider does nothing.
    Ref<PathCreator> pathCreator;
    // World units per second along the path (negative runs it backwards).
    float speed = 5.0f;
    // How far along the path the object is, in world units.
    float distanceTravelled = 0.0f;
    // The object also turns to face along the path.
    bool followRotation = true;

    void Update() override;
    void Fields(FieldVisitor& visitor) override;
    // Places the object at distanceTravelled without moving on.
    void Place();
};

}  // namespace eng
