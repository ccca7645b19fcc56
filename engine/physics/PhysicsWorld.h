#pragma once
// The physics world behind Physics, Rigidbody and Collider: the registry of physics components and the
// Bullet objects built for them. Only engine/physics sources use this header; Bullet types appear here only
// as forward declarations.
//
// Layout in Bullet:
//   - every live Rigidbody is a btRigidBody whose shape is a compound of the solid primitive colliders
//     attached to it (child poses relative to the body's Transform);
//   - every other live collider (static colliders, triggers, mesh colliders) is a collision object of its
//     own; one attached to a body follows the body's pose after each step.
// Triggers never take part in the solver's pairs: their overlaps are tested after each step, at the new
// poses. Components register on construction and unregister on destruction; everything else (enabled,
// active, parent, shape settings, scale) is polled in Sync().

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btRigidBody;
class btDiscreteDynamicsWorld;

namespace eng {
class Rigidbody;
}

namespace eng::physics_detail {

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// Bit-exact comparison: a teleport by a tiny amount must still count.
inline bool SameExact(const Vector3& a, const Vector3& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
inline bool SameExact(const Quaternion& a, const Quaternion& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
inline bool SameExact(const Pose& a, const Pose& b) {
    return SameExact(a.position, b.position) && SameExact(a.rotation, b.rotation);
}

// Everything a built shape depends on; a change rebuilds it.
struct ShapeKey {
    ColliderShapeDesc::Kind kind = ColliderShapeDesc::Kind::Box;
    Vector3 center, size, scale;
    float radius = 0.0f, height = 0.0f;
    int direction = 1;
    uint64_t meshVersion = 0;
    bool valid = false;
    bool operator==(const ShapeKey& o) const {
        return kind == o.kind && SameExact(center, o.center) && SameExact(size, o.size) &&
               SameExact(scale, o.scale) && radius == o.radius && height == o.height &&
               direction == o.direction && meshVersion == o.meshVersion && valid == o.valid;
    }
};

struct BodyEntry;
struct MeshData;

// Tags stored in btCollisionObject::getUserIndex() to tell what the user pointer is.
enum ObjectKind : int { kKindNone = 0, kKindCollider = 1, kKindBody = 2 };

// Owns its Bullet shape, collision object and mesh data, and Bullet and the body's child list point back at
// it, so it is never copied. A move hands the Bullet objects over and points those back-references at the new
// entry; the old entry is left owning nothing.
struct ColliderEntry {
    ColliderEntry() = default;
    ColliderEntry(const ColliderEntry&) = delete;
    ColliderEntry& operator=(const ColliderEntry&) = delete;
    ColliderEntry(ColliderEntry&& other) noexcept;
    // Frees what this entry owns (as the destructor does), then takes over `other`'s.
    ColliderEntry& operator=(ColliderEntry&& other) noexcept;

    Collider* collider = nullptr;
    int id = 0;
    bool live = false;
    bool trigger = false;
    int layer = 0;
    bool isMesh = false;
    BodyEntry* body = nullptr;  // the attached body while live

    ShapeKey key;
    btCollisionShape* shape = nullptr;  // scaled, centred at the shape's origin
    float volume = 0.0f;                // of the built shape, for the body's mass distribution
    MeshData* mesh = nullptr;           // triangle data a mesh shape points into
    Vector3 shapeOffset;  // centre in the transform's local space, scaled (world = pose * offset)

    // Own collision object (everything but solid primitives attached to a body).
    btCollisionObject* object = nullptr;
    bool objectInWorld = false;
    Pose objectPose;  // last pose written to the object

    // A solid primitive attached to a body: its child index in the body's compound.
    int childIndex = -1;
    bool meshOnDynamicReported = false;

    ~ColliderEntry();
};

struct BodyEntry {
    Rigidbody* rb = nullptr;
    int id = 0;
    bool live = false;
    bool kinematic = false;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    bool inWorld = false;
    bool builtKinematic = false;
    // The Transform pose after the last write-back or teleport; a different Transform pose is a teleport.
    Pose synced;
    bool hasSynced = false;
    // Compound children in order, with their poses relative to the body.
    struct Child {
        ColliderEntry* entry;
        Pose local;
        btCollisionShape* shape;
    };
    std::vector<Child> children;
    std::vector<Child> nextChildren;  // gathered during Sync
    Vector3 approachVelocity;         // velocity going into the last step (before contacts were solved)
    float builtMass = -1.0f;
    uint32_t builtConstraints = 0xFFFFFFFFu;
    bool massDirty = true;

    BodyEntry() = default;
    // Owns its Bullet body and compound, which point back at it: never copied or moved.
    BodyEntry(const BodyEntry&) = delete;
    BodyEntry& operator=(const BodyEntry&) = delete;
    ~BodyEntry();
};

struct PairKey {
    int a, b;  // collider ids, a < b
    bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
};

enum class EventType { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionStay, CollisionExit };

struct ContactEvent {
    EventType type;
    int idA, idB;
    // Collision data seen from A and from B (collision events only).
    Collision fromA, fromB;
};

class World {
public:
    static World& Get();

    void Add(Collider* c);
    void Remove(Collider* c);
    void Add(Rigidbody* rb);
    void Remove(Rigidbody* rb);

    // Brings Bullet up to date with the components (liveness, shapes, bodies, teleports).
    void Sync();
    // Sync unless nothing can have changed since the last one in this frame (queries call this).
    void SyncForQuery();
    // One step: Sync, velocities, Bullet step, write-back, contact detection; queues the callbacks.
    void Step(float dt);
    // Runs the queued contact callbacks.
    void Dispatch();

    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int layerMask,
                 QueryTriggerInteraction query, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction query);
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction query);

    Vector3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    void SetLayersCollide(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const {
        return (collisionMask_[static_cast<size_t>(a & 31)] >> (b & 31) & 1u) != 0;
    }
    void ResetSettings();
    void ClearPairs();

    ColliderEntry* FindCollider(int id);
    BodyEntry* FindBody(int id);
    // The collider behind a Bullet object and shape (a compound child, a mesh triangle...), or null.
    ColliderEntry* Identify(const btCollisionObject* object, const btCollisionShape* shape,
                            int childIndex) const;
    btDiscreteDynamicsWorld* bullet() const;
    bool ReportsTrigger(const ColliderEntry& e, QueryTriggerInteraction query) const;

    World();
    ~World();

private:
    struct Bullet;
    void SyncCollider(ColliderEntry& e);
    void SyncBody(BodyEntry& b);
    void BuildShape(ColliderEntry& e, const ColliderShapeDesc& desc, const Vector3& scale);
    void FreeShape(ColliderEntry& e);
    void EnsureObject(ColliderEntry& e, const Pose& pose);
    void RemoveObject(ColliderEntry& e);
    void RemoveBody(BodyEntry& b);
    void RebuildBody(BodyEntry& b);
    void ApplyMassProperties(BodyEntry& b);
    void IntegrateVelocities(BodyEntry& b, float dt);
    void WriteBack(BodyEntry& b, const Pose& before);
    void DetectPairs();
    void DropPairsOf(int colliderId);
    void Deliver(EventType type, ColliderEntry& self, ColliderEntry& other, Collision* collision);
    bool StillLive(int id);

    std::unique_ptr<Bullet> bt_;
    std::map<int, std::unique_ptr<ColliderEntry>> colliders_;
    std::map<int, std::unique_ptr<BodyEntry>> bodies_;
    std::array<uint32_t, 32> collisionMask_{};
    std::map<PairKey, bool> triggerPairs_;  // value: seen in the current detection
    std::map<PairKey, bool> collisionPairs_;
    std::vector<ContactEvent> events_;
    bool registryDirty_ = true;
    int lastSyncFrame_ = -1;
    bool dispatching_ = false;
};

// Conversions between engine and Bullet values live in the sources (Bullet headers are needed there).

}  // namespace eng::physics_detail
