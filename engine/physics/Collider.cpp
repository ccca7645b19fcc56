/*
 * Registers colliders with the physics world, describes their shapes to it and computes their
 * world bounds. The base class enters the world on construction and leaves it on destruction,
 * while each concrete type fills a ColliderShapeDesc from its fields. bounds() reads that same
 * description, so it depends on no simulation state. Mesh and terrain data enter through setters
 * that validate everything first and then raise a version number, by which a change of data can be
 * noticed.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

Vector3 AbsVec(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// World box of a local box (centre, half size) under the transform.
Bounds TransformedBox(const Transform& t, const Vector3& center, const Vector3& half) {
    // A rotation can make any corner the outermost one, so all eight are transformed. The box
    // starts as a point at the centre, which lies inside the result and cannot widen it.
    const Matrix4x4 m = t.localToWorldMatrix();
    Bounds b(m.MultiplyPoint3x4(center), Vector3::zero());
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the signs: bit 0 for x, bit 1 for y, bit 2 for z. For i = 5 the
        // corner is (+x, -y, +z).
        const Vector3 corner{center.x + ((i & 1) ? half.x : -half.x), center.y + ((i & 2) ? half.y : -half.y),
                             center.z + ((i & 4) ? half.z : -half.z)};
        b.Encapsulate(m.MultiplyPoint3x4(corner));
    }
    return b;
}

Bounds SphereBounds(const Vector3& worldCenter, float r) {
    return Bounds(worldCenter, Vector3(2.0f * r, 2.0f * r, 2.0f * r));
}

}  // namespace

Collider::Collider() {
    // The derived part does not exist yet at this point, so Add must not call DescribeShape, which
    // is pure virtual here; it can only take note of the pointer.
    physics_detail::World::Get().Add(this);
}

// Written out because a default copy would not register itself: the world knows colliders by
// address, and the copy has a new one.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), enabled_(other.enabled_) {
    physics_detail::World::Get().Add(this);
}

// Also covers colliders that go away without OnDestroy. When OnDestroy did run, Remove gets the
// same pointer a second time and has to accept that.
Collider::~Collider() {
    physics_detail::World::Get().Remove(this);
}

void Collider::OnDestroy() {
    physics_detail::World::Get().Remove(this);
}

// Looked up on each call and not cached, so the answer follows changes in the hierarchy.
Rigidbody* Collider::attachedRigidbody() const {
    GameObject* go = gameObject();
    return go ? go->GetComponentInParent<Rigidbody>(true) : nullptr;
}

Bounds Collider::bounds() const {
    GameObject* go = gameObject();
    if (!go || !enabled_ || !go->activeInHierarchy()) return Bounds();
    const Transform& t = *go->transform();
    const ColliderShapeDesc d = DescribeShape();
    // A mirrored object has negative scales; only their magnitude matters for radii and lengths.
    const Vector3 s = AbsVec(t.lossyScale());
    switch (d.kind) {
        case ColliderShapeDesc::Kind::Box:
            return TransformedBox(t, d.center, AbsVec(d.size) * 0.5f);
        case ColliderShapeDesc::Kind::Sphere:
            // A sphere stays a sphere under uneven scale, so the largest axis decides: radius 0.5
            // under scale (1, -3, 2) gives 1.5.
            return SphereBounds(t.TransformPoint(d.center), std::fabs(d.radius) * std::max({s.x, s.y, s.z}));
        case ColliderShapeDesc::Kind::Capsule: {
            const int axis = (d.direction >= 0 && d.direction <= 2) ? d.direction : 1;
            const float across = axis == 0   ? std::max(s.y, s.z)
                                 : axis == 1 ? std::max(s.x, s.z)
                                             : std::max(s.x, s.y);
            const float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
            const float r = std::fabs(d.radius) * across;
            // Distance from the centre to each cap's centre. Radius 0.5 and height 2 along Y under
            // scale (1, 3, 1) give r = 0.5 and 3 - 0.5 = 2.5. Under scale (2, 1, 1) r is 1 and the
            // span is 0, which leaves a sphere.
            const float halfSpan = std::max(std::fabs(d.height) * along * 0.5f - r, 0.0f);
            Vector3 localAxis;
            localAxis[axis] = 1.0f;
            const Vector3 c = t.TransformPoint(d.center);
            // Only the rotation is applied, because halfSpan already includes the scale.
            const Vector3 along3 = t.rotation() * localAxis * halfSpan;
            Bounds b = SphereBounds(c + along3, r);
            b.Encapsulate(SphereBounds(c - along3, r));
            return b;
        }
        case ColliderShapeDesc::Kind::Mesh: {
            if (!d.vertices || d.vertices->empty()) return Bounds(t.position(), Vector3::zero());
            const Matrix4x4 m = t.localToWorldMatrix();
            // Starts at the first vertex, since a default box would draw the world origin into the
            // result. Vertices that no triangle uses count as well.
            Bounds b(m.MultiplyPoint3x4(d.vertices->front()), Vector3::zero());
            for (const Vector3& v : *d.vertices) b.Encapsulate(m.MultiplyPoint3x4(v));
            return b;
        }
        case ColliderShapeDesc::Kind::Heightfield: {
            if (d.resolution < 2) return Bounds(t.position(), Vector3::zero());
            // The vertical extent comes from the heights present, not from size.y, and matches the
            // centre that TerrainCollider describes.
            return TransformedBox(t, d.center,
                                  {d.size.x * 0.5f, (d.maxHeight - d.minHeight) * 0.5f, d.size.z * 0.5f});
        }
    }
    return Bounds();
}

void Collider::Fields(FieldVisitor& visitor) {
    visitor.Field("isTrigger", isTrigger);
}

// --- shapes ---

ColliderShapeDesc BoxCollider::DescribeShape() const {
    // Members not named here keep the defaults of ColliderShapeDesc.
    return {.kind = ColliderShapeDesc::Kind::Box, .center = center, .size = size};
}

void BoxCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("center", center);
    visitor.Field("size", size);
}

ColliderShapeDesc SphereCollider::DescribeShape() const {
    return {.kind = ColliderShapeDesc::Kind::Sphere, .center = center, .radius = radius};
}

void SphereCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("center", center);
    visitor.Field("radius", radius);
}

ColliderShapeDesc CapsuleCollider::DescribeShape() const {
    return {.kind = ColliderShapeDesc::Kind::Capsule,
            .center = center,
            .radius = radius,
            .height = height,
            .direction = direction};
}

void CapsuleCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Field("center", center);
    visitor.Field("radius", radius);
    visitor.Field("height", height);
    visitor.Field("direction", direction);
}

// All checks come before the first assignment, so a rejected mesh leaves the previous one and its
// version in place. Two empty lists pass the checks and clear the mesh.
bool MeshCollider::SetMesh(std::vector<Vector3> vertices, std::vector<int32_t> indices) {
    const GameObject* go = gameObject();
    if (indices.size() % 3 != 0) {
        Log::Error(fmt::format("MeshCollider: {} indices is not a whole number of triangles", indices.size()),
                   go);
        return false;
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) {
            Log::Error(fmt::format("MeshCollider: index {} at {} is outside the {} vertices", indices[i], i,
                                   vertices.size()),
                       go);
            return false;
        }
    }
    for (const Vector3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            Log::Error("MeshCollider: vertices must be finite", go);
            return false;
        }
    }
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    ++version_;
    return true;
}

ColliderShapeDesc MeshCollider::DescribeShape() const {
    // Passes pointers to the collider's own vectors instead of copies. They must not outlive the
    // collider, and their contents change with the next successful SetMesh.
    return {.kind = ColliderShapeDesc::Kind::Mesh,
            .vertices = &vertices_,
            .indices = &indices_,
            .meshVersion = version_};
}

void MeshCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    // Only the counts are visited; the vertices and indices themselves are not.
    visitor.Value("vertexCount", static_cast<int>(vertices_.size()));
    visitor.Value("triangleCount", triangleCount());
}

bool TerrainCollider::SetHeights(int resolution, std::vector<float> heights01, const Vector3& size) {
    const GameObject* go = gameObject();
    // The lower limit is tested first, so the casts see no negative number. Multiplying as size_t
    // keeps a large resolution from overflowing int.
    if (resolution < 2 ||
        heights01.size() != static_cast<size_t>(resolution) * static_cast<size_t>(resolution)) {
        Log::Error(fmt::format("TerrainCollider: {} heights do not make a {}x{} grid (at least 2x2)",
                               heights01.size(), resolution, resolution),
                   go);
        return false;
    }
    // Written as negated comparisons so that NaN fails too. A height of 0 is allowed and gives
    // flat ground.
    if (!(size.x > 0.0f) || !(size.z > 0.0f) || !(size.y >= 0.0f) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(size.z)) {
        Log::Error("TerrainCollider: the size must be finite, positive across and not negative in height",
                   go);
        return false;
    }
    float lo = 0.0f, hi = 0.0f;
    for (size_t i = 0; i < heights01.size(); ++i) {
        if (!std::isfinite(heights01[i])) {
            Log::Error(fmt::format("TerrainCollider: height {} is not finite", i), go);
            return false;
        }
        // Scales in place on the by-value parameter, so a later non-finite entry can still reject
        // the call without touching the stored heights.
        heights01[i] *= size.y;
        // The first height sets both limits; starting from 0 would stretch the range down to 0.
        // Heights 0.25 to 0.75 with size.y = 40 give 10 and 30.
        lo = i == 0 ? heights01[i] : std::min(lo, heights01[i]);
        hi = i == 0 ? heights01[i] : std::max(hi, heights01[i]);
    }
    resolution_ = resolution;
    size_ = size;
    heights_ = std::move(heights01);
    minHeight_ = lo;
    maxHeight_ = hi;
    ++version_;
    return true;
}

ColliderShapeDesc TerrainCollider::DescribeShape() const {
    ColliderShapeDesc d;
    d.kind = ColliderShapeDesc::Kind::Heightfield;
    d.heights = &heights_;
    d.resolution = resolution_;
    d.size = size_;
    d.minHeight = minHeight_;
    d.maxHeight = maxHeight_;
    // The grid starts at the local origin and extends along +X and +Z, so its middle is half the
    // size. Vertically it is the middle of the height range: 10 and 30 give 20.
    d.center = {size_.x * 0.5f, (minHeight_ + maxHeight_) * 0.5f, size_.z * 0.5f};
    d.meshVersion = version_;
    return d;
}

void TerrainCollider::Fields(FieldVisitor& visitor) {
    Collider::Fields(visitor);
    visitor.Value("resolution", resolution_);
    visitor.Value("size", size_);
}

}  // namespace eng
