#include "content/ZizarWorld.h"

#include "content/CoastWorld.h"
#include "content/MeshBuilder.h"
#include "content/Palette.h"
#include "content/ProceduralMeshes.h"
#include "content/WorldBuilder.h"
#include "content/WorldLayout.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/ImageFile.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Paths.h"
#include "render/place/InstanceContainer.h"
#include "render/place/InstanceGenerator.h"
#include "render/place/InstanceRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

namespace content {

namespace {

using namespace layout;
using vantrel::zizar::InstanceGenerator;
using vantrel::zizar::InstanceGeneratorProfile;
using vantrel::zizar::InstancePrefab;

// A small deterministic generator for the content's own noise (independent of the game's random sequence).
struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Value() { return static_cast<float>(Next() & 0xFFFF) / 65535.0f; }
};

// One channel of void-and-cluster blue noise: ranks 0..n-1 of every texel, each texel's rank scaled to
// 0..255.
std::vector<std::uint8_t> VoidAndCluster(int size, std::uint32_t seed) {
    const int n = size * size;
    constexpr int kRadius = 6;
    constexpr float kSigma = 1.5f;
    float kernel[2 * kRadius + 1][2 * kRadius + 1];
    for (int dy = -kRadius; dy <= kRadius; ++dy)
        for (int dx = -kRadius; dx <= kRadius; ++dx)
            kernel[dy + kRadius][dx + kRadius] = std::exp(-(dx * dx + dy * dy) / (2 * kSigma * kSigma));
    // Plain arrays and pointer loops: this runs at every start, also in the sanitised test builds.
    std::vector<float> energyStore(static_cast<std::size_t>(n), 0.0f);
    std::vector<std::uint8_t> onStore(static_cast<std::size_t>(n), 0);
    float* energy = energyStore.data();
    std::uint8_t* on = onStore.data();
    auto splat = [&](int index, float sign) {
        const int x = index % size, y = index / size;
        for (int dy = -kRadius; dy <= kRadius; ++dy) {
            float* row = energy + ((y + dy + size) % size) * size;
            const float* k = kernel[dy + kRadius];
            for (int dx = -kRadius; dx <= kRadius; ++dx)
                row[(x + dx + size) % size] += sign * k[dx + kRadius];
        }
    };
    // The tightest cluster (highest energy among the set texels) or the largest void (lowest among the rest).
    auto extreme = [&](bool wantOn, bool largest) {
        int best = -1;
        float bestEnergy = largest ? -1e30f : 1e30f;
        const std::uint8_t want = wantOn ? 1 : 0;
        for (int i = 0; i < n; ++i) {
            if (on[i] != want) continue;
            const float e = energy[i];
            if (largest ? e > bestEnergy : e < bestEnergy) {
                bestEnergy = e;
                best = i;
            }
        }
        return best;
    };
    // A random start of a tenth of the texels, relaxed by moving the tightest cluster into the largest void.
    Lcg rng{seed};
    int ones = 0;
    while (ones < n / 10) {
        const int i = static_cast<int>(rng.Next() % static_cast<std::uint32_t>(n));
        if (on[i]) continue;
        on[i] = 1;
        splat(i, 1.0f);
        ++ones;
    }
    for (int iteration = 0; iteration < n / 8; ++iteration) {
        const int cluster = extreme(true, true);
        on[cluster] = 0;
        splat(cluster, -1.0f);
        const int voidIndex = extreme(false, false);
        on[voidIndex] = 1;
        splat(voidIndex, 1.0f);
        if (voidIndex == cluster) break;
    }
    std::vector<int> rank(static_cast<std::size_t>(n), 0);
    // Ranks below the start: remove the tightest clusters one by one.
    {
        const std::vector<std::uint8_t> keep = onStore;
        const std::vector<float> saved = energyStore;
        for (int r = ones - 1; r >= 0; --r) {
            const int cluster = extreme(true, true);
            on[cluster] = 0;
            splat(cluster, -1.0f);
            rank[static_cast<std::size_t>(cluster)] = r;
        }
        onStore = keep;
        energyStore = saved;
        energy = energyStore.data();
        on = onStore.data();
    }
    // Ranks above: fill the largest voids.
    for (int r = ones; r < n; ++r) {
        const int voidIndex = extreme(false, false);
        on[voidIndex] = 1;
        splat(voidIndex, 1.0f);
        rank[static_cast<std::size_t>(voidIndex)] = r;
    }
    std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(rank[static_cast<std::size_t>(i)] * 256 / n);
    return out;
}

// A tuft of crossed blades; vertex alpha says how far up its blade a vertex is (the wind bends the tips).
std::shared_ptr<eng::Mesh> BladeTuft(const std::string& name, int blades, float height, float width,
                                     const eng::Color& root, const eng::Color& tip, std::uint32_t seed) {
    std::vector<eng::Vector3> v;
    std::vector<eng::Color> c;
    std::vector<eng::Vector3> normals;
    std::vector<int> indices;
    Lcg rng{seed};
    for (int b = 0; b < blades; ++b) {
        const float angle = 3.14159265f * static_cast<float>(b) / blades + 0.4f * rng.Value();
        const float h = height * (0.7f + 0.3f * rng.Value());
        const eng::Vector3 side = {std::cos(angle) * width * 0.5f, 0.0f, std::sin(angle) * width * 0.5f};
        const eng::Vector3 lean = {0.15f * h * (rng.Value() - 0.5f), 0.0f, 0.15f * h * (rng.Value() - 0.5f)};
        const int base = static_cast<int>(v.size());
        v.push_back(-side);
        v.push_back(side);
        v.push_back(eng::Vector3(0, h, 0) + lean);
        eng::Color r = root.linear(), t = tip.linear();
        r.a = 0.0f;
        t.a = 1.0f;
        c.insert(c.end(), {r, r, t});
        normals.insert(normals.end(), 3, eng::Vector3::up());
        indices.insert(indices.end(), {base, base + 2, base + 1});
    }
    auto mesh = std::make_shared<eng::Mesh>(name);
    mesh->SetVertices(v);
    mesh->SetNormals(normals);
    mesh->SetColors(c);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// A low bush: a few squashed blobs of leaves.
std::shared_ptr<eng::Mesh> Bush() {
    MeshBuilder b;
    const eng::Color shades[3] = {Palette::kLeaf, Palette::kGrassDark, eng::Color(0.32f, 0.55f, 0.27f, 1.0f)};
    const eng::Vector3 blobs[2] = {{0.0f, 0.35f, 0.0f}, {0.3f, 0.26f, 0.12f}};
    for (int i = 0; i < 2; ++i)
        b.Frustum(
            0.42f - 0.08f * i, 0.18f, 0.6f - 0.1f * i, 5, shades[i],
            eng::Matrix4x4::TRS(blobs[i], eng::Quaternion::Euler(0, 30.0f * i, 0), eng::Vector3::one()));
    return b.Build("Dressing Bush");
}

std::shared_ptr<eng::Material> DressingMaterial(const char* shader, const char* name) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find(shader));
    material->name = name;
    return material;
}

