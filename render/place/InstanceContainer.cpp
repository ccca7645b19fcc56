/*
 * Sorts scattered instances into square ground cells and turns them into record arrays per prefab.
 * Registering a generator only stores its samples and marks the touched chunks dirty; Update later
 * builds the dirty chunks in one pass, refreshes the prefab list and raises the event. The
 * container's generator list, its map from id to chunk keys and the generator lists inside the
 * chunks describe the same registrations, so they have to change together. Destroyed generators
 * are dropped just before a build.
 */
#include "render/place/InstanceContainer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Ray.h"
#include "render/place/InstanceGenerator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::zizar {

namespace {
// A linear search over a vector of pairs, used instead of a map so that registration order is
// kept. Returns end() for an unknown id.
template <class V>
auto FindById(std::vector<std::pair<std::string, V>>& list, const std::string& id) {
    return std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first == id; });
}
}  // namespace

// ---- Chunk ----

Chunk::Chunk(ChunkKey key, float chunkSize) : coords(key), size(chunkSize) {
    // The key's y counts cells along world z. Key (-1, 2) with size 16 gives a centre of x = -8, z
    // = 40, so the chunk covers x from -16 to 0 and z from 32 to 48. The height stays flat until
    // Build has seen the samples.
    bounds.center = {(static_cast<float>(key.x) + 0.5f) * size, 0.0f,
                     (static_cast<float>(key.y) + 0.5f) * size};
    bounds.extents = {size / 2, 0.0f, size / 2};
}

// Replaces the samples stored under the id rather than adding to them. A known id keeps its place
// in the list, but the container deregisters a generator from its old chunks first, so one that
// registers again moves to the end and its records follow the others'.
void Chunk::RegisterGenerator(InstanceGenerator& generator, std::vector<WorldSample> samples) {
    const std::string& id = generator.id();
    auto it = FindById(_generatorById, id);
    if (it == _generatorById.end()) {
        _generatorById.emplace_back(id, eng::Ref<InstanceGenerator>(&generator));
    } else {
        it->second = &generator;
    }
    _worldSamplesById[id] = std::move(samples);
}

void Chunk::DeregisterGenerator(const std::string& id) {
    auto it = FindById(_generatorById, id);
    if (it != _generatorById.end()) _generatorById.erase(it);
    _worldSamplesById.erase(id);
}

