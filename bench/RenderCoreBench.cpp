// The render core's own overhead: one pipeline frame of a camera with nothing to draw, and culling a scene of
// 10,000 renderers (CPU only, no device).

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "render/pipeline/VantrelPipeline.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Rendering goes to a texture of fixed size, so the frame's dimensions do not depend on a window.
// The caller must have reset the player loop beforehand, since this only adds an object to
// whatever scene exists.
eng::Camera* MakeCamera() {
    auto* go = eng::GameObject::Create("Main Camera");
    go->transform()->SetPosition({0.0f, 10.0f, -20.0f});
    go->transform()->SetRotation(eng::Quaternion::Euler(30.0f, 0.0f, 0.0f));
    auto* camera = go->AddComponent<eng::Camera>();
    camera->targetTexture = std::make_shared<eng::RenderTexture>(1920, 1080);
    return camera;
}

// The camera is the only object, so the time is what a frame costs before any renderer adds to it.
// The loop itself does not wait for the device to finish.
void BM_EmptyPipelineFrame(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    MakeCamera();
    vantrel::InstallPipeline();
    for (auto _ : state) eng::RenderPipelineManager::RenderFrame();
    vantrel::ShutdownPipeline();
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_EmptyPipelineFrame);

void BM_Cull10000Renderers(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    eng::Camera* camera = MakeCamera();
    auto mesh = std::make_shared<eng::Mesh>("Cube");
    // The first two vertices are opposite corners of a unit cube, so a single triangle spans the
    // cube's full extents. Culling needs no more geometry than that.
    const eng::Vector3 v[] = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
    mesh->SetVertices(v);
    const int t[] = {0, 1, 2};
    mesh->SetTriangles(t, 0);
    for (int i = 0; i < 10000; ++i) {
        auto* go = eng::GameObject::Create("Box");
        // A 100 x 100 grid one unit apart on the ground: box 250 lands at x = 0, z = 2.
        go->transform()->SetPosition(
            {static_cast<float>(i % 100) - 50.0f, 0.0f, static_cast<float>(i / 100)});
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<eng::MeshRenderer>();
    }
    for (int i = 0; i < 8; ++i) {
        auto* light = eng::GameObject::Create("Light")->AddComponent<eng::Light>();
        // One directional light and seven point lights, ten units apart from x = -40 to 30.
        light->type = i == 0 ? eng::LightType::Directional : eng::LightType::Point;
        light->transform()->SetPosition({static_cast<float>(i * 10 - 40), 2.0f, 20.0f});
    }
    eng::ScriptableCullingParameters parameters;
    camera->TryGetCullingParameters(parameters);
    // Set after the camera has filled in the parameters, so that its values cannot replace this
    // one.
    parameters.shadowDistance = 100.0f;
    for (auto _ : state) {
        // The parameters are reused unchanged, so each iteration repeats the same cull, including
        // building and destroying its results.
        eng::CullingResults results = eng::Culling::Cull(parameters);
        benchmark::DoNotOptimize(results.visibleRenderers().size());
    }
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_Cull10000Renderers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
