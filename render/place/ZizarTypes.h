#pragma once
// The records of the world dressing: the sample a generator places (WorldSample), the instance built from it
// with its two matrices (Instance), the two GPU records the instanced shaders read (IndirectBufferData), the
// asset that says what an instance draws (InstancePrefab) and the chunk key.

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Bounds.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Camera;
class Material;
class Mesh;
}  // namespace eng

namespace vantrel::zizar {

// A chunk's integer address: floor(x / 16), floor(z / 16).
struct ChunkKey {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const ChunkKey&, const ChunkKey&) = default;
    friend bool operator<(const ChunkKey& a, const ChunkKey& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
    ChunkKey operator+(const ChunkKey& o) const { return {x + o.x, y + o.y}; }
};

// One placed instance as a generator produces it.
struct WorldSample {
    eng::Vector3 position;
    eng::Quaternion rotation = eng::Quaternion::identity();
    eng::Vector3 scale = eng::Vector3::one();
    eng::Vector3 hitNormal;
    eng::Vector3 hitRenderNormal;
    bool invalid = false;
};

struct Instance {
    eng::Vector3 position;
    eng::Quaternion rotation;
    eng::Vector3 scale;
    eng::Matrix4x4 localToWorldMatrix;
    eng::Matrix4x4 worldToLocalMatrix;
    eng::Vector3 spriteNormal;

    explicit Instance(const WorldSample& sample);
    static eng::Matrix4x4 GetLocalToWorldMatrix(const eng::Vector3& position, const eng::Quaternion& rotation,
                                                const eng::Vector3& scale);
    // The inverse of an affine matrix, the fast way; a singular 3x3 part falls back to the general inverse
    // with a warning.
    static eng::Matrix4x4 GetWorldToLocalMatrix(const eng::Matrix4x4& localToWorld);
};

struct IndirectBufferData {
    // 128 bytes: both matrices, column-major, as the shaders' std430 struct of two mat4.
    struct Transform {
        float localToWorldMatrix[16] = {};
        float worldToLocalMatrix[16] = {};
        Transform() = default;
        explicit Transform(const Instance& instance);
        static int Size() { return 128; }
    };
    // 16 bytes: the shading normal and a height (always 1 here).
    struct Sprite {
        float normal[3] = {0, 1, 0};
        float height = 1.0f;
        Sprite() = default;
        explicit Sprite(const Instance& instance);
        static int Size() { return 16; }
    };
};
static_assert(sizeof(IndirectBufferData::Transform) == 128);
static_assert(sizeof(IndirectBufferData::Sprite) == 16);

// What every instance of a generator draws: mesh, material and draw settings, and a base scale.
// What a template's queued draw is drawn with: its material copy, masks, shadows, bounds, per-draw values
// (the instance buffers) and the camera it is queued for.
struct RenderParams {
    int layer = 0;
    std::uint32_t renderingLayerMask = 1;
    std::shared_ptr<eng::Material> material;
    eng::ShadowCastingMode shadowCastingMode = eng::ShadowCastingMode::Off;
    bool receiveShadows = true;
    eng::Bounds worldBounds;
    eng::PropertySheet matProps;
    const eng::Camera* camera = nullptr;
};

class InstancePrefab : public eng::Object {
public:
    // Raised when an asset is edited (OnValidate); the container dirties the chunks that use it.
    static inline eng::Event<InstancePrefab*> onPrefabUpdated;

    std::string name = "Instance Prefab";
    std::string GetName() const override { return name; }

    std::shared_ptr<eng::Mesh> mesh;
    std::shared_ptr<eng::Material> material;
    int layer = 0;
    std::uint32_t renderingLayerMask = 1;
    eng::ShadowCastingMode castShadows = eng::ShadowCastingMode::Off;
    bool receiveShadows = true;
    eng::Vector3 baseScale = eng::Vector3::one();
    // A tuft of loose blades: in the renderer's far band each instance is drawn as one camera-facing
    // triangle with the tuft's mean outline and colours instead of every blade.
    bool farTriangle = false;

    bool CanBeRendered() const;
    // Fresh draw parameters with a new copy of the material (the caller owns the copy).
    RenderParams GetNewRenderParams() const;
    // Call after changing a value: raises onPrefabUpdated.
    void OnValidate();
};

// Map helpers over maps whose keys may be engine objects.
struct DictionaryExtensions {
    template <class K, class V>
    static void AddOrUpdate(std::map<K, std::vector<V>>& map, const K& key, const V& entry) {
        map[key].push_back(entry);
    }
    // Keys that are null or destroyed (shared assets whose link was cut).
    template <class V>
    static bool HasNullKeys(const std::vector<std::pair<std::shared_ptr<InstancePrefab>, V>>& map) {
        return std::any_of(map.begin(), map.end(), [](const auto& e) { return !IsAlive(e.first.get()); });
    }
    template <class V>
    static void RemoveNullKeys(std::vector<std::pair<std::shared_ptr<InstancePrefab>, V>>& map) {
        if (!HasNullKeys(map)) return;
        std::erase_if(map, [](const auto& e) { return !IsAlive(e.first.get()); });
    }
    static bool IsAlive(const eng::Object* object);
};

}  // namespace vantrel::zizar
