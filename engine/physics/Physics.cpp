/*
 * Forwards the public physics calls to the single World instance and hooks that world into the
 * player loop. Settings and queries pass straight through; this layer adds the layer range checks,
 * the batch loop and the choice of object reported for a hit or contact. Install registers two
 * callbacks, so that Step moves the bodies and queues contact events in one phase and Dispatch
 * delivers them in the next. Simulate runs the same pair by hand. The two tokens record whether
 * the hooks exist.
 */
#include "engine/physics/Physics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <fmt/format.h>

namespace eng {

namespace {

physics_detail::World& W() {
    return physics_detail::World::Get();
}

// Zero means that no hooks are registered; Uninstall tests only this token and clears both
// together.
int gStepToken = 0;
int gDispatchToken = 0;

// The world shifts 1u by the layer number and indexes an array with it, so 32 or -1 must be
// stopped here.
bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

}  // namespace

Rigidbody* RaycastHit::rigidbody() const {
    return collider ? collider->attachedRigidbody() : nullptr;
}

// A hit on a collider below a rigid body yields the body's transform; the collider's own is used
// only without a body.
Transform* RaycastHit::transform() const {
    if (Rigidbody* rb = rigidbody()) return rb->transform();
    return collider ? collider->transform() : nullptr;
}

GameObject* Collision::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

Transform* Collision::transform() const {
    GameObject* go = gameObject();
    return go ? go->transform() : nullptr;
}

Vector3 Physics::gravity() {
    return W().gravity;
}

void Physics::SetGravity(const Vector3& gravity) {
    W().gravity = gravity;
}

bool Physics::queriesHitTriggers() {
    return W().queriesHitTriggers;
}

void Physics::SetQueriesHitTriggers(bool value) {
    W().queriesHitTriggers = value;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction query) {
    return W().Raycast(origin, direction, maxDistance, layerMask, query, nullptr);
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int layerMask, QueryTriggerInteraction query) {
    return W().Raycast(origin, direction, maxDistance, layerMask, query, &hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction,
                                            float maxDistance, int layerMask, QueryTriggerInteraction query) {
    return W().RaycastAll(origin, direction, maxDistance, layerMask, query);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                              QueryTriggerInteraction query) {
    return W().OverlapSphere(center, radius, layerMask, query);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error(fmt::format("IgnoreLayerCollision: layers must be 0..31 (got {} and {})", layer1, layer2));
        return;
    }
    // The matrix stores "collides" bits, hence the negation here and in the getter.
    W().SetLayersCollide(layer1, layer2, !ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error(
            fmt::format("GetIgnoreLayerCollision: layers must be 0..31 (got {} and {})", layer1, layer2));
        // An invalid layer is reported as not ignored.
        return false;
    }
    return !W().LayersCollide(layer1, layer2);
}

// Step returns early for a step that is not positive and finite, yet Dispatch still delivers
// events queued before.
void Physics::Simulate(float step) {
    W().Step(step);
    W().Dispatch();
}

void Physics::SyncTransforms() {
    W().Sync();
}

void Physics::Install() {
    // Re-registering (after PlayerLoop::ResetForTests forgot every callback) must not leave two hooks.
    Uninstall();
    gStepToken = PlayerLoop::AddCallback(LoopPhase::PhysicsStep, [] { W().Step(Time::fixedDeltaTime()); });
    gDispatchToken = PlayerLoop::AddCallback(LoopPhase::AfterPhysicsStep, [] { W().Dispatch(); });
}

void Physics::Uninstall() {
    if (gStepToken == 0) return;
    PlayerLoop::RemoveCallback(gStepToken);
    PlayerLoop::RemoveCallback(gDispatchToken);
    gStepToken = gDispatchToken = 0;
}

// Colliders and bodies stay registered, so pairs still touching at the next step are reported as
// entering again.
void Physics::ResetForTests() {
    W().ResetSettings();
    W().ClearPairs();
}

void Physics::RaycastBatch(const std::vector<RaycastCommand>& commands, std::vector<RaycastHit>& hits,
                           QueryTriggerInteraction query) {
    // Resetting the whole vector first clears old results, so a ray that misses leaves a hit with
    // a null collider at its index.
    hits.assign(commands.size(), RaycastHit{});
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const RaycastCommand& c = commands[i];
        RaycastHit hit;
        if (Raycast(c.from, c.direction, hit, c.distance, c.layerMask, query)) hits[i] = hit;
    }
}

}  // namespace eng