std::shared_ptr<InstancePrefab> Prefab(const char* name, std::shared_ptr<eng::Mesh> mesh,
                                       std::shared_ptr<eng::Material> material) {
    auto prefab = std::make_shared<InstancePrefab>();
    prefab->name = name;
    prefab->mesh = std::move(mesh);
    prefab->material = std::move(material);
    return prefab;
}

std::shared_ptr<InstanceGeneratorProfile> Profile(float grid, int threshold, int shift, float maxSlope,
                                                  float scaleVariance, float yaw) {
    auto p = std::make_shared<InstanceGeneratorProfile>();
    p->gridSize = grid;
    p->blueNoiseThreshold = threshold;
    p->blueNoiseShift = shift;
    p->grounding.hitMask = 1 << kDressingGroundLayer;
    p->grounding.maxSlope = maxSlope;
    p->grounding.alignWithHitNormal = 0.3f;
    p->rotateAndScale.yRotationVariance = yaw;
    p->rotateAndScale.xScaleVariance = scaleVariance;
    p->rotateAndScale.yScaleVariance = scaleVariance;
    p->rotateAndScale.zScaleVariance = scaleVariance;
    return p;
}

// A generator at `at` in `parent`'s space.
void AddGenerator(ZizarWorld& world, eng::GameObject* parent, const std::string& name, const eng::Vector3& at,
                  const eng::Vector3& size, std::shared_ptr<InstancePrefab> prefab,
                  std::shared_ptr<InstanceGeneratorProfile> profile, int seed) {
    eng::GameObject* go = world::Child(parent, name, at);
    auto* g = go->AddComponent<InstanceGenerator>();
    g->_size = size;
    g->prefab = std::move(prefab);
    g->profile = std::move(profile);
    g->seed = seed;
    world.generators.push_back(go);
}

