// Raycasts and sphere overlaps against the physics world.

#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng::physics_detail {

namespace {

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}

// Shifts the layer's bit down to bit 0. With the default ray mask ~(1 << 2), a collider on layer 2
// finds a 0 there and is rejected, while layer 3 finds a 1.
bool InMask(const ColliderEntry& e, int layerMask) {
    return (static_cast<uint32_t>(layerMask) >> (e.layer & 31) & 1u) != 0;
}

// The fraction is relative to the clipped ray length that CastRay returns, not to the caller's
// maxDistance.
struct RayHitRecord {
    ColliderEntry* entry = nullptr;
    float fraction = 1.0f;
    Vector3 normal;
    int triangle = -1;
};

// The layer and trigger filters of one query, shared by its Bullet callback.
struct QueryFilter {
    World* world = nullptr;
    int layerMask = 0;
    QueryTriggerInteraction query = QueryTriggerInteraction::UseGlobal;

    bool Accept(const ColliderEntry* e) const {
        return e && e->live && InMask(*e, layerMask) && world->ReportsTrigger(*e, query);
    }
    // Broadphase test: colliders that pass the filters, and live compound bodies (their children are
    // filtered one by one when they are hit).
    bool Wants(const btBroadphaseProxy* proxy) const {
        // The user index tells which entry type the user pointer holds, so it must be checked
        // before the cast. Objects of neither kind are left out.
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj->getUserIndex() == kKindCollider)
            return Accept(static_cast<ColliderEntry*>(obj->getUserPointer()));
        if (obj->getUserIndex() == kKindBody) return static_cast<BodyEntry*>(obj->getUserPointer())->live;
        return false;
    }
};

// Collects hits that pass the layer and trigger filters, resolving compound children to their colliders.
struct RayCollector : btCollisionWorld::RayResultCallback {
    QueryFilter filter;
    bool collectAll = false;
    std::vector<RayHitRecord> hits;  // nearest per collider when collecting all, else just the nearest

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Wants(proxy); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* obj = r.m_collisionObject;
        ColliderEntry* e = nullptr;
        int triangle = -1;
        // For a compound shape Bullet passes the child index in m_triangleIndex. It selects the
        // collider here and is not reported as a triangle.
        if (obj->getUserIndex() == kKindBody) {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            e = filter.world->Identify(obj, nullptr, child);
        } else {
            e = filter.world->Identify(obj, nullptr, -1);
            if (e && e->isMesh && r.m_localShapeInfo) triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        // Returning the unchanged fraction lets the ray carry on past a rejected collider, so a
        // filtered child cannot hide an accepted one behind it.
        if (!filter.Accept(e)) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : obj->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.length2() > 0) n.normalize();
        RayHitRecord rec{e, r.m_hitFraction, FromBt(n), triangle};
        if (collectAll) {
            auto it =
                std::find_if(hits.begin(), hits.end(), [&](const RayHitRecord& h) { return h.entry == e; });
            if (it == hits.end()) {
                hits.push_back(rec);
            } else if (rec.fraction < it->fraction) {
                *it = rec;
            }
            m_collisionObject = obj;
            return m_closestHitFraction;  // stays 1: keep looking past this hit
        }
        if (hits.empty() || rec.fraction < hits[0].fraction) {
            // Lowering m_closestHitFraction makes Bullet skip whatever lies farther away, so hits
            // holds at most one record in this mode.
            hits.assign(1, rec);
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = obj;
        }
        return m_closestHitFraction;
    }
};

// Where a ray of up to maxDistance leaves the box around everything in the world; false when it misses it.
// Casting only that far keeps the hit fraction precise for "infinite" rays.
bool ClipToWorld(btDiscreteDynamicsWorld& world, const Vector3& origin, const Vector3& dir, float maxDistance,
                 float& length) {
    // Slab test: each axis narrows the interval [t0, t1] in which the ray is inside the box. With
    // x from -5 to 5, an origin at x = -10 and direction +x, the padded planes are met at 4.99 and
    // 15.01, so length becomes 15.01. The entry distance is only used to detect a miss, as the
    // cast still starts at the origin.
    btVector3 lo, hi;
    world.getBroadphase()->getBroadphaseAabb(lo, hi);
    float t0 = 0.0f, t1 = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = dir[axis];
        const float mn = lo[axis] - 0.01f, mx = hi[axis] + 0.01f;
        // A ray parallel to this pair of planes would divide by almost zero. It is either between
        // them all the way or misses the box.
        if (std::fabs(d) < 1e-12f) {
            if (o < mn || o > mx) return false;
            continue;
        }
        float a = (mn - o) / d, b = (mx - o) / d;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    length = t1;
    return length > 0.0f;
}

