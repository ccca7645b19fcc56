#pragma once
// Physics: the world's settings, queries and stepping. One world holds every active collider and rigid body
// of the loaded scenes. Install() hooks the step into the player loop (one step per fixed step, callbacks in
// the phase after it); tests step by hand with Simulate().
//
// Contacts: after each step the touching pairs are compared with the previous step's. Triggers get
// OnTriggerEnter (new pair), OnTriggerStay (pair that was already there) and OnTriggerExit (pair that
// separated), in that order, then solid pairs get OnCollisionEnter / OnCollisionStay / OnCollisionExit. Each
// callback goes to every behaviour on the collider's object and on its rigid body's object (enabled or not),
// with the other collider as argument. A pair needs a rigid body on at least one side (for solid pairs a
// non-kinematic one), triggers meet triggers, the layer matrix filters pairs, and a pair whose collider was
// disabled, deactivated or destroyed is dropped without an exit callback — also while the callbacks of a
// step are running.

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

#include <vector>

namespace eng {

class Collider;
class Rigidbody;
class Transform;

enum class QueryTriggerInteraction {
    UseGlobal,  // Physics::queriesHitTriggers() decides
    Ignore,
    Collide,
};

struct RaycastHit {
    Vector3 point;          // world space
    Vector3 normal;         // world space, unit length, facing the ray
    float distance = 0.0f;  // from the ray origin
    // The triangle hit on a MeshCollider (its index in the index list / 3); -1 for other shapes.
    int triangleIndex = -1;
    // Valid until the next physics step.
    Collider* collider = nullptr;
    Rigidbody* rigidbody() const;
    Transform* transform() const;
};

class Physics {
public:
    static constexpr int kDefaultRaycastLayers = ~(1 << 2);  // every layer but "Ignore Raycast" (2)
    static constexpr int kIgnoreRaycastLayer = 1 << 2;
    static constexpr int kAllLayers = ~0;

    // Default (0, -9.81, 0), m/s².
    static Vector3 gravity();
    static void SetGravity(const Vector3& gravity);
    // Whether queries with QueryTriggerInteraction::UseGlobal report triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // Queries see the world as the last step left it, brought up to date at the first query of each frame and
    // whenever colliders or bodies were added or removed; after moving things within a frame,
    // SyncTransforms() makes the next query see them at once.
    //
    // The nearest collider along the ray within maxDistance (direction need not be unit length; a zero
    // direction, a negative or NaN distance never hit). Colliders whose shape contains the origin are not
    // reported, and mesh colliders only from their front side.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Mathf::Infinity, int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Mathf::Infinity,
                        int layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal) {
        return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, query);
    }
    // Every collider along the ray (one hit each, the nearest), sorted by distance.
    static std::vector<RaycastHit> RaycastAll(
        const Vector3& origin, const Vector3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // One downward-or-any ray of a batch: origin, direction, length and layers; the batch answers at most one
    // hit per ray.
    struct RaycastCommand {
        Vector3 from;
        Vector3 direction;
        float distance = Mathf::Infinity;
        int layerMask = kDefaultRaycastLayers;
    };
    // Runs every ray of the batch and writes hits[i] for commands[i] (a hit without collider when nothing
    // was hit). The caller waits for the whole batch; the results are in command order.
    static void RaycastBatch(const std::vector<RaycastCommand>& commands, std::vector<RaycastHit>& hits,
                             QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);
    // Every collider touching or inside the sphere, in a stable order. Pointers valid until the next step.
    static std::vector<Collider*> OverlapSphere(
        const Vector3& center, float radius, int layerMask = kAllLayers,
        QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal);

    // The 32×32 layer collision matrix (symmetric; everything collides by default). Applies to contacts and
    // triggers, not to queries (which use layer masks). Layers outside 0..31 are a logged error.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    // One physics step of `step` seconds followed by its contact callbacks (tests, tools).
    static void Simulate(float step);
    // Brings the world up to date with transforms and component settings now.
    static void SyncTransforms();

    // Hooks the world into the player loop: a step of Time::fixedDeltaTime() in LoopPhase::PhysicsStep and
    // the contact callbacks in LoopPhase::AfterPhysicsStep. Calling it again replaces the earlier hooks.
    static void Install();
    static void Uninstall();

    // Default settings again (gravity, trigger queries, layer matrix), pending callbacks and pair memory
    // dropped. For tests.
    static void ResetForTests();
};

}  // namespace eng
