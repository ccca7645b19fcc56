#pragma once
// A bezier path on an object: a closed chain of cubic segments through anchor points (local space), with
// control points placed automatically so the path runs smoothly through every anchor. Followers ask for the
// point and rotation at a distance along it; past the end the path starts over.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace eng {

class PathCreator : public Behaviour {
    ENG_COMPONENT(PathCreator)
public:
    // The anchors in the object's local space, in order; the last joins the first. Call Changed() after
    // editing them.
    std::vector<Vector3> anchors;
    // Straight pieces each bezier segment is measured and followed by.
    int samplesPerSegment = 16;

    void Fields(FieldVisitor& visitor) override;
    void Changed() { built_ = false; }

    // Length of the whole loop in world units (0 when it has fewer than two anchors).
    float length() const;
    // The world point `distance` along the path (wrapped into the loop; negative distances count back).
    Vector3 GetPointAtDistance(float distance) const;
    // The world rotation whose forward follows the path at `distance`, up kept near world up.
    Quaternion GetRotationAtDistance(float distance) const;

private:
    void Build() const;
    // Index of the sample piece holding the wrapped distance, and the fraction along it.
    void Locate(float distance, std::size_t& piece, float& t) const;

    mutable bool built_ = false;
    mutable std::vector<Vector3> samples_;   // local space, closed: the last equals the first
    mutable std::vector<float> cumulative_;  // local-space distance at each sample
};

}  // namespace eng
