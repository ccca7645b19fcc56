#pragma once
// Generation of world samples: a generator lays a grid over the X/Z extent of its box, keeps the cells whose
// texel in a precomputed blue-noise texture lies inside a threshold band (thinned by a density map and a
// radial falloff), grounds the kept samples on the colliders below with one batch of downward raycasts,
// filters them by slope, terrain layer and overlap, then scales and rotates them from its seed. The result
// goes to the container singleton, which bins it into chunks.

#include "engine/core/Behaviour.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/VectorInt.h"
#include "engine/physics/Physics.h"
#include "render/place/ZizarTypes.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Texture2D;
}

namespace vantrel::zizar {

enum class SampleSpace { Bounds = 0, World = 1 };

struct VariableDensitySettings {
    std::shared_ptr<eng::Texture2D> map;
    SampleSpace mapSpace = SampleSpace::Bounds;
    eng::Vector2 mapScale = {1, 1};
    eng::Vector2 mapOffset = {0, 0};
    eng::Vector2 mapDensityRange = {0, 1};
    bool enableRadialFalloff = false;
    float radialFalloffCurve = 1.0f;
    void Fields(eng::FieldVisitor& v);
};

struct RotateAndScaleSettings {
    eng::Vector3 rotation;  // degrees
    float xRotationVariance = 0, yRotationVariance = 0, zRotationVariance = 0;
    eng::Vector3 scale = eng::Vector3::one();
    float xScaleVariance = 0, yScaleVariance = 0, zScaleVariance = 0;
    void Fields(eng::FieldVisitor& v);
};

struct GroundingSettings {
    bool enable = true;
    int hitMask = 1;
    float maxSlope = 90.0f;  // degrees
    float moveAlongHitNormal = 0.0f;
    float alignWithHitNormal = 0.0f;
    int terrainLayerFilter = -1;
    void Fields(eng::FieldVisitor& v);
};

struct DiscardSettings {
    bool enable = false;
    int layerMask = 1;
    float radius = 0.2f;
    void Fields(eng::FieldVisitor& v);
};

class InstanceGeneratorProfile : public eng::Object {
public:
    std::string name = "Instance Generator Profile";
    std::string GetName() const override { return name; }
    float gridSize = 0.1f;
    int blueNoiseThreshold = 4;
    int blueNoiseShift = 0;
    VariableDensitySettings variableDensity;
    RotateAndScaleSettings rotateAndScale;
    GroundingSettings grounding;
    DiscardSettings discard;
};

class IWorldSampler {
public:
    virtual ~IWorldSampler() = default;
    virtual std::vector<WorldSample> Sample() = 0;
};

// The keyed blue-noise texture ("Precomputed-Blue-Noise"), loaded through a loader the world installs and
// held until ReleaseBlueNoiseTexture (the container releases it every frame).
class DaruzOvodoz {
public:
    static constexpr const char* kBlueNoiseKey = "Precomputed-Blue-Noise";
    using Loader = std::function<std::shared_ptr<eng::Texture2D>(std::string_view key)>;
    static void SetLoader(Loader loader);
    static std::shared_ptr<eng::Texture2D> LoadBlueNoiseTexture();
    static void ReleaseBlueNoiseTexture();
    static bool loaded();
    static int loadCount();  // loads since start (tests check the release)

private:
    static inline std::shared_ptr<eng::Texture2D> _BlueNoiseTexture;
    static inline bool _BlueNoiseTextureLoadOp = false;
};

class PrecomputedBlueNoise2D : public IWorldSampler {
public:
    static constexpr int MaxPoints = 1000000;
    PrecomputedBlueNoise2D(const eng::Bounds& box, const InstanceGeneratorProfile& profile);

    std::vector<WorldSample> Sample() override;
    float GetDensity(std::span<const eng::Color32> texels, int cellX, int cellY) const;
    static eng::Color32 GetPixel(std::span<const eng::Color32> texels, int width, int height, int x, int y);
    static int Wrap(int x, int step);
    static eng::Vector2Int PositionToCellCoordinate(const eng::Vector3& position, float cellSize);
    static int GetSampleCountEstimate(const eng::Bounds& box, float thresholdFraction, float cellSize);

    eng::Bounds bounds;
    int threshold = 4;
    int thresholdShift = 0;
    float cellSize = 0.1f;
    VariableDensitySettings variableDensity;

private:
    std::shared_ptr<eng::Texture2D> _texture;
};

class WorldSampleProcessor {
public:
    explicit WorldSampleProcessor(const eng::Bounds& box) : bounds(box) {}
    void ProcessPoints(std::vector<WorldSample>& samples, const InstancePrefab& prefab);
    bool GroundSample(WorldSample& sample, const eng::RaycastHit& hit, float minDot) const;

    RotateAndScaleSettings rotateAndScale;
    GroundingSettings grounding;
    DiscardSettings discard;
    eng::Bounds bounds;
};

class InstanceGenerator : public eng::Behaviour {
    ENG_COMPONENT(InstanceGenerator)

    eng::Vector3 _size = {5, 5, 5};
    std::shared_ptr<InstancePrefab> prefab;
    std::shared_ptr<InstancePrefab> _previousPrefab;
    int seed = 0;
    std::shared_ptr<InstanceGeneratorProfile> profile;
    std::vector<WorldSample> worldSamples;

    // Created on first read; identifies the generator in the container while the object lives.
    const std::string& id();
    // The box centred on the object's world position with size _size (rotation and scale do not apply).
    eng::Bounds bounds() const;

    void SampleAndDistribute();
    void Register();
    void Generate();
    void RandomizeSeedAndGenerate();
    // In place of an editor check: re-registers when the prefab changed.
    void OnValidate();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    std::string _id;
};

}  // namespace vantrel::zizar
