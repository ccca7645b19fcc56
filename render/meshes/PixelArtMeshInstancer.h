#pragma once
// PixelArtMeshInstancer: scatters one mesh many times around its object with one of four placement
// generators and draws every copy with a single instanced draw each frame. The placement is made once (on
// the first frame, on enable, or on RepopulateBuffers) and uploaded into two structured buffers the material
// reads by instance: "_TransformBuffer" (128-byte matrices) and "_SpriteBuffer" (normal and height); the
// indirect method reads the instance count from a 20-byte argument record on the GPU.

#include "engine/core/Behaviour.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/math/Vector3.h"
#include "render/meshes/InstancedMeshGenerator.h"

#include <memory>
#include <optional>

namespace eng {
class GraphicsBuffer;
class Material;
class Mesh;
}  // namespace eng

namespace vantrel {

class PixelArtMeshInstancer : public eng::Behaviour {
    ENG_COMPONENT(PixelArtMeshInstancer)
public:
    enum class Generator {
        RandomlyFillBounds = 0,
        EvenlyFillBounds = 1,
        TopDownRaycast = 2,
        SphereRaycast = 3
    };
    enum class RenderMethod { Indirect = 0, Procedural = 1, MeshCombine = 2 };

    PixelArtMeshInstancer() = default;
    // A copy takes the settings only: its buffers are made by its own first generation.
    PixelArtMeshInstancer(const PixelArtMeshInstancer& other);
    ~PixelArtMeshInstancer() override;

    bool render = true;
    RenderMethod renderMethod = RenderMethod::Indirect;
    std::shared_ptr<eng::Mesh> mesh;
    std::shared_ptr<eng::Material> material;
    eng::Vector3 scale{1.0f, 1.0f, 1.0f};
    Generator generator = Generator::RandomlyFillBounds;
    int seed = 0;
    eng::Vector3 bounds{1.0f, 1.0f, 1.0f};
    float radius = 1.0f;
    int population = 100;
    float density = 2.0f;
    float randomOffset = 1.0f;
    int discardMask = 0;
    float discardColliderRadius = 0.1f;
    int hitMask = 0;
    float hitOffset = 0.0f;
    float maxSlope = 45.0f;  // degrees
    int estimatedPopulation = 0;
    int currentPopulation = 0;
    std::optional<InstancedMeshProperties> properties;
    std::unique_ptr<eng::PropertySheet> block;
    std::shared_ptr<eng::GraphicsBuffer> transformBuffer;
    std::shared_ptr<eng::GraphicsBuffer> spriteBuffer;
    std::shared_ptr<eng::GraphicsBuffer> argsBuffer;

    // Which settings the current generator reads.
    bool IsRadiusUsed() const { return generator == Generator::SphereRaycast; }
    bool IsBoundsUsed() const { return !IsRadiusUsed(); }
    bool IsDensityUsed() const;
    bool IsRandomOffsetUsed() const { return IsDensityUsed(); }
    bool IsPopulationUsed() const { return !IsDensityUsed(); }
    bool IsHitMaskUsed() const {
        return generator == Generator::TopDownRaycast || generator == Generator::SphereRaycast;
    }
    bool IsMaxSlopeUsed() const { return generator == Generator::TopDownRaycast; }
    bool IsDiscardMaskNotZero() const { return discardMask != 0; }

    // Generates and uploads (nothing without a mesh and a material, or when no instance comes out).
    void InitializeBuffers();
    void ReleaseBuffers();
    void RepopulateBuffers();
    void RepopulateBuffersRandomize();
    // A new generator from the current settings.
    std::unique_ptr<InstancedMeshGenerator> GetGenerator();
    // After a settings change: the estimate of a freshly built generator (no regeneration).
    void OnValidate();

    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    bool started_ = false;
};

}  // namespace vantrel
