#pragma once
// The instance store: one container bins every generator's samples into 16 x 16 world chunks, and each chunk
// builds its samples into GPU records grouped by instance prefab. Dirty chunks are built once per frame, then
// onContainerUpdated tells the renderer.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "render/place/ZizarTypes.h"

#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace eng {
class Camera;
}

namespace vantrel::zizar {

class InstanceGenerator;

class Chunk {
public:
    Chunk(ChunkKey key, float chunkSize);

    ChunkKey coords;
    eng::Bounds bounds;
    float size = 16.0f;
    // Generators with samples here, in registration order (it fixes the order of shared arrays).
    std::vector<std::pair<std::string, eng::Ref<InstanceGenerator>>> _generatorById;
    std::map<std::string, std::vector<WorldSample>> _worldSamplesById;
    std::vector<std::pair<std::shared_ptr<InstancePrefab>, std::vector<IndirectBufferData::Transform>>>
        transformDataByPrefab;
    std::vector<std::pair<std::shared_ptr<InstancePrefab>, std::vector<IndirectBufferData::Sprite>>>
        spriteDataByPrefab;

    int registeredGeneratorCount() const { return static_cast<int>(_generatorById.size()); }
    void RegisterGenerator(InstanceGenerator& generator, std::vector<WorldSample> samples);
    void DeregisterGenerator(const std::string& id);
    // Drops generators that were destroyed, with their samples.
    void Validate();
    void Build();
    eng::Bounds MakeChunkBounds(float minY, float maxY) const;

    const std::vector<IndirectBufferData::Transform>* TransformsOf(const InstancePrefab* prefab) const;
    const std::vector<IndirectBufferData::Sprite>* SpritesOf(const InstancePrefab* prefab) const;
};

class InstanceContainer : public eng::Behaviour {
    ENG_COMPONENT(InstanceContainer)

    // The container enabled last; null after any container is disabled.
    static inline eng::Ref<InstanceContainer> Instance;
    static constexpr int chunkSize = 16;
    static constexpr float chunkDiagonal = chunkSize * 1.4142135f;

    eng::Event<> onContainerUpdated;
    std::map<ChunkKey, Chunk> chunks;
    std::vector<std::shared_ptr<InstancePrefab>> registeredPrefabs;
    std::vector<std::pair<std::string, eng::Ref<InstanceGenerator>>> _generatorById;
    std::map<std::string, std::vector<ChunkKey>> _coordsById;
    std::set<ChunkKey> _chunksToBuild;

    static ChunkKey GetChunkCoordinate(const eng::Vector3& position);

    void RegisterGenerator(InstanceGenerator& generator, std::span<const WorldSample> samples);
    void GenerateAll();
    void RebuildAllChunks();
    void GenerateInView(const eng::Camera& camera, bool frustumCull, float range);
    void BuildChunks();
    void OnInstancePrefabUpdated(InstancePrefab* asset);
    void Clear();
    void ValidateChunks();
    void GetRegisteredPrefabs();
    Chunk& GetOrCreateChunk(ChunkKey key);

    const std::vector<std::shared_ptr<InstancePrefab>>& GetRegisteredPrefabList() const {
        return registeredPrefabs;
    }
    bool IsRegistered(const std::string& id) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& visitor) override;

private:
    eng::EventToken prefabToken_ = -1;
};

}  // namespace vantrel::zizar
