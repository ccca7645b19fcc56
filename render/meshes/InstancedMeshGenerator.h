#pragma once
// Placement generators of the mesh instancer: each turns its settings into a list of instances (position,
// surface normal, scale, a random height for shading) and then into GPU records. All random draws come from
// the global generator (eng::Random), in a fixed order per generator, so one seed always gives the same
// placement for the same scene.

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/VectorInt.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class Transform;
struct RaycastHit;
}  // namespace eng

namespace vantrel {

// What one generation produced: the instance count, the box that culls the whole draw and the records.
class InstancedMeshProperties {
public:
    // One instance's matrices, 128 bytes: local-to-world then its inverse, 16 floats each, column order.
    struct TransformData {
        float transformMatrix[16];
        float transformMatrixInverse[16];
        static constexpr int Size() { return 128; }
    };
    // One instance's shading data, 16 bytes.
    struct SpriteData {
        eng::Vector3 normal;
        float height = 1.0f;
        static constexpr int Size() { return 16; }
    };

    InstancedMeshProperties() = default;
    InstancedMeshProperties(int count, const eng::Bounds& box, std::vector<TransformData> transforms);
    InstancedMeshProperties(int count, const eng::Bounds& box, std::vector<TransformData> transforms,
                            std::vector<SpriteData> sprites);

    int instanceCount = 0;
    eng::Bounds bounds;
    std::vector<TransformData> transformData;
    std::vector<SpriteData> spriteData;  // empty when absent
};
static_assert(sizeof(InstancedMeshProperties::TransformData) == 128);
static_assert(sizeof(InstancedMeshProperties::SpriteData) == 16);

class InstancedMeshGenerator {
public:
    struct Instance {
        eng::Vector3 position;
        eng::Vector3 normal{0.0f, 1.0f, 0.0f};
        eng::Vector3 scale{1.0f, 1.0f, 1.0f};
        float height = 1.0f;
    };

    explicit InstancedMeshGenerator(eng::Transform* transform_) : transform(transform_) {}
    virtual ~InstancedMeshGenerator() = default;

    virtual InstancedMeshProperties Generate() = 0;
    virtual int GetEstimatedPopulation() const = 0;

    // Keeps the instances whose sphere of `radius` overlaps no collider on `layerMask` (order kept); a mask
    // of 0 or below keeps all.
    static void DiscardCollidingPositions(std::vector<Instance>& instances, int layerMask, float radius);
    // translation(position) × scale(scale), and its general inverse.
    static std::vector<InstancedMeshProperties::TransformData> CreateTransformData(
        const std::vector<Instance>& instances);
    static std::vector<InstancedMeshProperties::SpriteData> CreateSpriteData(
        const std::vector<Instance>& instances);
    // The surface normal at a raycast hit, blended from the hit mesh's vertex normals when the collider's
    // object draws the same mesh it collides with; the hit's own normal otherwise.
    static eng::Vector3 InterpolatedNormal(const eng::RaycastHit& hit);

    eng::Transform* transform = nullptr;  // the instancer's; its position is read when generating

protected:
    eng::Vector3 Origin() const;
    // The box result shared by the box generators.
    InstancedMeshProperties Finish(std::vector<Instance>& instances, const eng::Bounds& box, int discardMask,
                                   float discardColliderRadius) const;
};

class RandomFillInstancedMeshGenerator : public InstancedMeshGenerator {
public:
    RandomFillInstancedMeshGenerator(eng::Transform* transform, eng::Vector3 size, int population,
                                     int discardMask, float discardColliderRadius, eng::Vector3 scale);
    InstancedMeshProperties Generate() override;
    int GetEstimatedPopulation() const override { return population; }

    eng::Vector3 size;
    int population;
    int discardMask;
    float discardColliderRadius;
    eng::Vector3 scale;
};

class EvenFillInstancedMeshGenerator : public InstancedMeshGenerator {
public:
    EvenFillInstancedMeshGenerator(eng::Transform* transform, eng::Vector3 size, float density,
                                   float randomOffset, int discardMask, float discardColliderRadius,
                                   eng::Vector3 scale);
    InstancedMeshProperties Generate() override;
    int GetEstimatedPopulation() const override;

    eng::Vector3 size;
    float density;
    float randomOffset;
    int discardMask;
    float discardColliderRadius;
    eng::Vector3 scale;
    eng::Vector3Int rows;
};

class TopDownRaycastInstancedMeshGenerator : public InstancedMeshGenerator {
public:
    TopDownRaycastInstancedMeshGenerator(eng::Transform* transform, eng::Vector3 size, float density,
                                         float randomOffset, int hitMask, int discardMask,
                                         float discardColliderRadius, float maxSlope, eng::Vector3 scale);
    InstancedMeshProperties Generate() override;
    int GetEstimatedPopulation() const override;

    eng::Vector3 size;
    float density;
    float randomOffset;
    int hitMask;
    int discardMask;
    float discardColliderRadius;
    float maxSlope;  // degrees
    eng::Vector3 scale;
    eng::Vector3Int rows;
};

class SphereRaycastInstancedMeshGenerator : public InstancedMeshGenerator {
public:
    SphereRaycastInstancedMeshGenerator(eng::Transform* transform, float radius, float density,
                                        float randomOffset, int hitMask, float hitOffset, int discardMask,
                                        float discardColliderRadius, eng::Vector3 scale);
    InstancedMeshProperties Generate() override;
    int GetEstimatedPopulation() const override;
    // n points spread evenly over the unit sphere along a golden-angle spiral. One point lies on the equator
    // (its height has no spread to divide).
    static std::vector<eng::Vector3> GetFibonacciUnitSpherePoints(int n);

    float radius;
    float density;
    float randomOffset;
    int hitMask;
    float hitOffset;
    int discardMask;
    float discardColliderRadius;
    eng::Vector3 scale;
    eng::Vector3 center;
};

}  // namespace vantrel
