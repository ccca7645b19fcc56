/*
 * Moves a fish by blending between two planned poses instead of asking the path every frame.
 * Update advances distanceTravelled, calls PlanSegment when the current stretch is used up, and
 * places the fish by the share of the stretch it has covered.
 */
#include "gameplay/FishScript.h"

#include "engine/anim/PathCreator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"

void FishScript::Start() {
    _renderer = gameObject()->GetComponentInChildren<eng::Renderer>();
}

// Needs a path, which Update checks first. The segment starts from the fish's present pose, not
// from the path, so replanning midway causes no jump.
void FishScript::PlanSegment(float length) {
    const eng::PathCreator* path = pathCreator.get();
    _distancePerUpdate = length;
    _prevDistance = distanceTravelled;
    _prevPos = transform()->position();
    _prevRot = transform()->rotation();
    _nextPos = path->GetPointAtDistance(distanceTravelled + length);
    _nextRot = path->GetRotationAtDistance(distanceTravelled + length);
}

void FishScript::Update() {
    if (!pathCreator.get()) return;
    const float dt = eng::Time::deltaTime();
    // 1. Swim on.
    distanceTravelled += speed * dt;

    // 2. The first frame spreads the fish along the path and plans the first segment.
    if (!done) {
        // With a first frame of 0.02 s, ID 3 starts 0.02 * 3 * 1000 = 60 units further on.
        distanceTravelled += dt * (static_cast<float>(ID) * kSpreadPerId);
        PlanSegment(kSeenSegment);
        done = true;
    }

    // 3.-4. A new segment once this one is swum, short while seen and long while not.
    const eng::Renderer* renderer = _renderer.get();
    // The length is chosen anew each frame: a fish 0.8 units into a long segment replans as soon
    // as it is seen. Without a renderer it counts as unseen.
    const float length = renderer && renderer->isVisible() ? kSeenSegment : kUnseenSegment;
    if (distanceTravelled - _prevDistance >= length) PlanSegment(length);

    // 5. Along the segment.
    const float t = _distancePerUpdate != 0.0f
                        ? eng::Mathf::Clamp01((distanceTravelled - _prevDistance) / _distancePerUpdate)
                        : 0.0f;
    transform()->SetPositionAndRotation(eng::Vector3::Lerp(_prevPos, _nextPos, t),
                                        eng::Quaternion::Slerp(_prevRot, _nextRot, t));
}

void FishScript::Fields(eng::FieldVisitor& v) {
    v.Field("pathCreator", pathCreator);
    v.Field("speed", speed);
    v.Field("distanceTravelled", distanceTravelled);
    v.Field("ID", ID);
    v.Field("_distancePerUpdate", _distancePerUpdate);
    v.Field("_prevPos", _prevPos);
    v.Field("_prevRot", _prevRot);
    v.Field("_nextPos", _nextPos);
    v.Field("_nextRot", _nextRot);
    v.Field("_prevDistance", _prevDistance);
    v.Field("_renderer", _renderer);
    v.Field("done", done);
}
