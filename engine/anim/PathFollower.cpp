/*
 * Moves an object along one spline by distance: Update() advances distanceTravelled, Normalised()
 * clamps or wraps it, and Snap() writes the pose that PoseAt() works out. The spline is looked up
 * again on each call, so path and index may change between frames. Distances are in world units
 * and become a fraction of the length for the spline to evaluate.
 */
#include "engine/anim/PathFollower.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace eng {

const Spline* PathFollower::UsableSpline() const {
    const SplineContainer* container = path.get();
    if (!container || splineIndex < 0 || splineIndex >= static_cast<int>(container->splines.size()))
        return nullptr;
    const Spline* spline = container->splines[static_cast<std::size_t>(splineIndex)].get();
    if (!spline || spline->curveCount() == 0) return nullptr;
    return spline;
}

float PathFollower::length() const {
    const Spline* spline = UsableSpline();
    if (!spline) return 0.0f;
    return spline->GetLength() * std::fabs(path->transform()->lossyScale().x);
}

bool PathFollower::reachedEnd() const {
    const Spline* spline = UsableSpline();
    if (!spline || spline->closed() || endOfPath != EndOfPath::Stop) return false;
    const float total = length();
    // The exact comparison works because Normalised() clamps to this same total; running
    // backwards, the end is distance 0.
    return speed >= 0.0f ? distanceTravelled >= total : distanceTravelled <= 0.0f;
}

float PathFollower::Normalised(float distance, float total) const {
    if (!std::isfinite(distance) || total <= 0.0f) return 0.0f;
    const bool loops = endOfPath == EndOfPath::Loop || (UsableSpline() && UsableSpline()->closed());
    if (!loops) return std::clamp(distance, 0.0f, total);
    // On a loop of length 10, 12 becomes 2, -3 becomes 7 and exactly 10 becomes 0.
    float d = std::fmod(distance, total);
    if (d < 0.0f) d += total;
    return d;
}

bool PathFollower::PoseAt(float distance, Vector3& position, Quaternion& rotation) const {
    const Spline* spline = UsableSpline();
    const float total = length();
    if (!spline || total <= 0.0f) return false;
    const float d = Normalised(distance, total);
    const Transform* space = path->transform();
    const float t = d / total;
    position = space->TransformPoint(spline->EvaluatePosition(t));
    // The tangent from a short chord around the point (one-sided at the ends of an open spline).
    const float step = std::min(0.01f, 0.5f / std::max(total, 1.0f));
    // The step is 1% of the length up to 50 units and half a unit beyond that: 0.2 units each way
    // on a path of 20.
    float a = t - step, b = t + step;
    if (!spline->closed()) {
        a = std::max(a, 0.0f);
        b = std::min(b, 1.0f);
    }
    const auto at = [&](float u) {
        // A closed spline wraps u across its joint, so -0.01 reads 0.99; EvaluatePosition() would
        // clamp it to 0 and cut the chord short.
        if (spline->closed()) u -= std::floor(u);
        return space->TransformPoint(spline->EvaluatePosition(u));
    };
    Vector3 forward = at(b) - at(a);
    // Only the heading is taken from the path, so a slope does not pitch the object.
    forward.y = 0.0f;
    if (forward.sqrMagnitude() < 1e-12f) forward = transform()->forward();
    rotation = Quaternion::LookRotation(forward.normalized(), Vector3::up()) *
               Quaternion::Euler(0.0f, yawOffsetDegrees, 0.0f);
    return true;
}

void PathFollower::Snap() {
    Vector3 position;
    Quaternion rotation;
    if (!PoseAt(distanceTravelled, position, rotation)) return;
    if (orient)
        transform()->SetPositionAndRotation(position, rotation);
    else
        transform()->SetPosition(position);
}

void PathFollower::Update() {
    const float total = length();
    // Leaving before Normalised(), which gives 0 for such a path, keeps the distance until a
    // usable spline is back.
    if (total <= 0.0f) return;
    distanceTravelled = Normalised(distanceTravelled + speed * Time::deltaTime(), total);
    Snap();
}

void PathFollower::Fields(FieldVisitor& v) {
    v.Field("path", path);
    v.Field("splineIndex", splineIndex);
    v.Field("speed", speed);
    v.Field("endOfPath", endOfPath);
    v.Field("orient", orient);
    v.Field("yawOffsetDegrees", yawOffsetDegrees);
    v.Field("distanceTravelled", distanceTravelled);
}

}  // namespace eng
