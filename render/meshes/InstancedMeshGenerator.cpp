/*
 * Scatters instances through a volume or over colliders and packs them into records for instanced
 * drawing. Each generator's Generate builds a list of positions, heights, scales and, for the
 * ray-based ones, surface normals, then hands it to Finish. Finish drops the instances that touch
 * unwanted colliders and writes the rest into two arrays that share one index. All random values
 * come from the shared eng::Random, so the order of the draws is part of the result: reordering
 * them changes the layout a given seed produces.
 */
#include "render/meshes/InstancedMeshGenerator.h"

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrel {

using eng::Random;
using eng::Vector3;

// Leaves spriteData empty. The count is taken as given, so the caller has to keep it equal to the
// number of transforms.
InstancedMeshProperties::InstancedMeshProperties(int count, const eng::Bounds& box,
                                                 std::vector<TransformData> transforms)
    : instanceCount(count), bounds(box), transformData(std::move(transforms)) {}

InstancedMeshProperties::InstancedMeshProperties(int count, const eng::Bounds& box,
                                                 std::vector<TransformData> transforms,
                                                 std::vector<SpriteData> sprites)
    : instanceCount(count),
      bounds(box),
      transformData(std::move(transforms)),
      spriteData(std::move(sprites)) {}

// --- shared steps ---

Vector3 InstancedMeshGenerator::Origin() const {
    // Without a transform the volume is centred on a default Vector3.
    return transform ? transform->position() : Vector3();
}

// Tests a sphere around each final position and erases the instance if anything on the masked
// layers overlaps it. A mask of zero or below switches the test off. It costs one physics query
// per instance.
void InstancedMeshGenerator::DiscardCollidingPositions(std::vector<Instance>& instances, int layerMask,
                                                       float radius) {
    if (layerMask <= 0) return;
    std::erase_if(instances, [&](const Instance& instance) {
        return !eng::Physics::OverlapSphere(instance.position, radius, layerMask).empty();
    });
}

std::vector<InstancedMeshProperties::TransformData> InstancedMeshGenerator::CreateTransformData(
    const std::vector<Instance>& instances) {
    std::vector<InstancedMeshProperties::TransformData> records(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i) {
        // Scale is applied first, then the move, with no rotation. With scale 2 and position (10,
        // 0, 0), the local point (1, 0, 0) lands at (12, 0, 0).
        const eng::Matrix4x4 m =
            eng::Matrix4x4::Translate(instances[i].position) * eng::Matrix4x4::Scale(instances[i].scale);
        const eng::Matrix4x4 inv = m.inverse();
        // The whole matrix array is copied byte for byte, so the record's fields must keep the
        // same element type, size and order as Matrix4x4::m.
        std::memcpy(records[i].transformMatrix, m.m, sizeof(m.m));
        std::memcpy(records[i].transformMatrixInverse, inv.m, sizeof(inv.m));
    }
    return records;
}

// Record i describes the same instance as transform record i. Generators that set no normal pass
// on the default one of Instance.
std::vector<InstancedMeshProperties::SpriteData> InstancedMeshGenerator::CreateSpriteData(
    const std::vector<Instance>& instances) {
    std::vector<InstancedMeshProperties::SpriteData> records(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i) {
        records[i].normal = instances[i].normal;
        records[i].height = instances[i].height;
    }
    return records;
}

// Blends the normals of the hit triangle's three corners, so instances on a smooth mesh follow its
// shading and not its flat faces. Whenever the blend cannot be made, the result is the physics
// hit's own normal.
Vector3 InstancedMeshGenerator::InterpolatedNormal(const eng::RaycastHit& hit) {
    auto* meshCollider = dynamic_cast<eng::MeshCollider*>(hit.collider);
    if (!meshCollider || hit.triangleIndex < 0) return hit.normal;
    auto* filter = meshCollider->gameObject()->GetComponent<eng::MeshFilter>();
    const eng::Mesh* mesh = filter ? filter->sharedMesh.get() : nullptr;
    const auto& indices = meshCollider->indices();
    // Three indices per triangle: triangle 5 uses entries 15, 16 and 17.
    const std::size_t t = static_cast<std::size_t>(hit.triangleIndex) * 3;
    // Only a drawn mesh that is the collider's own geometry can lend its normals.
    if (!mesh || t + 2 >= indices.size() || mesh->normals().size() != meshCollider->vertices().size() ||
        mesh->vertices().size() != meshCollider->vertices().size())
        return hit.normal;
    const auto& vertices = meshCollider->vertices();
    int corner[3];
    for (int k = 0; k < 3; ++k) {
        corner[k] = indices[t + static_cast<std::size_t>(k)];
        // The corners index both the vertices and the normals. The two sizes were found equal
        // above, so this one range check covers both.
        if (corner[k] < 0 || static_cast<std::size_t>(corner[k]) >= vertices.size()) return hit.normal;
    }
    // Barycentric weights of the hit point in the triangle, in the collider's local space.
    const eng::Transform* tr = meshCollider->transform();
    // The vertices are in local space, so the hit point has to be brought there before they can be
    // compared.
    const Vector3 p = tr->InverseTransformPoint(hit.point);
    const Vector3 a = vertices[static_cast<std::size_t>(corner[0])];
    const Vector3 b = vertices[static_cast<std::size_t>(corner[1])];
    const Vector3 c = vertices[static_cast<std::size_t>(corner[2])];
    const Vector3 v0 = b - a, v1 = c - a, v2 = p - a;
    const float d00 = Vector3::Dot(v0, v0), d01 = Vector3::Dot(v0, v1), d11 = Vector3::Dot(v1, v1);
    const float d20 = Vector3::Dot(v2, v0), d21 = Vector3::Dot(v2, v1);
    const float denom = d00 * d11 - d01 * d01;
    // The denominator is the squared length of the cross product of the two edges, near zero when
    // the triangle has almost no area; dividing by it would give useless weights.
    if (std::fabs(denom) < 1e-12f) return hit.normal;
    // For a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) and p = (0.25, 0, 0.5), the denominator is
    // 1, so v = 0.25, w = 0.5 and u = 0.25. The weights add up to 1.
    const float v = (d11 * d20 - d01 * d21) / denom;
    const float w = (d00 * d21 - d01 * d20) / denom;
    const float u = 1.0f - v - w;
    const auto& normals = mesh->normals();
    const Vector3 local = normals[static_cast<std::size_t>(corner[0])] * u +
                          normals[static_cast<std::size_t>(corner[1])] * v +
                          normals[static_cast<std::size_t>(corner[2])] * w;
    const Vector3 world = tr->TransformDirection(local).normalized();
    // Opposed corner normals can cancel out to zero, which gives no direction to use.
    return world.sqrMagnitude() > 0.0f ? world : hit.normal;
}

InstancedMeshProperties InstancedMeshGenerator::Finish(std::vector<Instance>& instances,
                                                       const eng::Bounds& box, int discardMask,
                                                       float discardColliderRadius) const {
    // Must come before the count and the records are made, so that all three describe the
    // survivors. The box is passed on as given and does not shrink when instances are dropped.
    DiscardCollidingPositions(instances, discardMask, discardColliderRadius);
    return InstancedMeshProperties(static_cast<int>(instances.size()), box, CreateTransformData(instances),
                                   CreateSpriteData(instances));
}

namespace {

// Rows per axis of a grid of `density` points per unit over `size`, never fewer than one.
int Rows(float size, float density) {
    // Size 2.5 at density 2 gives 5 rows; size 0.3 gives floor(0.6) = 0, raised to 1.
    return std::max(static_cast<int>(std::floor(size * density)), 1);
}

}  // namespace

// --- random points in a box ---

RandomFillInstancedMeshGenerator::RandomFillInstancedMeshGenerator(eng::Transform* t, Vector3 size_,
                                                                   int population_, int discardMask_,
                                                                   float discardColliderRadius_,
                                                                   Vector3 scale_)
    : InstancedMeshGenerator(t),
      size(size_),
      population(population_),
      discardMask(discardMask_),
      discardColliderRadius(discardColliderRadius_),
      scale(scale_) {}

InstancedMeshProperties RandomFillInstancedMeshGenerator::Generate() {
    const Vector3 center = Origin();
    std::vector<Instance> instances;
    // A negative population would turn into a huge size here, so it is held at zero; the loop then
    // runs no rounds.
    instances.reserve(static_cast<std::size_t>(std::max(population, 0)));
    for (int i = 0; i < population; ++i) {
        Instance instance;
        // Each draw is its own statement because C++ does not fix the order in which call
        // arguments are evaluated. The sequence per instance is x, y, z, height.
        const float x = Random::Range(-size.x * 0.5f, size.x * 0.5f);
        const float y = Random::Range(-size.y * 0.5f, size.y * 0.5f);
        const float z = Random::Range(-size.z * 0.5f, size.z * 0.5f);
        instance.position = center + Vector3(x, y, z);
        instance.height = Random::Range(0.0f, 1.0f);
        instance.scale = scale;
        instances.push_back(instance);
    }
    return Finish(instances, eng::Bounds(center, size), discardMask, discardColliderRadius);
}

// --- an even grid in a box ---

EvenFillInstancedMeshGenerator::EvenFillInstancedMeshGenerator(eng::Transform* t, Vector3 size_,
                                                               float density_, float randomOffset_,
                                                               int discardMask_, float discardColliderRadius_,
                                                               Vector3 scale_)
    : InstancedMeshGenerator(t),
      size(size_),
      density(density_),
      randomOffset(randomOffset_),
      discardMask(discardMask_),
      discardColliderRadius(discardColliderRadius_),
      scale(scale_),
      rows(Rows(size_.x, density_), Rows(size_.y, density_), Rows(size_.z, density_)) {}

int EvenFillInstancedMeshGenerator::GetEstimatedPopulation() const {
    // The count before collisions are tested, so the result can be smaller. The rows were worked
    // out in the constructor from the size and density given there.
    return rows.x * rows.y * rows.z;
}

InstancedMeshProperties EvenFillInstancedMeshGenerator::Generate() {
    const Vector3 center = Origin();
    // The spacing is the inverse of the density, which therefore has to be above zero.
    const float step = 1.0f / density;
    // Full width of the random shift per axis, half to each side: density 2 and randomOffset 0.5
    // give 0.25, so a shift of up to 0.125 either way. The cap at the box size keeps a box of zero
    // height flat.
    const Vector3 jitter(std::min(size.x, step * randomOffset), std::min(size.y, step * randomOffset),
                         std::min(size.z, step * randomOffset));
    // The room the grid leaves over is split between both ends. Along one axis, size 2.5 at
    // density 1 has 2 rows and 0.5 left over: the first point is at -1.25 + 0.5 + 0.25 = -0.5 from
    // the centre and the second at 0.5.
    const Vector3 grid(static_cast<float>(rows.x), static_cast<float>(rows.y), static_cast<float>(rows.z));
    // First point per axis, so that the grid sits centred in the box.
    const Vector3 first =
        center - size * 0.5f + Vector3(step, step, step) * 0.5f + (size - grid * step) * 0.5f;
    std::vector<Instance> instances;
    instances.reserve(static_cast<std::size_t>(GetEstimatedPopulation()));
    for (int i = 0; i < rows.x; ++i) {
        for (int j = 0; j < rows.y; ++j) {
            for (int k = 0; k < rows.z; ++k) {
                Instance instance;
                instance.position =
                    first +
                    Vector3(static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)) * step;
                instance.height = Random::Range(0.0f, 1.0f);
                instance.scale = scale;
                instances.push_back(instance);
            }
        }
    }
    // A second pass, so all heights are drawn before the first shift. Merging it into the loop
    // above would change the random sequence.
    for (Instance& instance : instances) {
        const float dx = Random::Range(-jitter.x * 0.5f, jitter.x * 0.5f);
        const float dy = Random::Range(-jitter.y * 0.5f, jitter.y * 0.5f);
        const float dz = Random::Range(-jitter.z * 0.5f, jitter.z * 0.5f);
        instance.position += Vector3(dx, dy, dz);
    }
    return Finish(instances, eng::Bounds(center, size), discardMask, discardColliderRadius);
}

