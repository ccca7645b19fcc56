/*
 * Scatters copies of one mesh with a seeded generator and queues them as a single instanced draw
 * per frame. InitializeBuffers runs the chosen generator, uploads its records to GPU buffers and
 * names those in a property block; LateUpdate submits mesh, material and block while a placement
 * is live. ReleaseBuffers must come before each rebuild, as RepopulateBuffers does, because an
 * empty result returns early and relies on argsBuffer being null to stop drawing. Start makes the
 * first placement, and later enables rebuild what OnDisable released.
 */
#include "render/meshes/PixelArtMeshInstancer.h"

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/math/Random.h"

#include <cstdint>
#include <limits>

namespace vantrel {

namespace {
// Seeds the global generator for one placement and gives the game its own sequence back afterwards, so
// placing props never changes what the game draws next.
class SeededRandom {
public:
    // The initializer saves the state before the body reseeds, so the saved state is the game's
    // own.
    explicit SeededRandom(int seed) : saved_(eng::Random::GetState()) { eng::Random::InitState(seed); }
    ~SeededRandom() { eng::Random::SetState(saved_); }
    // A copy would restore the saved state a second time and rewind draws made in between.
    SeededRandom(const SeededRandom&) = delete;
    SeededRandom& operator=(const SeededRandom&) = delete;

private:
    eng::Random::State saved_;
};
}  // namespace

// Copies the settings alone. Buffers, block, generated properties and the started flag stay
// behind, so the copy builds its own placement and never shares or releases the source's buffers.
PixelArtMeshInstancer::PixelArtMeshInstancer(const PixelArtMeshInstancer& o)
    : eng::Behaviour(o),
      render(o.render),
      renderMethod(o.renderMethod),
      mesh(o.mesh),
      material(o.material),
      scale(o.scale),
      generator(o.generator),
      seed(o.seed),
      bounds(o.bounds),
      radius(o.radius),
      population(o.population),
      density(o.density),
      randomOffset(o.randomOffset),
      discardMask(o.discardMask),
      discardColliderRadius(o.discardColliderRadius),
      hitMask(o.hitMask),
      hitOffset(o.hitOffset),
      maxSlope(o.maxSlope),
      estimatedPopulation(o.estimatedPopulation) {}

PixelArtMeshInstancer::~PixelArtMeshInstancer() {
    ReleaseBuffers();
}

// The random fill is left out because it takes a fixed population instead.
bool PixelArtMeshInstancer::IsDensityUsed() const {
    return generator == Generator::EvenlyFillBounds || generator == Generator::TopDownRaycast ||
           generator == Generator::SphereRaycast;
}

// Builds a new generator on each call, so it works from the current settings. Without a game
// object it gets a null transform.
std::unique_ptr<InstancedMeshGenerator> PixelArtMeshInstancer::GetGenerator() {
    eng::Transform* t = gameObject() ? transform() : nullptr;
    switch (generator) {
        case Generator::RandomlyFillBounds:
            return std::make_unique<RandomFillInstancedMeshGenerator>(t, bounds, population, discardMask,
                                                                      discardColliderRadius, scale);
        case Generator::TopDownRaycast:
            return std::make_unique<TopDownRaycastInstancedMeshGenerator>(
                t, bounds, density, randomOffset, hitMask, discardMask, discardColliderRadius, maxSlope,
                scale);
        case Generator::SphereRaycast:
            return std::make_unique<SphereRaycastInstancedMeshGenerator>(t, radius, density, randomOffset,
                                                                         hitMask, hitOffset, discardMask,
                                                                         discardColliderRadius, scale);
        // Leaves the switch to share the return below, which also serves a value outside the enum
        // and so keeps the result from ever being null.
        case Generator::EvenlyFillBounds:
            break;
    }
    return std::make_unique<EvenFillInstancedMeshGenerator>(t, bounds, density, randomOffset, discardMask,
                                                            discardColliderRadius, scale);
}

void PixelArtMeshInstancer::InitializeBuffers() {
    // 1. Nothing to draw with.
    if (!mesh || !material) return;
    // 2. One seed, one placement.
    {
        // The inner scope ends the seeding right after generation, and does so even if Generate
        // throws.
        const SeededRandom seeded(seed);
        properties = GetGenerator()->Generate();
    }
    // 3. Nothing placed: nothing drawn.
    if (properties->instanceCount <= 0) {
        // After a release argsBuffer is still null here, and LateUpdate skips the draw.
        currentPopulation = 0;
        return;
    }
    // 4. The block that carries the buffers to the draw.
    if (!block) block = std::make_unique<eng::PropertySheet>();
    const int count = properties->instanceCount;
    // 5. The records.
    static const int transformId = eng::Shader::PropertyToID("_TransformBuffer");
    static const int spriteId = eng::Shader::PropertyToID("_SpriteBuffer");
    // The buffer is sized from the count but filled from the vector, so the two must agree: 1000
    // instances take 128,000 bytes. An empty vector leaves the buffer out of the block.
    if (!properties->transformData.empty()) {
        transformBuffer = std::make_shared<eng::GraphicsBuffer>(
            eng::GraphicsBuffer::Target::Structured, count, InstancedMeshProperties::TransformData::Size());
        transformBuffer->SetData(
            std::span<const InstancedMeshProperties::TransformData>(properties->transformData));
        block->SetBuffer(transformId, transformBuffer);
    }
    // Optional in the same way, at 16 bytes each.
    if (!properties->spriteData.empty()) {
        spriteBuffer = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, count,
                                                             InstancedMeshProperties::SpriteData::Size());
        spriteBuffer->SetData(std::span<const InstancedMeshProperties::SpriteData>(properties->spriteData));
        block->SetBuffer(spriteId, spriteBuffer);
    }
    // 6. The indirect arguments of sub-mesh 0.
    const eng::SubMeshDescriptor empty;
    // A mesh without sub-meshes falls back to a default descriptor, as GetSubMesh(0) would have
    // nothing to return.
    const eng::SubMeshDescriptor& sub = mesh->subMeshCount() > 0 ? mesh->GetSubMesh(0) : empty;
    // The usual order for an indexed indirect draw: index count, instance count, first index, base
    // vertex, first instance. A 36-index mesh placed 1000 times at the start of its buffers gives
    // 36, 1000, 0, 0, 0.
    const uint32_t args[5] = {static_cast<uint32_t>(sub.indexCount), static_cast<uint32_t>(count),
                              static_cast<uint32_t>(sub.indexStart), static_cast<uint32_t>(sub.baseVertex),
                              0u};
    // One record of five 4-byte values makes the stride of 20.
    argsBuffer = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::IndirectArguments, 1, 20);
    argsBuffer->SetData(std::span<const uint32_t>(args));
    // 7. Done.
    currentPopulation = count;
}

