#pragma once
// PathFollower: moves its own object along one spline of a SplineContainer at a constant speed, in scaled
// game time, while the follower is enabled. Disabling it stops the object where it is; enabling it again goes
// on from there. At the end of an open spline the follower either stops (and reports `reachedEnd()`) or
// starts over; a closed spline always runs round.
//
//   auto* follow = tanker->AddComponent<eng::PathFollower>();
//   follow->path = entryPathObject->GetComponent<eng::SplineContainer>();
//   follow->speed = 4;                        // world units per second
//   follow->endOfPath = eng::PathFollower::EndOfPath::Stop;
//
// Distances are measured along the spline in the container object's space times its scale (uniform scale
// assumed), so a scaled path object gives world distances. The object faces along the path (its forward, +z,
// on the tangent, up kept near world up) unless `orient` is false; `yawOffsetDegrees` turns a model whose
// front is not +z.

#include "engine/anim/Spline.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace eng {

class PathFollower : public Behaviour {
    ENG_COMPONENT(PathFollower)
public:
    enum class EndOfPath { Stop = 0, Loop = 1 };

    // The path: spline `splineIndex` of this container (in its object's space). No path, or an index out
    // of range, leaves the object where it is.
    Ref<SplineContainer> path;
    int splineIndex = 0;
    // World units per second of scaled game time; 0 holds the object on its point, negative runs back.
    float speed = 5.0f;
    EndOfPath endOfPath = EndOfPath::Stop;
    bool orient = true;
    float yawOffsetDegrees = 0.0f;
    // How far along the path the object is, in world units (kept in [0, length] on an open spline that
    // stops, wrapped into the loop otherwise).
    float distanceTravelled = 0.0f;

    // The path's length in world units (0 without a usable spline).
    float length() const;
    // The object has come to the end of an open, stopping path.
    bool reachedEnd() const;
    // World pose at a distance along the path (clamped or wrapped as the follower moves); false without a
    // usable spline.
    bool PoseAt(float distance, Vector3& position, Quaternion& rotation) const;
    // Puts the object on its current point at once (also done every frame while enabled).
    void Snap();

    void Update() override;
    void Fields(FieldVisitor& v) override;

private:
    const Spline* UsableSpline() const;
    float Normalised(float distance, float total) const;
};

}  // namespace eng