// --- downward rays from the top of a box ---

TopDownRaycastInstancedMeshGenerator::TopDownRaycastInstancedMeshGenerator(
    eng::Transform* t, Vector3 size_, float density_, float randomOffset_, int hitMask_, int discardMask_,
    float discardColliderRadius_, float maxSlope_, Vector3 scale_)
    : InstancedMeshGenerator(t),
      size(size_),
      density(density_),
      randomOffset(randomOffset_),
      hitMask(hitMask_),
      discardMask(discardMask_),
      discardColliderRadius(discardColliderRadius_),
      maxSlope(maxSlope_),
      scale(scale_),
      rows(Rows(size_.x, density_), 1, Rows(size_.z, density_)) {}

int TopDownRaycastInstancedMeshGenerator::GetEstimatedPopulation() const {
    // One ray per cell of the x-z grid. Misses, steep slopes and collisions lower the final
    // number.
    return rows.x * rows.z;
}

InstancedMeshProperties TopDownRaycastInstancedMeshGenerator::Generate() {
    const Vector3 center = Origin();
    const float step = 1.0f / density;
    const float jx = std::min(size.x, step * randomOffset);
    const float jz = std::min(size.z, step * randomOffset);
    const float firstX =
        center.x - size.x * 0.5f + step * 0.5f + (size.x - step * static_cast<float>(rows.x)) * 0.5f;
    const float firstZ =
        center.z - size.z * 0.5f + step * 0.5f + (size.z - step * static_cast<float>(rows.z)) * 0.5f;
    // Rays start on the top face and are size.y long, so they end at the bottom face.
    const float top = center.y + size.y * 0.5f;
    std::vector<Vector3> origins;
    origins.reserve(static_cast<std::size_t>(GetEstimatedPopulation()));
    for (int i = 0; i < rows.x; ++i) {
        for (int k = 0; k < rows.z; ++k) {
            // All origins are drawn before the first ray is cast, so where the rays start does not
            // depend on what they hit.
            const float dx = Random::Range(-jx * 0.5f, jx * 0.5f);
            Random::Range(0.0f, 0.0f);  // the grid has one row in y: its draw is kept for the sequence
            const float dz = Random::Range(-jz * 0.5f, jz * 0.5f);
            origins.emplace_back(firstX + static_cast<float>(i) * step + dx, top,
                                 firstZ + static_cast<float>(k) * step + dz);
        }
    }
    std::vector<Instance> instances;
    // With a mask below 1 no ray is cast and the result is empty, though the draws for the origins
    // have been made.
    if (hitMask >= 1) {
        for (const Vector3& origin : origins) {
            eng::RaycastHit hit;
            if (!eng::Physics::Raycast(origin, Vector3::down(), hit, size.y, hitMask)) continue;
            // A normal of almost no length has no angle; the slope then stays 0 and the hit is
            // kept. Otherwise the cosine is clamped, since rounding just past 1 would make acos
            // return NaN, which no slope limit would reject.
            const float lengths = Vector3::up().magnitude() * hit.normal.magnitude();
            float slope = 0.0f;
            if (lengths >= 1e-15f)
                slope =
                    std::acos(std::clamp(Vector3::Dot(Vector3::up(), hit.normal) / lengths, -1.0f, 1.0f)) *
                    57.29578f;
            // The angle is in degrees from straight up: a normal of (0, 0.7071, 0.7071) is at 45,
            // so a limit of 30 drops it. The test uses the hit's own normal, while the instance
            // stores the blended one.
            if (slope > maxSlope) continue;
            Instance instance;
            instance.position = hit.point;
            instance.normal = InterpolatedNormal(hit);
            instance.height = Random::Range(0.0f, 1.0f);
            instance.scale = scale;
            instances.push_back(instance);
        }
    }
    return Finish(instances, eng::Bounds(center, size), discardMask, discardColliderRadius);
}