// True means that the ray was cast, not that it hit anything; callers look at cb.hits for that.
// dirOut and lengthOut are written only on success, and MakeHit needs both to turn a fraction into
// a distance.
bool CastRay(World& w, const Vector3& origin, const Vector3& direction, float maxDistance, RayCollector& cb,
             Vector3& dirOut, float& lengthOut) {
    // The negated comparison also turns away NaN, which fails every ordered comparison.
    if (!(maxDistance > 0.0f) || std::isnan(maxDistance)) return false;
    const float mag = direction.magnitude();
    if (!(mag > 1e-12f) || !std::isfinite(mag)) return false;
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) return false;
    const Vector3 dir = direction / mag;
    // Syncing has to come before the object count and the world box are read, because it can add,
    // move or remove objects.
    w.SyncForQuery();
    if (w.bullet()->getNumCollisionObjects() == 0) return false;
    float length = 0.0f;
    if (!ClipToWorld(*w.bullet(), origin, dir, std::min(maxDistance, std::numeric_limits<float>::max()),
                     length)) {
        return false;
    }
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    w.bullet()->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    dirOut = dir;
    lengthOut = length;
    return true;
}

// With a length of 15.01 and a fraction of 0.5, the hit lies 7.505 units from the origin along the
// unit direction.
RaycastHit MakeHit(const RayHitRecord& rec, const Vector3& origin, const Vector3& dir, float length) {
    RaycastHit hit;
    hit.distance = rec.fraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = rec.normal;
    hit.triangleIndex = rec.triangle;
    hit.collider = rec.entry->collider;
    return hit;
}

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* probe = nullptr;
    std::vector<ColliderEntry*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.Wants(proxy); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0.0f) return 0;
        // Bullet may pass the probe as either side of the pair. The other side's wrapper and its
        // index must be taken together, or Identify would look up the wrong child.
        const bool probeIs0 = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeIs0 ? w1 : w0;
        ColliderEntry* e = filter.world->Identify(other->getCollisionObject(), other->getCollisionShape(),
                                                  probeIs0 ? i1 : i0);
        // One collider can produce several contact points but is listed once.
        if (filter.Accept(e) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

}  // namespace

bool World::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                    QueryTriggerInteraction query, RaycastHit* hit) {
    RayCollector cb;
    cb.filter = {this, layerMask, query};
    Vector3 dir;
    float length = 0.0f;
    // On a miss the caller's hit is left as it was.
    if (!CastRay(*this, origin, direction, maxDistance, cb, dir, length) || cb.hits.empty()) return false;
    if (hit) *hit = MakeHit(cb.hits[0], origin, dir, length);
    return true;
}

std::vector<RaycastHit> World::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                          int layerMask, QueryTriggerInteraction query) {
    RayCollector cb;
    cb.filter = {this, layerMask, query};
    cb.collectAll = true;
    Vector3 dir;
    float length = 0.0f;
    std::vector<RaycastHit> hits;
    if (!CastRay(*this, origin, direction, maxDistance, cb, dir, length)) return hits;
    // Bullet reports hits in no useful order. Equal fractions fall back to the instance id, so
    // that ties come out the same way each time.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.entry->id < b.entry->id;
    });
    for (const auto& rec : cb.hits) hits.push_back(MakeHit(rec, origin, dir, length));
    return hits;
}

std::vector<Collider*> World::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                            QueryTriggerInteraction query) {
    std::vector<Collider*> result;
    // A radius of zero is accepted and raised to a tiny sphere below; negative, NaN and infinite
    // input gives an empty result.
    if (!(radius >= 0.0f) || !std::isfinite(radius) || !std::isfinite(center.x) || !std::isfinite(center.y) ||
        !std::isfinite(center.z)) {
        return result;
    }
    SyncForQuery();
    btSphereShape sphere(std::max(radius, 1e-5f));
    // The probe lives on the stack and is never added to the world; contactTest only needs its
    // shape and transform.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector cb;
    cb.filter = {this, layerMask, query};
    cb.probe = &probe;
    bullet()->contactTest(&probe, cb);
    // Sorting by id removes the dependence on the order in which the broadphase visits objects.
    std::sort(cb.found.begin(), cb.found.end(),
              [](const ColliderEntry* a, const ColliderEntry* b) { return a->id < b->id; });
    for (ColliderEntry* e : cb.found) result.push_back(e->collider);
    return result;
}

}  // namespace eng::physics_detail
