// The particle pass without a device: which particles it builds into its billboard meshes, where it puts
// them (on the camera's pixel grid, at their own height) and that its meshes are reused from frame to frame.
// What the particles look like is the golden image's business.

#include "render/pipeline/passes/ParticlePass.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/math/Quaternion.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Vector3;

class ParticlePassTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        vantrel::PixelArt::ResetStaticsForTests();
        // The pooled meshes are read here whether or not the machine has a graphics device.
        vantrel::ParticlePass::buildWithoutDevice = true;
        asset = std::make_shared<vantrel::PixelArtRenderPipelineAsset>();
        asset->renderSettings.defaultSnapSettings = std::make_shared<vantrel::PixelArtSnapSettings>();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        eng::RenderPipelineManager::SetRenderPipelineAsset(asset);
        eng::FrameReport::Enable(std::string(SKIMMER_TEST_TMP) + "/particle-pass-report.json");
        // An orthographic pixel-art camera looking 30 degrees down, 16 art pixels per unit.
        auto* rig = eng::GameObject::Create("Rig");
        rig->transform()->SetPosition({0.3f, 10.0f, -16.7f});
        rig->transform()->SetRotation(eng::Quaternion::Euler(30.0f, 0.0f, 0.0f));
        camera = MakeCamera(640, 360);
        camera->orthographic = true;
        camera->transform()->SetParent(rig->transform(), false);
        data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
        data->UpdateViewportData();
    }
    void TearDown() override {
        vantrel::ParticlePass::buildWithoutDevice = false;
        eng::FrameReport::Disable();
        eng::RenderPipelineManager::Shutdown();
        vantrel::PixelArt::ResetStaticsForTests();
        RenderTest::TearDown();
    }

    eng::ParticleSystem* System(eng::ParticleSystemRenderMode mode, const std::vector<Vector3>& at) {
        auto* go = eng::GameObject::Create("Particles");
        auto* system = go->AddComponent<eng::ParticleSystem>();
        system->main.playOnAwake = false;
        system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
        system->emission.enabled = false;
        auto* renderer = go->AddComponent<eng::ParticleSystemRenderer>();
        renderer->renderMode = mode;
        renderer->SetSharedMaterial(std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Unlit")));
        std::vector<eng::Particle> particles;
        for (const Vector3& p : at) {
            eng::Particle particle;
            particle.position = p;
            particle.startSize = 0.5f;
            particle.startLifetime = particle.remainingLifetime = 1.0f;
            particles.push_back(particle);
        }
        system->SetParticles(particles);
        return system;
    }

    // The centres of a pooled mesh's drawn quads; the spare slots, collapsed to a point, are left out.
    static std::vector<Vector3> QuadCentres(const eng::Mesh& mesh) {
        std::vector<Vector3> centres;
        const auto& v = mesh.vertices();
        for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
            if (v[i] == v[i + 1] && v[i] == v[i + 2] && v[i] == v[i + 3]) continue;
            centres.push_back((v[i] + v[i + 1] + v[i + 2] + v[i + 3]) * 0.25f);
        }
        return centres;
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
    eng::Camera* camera = nullptr;
    vantrel::VantrelAdditionalCameraData* data = nullptr;
};

TEST_F(ParticlePassTest, BillboardsSitOnThePixelGridAtTheirOwnHeightAndMeshesAreReused) {
    System(eng::ParticleSystemRenderMode::Billboard, {{0.013f, 0.7f, 2.021f}, {1.37f, 0.4f, 5.9f}});
    System(eng::ParticleSystemRenderMode::HorizontalBillboard, {{-2.03f, 0.02f, 3.11f}});
    eng::RenderPipelineManager::RenderFrame();
    bool recorded = false;
    for (const auto& p : eng::FrameReport::last()["cameras"][0]["passes"]) {
        if (p["name"] == "Particles") recorded = p["skipped"] == false;
    }
    EXPECT_TRUE(recorded);
    const std::size_t pooled = vantrel::ParticlePass::pooledMeshCount();
    ASSERT_GE(pooled, 2u);

    // In camera space every centre is a whole number of art pixels from the origin across and up; its world
    // height is the particle's own (a ripple never sinks into the water it lies on).
    const eng::Quaternion inverse = eng::Quaternion::Inverse(camera->transform()->rotation());
    const float upp = data->unitsPerPixel();
    std::vector<float> heights;
    for (std::size_t m = 0; m < 2; ++m) {
        const eng::Mesh* mesh = vantrel::ParticlePass::pooledMesh(m);
        ASSERT_NE(mesh, nullptr);
        for (const Vector3& c : QuadCentres(*mesh)) {
            const Vector3 local = inverse * c;
            EXPECT_NEAR(local.x / upp, std::round(local.x / upp), 1e-2f) << c.x << ", " << c.y << ", " << c.z;
            EXPECT_NEAR(local.y / upp, std::round(local.y / upp), 1e-2f) << c.x << ", " << c.y << ", " << c.z;
            heights.push_back(c.y);
        }
    }
    ASSERT_EQ(heights.size(), 3u);
    // Back to front: the farther billboard first.
    EXPECT_NEAR(heights[0], 0.4f, 1e-4f);
    EXPECT_NEAR(heights[1], 0.7f, 1e-4f);
    EXPECT_NEAR(heights[2], 0.02f, 1e-4f);

    // Later frames rewrite the same meshes: a steady scene makes no more.
    for (int i = 0; i < 3; ++i) eng::RenderPipelineManager::RenderFrame();
    EXPECT_EQ(vantrel::ParticlePass::pooledMeshCount(), pooled);
}

