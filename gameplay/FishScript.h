#pragma once
// A fish that swims along a bezier path at a steady speed. It moves in short straight segments that it
// plans ahead: every 0.25 units while it is seen, every 2 units while no camera sees it.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace eng {
class PathCreator;
class Renderer;
}  // namespace eng

class FishScript : public eng::Behaviour {
    ENG_COMPONENT(FishScript)
public:
    // Segment lengths (units along the path) while seen and while unseen.
    static constexpr float kSeenSegment = 0.25f;
    static constexpr float kUnseenSegment = 2.0f;
    // Units along the path per ID, per second of the first frame, that spread the fish of one path apart.
    static constexpr float kSpreadPerId = 1000.0f;

    FishScript() = default;
    FishScript(const FishScript& other) = default;

    // ---- fields, in declared order ----
    eng::Ref<eng::PathCreator> pathCreator;
    float speed = 1.0f;  // units per second
    float distanceTravelled = 0.0f;
    int ID = 0;  // set by the fish manager
    float _distancePerUpdate = kSeenSegment;
    eng::Vector3 _prevPos;
    eng::Quaternion _prevRot;
    eng::Vector3 _nextPos;
    eng::Quaternion _nextRot;
    float _prevDistance = 0.0f;
    eng::Ref<eng::Renderer> _renderer;  // the first renderer in its children, found at start
    bool done = false;                  // the first frame has been handled

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    // Ends the current segment here and plans the next one, `length` units on.
    void PlanSegment(float length);
};
