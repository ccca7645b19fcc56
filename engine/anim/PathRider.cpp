/*
 * Advances a distance by speed each frame and places the object at that distance on its path. The
 * distance is not wrapped here: it runs on, even without a path, and PathCreator wraps it at
 * lookup.
 */
#include "engine/anim/PathRider.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace eng {

void PathRider::Update() {
    distanceTravelled += speed * Time::deltaTime();
    Place();
}

void PathRider::Place() {
    const PathCreator* path = pathCreator.get();
    if (!path || path->length() <= 0.0f) return;
    transform()->SetPosition(path->GetPointAtDistance(distanceTravelled));
    if (followRotation) transform()->SetRotation(path->GetRotationAtDistance(distanceTravelled));
}

void PathRider::Fields(FieldVisitor& v) {
    v.Field("pathCreator", pathCreator);
    v.Field("speed", speed);
    v.Field("distanceTravelled", distanceTravelled);
    v.Field("followRotation", followRotation);
}

}  // namespace eng
