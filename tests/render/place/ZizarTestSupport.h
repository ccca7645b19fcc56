/*
 * Builds what a world-dressing test needs and puts the engine's shared state back afterwards. The
 * fixture resets the player loop and physics before and after each test, sorts log messages into
 * lists by level, and has the texture loader answer with the fixture's own noise texture. The Make
 * helpers are meant to be chained: a prefab and a profile go into a generator, which becomes
 * active only once it is filled in.
 */
#pragma once
// Helpers of the world-dressing tests: a fresh world per test with the log captured, a small blue-noise
// stand-in texture, and generators, prefabs and ground colliders made in a line.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "render/place/InstanceContainer.h"
#include "render/place/InstanceGenerator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zizartest {

using namespace vantrel::zizar;

// Texel (x, y) holds value (x + y * w) * step in R and G, so both channels read the same.
inline std::shared_ptr<eng::Texture2D> RampTexture(int w, int h, int step) {
    auto t = std::make_shared<eng::Texture2D>(w, h, eng::GraphicsFormat::R8G8B8A8_UNorm, false);
    auto texels = t->GetPixelData32();
    for (int i = 0; i < w * h; ++i) {
        // The remainder keeps the value within a byte, so long ramps wrap: with step 100, texel 3
        // holds 300 % 256 = 44.
        const auto v = static_cast<std::uint8_t>((i * step) % 256);
        texels[static_cast<std::size_t>(i)] = eng::Color32(v, v, 0, 255);
    }
    return t;
}

inline std::shared_ptr<eng::Texture2D> UniformTexture(int w, int h, std::uint8_t value) {
    auto t = std::make_shared<eng::Texture2D>(w, h, eng::GraphicsFormat::R8G8B8A8_UNorm, false);
    for (auto& c : t->GetPixelData32()) c = eng::Color32(value, value, 0, 255);
    return t;
}

class ZizarTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        // A fixed frame time makes runs repeatable: 50 frames are one second of loop time.
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Physics::ResetForTests();
        eng::Log::SetQuiet(true);
        // The listener captures this fixture, so the token must be kept for TearDown to remove it
        // before the fixture is destroyed. Messages are copied into strings because a string_view
        // does not own its text.
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Info) infos.emplace_back(message);
            if (level == eng::LogLevel::Warning) warnings.emplace_back(message);
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
        });
        noise = UniformTexture(8, 8, 0);
        // The lambda ignores the requested name and reads the member at call time, so a test can
        // assign another texture to noise and later loads get that one.
        DaruzOvodoz::SetLoader([this](std::string_view) { return noise; });
    }
    void TearDown() override {
        DaruzOvodoz::SetLoader(nullptr);
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        // Removed after the two resets, so anything they log still lands in live lists.
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    std::shared_ptr<InstancePrefab> MakePrefab(const std::string& name, float meshHeight = 1.0f) {
        auto p = std::make_shared<InstancePrefab>();
        p->name = name;
        p->mesh = std::make_shared<eng::Mesh>(name);
        // One triangle in the plane z = 0; with meshHeight 2 its bounds measure 1 x 2 x 0.
        const std::vector<eng::Vector3> v = {{0, 0, 0}, {0, meshHeight, 0}, {1, 0, 0}};
        p->mesh->SetVertices(v);
        const std::vector<int> tri = {0, 1, 2};
        p->mesh->SetTriangles(tri, 0);
        p->mesh->RecalculateBounds();
        p->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Zizar Foliage"));
        p->material->name = name;
        return p;
    }

    std::shared_ptr<InstanceGeneratorProfile> MakeProfile(float grid = 1.0f, int threshold = 4) {
        auto p = std::make_shared<InstanceGeneratorProfile>();
        p->gridSize = grid;
        p->blueNoiseThreshold = threshold;
        // Grounding is off unless a test turns it on, so a profile needs no ground collider by
        // default.
        p->grounding.enable = false;
        return p;
    }

    InstanceGenerator* MakeGenerator(const std::string& name, const eng::Vector3& at,
                                     const eng::Vector3& size, std::shared_ptr<InstancePrefab> prefab,
                                     std::shared_ptr<InstanceGeneratorProfile> profile, int seed = 0) {
        auto* go = eng::GameObject::Create(name);
        go->transform()->SetPosition(at);
        // Inactive while the component is added and its fields are set, so activation at the end
        // finds size, prefab, profile and seed all in place.
        go->SetActive(false);
        auto* g = go->AddComponent<InstanceGenerator>();
        g->_size = size;
        g->prefab = std::move(prefab);
        g->profile = std::move(profile);
        g->seed = seed;
        go->SetActive(true);
        return g;
    }

    InstanceContainer* MakeContainer(const std::string& name = "grass") {
        auto* go = eng::GameObject::Create(name);
        return go->AddComponent<InstanceContainer>();
    }

    // A flat box of ground whose top is at y = top, on the given layer.
    eng::GameObject* Ground(const eng::Vector3& center, const eng::Vector3& size, int layer = 0,
                            const eng::Quaternion& rotation = eng::Quaternion::identity()) {
        auto* go = eng::GameObject::Create("Ground");
        // The position is the box's middle: unrotated, a centre at y = -0.5 with height 1 puts the
        // top at y = 0.
        go->transform()->SetPosition(center);
        go->transform()->SetRotation(rotation);
        go->SetLayer(layer);
        go->AddComponent<eng::BoxCollider>()->size = size;
        // Hands the new pose to physics at once, so a test can query the ground without stepping
        // first.
        eng::Physics::SyncTransforms();
        return go;
    }

    static WorldSample SampleAt(float x, float y, float z) {
        // Fields other than the position keep their WorldSample defaults.
        WorldSample s;
        s.position = {x, y, z};
        return s;
    }

    std::shared_ptr<eng::Texture2D> noise;
    std::vector<std::string> infos;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;

private:
    int logToken_ = 0;
};

}  // namespace zizartest