// --- rays toward the centre of a sphere ---

SphereRaycastInstancedMeshGenerator::SphereRaycastInstancedMeshGenerator(
    eng::Transform* t, float radius_, float density_, float randomOffset_, int hitMask_, float hitOffset_,
    int discardMask_, float discardColliderRadius_, Vector3 scale_)
    : InstancedMeshGenerator(t),
      radius(radius_),
      density(density_),
      randomOffset(randomOffset_),
      hitMask(hitMask_),
      hitOffset(hitOffset_),
      discardMask(discardMask_),
      discardColliderRadius(discardColliderRadius_),
      scale(scale_) {}

int SphereRaycastInstancedMeshGenerator::GetEstimatedPopulation() const {
    // Density times the sphere's surface area, 4πr², rounded up: radius 1 at density 10 gives
    // 125.66, so 126 rays.
    return static_cast<int>(std::ceil(density * 12.566371f * radius * radius));
}

// Spreads n points almost evenly over a unit sphere by stepping height evenly from pole to pole
// while turning by the golden angle, about 2.4 radians, each time. For n = 5 the heights are 1,
// 0.5, 0, -0.5 and -1.
std::vector<Vector3> SphereRaycastInstancedMeshGenerator::GetFibonacciUnitSpherePoints(int n) {
    std::vector<Vector3> points;
    points.reserve(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        const float theta = static_cast<float>(i) * 2.3999631f;
        // With one point the spread 2i / (n − 1) is 0 / 0: put it on the equator.
        const float y = n > 1 ? 1.0f - 2.0f * static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // Radius of the circle at that height: 0.866 for y = 0.5. Rounding could push the
        // difference just below zero, where the square root would be NaN.
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        points.emplace_back(std::cos(theta) * r, y, std::sin(theta) * r);
    }
    return points;
}