// Births and deaths change the particle count every frame; the mesh keeps its slots (so its indices are not
// rebuilt) while the count stays within them, grows them at once and gives them back once half would stay
// empty. Every live particle is drawn, and nothing else.
TEST_F(ParticlePassTest, BillboardSlotsFollowTheParticleCountAndSpareSlotsDrawNothing) {
    auto Row = [](int count) {
        std::vector<Vector3> at;
        for (int i = 0; i < count; ++i)
            at.push_back({0.1f * static_cast<float>(i % 40), 0.5f, 2.0f + 0.1f * static_cast<float>(i / 40)});
        return at;
    };
    eng::ParticleSystem* system = System(eng::ParticleSystemRenderMode::Billboard, {});
    system->main.maxParticles = 30000;
    struct Step {
        int particles;
        int slots;
    };
    // Past 16384 quads the indices no longer fit 16 bits.
    const Step steps[] = {{300, 512}, {290, 512}, {257, 512},    {600, 768},
                          {380, 768}, {250, 256}, {20000, 20224}};
    for (const Step& step : steps) {
        system->SetParticles([&] {
            std::vector<eng::Particle> particles;
            for (const Vector3& p : Row(step.particles)) {
                eng::Particle particle;
                particle.position = p;
                particle.startSize = 0.05f;
                particle.startLifetime = particle.remainingLifetime = 1.0f;
                particles.push_back(particle);
            }
            return particles;
        }());
        eng::RenderPipelineManager::RenderFrame();
        const eng::Mesh* mesh = vantrel::ParticlePass::pooledMesh(0);
        ASSERT_NE(mesh, nullptr) << step.particles;
        EXPECT_EQ(mesh->vertexCount(), step.slots * 4) << step.particles;
        ASSERT_EQ(mesh->subMeshCount(), 1) << step.particles;
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, step.slots * 6) << step.particles;
        EXPECT_EQ(mesh->indexFormat(),
                  step.slots * 4 > 0xFFFF ? eng::IndexFormat::UInt32 : eng::IndexFormat::UInt16);
        EXPECT_EQ(mesh->colors().size(), mesh->vertices().size());
        EXPECT_EQ(QuadCentres(*mesh).size(), static_cast<std::size_t>(step.particles)) << step.particles;
        // The bounds hold every drawn corner.
        for (const Vector3& v : mesh->vertices()) {
            const Vector3 low = mesh->bounds().min() - Vector3::one() * 1e-4f;
            const Vector3 high = mesh->bounds().max() + Vector3::one() * 1e-4f;
            EXPECT_TRUE(v.x >= low.x && v.y >= low.y && v.z >= low.z && v.x <= high.x && v.y <= high.y &&
                        v.z <= high.z);
            if (HasFailure()) break;
        }
    }
}

TEST_F(ParticlePassTest, ASystemWithoutParticlesDrawsNothingAndTakesNoMesh) {
    const std::size_t before = vantrel::ParticlePass::pooledMeshCount();
    System(eng::ParticleSystemRenderMode::Billboard, {});
    eng::RenderPipelineManager::RenderFrame();
    EXPECT_EQ(vantrel::ParticlePass::pooledMeshCount(), before);
}

}  // namespace
