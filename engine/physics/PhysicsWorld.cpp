/*
 * Mirrors the engine's colliders and rigid bodies into one Bullet world, steps it and turns
 * Bullet's contacts into engine callbacks. Add only files a component in a registry; Sync later
 * builds its Bullet side. Step runs Sync, loads velocities, lets Bullet solve, writes poses back
 * and calls DetectPairs, which queues events for Dispatch. Solid non-mesh colliders under a live
 * body become children of its compound shape, while the other live colliders get a static object
 * of their own. Bullet holds raw pointers to the registry entries, so entries must be detached
 * before they are freed.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

namespace eng::physics_detail {

namespace {

// Contact points closer than this count as touching for collision callbacks (Bullet keeps resting contacts
// within a few millimetres).
constexpr float kTouchDistance = 0.01f;
// Floor for a body's mass, used both when velocities are integrated and when Bullet's mass is set,
// so that a mass of zero divides nothing by zero and both places agree.
constexpr float kMinMass = 1e-7f;
// Lower bound for box half extents and for radii, which keeps flat or zero-scaled colliders from
// becoming degenerate shapes.
constexpr float kMinExtent = 1e-4f;
constexpr float kDefaultFriction = 0.6f;

// Bullet's child shape callbacks are plain function pointers without a context argument, so
// ChildShapesMayCollide reaches the layer matrix through this global.
World* gWorld = nullptr;

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
// A pose carries no scale; BuildShape works the scale into the shapes instead.
btTransform ToBt(const Pose& p) {
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}

// Answers for a body's own object and for a collider object that follows a body. Null means a
// collider without a body or an object of neither kind.
BodyEntry* OwnerBody(const btCollisionObject* obj) {
    if (obj->getUserIndex() == kKindBody) return static_cast<BodyEntry*>(obj->getUserPointer());
    if (obj->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(obj->getUserPointer())->body;
    return nullptr;
}

bool IsTriggerObject(const btCollisionObject* obj) {
    return obj->getUserIndex() == kKindCollider &&
           static_cast<ColliderEntry*>(obj->getUserPointer())->trigger;
}

// Reads builtKinematic, the mode the Bullet body was last built with, rather than the component's
// flag, which may have changed since the last Sync.
bool IsDynamicBody(const btCollisionObject* obj) {
    return obj->getUserIndex() == kKindBody &&
           !static_cast<BodyEntry*>(obj->getUserPointer())->builtKinematic;
}

// Solver pairs: never triggers (tested on their own after the step), a dynamic body on at least one side,
// never a body against its own follower colliders. Layers are checked per child shape below, because a
// body's compound mixes the layers of its colliders.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (IsTriggerObject(o0) || IsTriggerObject(o1)) return false;
        if (!IsDynamicBody(o0) && !IsDynamicBody(o1)) return false;
        BodyEntry* b0 = OwnerBody(o0);
        // At least one side is dynamic by now, so a null owner on side 0 means a bodiless collider
        // against a body, which is allowed.
        return b0 == nullptr || b0 != OwnerBody(o1);
    }
};

// The user pointers are set by BuildShape. A shape without one cannot be tied to a layer and is
// let through.
bool ChildShapesMayCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* e0 = static_cast<const ColliderEntry*>(s0->getUserPointer());
    auto* e1 = static_cast<const ColliderEntry*>(s1->getUserPointer());
    if (!e0 || !e1 || !gWorld) return true;
    return gWorld->LayersCollide(e0->layer, e1->layer);
}

Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

const char* CallbackName(EventType type) {
    switch (type) {
        case EventType::TriggerEnter:
            return "OnTriggerEnter";
        case EventType::TriggerStay:
            return "OnTriggerStay";
        case EventType::TriggerExit:
            return "OnTriggerExit";
        case EventType::CollisionEnter:
            return "OnCollisionEnter";
        case EventType::CollisionStay:
            return "OnCollisionStay";
        case EventType::CollisionExit:
            return "OnCollisionExit";
    }
    return "";
}

Pose TransformPose(const Transform* t) {
    return {t->position(), t->rotation()};
}

// The registry's entry under `id`, or null.
template <class Entry>
Entry* FindEntry(const std::map<int, std::unique_ptr<Entry>>& registry, int id) {
    auto it = registry.find(id);
    return it == registry.end() ? nullptr : it->second.get();
}

// A new entry for `owner` (a collider or a body), filed under its instance id; `link` is the entry's field
// that points back at the owner.
template <class Entry, class Owner>
void AddEntry(std::map<int, std::unique_ptr<Entry>>& registry, Owner* owner, Owner* Entry::*link) {
    // Entries live on the heap so that their addresses stay fixed while the map changes; Bullet's
    // user pointers and the body links depend on that.
    auto e = std::make_unique<Entry>();
    (*e).*link = owner;
    e->id = owner->GetInstanceID();
    // std::move is only a cast, so e->id can still be read for the key; ownership passes in the
    // assignment itself. An entry already filed under the same id is replaced and freed.
    registry[e->id] = std::move(e);
}

}  // namespace

// Bullet reads these buffers in place through raw pointers. They must not be resized once a shape
// is built on them, and must outlive that shape.
struct MeshData {
    std::vector<float> vertices;  // scaled copy
    std::vector<int32_t> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

// Bullet's default pools hold 4,096 contact manifolds and 4,096 collision algorithms (about 4 MiB, all of it
// touched when the pools are laid out), where the game's worlds keep a handful of contacts at once. A pool
// that runs out hands out heap blocks instead, so smaller pools change nothing but the memory held.
namespace {
btDefaultCollisionConstructionInfo SmallPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}
}  // namespace

struct World::Bullet {
    // The declaration order matters: world is built from the four members before it, and its
    // destructor, which still uses the broadphase and dispatcher, runs before theirs.
    btDefaultCollisionConfiguration config{SmallPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    // Shapes replaced during a Sync are freed at its end, once nothing in Bullet can point at them.
    std::vector<btCollisionShape*> retiredShapes;
    std::vector<MeshData*> retiredMeshes;
};

// The assignment deletes object, shape and mesh before taking over the other's, so these members
// have to start out null.
ColliderEntry::ColliderEntry(ColliderEntry&& other) noexcept {
    *this = std::move(other);
}

// Takes over the owned Bullet pointers and leaves the source with nulls, so its destructor frees
// nothing. Back pointers are redirected only where they still name the old entry.
ColliderEntry& ColliderEntry::operator=(ColliderEntry&& other) noexcept {
    if (this == &other) return *this;
    delete object;
    delete shape;
    delete mesh;
    collider = other.collider;
    id = other.id;
    live = other.live;
    trigger = other.trigger;
    layer = other.layer;
    isMesh = other.isMesh;
    body = other.body;
    key = other.key;
    shape = std::exchange(other.shape, nullptr);
    volume = other.volume;
    mesh = std::exchange(other.mesh, nullptr);
    shapeOffset = other.shapeOffset;
    object = std::exchange(other.object, nullptr);
    objectInWorld = std::exchange(other.objectInWorld, false);
    objectPose = other.objectPose;
    childIndex = other.childIndex;
    meshOnDynamicReported = other.meshOnDynamicReported;
    other.body = nullptr;
    other.live = false;
    // Whatever pointed at the old entry now points here.
    if (shape && shape->getUserPointer() == &other) shape->setUserPointer(this);
    if (object && object->getUserPointer() == &other) object->setUserPointer(this);
    if (body) {
        for (std::vector<BodyEntry::Child>* list : {&body->children, &body->nextChildren}) {
            for (BodyEntry::Child& child : *list) {
                if (child.entry == &other) child.entry = this;
            }
        }
    }
    return *this;
}

// Freed from the user down to what it uses: the object refers to the shape, and the shape refers
// to the mesh buffers. The object has to be out of the Bullet world before this runs.
ColliderEntry::~ColliderEntry() {
    delete object;
    delete shape;
    delete mesh;
}

// The compound does not own its child shapes; those belong to the collider entries.
BodyEntry::~BodyEntry() {
    delete body;
    delete compound;
}

World& World::Get() {
    // Never destroyed: components may unregister during static destruction at exit.
    static World* world = new World();
    return *world;
}

World::World() : bt_(std::make_unique<Bullet>()) {
    gWorld = this;
    bt_->world.setGravity(btVector3(0, 0, 0));  // gravity is integrated per body (useGravity)
    bt_->world.setForceUpdateAllAabbs(false);   // static objects are updated when they move
    // Every object is added with the AllFilter masks, so this callback alone decides which
    // broadphase pairs go on to the solver.
    bt_->broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&bt_->filter);
    // These two hooks are global to Bullet, not part of a world. One covers a compound against a
    // single shape, the other a compound against a compound, and both need the same layer test.
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
    ResetSettings();
}

// Everything leaves the Bullet world first, because clearing the registries deletes the objects it
// would still refer to.
World::~World() {
    for (auto& [id, b] : bodies_) RemoveBody(*b);
    for (auto& [id, c] : colliders_) RemoveObject(*c);
    colliders_.clear();
    bodies_.clear();
    if (gWorld == this) gWorld = nullptr;
}

btDiscreteDynamicsWorld* World::bullet() const {
    return &bt_->world;
}

void World::ResetSettings() {
    gravity = Vector3(0.0f, -9.81f, 0.0f);
    queriesHitTriggers = true;
    // Row a holds one bit per layer, and a set bit b means that a and b collide.
    collisionMask_.fill(0xFFFFFFFFu);
}

// Both rows are written, which keeps the matrix symmetric. Turning off layers 3 and 5 clears bit 5
// in row 3 and bit 3 in row 5. Both numbers must be in 0..31, as they are used as shift counts and
// as indices.
void World::SetLayersCollide(int a, int b, bool collide) {
    const uint32_t bitB = 1u << b, bitA = 1u << a;
    if (collide) {
        collisionMask_[static_cast<size_t>(a)] |= bitB;
        collisionMask_[static_cast<size_t>(b)] |= bitA;
    } else {
        collisionMask_[static_cast<size_t>(a)] &= ~bitB;
        collisionMask_[static_cast<size_t>(b)] &= ~bitA;
    }
}

void World::ClearPairs() {
    triggerPairs_.clear();
    collisionPairs_.clear();
    events_.clear();
}

// --- registry ---

void World::Add(Collider* c) {
    AddEntry(colliders_, c, &ColliderEntry::collider);
    // Nothing is created in Bullet yet. The flag makes the next query sync even if this frame was
    // already synced.
    registryDirty_ = true;
}

// Forgets the pairs, takes the object out of the world, detaches the shape from its body and only
// then erases the entry, which frees the shape. A collider that is not registered is ignored.
void World::Remove(Collider* c) {
    auto it = colliders_.find(c->GetInstanceID());
    if (it == colliders_.end()) return;
    ColliderEntry& e = *it->second;
    DropPairsOf(e.id);
    RemoveObject(e);
    if (e.body) {
        // The body still lists the shape as a child: rebuild it without this collider before the shape goes.
        BodyEntry& b = *e.body;
        if (std::erase_if(b.children, [&](const BodyEntry::Child& ch) { return ch.entry == &e; }) > 0) {
            RebuildBody(b);
        }
    }
    colliders_.erase(it);
    registryDirty_ = true;
}

void World::Add(Rigidbody* rb) {
    AddEntry(bodies_, rb, &BodyEntry::rb);
    registryDirty_ = true;
}

// Takes the body out of the Bullet world and frees its entry; an unregistered body is ignored.
void World::Remove(Rigidbody* rb) {
    auto it = bodies_.find(rb->GetInstanceID());
    if (it == bodies_.end()) return;
    BodyEntry& b = *it->second;
    RemoveBody(b);
    // The colliders outlive their body, so their links are cleared before the entry is freed. The
    // next Sync either finds them another body or makes them static objects.
    for (auto& [id, c] : colliders_) {
        if (c->body == &b) c->body = nullptr;
    }
    bodies_.erase(it);
    registryDirty_ = true;
}

ColliderEntry* World::FindCollider(int id) {
    return FindEntry(colliders_, id);
}

BodyEntry* World::FindBody(int id) {
    return FindEntry(bodies_, id);
}

// The shape is tried first, since a compound's child shape names its collider directly. Failing
// that, the object kind decides, and for a body the child index picks the collider. A body with an
// index outside its children, such as -1, gives null.
ColliderEntry* World::Identify(const btCollisionObject* object, const btCollisionShape* shape,
                               int childIndex) const {
    if (shape && shape->getUserPointer()) return static_cast<ColliderEntry*>(shape->getUserPointer());
    if (!object) return nullptr;
    if (object->getUserIndex() == kKindCollider) return static_cast<ColliderEntry*>(object->getUserPointer());
    if (object->getUserIndex() == kKindBody) {
        auto* b = static_cast<BodyEntry*>(object->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(b->children.size())) {
            return b->children[static_cast<size_t>(childIndex)].entry;
        }
    }
    return nullptr;
}

// Solid colliders pass whatever the query says. For triggers the query's own setting wins, and
// only UseGlobal consults the world's flag.
bool World::ReportsTrigger(const ColliderEntry& e, QueryTriggerInteraction query) const {
    if (!e.trigger) return true;
    switch (query) {
        case QueryTriggerInteraction::Ignore:
            return false;
        case QueryTriggerInteraction::Collide:
            return true;
        case QueryTriggerInteraction::UseGlobal:
            return queriesHitTriggers;
    }
    return true;
}

// --- sync ---

void World::SyncForQuery() {
    if (registryDirty_ || Time::frameCount() != lastSyncFrame_) Sync();
}

void World::Sync() {
    // The passes depend on each other: bodies are marked live and their child lists emptied,
    // colliders then add themselves to live bodies, and last each body compares the new list with
    // the one it was built from.
    for (auto& [id, b] : bodies_) {
        GameObject* go = b->rb->gameObject();
        const bool live = go && go->activeInHierarchy();
        if (!live) {
            // A body that is no longer active leaves the world but keeps its Bullet object for
            // later use.
            if (b->live || b->inWorld) RemoveBody(*b);
            b->live = false;
            continue;
        }
        b->live = true;
        b->kinematic = b->rb->isKinematic;
        b->nextChildren.clear();
    }
    for (auto& [id, c] : colliders_) SyncCollider(*c);
    for (auto& [id, b] : bodies_) {
        if (b->live) SyncBody(*b);
    }
    // Only now have the bodies dropped their references to replaced shapes. Shapes go before
    // meshes because they point into the mesh buffers.
    for (auto* s : bt_->retiredShapes) delete s;
    for (auto* m : bt_->retiredMeshes) delete m;
    bt_->retiredShapes.clear();
    bt_->retiredMeshes.clear();
    registryDirty_ = false;
    lastSyncFrame_ = Time::frameCount();
}

void World::SyncCollider(ColliderEntry& e) {
    Collider* c = e.collider;
    GameObject* go = c->gameObject();
    const bool live = go && c->enabled() && go->activeInHierarchy();
    // Turning a collider off forgets its pairs, so no exit callback follows, and it is reported as
    // entering if it comes back while touching.
    auto deactivate = [&] {
        if (e.live) DropPairsOf(e.id);
        RemoveObject(e);
        e.live = false;
        e.body = nullptr;
    };
    if (!live) {
        deactivate();
        return;
    }
    Transform* t = go->transform();
    const Pose pose = TransformPose(t);
    const Vector3 scale = t->lossyScale();
    const ColliderShapeDesc desc = c->DescribeShape();
    // The key gathers whatever the shape is built from, including the scale but not the position
    // or rotation, so moving a collider does not rebuild its shape. Mesh data is represented by
    // its version number instead of being compared.
    ShapeKey key;
    key.kind = desc.kind;
    key.center = desc.center;
    key.size = desc.size;
    key.scale = scale;
    key.radius = desc.radius;
    key.height = desc.height;
    key.direction = desc.direction;
    key.meshVersion = desc.meshVersion;
    key.valid = true;
    if (!e.shape || !(key == e.key)) {
        RemoveObject(e);  // the object must not hold the old shape while it is retired
        BuildShape(e, desc, scale);
        e.key = key;
    }
    // BuildShape leaves no shape when the data is unusable, such as a mesh with fewer than three
    // indices. The collider then counts as inactive.
    if (!e.shape) {
        deactivate();
        return;
    }
    e.layer = go->layer();
    const bool trigger = c->isTrigger;
    // Bullet keeps the pairs it has already filtered. Removing the object here makes EnsureObject
    // add it again, which runs PairFilter with the new trigger state; the old state must therefore
    // be compared before it is overwritten.
    if (e.object && e.objectInWorld && trigger != e.trigger) RemoveObject(e);  // re-filter its pairs
    e.trigger = trigger;
    e.isMesh =
        desc.kind == ColliderShapeDesc::Kind::Mesh || desc.kind == ColliderShapeDesc::Kind::Heightfield;

    Rigidbody* rb = go->GetComponentInParent<Rigidbody>(true);
    BodyEntry* body = rb ? FindBody(rb->GetInstanceID()) : nullptr;
    // An inactive body counts as no body at all, so its collider turns into static geometry.
    if (body && !body->live) body = nullptr;
    e.body = body;
    e.live = true;

    // The offset is already scaled, so rotating it and adding the position gives the shape's
    // centre in world space.
    const Pose shapePose{pose.position + pose.rotation * e.shapeOffset, pose.rotation};
    if (body && !e.trigger && !e.isMesh) {
        // As a child of the compound the shape must not also be in the world as an object of its
        // own, or it would be present twice.
        RemoveObject(e);
        const Pose bodyPose = TransformPose(body->rb->transform());
        const Quaternion inv = Quaternion::Inverse(bodyPose.rotation);
        // Shape pose relative to the body. With an unrotated body at (1, 0, 0) and the shape at
        // (3, 0, 0), the local position is (2, 0, 0).
        const Pose local{inv * (shapePose.position - bodyPose.position),
                         (inv * shapePose.rotation).normalized()};
        body->nextChildren.push_back({&e, local, e.shape});
        return;
    }
    e.childIndex = -1;
    // The flag stays set in the entry, so the error is not repeated at later syncs.
    if (body && e.isMesh && !body->kinematic && !e.meshOnDynamicReported) {
        e.meshOnDynamicReported = true;
        Log::Error(
            fmt::format("MeshCollider on '{}' belongs to a non-kinematic Rigidbody; it follows the body as "
                        "static geometry and does not move it",
                        go->GetPath()),
            go);
    }
    EnsureObject(e, shapePose);
}

// Retires the old shape and builds a new one with the scale worked in, also setting the volume
// used to share out mass. Where the data is unusable, e.shape stays null and the caller has to
// deal with that.
void World::BuildShape(ColliderEntry& e, const ColliderShapeDesc& desc, const Vector3& scale) {
    FreeShape(e);
    const Vector3 s = Abs(scale);
    // The signed scale moves the centre, so a mirrored object has its offset mirrored too, while
    // sizes below use absolute values.
    e.shapeOffset = Vector3::Scale(scale, desc.center);
    btCollisionShape* shape = nullptr;
    switch (desc.kind) {
        case ColliderShapeDesc::Kind::Box: {
            // Size (2, 1, 0) with scale (1, 2, 3) gives half extents (1, 1, 0), and the flat axis
            // is then raised to kMinExtent.
            Vector3 half = Vector3::Scale(Abs(desc.size), s) * 0.5f;
            half = Vector3::Max(half, Vector3(kMinExtent, kMinExtent, kMinExtent));
            auto* box = new btBoxShape(ToBt(half));
            const float minHalf = std::min({half.x, half.y, half.z});
            // Limits the collision margin to half of the thinnest half extent, so that a thin box
            // is not made up of margin alone. A smallest half extent of 0.02 allows a margin of at
            // most 0.01.
            box->setMargin(std::min(box->getMargin(), minHalf * 0.5f));
            shape = box;
            e.volume = 8.0f * half.x * half.y * half.z;
            break;
        }
        case ColliderShapeDesc::Kind::Sphere: {
            // A sphere cannot be stretched, so a non-uniform scale uses its largest axis.
            const float r = std::max(std::fabs(desc.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
            shape = new btSphereShape(r);
            e.volume = 4.0f / 3.0f * Mathf::PI * r * r * r;
            break;
        }
        case ColliderShapeDesc::Kind::Capsule: {
            // A direction outside 0..2 falls back to the y axis.
            const int axis = (desc.direction >= 0 && desc.direction <= 2) ? desc.direction : 1;
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float r = std::max(std::fabs(desc.radius) * across, kMinExtent);
            // The height includes both round caps, but Bullet expects only the straight part
            // between them. Height 2 with radius 0.5 leaves 1; a height below twice the radius
            // leaves 0, which is a sphere.
            const float cylinder = std::max(std::fabs(desc.height) * along - 2.0f * r, 0.0f);
            if (axis == 0) {
                shape = new btCapsuleShapeX(r, cylinder);
            } else if (axis == 2) {
                shape = new btCapsuleShapeZ(r, cylinder);
            } else {
                shape = new btCapsuleShape(r, cylinder);
            }
            e.volume = Mathf::PI * r * r * cylinder + 4.0f / 3.0f * Mathf::PI * r * r * r;
            break;
        }
        case ColliderShapeDesc::Kind::Mesh: {
            const auto* verts = desc.vertices;
            const auto* idx = desc.indices;
            if (!verts || !idx || idx->size() < 3) break;  // nothing to collide with
            auto* mesh = new MeshData();
            mesh->vertices.resize(verts->size() * 3);
            for (size_t i = 0; i < verts->size(); ++i) {
                const Vector3 v = Vector3::Scale((*verts)[i], scale);
                mesh->vertices[i * 3] = v.x;
                mesh->vertices[i * 3 + 1] = v.y;
                mesh->vertices[i * 3 + 2] = v.z;
            }
            // Drops a trailing incomplete triangle, so that the index count is a multiple of
            // three.
            mesh->indices.assign(idx->begin(), idx->end() - static_cast<std::ptrdiff_t>(idx->size() % 3));
            // A mirroring scale turns the faces inside out; swapping two corners keeps the front side.
            if (scale.x * scale.y * scale.z < 0.0f) {
                for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
                    std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
                }
            }
            // The array keeps pointers into the two vectors, so both have to be complete before
            // this point. The strides are the bytes per triangle and per vertex.
            mesh->array = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(),
                3 * static_cast<int>(sizeof(int32_t)), static_cast<int>(verts->size()), mesh->vertices.data(),
                3 * static_cast<int>(sizeof(float)));
            e.mesh = mesh;
            shape = new btBvhTriangleMeshShape(mesh->array.get(), true);
            // Mesh shapes do not become compound children, so they carry no share of a body's
            // mass.
            e.volume = 0.0f;
            break;
        }
        case ColliderShapeDesc::Kind::Heightfield: {
            const auto* heights = desc.heights;
            const int n = desc.resolution;
            // The samples must form a full n by n grid, with at least two per side to make one
            // cell. Multiplying as size_t avoids overflowing int.
            if (!heights || n < 2 || heights->size() != static_cast<size_t>(n) * static_cast<size_t>(n))
                break;
            // The grid keeps its own copy (the shape reads it in place); one unit per cell, scaled to size.
            auto* grid = new MeshData();
            grid->vertices.assign(heights->begin(), heights->end());
            auto* field = new btHeightfieldTerrainShape(n, n, grid->vertices.data(), desc.minHeight,
                                                        desc.maxHeight, 1, false);
            const float cell = static_cast<float>(n - 1);
            // n samples span n - 1 cells. A resolution of 5 over a size of 100 gives 4 cells of 25
            // units each, and heights are scaled by the object's y scale alone.
            field->setLocalScaling(ToBt(Vector3::Scale(s, {desc.size.x / cell, 1.0f, desc.size.z / cell})));
            e.mesh = grid;
            shape = field;
            e.volume = 0.0f;
            break;
        }
    }
    e.shape = shape;
    // Lets Identify and ChildShapesMayCollide get from a bare Bullet shape back to its collider.
    if (shape) shape->setUserPointer(&e);
}

// The shape is queued rather than deleted, because a body's compound may list it until SyncBody
// rebuilds that body later in the same Sync. Clearing the user pointer stops the retired shape
// from leading back to the entry.
void World::FreeShape(ColliderEntry& e) {
    if (e.shape) {
        e.shape->setUserPointer(nullptr);
        bt_->retiredShapes.push_back(e.shape);
    }
    if (e.mesh) bt_->retiredMeshes.push_back(e.mesh);
    e.shape = nullptr;
    e.mesh = nullptr;
}

void World::EnsureObject(ColliderEntry& e, const Pose& pose) {
    if (!e.object) {
        e.object = new btCollisionObject();
        e.object->setUserPointer(&e);
        e.object->setUserIndex(kKindCollider);
        e.object->setFriction(kDefaultFriction);
        e.object->setRestitution(0.0f);
    }
    if (e.object->getCollisionShape() != e.shape) {
        // The object leaves the world before its shape changes and is added again below, so its
        // broadphase box and pairs are made for the new shape.
        if (e.objectInWorld) RemoveObject(e);
        e.object->setCollisionShape(e.shape);
    }
    // Colliders with their own object are static to the solver even when they follow a body; they
    // are moved by setting their transform. Triggers are also marked so that they produce no
    // contact response.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.object->setCollisionFlags(flags);
    // The exact comparison skips colliders that have not moved. A moved one needs its box
    // refreshed by hand, because the world does not update static boxes itself.
    if (!e.objectInWorld || !SameExact(pose, e.objectPose)) {
        e.object->setWorldTransform(ToBt(pose));
        e.objectPose = pose;
        if (e.objectInWorld) bt_->world.updateSingleAabb(e.object);
    }
    if (!e.objectInWorld) {
        // The transform is already set at this point, so the object enters the broadphase with the
        // right box.
        bt_->world.addCollisionObject(e.object, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        e.objectInWorld = true;
    }
}

// Only takes the object out of the world; the entry keeps it, so EnsureObject can add it again
// without creating a new one.
void World::RemoveObject(ColliderEntry& e) {
    if (e.object && e.objectInWorld) {
        bt_->world.removeCollisionObject(e.object);
        e.objectInWorld = false;
    }
}

void World::RemoveBody(BodyEntry& b) {
    if (b.body && b.inWorld) {
        bt_->world.removeRigidBody(b.body);
        b.inWorld = false;
    }
    b.live = false;
    // Forgetting the synced pose makes the next SyncBody place the body at its transform instead
    // of trusting the old pose.
    b.hasSynced = false;
}

void World::SyncBody(BodyEntry& b) {
    if (!b.body) {
        b.compound = new btCompoundShape(true);
        // Mass 1 and unit inertia are placeholders; the new body is not in the world yet, so
        // RebuildBody runs below and sets the real values.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, b.compound, btVector3(1, 1, 1));
        info.m_friction = kDefaultFriction;
        info.m_restitution = 0.0f;
        b.body = new btRigidBody(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kKindBody);
        // Keeps Bullet from putting the body to sleep, so velocities and forces set on the
        // component take effect at each step.
        b.body->setActivationState(DISABLE_DEACTIVATION);
        b.body->setFlags(0);  // no gyroscopic term: angular velocity changes only by torque and contacts
        b.body->setDamping(0.0f, 0.0f);
        b.body->setSleepingThresholds(0.0f, 0.0f);
    }
    // Children are compared by position in the list. Both lists were filled while walking the
    // collider registry in id order, so an unchanged set gives an unchanged order.
    bool sameSet = b.children.size() == b.nextChildren.size();
    bool samePoses = sameSet;
    for (size_t i = 0; sameSet && i < b.children.size(); ++i) {
        const auto& a = b.children[i];
        const auto& n = b.nextChildren[i];
        sameSet = a.entry == n.entry && a.shape == n.shape;
        samePoses = samePoses && sameSet && SameExact(a.local, n.local);
    }
    const Pose tp = TransformPose(b.rb->transform());
    // WriteBack stores the pose it reads back from the transform, so any difference here means
    // that something else moved the object since. Comparing exactly catches even tiny moves.
    const bool teleport = !b.hasSynced || !SameExact(tp, b.synced);
    if (teleport) {
        const btTransform t = ToBt(tp);
        b.body->setWorldTransform(t);
        b.body->setInterpolationWorldTransform(t);
        b.body->updateInertiaTensor();  // torques use the inertia in world axes
        b.synced = tp;
        b.hasSynced = true;
    }
    // A different child set, a body not in the world or a switch between kinematic and dynamic
    // calls for a full rebuild. Lesser changes are made in place below, which keeps the body and
    // its contacts in the world.
    if (!sameSet || !b.inWorld || b.kinematic != b.builtKinematic) {
        b.children.swap(b.nextChildren);
        RebuildBody(b);
    } else {
        if (!samePoses) {
            b.children.swap(b.nextChildren);
            for (size_t i = 0; i < b.children.size(); ++i) {
                // Passing false puts off recomputing the compound's box until the loop has moved
                // all the children.
                b.compound->updateChildTransform(static_cast<int>(i), ToBt(b.children[i].local), false);
            }
            b.compound->recalculateLocalAabb();
            // The inertia depends on where the children sit, so moving one makes the mass
            // properties stale although the mass is unchanged.
            b.massDirty = true;
        }
        const uint32_t cons = static_cast<uint32_t>(b.rb->constraints);
        if (b.massDirty || b.builtMass != b.rb->mass || b.builtConstraints != cons) ApplyMassProperties(b);
        if (teleport || !samePoses) bt_->world.updateSingleAabb(b.body);
    }
    b.nextChildren.clear();
}

// Takes the body out, refills its compound from b.children and, if the body is live, sets mass and
// flags and adds it again. Remove also calls this to detach a collider's shape before it is freed.
void World::RebuildBody(BodyEntry& b) {
    if (!b.body) return;
    if (b.inWorld) {
        bt_->world.removeRigidBody(b.body);
        b.inWorld = false;
    }
    while (b.compound->getNumChildShapes() > 0)
        b.compound->removeChildShapeByIndex(b.compound->getNumChildShapes() - 1);
    for (size_t i = 0; i < b.children.size(); ++i) {
        b.compound->addChildShape(ToBt(b.children[i].local), b.children[i].shape);
        // The index has to match the position in b.children, since Identify turns Bullet's child
        // index back into a collider through that list.
        b.children[i].entry->childIndex = static_cast<int>(i);
    }
    b.compound->recalculateLocalAabb();
    b.body->setCollisionShape(b.compound);
    // A body that is not live gets its child list corrected but stays out of the world.
    if (!b.live) return;
    // Must be set before the next calls: ApplyMassProperties reads it, and so does PairFilter once
    // the body is added.
    b.builtKinematic = b.kinematic;
    ApplyMassProperties(b);
    // Setting a mass of zero makes Bullet mark the body as static, so the flags are read after the
    // mass is set and that mark is cleared before the kinematic one is added.
    int flags = b.body->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    bt_->world.addRigidBody(b.body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    b.body->setGravity(btVector3(0, 0, 0));
    b.body->setActivationState(DISABLE_DEACTIVATION);
    b.inWorld = true;
}

void World::ApplyMassProperties(BodyEntry& b) {
    Rigidbody* rb = b.rb;
    b.builtMass = rb->mass;
    b.builtConstraints = static_cast<uint32_t>(rb->constraints);
    b.massDirty = false;
    // Zero mass is Bullet's way of saying that no impulse can move the body. The factors are reset
    // to 1 in case constraints had lowered them.
    if (b.builtKinematic) {
        b.body->setMassProps(0.0f, btVector3(0, 0, 0));
        b.body->setLinearFactor(btVector3(1, 1, 1));
        b.body->setAngularFactor(btVector3(1, 1, 1));
        b.body->updateInertiaTensor();
        return;
    }
    const float mass = std::max(rb->mass, kMinMass);
    // Mass spread over the solid colliders by volume; each child's inertia about the body origin (parallel
    // axes), keeping the diagonal in the body's axes.
    float totalVolume = 0.0f;
    // Volumes of 3 and 1 with a mass of 8 give shares of 6 and 2. If no child has volume, the mass
    // is split equally.
    for (const auto& ch : b.children) totalVolume += ch.entry->volume;
    btVector3 inertia(0, 0, 0);
    for (const auto& ch : b.children) {
        const float share = totalVolume > 0.0f ? ch.entry->volume / totalVolume
                                               : 1.0f / static_cast<float>(b.children.size());
        const float m = mass * share;
        btVector3 local;
        ch.shape->calculateLocalInertia(m, local);
        const btMatrix3x3 r(ToBt(ch.local.rotation));
        // Diagonal of the rotated inertia tensor, where each body axis sums the child's moments
        // weighted by the squared matrix elements. A child turned by 90 degrees about z simply
        // swaps its x and y moments.
        for (int k = 0; k < 3; ++k) {
            float ik = 0.0f;
            for (int j = 0; j < 3; ++j) ik += r[k][j] * r[k][j] * local[j];
            inertia[k] += ik;
        }
        const Vector3 d = ch.local.position;
        // A child of mass 2 at (0, 3, 0) adds 2 * 9 = 18 about x and about z, and nothing about y,
        // the axis it lies on.
        inertia +=
            btVector3(m * (d.y * d.y + d.z * d.z), m * (d.x * d.x + d.z * d.z), m * (d.x * d.x + d.y * d.y));
    }
    // Without solid colliders the body turns like a unit cube, whose moment is m / 6 about each
    // axis.
    if (b.children.empty()) inertia = btVector3(1, 1, 1) * (mass / 6.0f);
    // Bullet reads a moment of zero as an axis that cannot turn, so each one is kept slightly
    // above zero.
    for (int k = 0; k < 3; ++k) inertia[k] = std::max(inertia[k], mass * 1e-6f);
    b.body->setMassProps(mass, inertia);
    const RigidbodyConstraints c = rb->constraints;
    // A factor of 0 keeps the solver's impulses from moving the body along a frozen axis; clearing
    // the velocity before the step would not stop that.
    b.body->setLinearFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                                      HasAny(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                                      HasAny(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f));
    b.body->setAngularFactor(btVector3(HasAny(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                                       HasAny(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                                       HasAny(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f));
    b.body->updateInertiaTensor();
}

// --- stepping ---

void World::IntegrateVelocities(BodyEntry& b, float dt) {
    Rigidbody* rb = b.rb;
    Rigidbody::Pending& p = rb->pending();
    if (b.builtKinematic) {
        // The body reaches its target within the step; Bullet derives the pushing velocity from the move.
        const Pose from = b.synced;
        Pose to = from;
        if (p.hasTargetPosition) to.position = p.targetPosition;
        if (p.hasTargetRotation) to.rotation = p.targetRotation;
        // Interpolation transform and world transform hold the start and end of the move, and
        // Bullet takes the velocity from their difference.
        b.body->setInterpolationWorldTransform(ToBt(from));
        b.body->setWorldTransform(ToBt(to));
        b.approachVelocity = (to.position - from.position) / dt;
        // Only forces may be cleared here: WriteBack still reads the targets after the step and
        // resets them itself.
        rb->ClearPendingForces();
        return;
    }
    const float mass = std::max(rb->mass, kMinMass);
    Vector3 v = rb->velocity;
    if (rb->useGravity) v += gravity * dt;
    // Forces and accelerations act over dt, impulses and velocity changes at once. With mass 2 and
    // dt 0.02, a force of 10 adds 0.1 to the speed, while an impulse of 10 adds 5.
    v += (p.force / mass + p.acceleration) * dt + p.impulse / mass + p.velocityChange;
    // Dividing by 1 + drag * dt slows the body without reversing it, however large the drag. A
    // drag of 50 at dt 0.02 halves the speed.
    v *= 1.0f / (1.0f + std::max(rb->drag, 0.0f) * dt);

    const btMatrix3x3& invI = b.body->getInvInertiaTensorWorld();
    Vector3 w = rb->angularVelocity;
    // Torques and angular impulses go through the inverse inertia in world axes; accelerations and
    // velocity changes are added directly.
    w += FromBt(invI * ToBt(p.torque * dt + p.angularImpulse)) + p.angularAcceleration * dt +
         p.angularVelocityChange;
    w *= 1.0f / (1.0f + std::max(rb->angularDrag, 0.0f) * dt);

    const RigidbodyConstraints c = rb->constraints;
    if (HasAny(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
    if (HasAny(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
    if (HasAny(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
    if (HasAny(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
    if (HasAny(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
    if (HasAny(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
    b.body->setLinearVelocity(ToBt(v));
    b.body->setAngularVelocity(ToBt(w));
    // Kept from before the solver runs, because DetectPairs reports how fast the two sides met,
    // not how they part.
    b.approachVelocity = v;
    b.body->clearForces();
    rb->ClearPendingForces();
}

// Copies the result of the step to the transform and the component. before is the pose at the
// start of the step, used where the body has no target or did not turn.
void World::WriteBack(BodyEntry& b, const Pose& before) {
    Rigidbody* rb = b.rb;
    Transform* t = rb->transform();
    const btTransform& tr = b.body->getWorldTransform();
    Pose pose;
    if (b.builtKinematic) {
        // The exact target, not its round trip through Bullet's matrix.
        const Rigidbody::Pending& p = rb->pending();
        pose.position = p.hasTargetPosition ? p.targetPosition : before.position;
        pose.rotation = p.hasTargetRotation ? p.targetRotation : before.rotation;
        rb->pending().hasTargetPosition = false;
        rb->pending().hasTargetRotation = false;
    } else {
        pose.position = FromBt(tr.getOrigin());
        const btVector3& w = b.body->getAngularVelocity();
        // Without turning, keep the rotation bit for bit rather than its round trip through a matrix.
        pose.rotation = (w.x() == 0 && w.y() == 0 && w.z() == 0) ? before.rotation
                                                                 : FromBt(tr.getRotation()).normalized();
    }
    t->SetPositionAndRotation(pose.position, pose.rotation);
    // Read back rather than copied from pose, so that rounding inside the transform does not look
    // like a teleport at the next Sync.
    b.synced = TransformPose(t);
    Vector3 v = FromBt(b.body->getLinearVelocity());
    Vector3 w = FromBt(b.body->getAngularVelocity());
    const RigidbodyConstraints c = rb->constraints;
    // Contact solving can leave small values on frozen axes, so they are cleared again before the
    // component sees them.
    if (!b.builtKinematic) {
        if (HasAny(c, RigidbodyConstraints::FreezePositionX)) v.x = 0.0f;
        if (HasAny(c, RigidbodyConstraints::FreezePositionY)) v.y = 0.0f;
        if (HasAny(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0.0f;
        if (HasAny(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0.0f;
        if (HasAny(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0.0f;
        if (HasAny(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0.0f;
    }
    rb->velocity = v;
    rb->angularVelocity = w;
}

void World::Step(float dt) {
    // Written so that NaN is refused along with zero and negative steps; the kinematic velocity
    // divides by dt.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    Sync();
    std::vector<std::pair<BodyEntry*, Pose>> moving;
    for (auto& [id, b] : bodies_) {
        if (!b->live || !b->inWorld) continue;
        // The starting pose is copied because WriteBack overwrites b->synced but still needs the
        // old value.
        moving.emplace_back(b.get(), b->synced);
        IntegrateVelocities(*b, dt);
    }
    // Zero substeps tells Bullet to advance by exactly dt in a single step, with no time carried
    // over and no interpolation.
    bt_->world.stepSimulation(dt, 0, dt);
    for (auto& [b, before] : moving) WriteBack(*b, before);
    // Followers take their body's new pose; every moved object gets a fresh box for queries and triggers.
    for (auto& [id, c] : colliders_) {
        // Only colliders that follow a body with an object of their own need moving; bodiless ones
        // were placed by Sync.
        if (!c->live || !c->body || !c->object || !c->objectInWorld) continue;
        const Pose pose = TransformPose(c->collider->transform());
        // Recording the pose lets the next Sync see that the object is already in place.
        c->objectPose = {pose.position + pose.rotation * c->shapeOffset, pose.rotation};
        c->object->setWorldTransform(ToBt(c->objectPose));
        bt_->world.updateSingleAabb(c->object);
    }
    // Bodies have moved since Bullet computed their boxes, and DetectPairs relies on those boxes
    // to find trigger overlaps.
    for (auto& [b, before] : moving) bt_->world.updateSingleAabb(b->body);
    DetectPairs();
}

// --- contacts ---

namespace {

struct TriggerProbe : btCollisionWorld::ContactResultCallback {
    World* world = nullptr;
    ColliderEntry* self = nullptr;
    std::vector<ColliderEntry*> found;

    bool Accept(const ColliderEntry* other) const {
        if (!other || other == self || !other->live) return false;
        if (!self->body && !other->body) return false;  // a pair needs a rigid body
        // Colliders of the same body do not trigger each other.
        if (self->body && self->body == other->body) return false;
        return world->LayersCollide(self->layer, other->layer);
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (obj == self->object) return false;
        if (obj->getUserIndex() == kKindCollider)
            return Accept(static_cast<ColliderEntry*>(obj->getUserPointer()));
        if (obj->getUserIndex() == kKindBody) {
            auto* b = static_cast<BodyEntry*>(obj->getUserPointer());
            // A body's compound can mix layers, so it is only judged as a whole here; Accept
            // checks the child that was actually touched.
            return b->live && b != self->body;
        }
        return false;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0.0f) return 0;
        // The trigger may be on either side, and the other side's index must come from the same
        // side as its wrapper.
        const bool selfIs0 = w0->getCollisionObject() == self->object;
        const btCollisionObjectWrapper* other = selfIs0 ? w1 : w0;
        ColliderEntry* e =
            world->Identify(other->getCollisionObject(), other->getCollisionShape(), selfIs0 ? i1 : i0);
        if (Accept(e) && std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

// One solid pair of this step, with a as the collider of lower id. fromA is what a's side
// receives, so it describes b, and fromB the reverse.
struct Accum {
    ColliderEntry* a;
    ColliderEntry* b;
    Collision fromA, fromB;
};

}  // namespace

void World::DetectPairs() {
    // Solid pairs from the solver's contact manifolds.
    std::map<PairKey, Accum> touching;
    btCollisionDispatcher& dispatcher = bt_->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchDistance) continue;
            // No shape is passed, so for a body the manifold's index picks the compound child that
            // made the contact.
            ColliderEntry* c0 = Identify(o0, nullptr, pt.m_index0);
            ColliderEntry* c1 = Identify(o1, nullptr, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->live || !c1->live || c0->trigger || c1->trigger) continue;
            // Ordering by id gives a pair one key, whichever way round Bullet lists it, so it can
            // be matched with the previous step.
            const bool swap = c0->id > c1->id;
            ColliderEntry* a = swap ? c1 : c0;
            ColliderEntry* b = swap ? c0 : c1;
            auto [it, isNew] = touching.try_emplace(PairKey{a->id, b->id});
            Accum& acc = it->second;
            if (isNew) {
                acc.a = a;
                acc.b = b;
                // Velocities are set with the pair's first point; later points only add contacts
                // and impulse. If a falls at (0, -5, 0) onto a bodiless floor b, fromA gets (0,
                // -5, 0) and fromB gets (0, 5, 0).
                const Vector3 va = a->body ? a->body->approachVelocity : Vector3::zero();
                const Vector3 vb = b->body ? b->body->approachVelocity : Vector3::zero();
                acc.fromA.collider = b->collider;
                acc.fromA.rigidbody = b->body ? b->body->rb : nullptr;
                acc.fromA.relativeVelocity = va - vb;
                acc.fromB.collider = a->collider;
                acc.fromB.rigidbody = a->body ? a->body->rb : nullptr;
                acc.fromB.relativeVelocity = vb - va;
            }
            // The manifold normal points from body 1 towards body 0.
            const Vector3 n = FromBt(pt.m_normalWorldOnB);
            const Vector3 p0 = FromBt(pt.getPositionWorldOnA());
            const Vector3 p1 = FromBt(pt.getPositionWorldOnB());
            const Vector3 nOn0 = n;  // towards collider 0
            const float impulse = pt.getAppliedImpulse();
            // Each side is given the point on the other collider's surface and a normal towards
            // itself, so the two records differ in point and sign.
            ContactPoint on0{p1, nOn0, pt.getDistance(), c0->collider, c1->collider};
            ContactPoint on1{p0, -nOn0, pt.getDistance(), c1->collider, c0->collider};
            // Collider 0 of the manifold is b when the ids were swapped, so the record it sees has
            // to be chosen to match.
            Collision& seen0 = swap ? acc.fromB : acc.fromA;
            Collision& seen1 = swap ? acc.fromA : acc.fromB;
            seen0.contacts.push_back(on0);
            seen1.contacts.push_back(on1);
            // Summed as vectors over all points, with opposite signs, so the two sides end up with
            // equal and opposite impulses.
            seen0.impulse += nOn0 * impulse;
            seen1.impulse -= nOn0 * impulse;
        }
    }

    // Trigger pairs at the new poses.
    std::map<PairKey, std::pair<ColliderEntry*, ColliderEntry*>> overlapping;
    for (auto& [id, c] : colliders_) {
        if (!c->live || !c->trigger || !c->object || !c->objectInWorld) continue;
        TriggerProbe probe;
        probe.world = this;
        probe.self = c.get();
        bt_->world.contactTest(c->object, probe);
        for (ColliderEntry* other : probe.found) {
            const bool swap = c->id > other->id;
            // Two overlapping triggers find each other in separate probes; the ordered key and
            // try_emplace reduce that to one pair.
            overlapping.try_emplace(PairKey{swap ? other->id : c->id, swap ? c->id : other->id},
                                    swap ? other : c.get(), swap ? c.get() : other);
        }
    }

    // Compare with the last step and queue the callbacks: enters, stays, exits; triggers first.
    auto queue = [&](EventType type, const PairKey& key, Collision* fromA, Collision* fromB) {
        // The collisions are moved out of touching, which works because each pair is queued once,
        // either as an enter or as a stay.
        ContactEvent ev{type, key.a, key.b, {}, {}};
        if (fromA) ev.fromA = std::move(*fromA);
        if (fromB) ev.fromB = std::move(*fromB);
        events_.push_back(std::move(ev));
    };
    for (const auto& [key, pair] : overlapping) {
        if (!triggerPairs_.count(key)) queue(EventType::TriggerEnter, key, nullptr, nullptr);
    }
    for (const auto& [key, pair] : overlapping) {
        if (triggerPairs_.count(key)) queue(EventType::TriggerStay, key, nullptr, nullptr);
    }
    for (const auto& [key, seen] : triggerPairs_) {
        if (!overlapping.count(key)) queue(EventType::TriggerExit, key, nullptr, nullptr);
    }
    // This step's pairs become the memory for the next comparison. Only the keys matter; the
    // stored value is not read.
    triggerPairs_.clear();
    for (const auto& [key, pair] : overlapping) triggerPairs_[key] = true;

    for (auto& [key, acc] : touching) {
        if (!collisionPairs_.count(key)) queue(EventType::CollisionEnter, key, &acc.fromA, &acc.fromB);
    }
    for (auto& [key, acc] : touching) {
        if (collisionPairs_.count(key)) queue(EventType::CollisionStay, key, &acc.fromA, &acc.fromB);
    }
    for (const auto& [key, seen] : collisionPairs_) {
        if (touching.count(key)) continue;
        ColliderEntry* a = FindCollider(key.a);
        ColliderEntry* b = FindCollider(key.b);
        // A collider that has left the registry gets no exit event. For the others only the
        // collider and body are filled in, so contacts stay empty and the impulse zero.
        if (!a || !b) continue;
        Collision fromA, fromB;
        fromA.collider = b->collider;
        fromA.rigidbody = b->body ? b->body->rb : nullptr;
        fromB.collider = a->collider;
        fromB.rigidbody = a->body ? a->body->rb : nullptr;
        queue(EventType::CollisionExit, key, &fromA, &fromB);
    }
    collisionPairs_.clear();
    for (const auto& [key, acc] : touching) collisionPairs_[key] = true;
}

// Removes the collider from both pair memories, so its partners receive no exit for it.
void World::DropPairsOf(int colliderId) {
    auto drop = [&](std::map<PairKey, bool>& pairs) {
        std::erase_if(pairs,
                      [&](const auto& kv) { return kv.first.a == colliderId || kv.first.b == colliderId; });
    };
    drop(triggerPairs_);
    drop(collisionPairs_);
    // Callbacks already queued for it are skipped at dispatch (the collider no longer counts as live).
}

// Looks at the component's current state as well as e.live, since e.live is only refreshed by Sync
// and a callback may have disabled or destroyed the collider after that.
bool World::StillLive(int id) {
    ColliderEntry* e = FindCollider(id);
    if (!e || !e->live) return false;
    Collider* c = e->collider;
    GameObject* go = c->gameObject();
    return c->enabled() && go && go->activeInHierarchy() && !c->IsDestroyPending();
}

void World::Dispatch() {
    // A callback may step the world by hand. The nested call returns here, and the events that
    // step queued wait for the next Dispatch.
    if (dispatching_) return;
    dispatching_ = true;
    std::vector<ContactEvent> events;
    // Swapping the queue out means that events added by callbacks do not disturb the loop.
    events.swap(events_);
    for (ContactEvent& ev : events) {
        ColliderEntry* a = FindCollider(ev.idA);
        ColliderEntry* b = FindCollider(ev.idB);
        if (!a || !b || !StillLive(ev.idA) || !StillLive(ev.idB)) continue;
        Deliver(ev.type, *a, *b, &ev.fromA);
        // Callbacks on the first side may have erased either entry, so both are looked up again
        // before the second side hears about the contact.
        a = FindCollider(ev.idA);
        b = FindCollider(ev.idB);
        if (!a || !b || !StillLive(ev.idA) || !StillLive(ev.idB)) continue;
        Deliver(ev.type, *b, *a, &ev.fromB);
    }
    dispatching_ = false;
}

// Copies the ids, the other collider and the target objects before sending, because a callback can
// unregister a collider and leave self or other dangling. From then on only the ids are used to
// check both sides.
void World::Deliver(EventType type, ColliderEntry& self, ColliderEntry& other, Collision* collision) {
    const int selfId = self.id, otherId = other.id;
    Collider* otherCollider = other.collider;
    GameObject* own = self.collider->gameObject();
    GameObject* bodyObject = self.body ? self.body->rb->gameObject() : nullptr;
    auto send = [&](GameObject* target) {
        target->BroadcastToBehaviours(CallbackName(type), [&](Behaviour& behaviour) {
            // A callback may disable or destroy either collider: later behaviours then hear nothing more.
            if (!StillLive(selfId) || !StillLive(otherId)) return;
            switch (type) {
                case EventType::TriggerEnter:
                    behaviour.OnTriggerEnter(*otherCollider);
                    break;
                case EventType::TriggerStay:
                    behaviour.OnTriggerStay(*otherCollider);
                    break;
                case EventType::TriggerExit:
                    behaviour.OnTriggerExit(*otherCollider);
                    break;
                case EventType::CollisionEnter:
                    behaviour.OnCollisionEnter(*collision);
                    break;
                case EventType::CollisionStay:
                    behaviour.OnCollisionStay(*collision);
                    break;
                case EventType::CollisionExit:
                    behaviour.OnCollisionExit(*collision);
                    break;
            }
        });
    };
    send(own);
    // The body's object is told only when it differs from the collider's own, so that behaviours
    // there do not hear the same event twice.
    if (bodyObject && bodyObject != own && StillLive(selfId) && StillLive(otherId)) send(bodyObject);
}

}  // namespace eng::physics_detail