void Chunk::Validate() {
    // Walks backwards, because erasing an element only shifts those behind it, which have been
    // visited already.
    for (std::size_t i = _generatorById.size(); i-- > 0;) {
        if (_generatorById[i].second) continue;
        _worldSamplesById.erase(_generatorById[i].first);
        _generatorById.erase(_generatorById.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

eng::Bounds Chunk::MakeChunkBounds(float minY, float maxY) const {
    eng::Bounds b = bounds;
    b.center.y = minY + (maxY - minY) / 2;
    b.extents.y = (maxY - minY) / 2;
    return b;
}

void Chunk::Build() {
    // 1. Start afresh.
    transformDataByPrefab.clear();
    // Both lists are cleared together and filled in the same steps below, so they hold the same
    // prefabs, and record k of a prefab describes the same instance in each.
    spriteDataByPrefab.clear();
    float tallest = 0.0f;
    // Starting with an inverted range lets the first sample set both ends, and leaves lowest above
    // highest when there are no samples, which step 6 tests.
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    for (auto& [id, ref] : _generatorById) {
        // 2. The generator's samples and prefab.
        InstanceGenerator* generator = ref.get();
        auto samplesIt = _worldSamplesById.find(id);
        if (!generator || samplesIt == _worldSamplesById.end()) continue;
        const std::shared_ptr<InstancePrefab>& prefab = generator->prefab;
        if (!DictionaryExtensions::IsAlive(prefab.get())) continue;
        const std::vector<WorldSample>& samples = samplesIt->second;
        // 3. The tallest mesh widens the vertical range (a prefab without a mesh adds nothing).
        if (!samples.empty() && prefab->mesh)
            tallest = std::max(tallest, prefab->mesh->bounds().extents.y * 2.0f * prefab->baseScale.y);
        // 4.-5. Records in sample order, appended to another generator's of the same prefab.
        std::vector<IndirectBufferData::Transform> transforms;
        std::vector<IndirectBufferData::Sprite> sprites;
        transforms.reserve(samples.size());
        sprites.reserve(samples.size());
        for (const WorldSample& s : samples) {
            const Instance instance(s);
            transforms.emplace_back(instance);
            sprites.emplace_back(instance);
            lowest = std::min(lowest, s.position.y);
            highest = std::max(highest, s.position.y);
        }
        auto t = std::find_if(transformDataByPrefab.begin(), transformDataByPrefab.end(),
                              [&](const auto& e) { return e.first == prefab; });
        if (t != transformDataByPrefab.end()) {
            t->second.insert(t->second.end(), transforms.begin(), transforms.end());
            // The result is used without a check: a prefab found in the transform list is also in
            // the sprite list, since the two are added to as a pair.
            auto sp = std::find_if(spriteDataByPrefab.begin(), spriteDataByPrefab.end(),
                                   [&](const auto& e) { return e.first == prefab; });
            sp->second.insert(sp->second.end(), sprites.begin(), sprites.end());
        } else {
            transformDataByPrefab.emplace_back(prefab, std::move(transforms));
            spriteDataByPrefab.emplace_back(prefab, std::move(sprites));
        }
    }
    // 6. The vertical range over all samples, widened by the tallest mesh.
    if (lowest <= highest) {
        // Samples at heights 3 and 5 with a tallest mesh of 4 give a range from -1 to 9, so a
        // centre of 4 and an extent of 5. The margin is added below as well as above.
        bounds = MakeChunkBounds(lowest - tallest, highest + tallest);
    } else {
        bounds.center.y = 0.0f;
        bounds.extents.y = 0.0f;
    }
}

// Returns null when the chunk has no records for the prefab. The pointer leads into the chunk's
// own array, so it must not be kept across the next Build, which clears the list.
const std::vector<IndirectBufferData::Transform>* Chunk::TransformsOf(const InstancePrefab* prefab) const {
    for (const auto& [p, data] : transformDataByPrefab)
        if (p.get() == prefab) return &data;
    return nullptr;
}

const std::vector<IndirectBufferData::Sprite>* Chunk::SpritesOf(const InstancePrefab* prefab) const {
    for (const auto& [p, data] : spriteDataByPrefab)
        if (p.get() == prefab) return &data;
    return nullptr;
}

// ---- InstanceContainer ----

ChunkKey InstanceContainer::GetChunkCoordinate(const eng::Vector3& position) {
    // Flooring matters left of the origin: x = -0.5 belongs to cell -1, whereas a plain cast to
    // integer would put it in cell 0 and make that cell twice as wide. A position exactly on a
    // border, such as x = 16, belongs to the higher cell.
    const float size = static_cast<float>(chunkSize);
    return {static_cast<std::int32_t>(std::floor(position.x / size)),
            static_cast<std::int32_t>(std::floor(position.z / size))};
}

bool InstanceContainer::IsRegistered(const std::string& id) const {
    return std::any_of(_generatorById.begin(), _generatorById.end(),
                       [&](const auto& e) { return e.first == id; });
}

// The reference stays valid while other chunks are added, as std::map does not move its elements,
// and ends when this chunk is erased.
Chunk& InstanceContainer::GetOrCreateChunk(ChunkKey key) {
    auto it = chunks.find(key);
    if (it == chunks.end()) it = chunks.emplace(key, Chunk(key, static_cast<float>(chunkSize))).first;
    return it->second;
}

// Replaces whatever the generator had registered. The old entries are removed before the checks in
// step 3, so a call with no samples, no prefab or a disabled generator works as a withdrawal.
void InstanceContainer::RegisterGenerator(InstanceGenerator& generator,
                                          std::span<const WorldSample> samples) {
    const std::string id = generator.id();
    // 1. Forget what the generator registered before.
    if (IsRegistered(id)) {
        auto coords = _coordsById.find(id);
        if (coords != _coordsById.end()) {
            for (const ChunkKey& key : coords->second) {
                auto chunk = chunks.find(key);
                if (chunk == chunks.end()) continue;
                chunk->second.DeregisterGenerator(id);
                if (chunk->second.registeredGeneratorCount() > 0) {
                    // The remaining generators share record arrays with the one that left, so the
                    // chunk has to be built again without it.
                    _chunksToBuild.insert(key);
                } else {
                    // The loop runs over the key list and not over the chunks, so erasing here
                    // does not disturb it. The key may still be marked dirty; BuildChunks skips
                    // keys that have no chunk.
                    chunks.erase(chunk);
                }
            }
            _generatorById.erase(FindById(_generatorById, id));
            _coordsById.erase(coords);
        } else {
            eng::Log::Error("No coords found for registered generator. (Really bad.)");
        }
    }
    // 2. Still registered: refuse.
    if (IsRegistered(id)) {
        eng::Log::Error("This generator has already registered samples.", gameObject());
        return;
    }
    // 3. Nothing to register: the generator is simply gone from the store.
    if (samples.empty() || !generator.prefab || !generator.isActiveAndEnabled()) return;
    // 4. Split by chunk key, in sample order.
    std::map<ChunkKey, std::vector<WorldSample>> byKey;
    std::vector<ChunkKey> order;
    for (const WorldSample& s : samples) {
        const ChunkKey key = GetChunkCoordinate(s.position);
        auto& list = byKey[key];
        // The list is empty only at the first sample of a cell, so each key enters the order once,
        // by first appearance.
        if (list.empty()) order.push_back(key);
        list.push_back(s);
    }
    // 5. Into the chunks, which become dirty.
    for (const ChunkKey& key : order) {
        GetOrCreateChunk(key).RegisterGenerator(generator, std::move(byKey[key]));
        _chunksToBuild.insert(key);
    }
    // 6. Remember the generator and its chunks.
    _generatorById.emplace_back(id, eng::Ref<InstanceGenerator>(&generator));
    // The key list is moved away last because the loop above still reads it.
    _coordsById[id] = std::move(order);
}

// Samples every generator afresh before registering it, unlike RebuildAllChunks, which registers
// the samples the generators already hold.
void InstanceContainer::GenerateAll() {
    Clear();
    for (InstanceGenerator* g : eng::Object::FindObjectsOfType<InstanceGenerator>()) {
        g->SampleAndDistribute();
        g->Register();
    }
}

void InstanceContainer::RebuildAllChunks() {
    Clear();
    for (InstanceGenerator* g : eng::Object::FindObjectsOfType<InstanceGenerator>()) g->Register();
}

// Nothing is cleared first, so generators that fail a test keep their earlier registration. The
// distance compared with the range is the one from the eye to the box along the line towards its
// centre, not to the centre itself.
void InstanceContainer::GenerateInView(const eng::Camera& camera, bool frustumCull, float range) {
    const auto planes = eng::Culling::ExtractPlanes(camera.projectionMatrix() * camera.worldToCameraMatrix());
    const eng::Vector3 eye = camera.transform()->position();
    for (InstanceGenerator* g : eng::Object::FindObjectsOfType<InstanceGenerator>()) {
        const eng::Bounds box = g->bounds();
        // Stays 0 when the eye is exactly at the box centre, where there is no direction to cast a
        // ray in.
        float distance = 0.0f;
        const eng::Vector3 toward = box.center - eye;
        if (toward.sqrMagnitude() > 0.0f && !box.IntersectRay(eng::Ray(eye, toward.normalized()), distance))
            continue;
        if (frustumCull && !eng::Culling::Intersects(planes, box)) continue;
        if (range < distance) continue;
        g->SampleAndDistribute();
        g->Register();
    }
}

void InstanceContainer::ValidateChunks() {
    // a. Generators that were destroyed or changed their id.
    for (std::size_t i = _generatorById.size(); i-- > 0;) {
        auto& [id, ref] = _generatorById[i];
        if (ref && ref->id() == id) continue;
        // The id is a reference into the list element, so the key list has to be erased before the
        // element itself.
        _coordsById.erase(id);
        _generatorById.erase(_generatorById.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // b.-c. Chunks that lost generators.
    for (auto it = chunks.begin(); it != chunks.end();) {
        const int before = it->second.registeredGeneratorCount();
        it->second.Validate();
        if (it->second.registeredGeneratorCount() == 0) {
            it = chunks.erase(it);
            continue;
        }
        // A chunk that lost only some of its generators still holds their records and must be
        // built again. BuildChunks calls this method before it walks the dirty set, so keys added
        // here are built in the same pass.
        if (it->second.registeredGeneratorCount() != before) _chunksToBuild.insert(it->first);
        ++it;
    }
}

// Rebuilds the list from nothing, so a prefab whose last records are gone drops out. Order follows
// the chunk keys, then the first appearance within a chunk.
void InstanceContainer::GetRegisteredPrefabs() {
    registeredPrefabs.clear();
    for (auto& [key, chunk] : chunks) {
        for (auto& [prefab, data] : chunk.transformDataByPrefab) {
            if (std::find(registeredPrefabs.begin(), registeredPrefabs.end(), prefab) ==
                registeredPrefabs.end())
                registeredPrefabs.push_back(prefab);
        }
    }
}

void InstanceContainer::BuildChunks() {
    // 1. Nothing dirty.
    if (_chunksToBuild.empty()) return;
    // 2. Drop what was destroyed.
    ValidateChunks();
    // 3. Build the dirty chunks that still exist.
    for (const ChunkKey& key : _chunksToBuild) {
        auto it = chunks.find(key);
        if (it != chunks.end()) it->second.Build();
    }
    // 4. The prefabs with data.
    GetRegisteredPrefabs();
    // 5.-6. Tell the renderer.
    eng::Log::Info(fmt::format("Instance Container: Built {} chunks.", _chunksToBuild.size()));
    // Raised after the chunks and the prefab list are up to date, and before the dirty set is
    // cleared, so a listener can still see which keys were marked.
    onContainerUpdated.Raise();
    _chunksToBuild.clear();
}

// Marks the chunks of the generators that use the changed prefab; the records are rebuilt at the
// next Update from the samples already stored.
void InstanceContainer::OnInstancePrefabUpdated(InstancePrefab* asset) {
    for (auto& [id, ref] : _generatorById) {
        if (!ref || ref->prefab.get() != asset) continue;
        auto coords = _coordsById.find(id);
        if (coords == _coordsById.end()) continue;
        for (const ChunkKey& key : coords->second) _chunksToBuild.insert(key);
    }
}

void InstanceContainer::Clear() {
    _chunksToBuild.clear();
    chunks.clear();
    _generatorById.clear();
    _coordsById.clear();
    registeredPrefabs.clear();
}

void InstanceContainer::OnEnable() {
    // Removing an earlier subscription first keeps the handler from being attached twice.
    if (prefabToken_ >= 0) InstancePrefab::onPrefabUpdated -= prefabToken_;
    prefabToken_ = InstancePrefab::onPrefabUpdated +=
        eng::Bind(this, &InstanceContainer::OnInstancePrefabUpdated);
    // Has to be set before GenerateAll, because generators look up the container through Instance
    // and do nothing while it is null.
    Instance = this;
    GenerateAll();
}

void InstanceContainer::OnDisable() {
    if (prefabToken_ >= 0) InstancePrefab::onPrefabUpdated -= prefabToken_;
    prefabToken_ = -1;
    Instance = nullptr;
}

void InstanceContainer::Update() {
    BuildChunks();
    // Generators that sample between two updates share one loaded texture, which is given up here
    // once per frame.
    DaruzOvodoz::ReleaseBlueNoiseTexture();
}

void InstanceContainer::Fields(eng::FieldVisitor& v) {
    // The counts are local copies, so a visitor that writes to them changes nothing in the
    // container.
    int chunkCount = static_cast<int>(chunks.size());
    v.Field("chunkCount", chunkCount);
    int prefabCount = static_cast<int>(registeredPrefabs.size());
    v.Field("registeredPrefabCount", prefabCount);
    int generatorCount = static_cast<int>(_generatorById.size());
    v.Field("registeredGeneratorCount", generatorCount);
    int dirty = static_cast<int>(_chunksToBuild.size());
    v.Field("chunksToBuild", dirty);
}

}  // namespace vantrel::zizar