InstancedMeshProperties SphereRaycastInstancedMeshGenerator::Generate() {
    center = Origin();
    const int n = GetEstimatedPopulation();
    std::vector<Instance> instances;
    if (hitMask > 0) {
        for (const Vector3& point : GetFibonacciUnitSpherePoints(n)) {
            const Vector3 start = center + point * radius;
            const Vector3 toward = center - start;
            // A sphere of almost no radius leaves no direction to normalise, so the ray gets a
            // default vector.
            const Vector3 direction = toward.magnitude() > 1e-5f ? toward.normalized() : Vector3();
            eng::RaycastHit hit;
            // The ray starts on the sphere and is one radius long, so it ends at the centre.
            if (!eng::Physics::Raycast(start, direction, hit, radius, hitMask)) continue;
            Instance instance;
            // Moves back against the ray: a positive hitOffset lifts the instance outward from the
            // surface, a negative one sinks it.
            instance.position = hit.point - direction * hitOffset;
            instance.normal = InterpolatedNormal(hit);
            instance.height = Random::Range(0.0f, 1.0f);
            instance.scale = scale;
            instances.push_back(instance);
        }
    }
    // Runs after all rays, so shifted instances may leave the surface they hit and still keep its
    // normal. Here randomOffset is a distance in world units, not a share of the grid step as in
    // the box generators.
    for (Instance& instance : instances) instance.position += Random::insideUnitSphere() * randomOffset;
    // The box is a cube as wide as the sphere: radius 3 gives edges of 6.
    const float edge = 2.0f * radius;
    return Finish(instances, eng::Bounds(center, Vector3(edge, edge, edge)), discardMask,
                  discardColliderRadius);
}

}  // namespace vantrel