// The shore's own mesh as a collider on the ground layer, on a child with the mesh (so the hit normals can
// be blended from the mesh's vertex normals); the shore itself keeps its layer and colliders.
void GroundCollider(eng::GameObject* shore) {
    auto* filter = shore->GetComponent<eng::MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const eng::Mesh& mesh = *filter->sharedMesh;
    std::vector<int32_t> indices;
    for (int s = 0; s < mesh.subMeshCount(); ++s)
        for (int i : mesh.GetIndices(s)) indices.push_back(i + mesh.GetSubMesh(s).baseVertex);
    eng::GameObject* ground = world::Child(shore, "Dressing Ground", eng::Vector3::zero());
    ground->SetLayer(kDressingGroundLayer);
    ground->AddComponent<eng::MeshFilter>()->sharedMesh = filter->sharedMesh;
    ground->AddComponent<eng::MeshCollider>()->SetMesh(mesh.vertices(), std::move(indices));
}

}  // namespace

std::shared_ptr<eng::Texture2D> LoadTextureAsset(std::string_view key) {
    const bool plain = !key.empty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_';
    });
    if (!plain) {
        eng::Log::Error("Texture asset keys are plain names; refused '" + std::string(key) + "'.");
        return nullptr;
    }
    const std::filesystem::path path = eng::Paths::ContentPath() / "textures" / (std::string(key) + ".png");
    eng::Image32 image;
    std::string error;
    if (!eng::ReadPng(path, image, &error)) {
        eng::Log::Error("Cannot load the texture asset '" + std::string(key) + "': " + error);
        return nullptr;
    }
    auto texture = std::make_shared<eng::Texture2D>(image.width, image.height,
                                                    eng::GraphicsFormat::R8G8B8A8_UNorm, false);
    texture->name = std::string(key);
    std::span<eng::Color32> texels = texture->GetPixelData32();
    std::copy(image.texels.begin(), image.texels.end(), texels.begin());
    return texture;
}

std::shared_ptr<eng::Texture2D> MakeBlueNoiseTexture(int size) {
    const std::vector<std::uint8_t> r = VoidAndCluster(size, 0x5EED01u);
    const std::vector<std::uint8_t> g = VoidAndCluster(size, 0xB10E02u);
    auto texture = std::make_shared<eng::Texture2D>(size, size, eng::GraphicsFormat::R8G8B8A8_UNorm, false);
    texture->name = "Precomputed-Blue-Noise";
    std::span<eng::Color32> texels = texture->GetPixelData32();
    for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = eng::Color32(r[i], g[i], 0, 255);
    return texture;
}

