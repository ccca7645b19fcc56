// The default world's dressing: the shipped blue-noise texture is what the generator makes and spreads its
// values evenly; texture keys stay plain names; the coast is dressed from the shores' ground colliders on a
// layer that collides with nothing, leaving the shores' own layers alone, and only its solid templates cast.

#include "content/ZizarWorld.h"

#include "content/CoastWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/gfx/Texture.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "render/place/InstanceContainer.h"
#include "render/place/InstanceGenerator.h"
#include "render/place/InstanceRenderer.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace {

TEST(ZizarWorldTest, TheShippedBlueNoiseIsTheGeneratedOneWithEvenlySpreadValues) {
    eng::Log::SetQuiet(true);
    const auto shipped = content::LoadTextureAsset("Precomputed-Blue-Noise");
    eng::Log::SetQuiet(false);
    ASSERT_NE(shipped, nullptr);
    const auto made = content::MakeBlueNoiseTexture(64);
    ASSERT_EQ(shipped->width(), 64);
    const auto a = std::as_const(*shipped).GetPixelData32();
    const auto b = std::as_const(*made).GetPixelData32();
    std::array<int, 256> r{}, g{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].r, b[i].r) << i;
        EXPECT_EQ(a[i].g, b[i].g) << i;
        ++r[a[i].r];
        ++g[a[i].g];
    }
    // 4096 texels over 256 values: each value exactly 16 times, in both channels.
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(r[static_cast<std::size_t>(v)], 16) << v;
        EXPECT_EQ(g[static_cast<std::size_t>(v)], 16) << v;
    }
}

TEST(ZizarWorldTest, TextureKeysAreOnlyPlainNames) {
    eng::Log::SetQuiet(true);
    for (const char* key :
         {"../textures/Precomputed-Blue-Noise", "/etc/passwd", "a/b", "", "x.png", "Missing"})
        EXPECT_EQ(content::LoadTextureAsset(key), nullptr) << key;
    eng::Log::SetQuiet(false);
}

TEST(ZizarWorldTest, TheCoastIsDressedFromGroundThatCollidesWithNothing) {
    eng::PlayerLoop::ResetForTests();
    eng::PlayerLoop::SetFixedFrameTime(0.02);
    eng::Physics::ResetForTests();
    eng::Log::SetQuiet(true);
    eng::SceneManager::RegisterScene("DressingTest", [](eng::Scene& scene) {
        content::CoastWorld coast = content::BuildCoast(scene);
        content::BuildZizarWorld(scene, coast, nullptr);
    });
    ASSERT_TRUE(eng::SceneManager::LoadSceneImmediate("DressingTest"));
    for (int i = 0; i < 2; ++i) eng::PlayerLoop::RunFrame();
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_TRUE(eng::Physics::GetIgnoreLayerCollision(content::kDressingGroundLayer, layer)) << layer;
    auto* grass = eng::GameObject::Find("grass");
    ASSERT_NE(grass, nullptr);
    auto* container = grass->GetComponent<vantrel::zizar::InstanceContainer>();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->registeredPrefabs.size(), 4u);
    // Only the solid templates cast shadows; the blades, the bulk of the instances, do not.
    for (const auto& prefab : container->registeredPrefabs) {
        const bool solid = prefab->name == "Bushes" || prefab->name == "Rocks";
        EXPECT_EQ(prefab->castShadows, solid ? eng::ShadowCastingMode::On : eng::ShadowCastingMode::Off)
            << prefab->name;
    }
    EXPECT_TRUE(grass->GetComponent<vantrel::zizar::InstanceRenderer>()->_isSetup);
    // Every area's land grass stands on the shore (above the water line, within the box).
    for (int area = 1; area <= 8; ++area) {
        auto* g = eng::GameObject::Find("Grass" + std::to_string(area));
        ASSERT_NE(g, nullptr);
        const auto& samples = g->GetComponent<vantrel::zizar::InstanceGenerator>()->worldSamples;
        EXPECT_GT(samples.size(), 100u) << area;
        for (const auto& s : samples) {
            EXPECT_GT(s.position.y, -0.4f);
            EXPECT_LT(s.position.y, 2.0f);
        }
    }
    // The shores keep their own layer; their ground child is on the dressing layer.
    for (eng::GameObject* root : eng::SceneManager::GetActiveScene().GetRootGameObjects()) {
        root->VisitTree([](eng::GameObject& go) {
            if (go.GetComponent<eng::MeshCollider>()) {
                EXPECT_EQ(go.layer(), content::kDressingGroundLayer) << go.name;
                EXPECT_NE(go.transform()->parent()->gameObject()->layer(), content::kDressingGroundLayer);
            }
            return true;
        });
    }
    eng::PlayerLoop::ResetForTests();
    eng::Physics::ResetForTests();
    eng::Log::SetQuiet(false);
}

}  // namespace
