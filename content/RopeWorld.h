#pragma once
// Ropes, a grassy islet and its reeds in the default world: rope railings between the posts of every
// delivery dock's piers and a mooring line from each dock buoy to its pier (hanging cables), a floating buoy
// line off the harbour's west side (a spline), a towed tank's line once the boat tows one, and an islet east
// of the harbour berth drawn as stacked grass shells with reeds scattered on it by the mesh instancer.
// Nothing here has a collider in the boat's way: the islet's ground collider only serves the reeds' rays and
// goes off after the first frame.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

#include <string>
#include <vector>

namespace eng {
class Collider;
class GameObject;
class Scene;
class Transform;
}  // namespace eng

namespace content {

// Switches a collider off at the end of the first frame, once the instancers that place props on it have
// cast their rays: the islet's ground is there for the reeds, never for the boat.
class PlacementOnlyCollider : public eng::Behaviour {
    ENG_COMPONENT(PlacementOnlyCollider)
public:
    eng::Ref<eng::Collider> ground;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;
};

struct RopeWorld {
    std::vector<eng::GameObject*> cables;  // hanging cables (railings, moorings, tow line)
    eng::GameObject* buoyLine = nullptr;   // the spline rope with its floats
    eng::GameObject* islet = nullptr;      // the shell-drawn islet
    eng::GameObject* reeds = nullptr;      // the instancer on it
};

// Adds them to a scene being built (after the harbour, whose dock layout they follow).
RopeWorld BuildRopes(eng::Scene& scene);

// A hanging cable from `from` to `to` (both followed every frame, for moving ends), under `parent`.
eng::GameObject* AddCable(eng::Transform* parent, const std::string& name, eng::Transform* from,
                          eng::Transform* to, float sag, bool followEveryFrame);

// The line a towed tank hangs on: a rope cable from the tower's "TowPoint" child (or a point at its stern) to
// the tank's "TowEye" child (or the tank itself), following both every frame. It takes over from the tank's
// straight line renderer, which it switches off. Returns the cable's object (null without tower or tank).
eng::GameObject* AttachTowLine(eng::GameObject* tower, eng::GameObject* tank);

}  // namespace content