void PixelArtMeshInstancer::ReleaseBuffers() {
    for (auto* buffer : {&transformBuffer, &spriteBuffer, &argsBuffer}) {
        // Release comes before the reset because the pointer is shared, and another holder would
        // otherwise keep the GPU memory alive. The null check and the reset make repeated calls
        // harmless, so the destructor can follow OnDisable.
        if (*buffer) (*buffer)->Release();
        buffer->reset();
    }
    // The block still names the buffers: drop those references too, so the GPU memory goes now.
    if (block) block->Clear();
}

void PixelArtMeshInstancer::RepopulateBuffers() {
    ReleaseBuffers();
    InitializeBuffers();
}

void PixelArtMeshInstancer::RepopulateBuffersRandomize() {
    // Drawn outside SeededRandom, so this does advance the game's own sequence. The result stays
    // in seed, and a later rebuild can repeat the placement.
    seed = eng::Random::Range(std::numeric_limits<int>::min(), 2147483647);
    RepopulateBuffers();
}

void PixelArtMeshInstancer::OnValidate() {
    // Refreshes the estimate without generating anything, so changed settings reach the drawn
    // placement only on the next repopulation.
    estimatedPopulation = GetGenerator()->GetEstimatedPopulation();
}

void PixelArtMeshInstancer::OnEnable() {
    // The first enable waits for Start, when every collider of the scene is in place.
    if (!started_) return;
    RepopulateBuffers();
}

void PixelArtMeshInstancer::Start() {
    // Set before the rebuild and not cleared here, so each later OnEnable repopulates by itself.
    started_ = true;
    RepopulateBuffers();
}

void PixelArtMeshInstancer::OnDisable() {
    ReleaseBuffers();
}

void PixelArtMeshInstancer::LateUpdate() {
    // argsBuffer is required even for the direct method, since it marks a live placement:
    // properties and block both outlive ReleaseBuffers.
    if (!render || !properties || !mesh || !material || !argsBuffer || !block) return;
    eng::TransientDraw draw;
    draw.mesh = mesh;
    draw.submesh = 0;
    draw.material = material;
    // One box culls the whole draw, so instances are not culled one by one here.
    draw.worldBounds = properties->bounds;
    draw.properties = *block;
    draw.layer = 0;
    draw.shadowCasting = eng::ShadowCastingMode::On;
    draw.receiveShadows = true;
    // The indirect draw reads its instance count from the arguments buffer; the other method
    // passes it directly.
    if (renderMethod == RenderMethod::Indirect) {
        draw.arguments = argsBuffer;
    } else {
        draw.instanceCount = properties->instanceCount;
    }
    eng::TransientDraws::Add(std::move(draw));
}

void PixelArtMeshInstancer::Fields(eng::FieldVisitor& v) {
    v.Field("render", render);
    v.Field("renderMethod", renderMethod);
    v.Field("scale", scale);
    v.Field("generator", generator);
    v.Field("seed", seed);
    v.Field("bounds", bounds);
    v.Field("radius", radius);
    v.Field("population", population);
    v.Field("density", density);
    v.Field("randomOffset", randomOffset);
    v.Field("discardMask", discardMask);
    v.Field("discardColliderRadius", discardColliderRadius);
    v.Field("hitMask", hitMask);
    v.Field("hitOffset", hitOffset);
    v.Field("maxSlope", maxSlope);
    // This and currentPopulation are results, not settings: OnValidate writes the first and
    // InitializeBuffers the second.
    v.Field("estimatedPopulation", estimatedPopulation);
    v.Field("currentPopulation", currentPopulation);
}

}  // namespace vantrel