ZizarWorld BuildZizarWorld(eng::Scene& scene, const CoastWorld& coast, eng::Transform* center) {
    ZizarWorld world;
    // Loaded once per run; the generators' handle is released every frame, the asset stays cached here.
    vantrel::zizar::DaruzOvodoz::SetLoader([](std::string_view key) -> std::shared_ptr<eng::Texture2D> {
        static std::shared_ptr<eng::Texture2D> blueNoise;
        if (key != vantrel::zizar::DaruzOvodoz::kBlueNoiseKey) return LoadTextureAsset(key);
        if (!blueNoise) blueNoise = LoadTextureAsset(key);
        return blueNoise;
    });

    // The ground: every shore and island, on a layer that collides with nothing (only the generators' rays
    // see it), so the boat's physics never meets it.
    for (int layer = 0; layer < 32; ++layer) eng::Physics::IgnoreLayerCollision(kDressingGroundLayer, layer);
    for (eng::GameObject* shore : coast.shores) GroundCollider(shore);
    for (eng::GameObject* island : coast.islands) GroundCollider(island);

    // What is scattered.
    auto grassMaterial = DressingMaterial("Vantrel/Zizar Grass", "Dressing Grass");
    auto foliageMaterial = DressingMaterial("Vantrel/Zizar Foliage", "Dressing Foliage");
    auto grass =
        Prefab("Grass",
               BladeTuft("Dressing Grass Tuft", 3, 0.6f, 0.3f, Palette::kGrassDark, Palette::kGrassLight, 7),
               grassMaterial);
    auto reeds = Prefab("Reeds",
                        BladeTuft("Dressing Reeds", 3, 1.1f, 0.09f, Palette::kDirt,
                                  eng::Color(0.78f, 0.74f, 0.45f, 1.0f), 11),
                        grassMaterial);
    auto bushes = Prefab("Bushes", Bush(), foliageMaterial);
    auto rocks = Prefab("Rocks", ProceduralMeshes::Rock(901, 0.35f, Palette::kRockLight), foliageMaterial);
    // Only the solid templates cast: grass and reeds are the bulk of the instances and their blades' shadows
    // would be lost in the pixel-art picture anyway.
    bushes->castShadows = eng::ShadowCastingMode::On;
    rocks->castShadows = eng::ShadowCastingMode::On;
    // Far from the boat a tuft is drawn as one triangle instead of its blades.
    grass->farTriangle = true;
    reeds->farTriangle = true;
    world.prefabs = {grass, reeds, bushes, rocks};

    const auto grassProfile = Profile(0.22f, 12, 0, 40.0f, 0.3f, 360.0f);
    const auto reedProfile = Profile(0.3f, 18, 1, 60.0f, 0.35f, 360.0f);
    const auto bushProfile = Profile(0.9f, 7, 2, 25.0f, 0.4f, 360.0f);
    const auto rockProfile = Profile(1.1f, 6, 3, 45.0f, 0.6f, 360.0f);
    rockProfile->grounding.moveAlongHitNormal = -0.05f;

    eng::GameObject* root = scene.CreateGameObject("grass");
    world.grass = root;
    for (int area = 0; area < kAreaCount; ++area) {
        const std::string n = std::to_string(area + 1);
        const float z = AreaCentre(area).z;
        const int seed = 1000 + 17 * area;
        // The land behind the beach, the beach's wet edge, and a few bushes and rocks among the grass.
        AddGenerator(world, root, "Grass" + n, {kCoastX + 9.0f, 1.5f, z}, {20.0f, 6.0f, 32.0f}, grass,
                     grassProfile, seed);
        AddGenerator(world, root, "Reeds" + n, {kCoastX - 3.0f, 1.5f, z}, {4.0f, 6.0f, 32.0f}, reeds,
                     reedProfile, seed + 1);
        AddGenerator(world, root, "Bushes" + n, {kCoastX + 9.0f, 1.5f, z}, {20.0f, 6.0f, 32.0f}, bushes,
                     bushProfile, seed + 2);
        AddGenerator(world, root, "Rocks" + n, {kCoastX + 5.0f, 1.5f, z}, {18.0f, 6.0f, 32.0f}, rocks,
                     rockProfile, seed + 3);
        // The island's grass.
        if (area < static_cast<int>(coast.islands.size())) {
            const eng::Vector3 at = coast.islands[static_cast<std::size_t>(area)]->transform()->position();
            AddGenerator(world, root, "IslandGrass" + n, {at.x, 1.5f, at.z}, {13.0f, 6.0f, 10.0f}, grass,
                         grassProfile, seed + 4);
        }
    }
    // The harbour's shore behind the south sea wall.
    AddGenerator(world, root, "HarbourGrass", {0.0f, 1.5f, kSeaMinZ - 12.0f},
                 {kGridWidth + 16.0f, 6.0f, 22.0f}, grass, grassProfile, 77);
    AddGenerator(world, root, "HarbourBushes", {0.0f, 1.5f, kSeaMinZ - 12.0f},
                 {kGridWidth + 16.0f, 6.0f, 22.0f}, bushes, bushProfile, 78);

    // The container and its renderer last: enabling the container generates every generator above.
    root->AddComponent<vantrel::zizar::InstanceContainer>();
    auto* renderer = root->AddComponent<vantrel::zizar::InstanceRenderer>();
    renderer->center = center;
    renderer->renderDistance = 50.0f;
    renderer->renderDistanceFadeStart = 0.9f;
    // Only the chunks the game camera sees hold slots: the software renderer pays per instance drawn.
    renderer->frustumCulling = true;
    // The densest chunk of this world holds well under a thousand instances; slots of 1,500 keep the
    // buffers (and their staging copies) at a tenth of the 5,000-instance default.
    renderer->maxInstancesPerChunk = 1500;
    return world;
}

}  // namespace content
