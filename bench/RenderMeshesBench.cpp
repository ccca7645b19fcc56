// The render meshes' CPU costs (no device): generating and uploading an instancer's placement (done once),
// the instancer's per-frame work (one queued draw, whatever the instance count), rebuilding a spline line
// mesh (done only on edits), rebuilding a shell stack's renderables, and a pixel-perfect viewport update.

#include "engine/anim/Spline.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/gfx/scene/Camera.h"
#include "render/meshes/PixelArtMeshInstancer.h"
#include "render/meshes/PixelArtSpline.h"
#include "render/meshes/ShellMeshRenderer.h"
#include "shell/PP3DCamera.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Each benchmark here resets the player loop, builds a small scene, times one component call on
// it, and resets the loop again. The set-up stays outside the timed loop, so the reported time is
// that of the repeated call, plus a queue clear in the instancer's frame benchmark. The component
// pointers are plain and non-owning, and none is used after the closing reset.
std::shared_ptr<eng::Mesh> Quad() {
    auto mesh = std::make_shared<eng::Mesh>("Quad");
    const eng::Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh->SetVertices(v);
    // Both triangles share the diagonal from corner 0 to corner 2 and go round the same way, so
    // the two halves face the same side.
    const int t[] = {0, 1, 2, 0, 2, 3};
    mesh->SetTriangles(t, 0);
    return mesh;
}

// Fills in the fields but builds no buffers: the caller picks RepopulateBuffers or
// InitializeBuffers, depending on whether the placement is what it times.
vantrel::PixelArtMeshInstancer* MakeInstancer(int population) {
    auto* instancer = eng::GameObject::Create("Props")->AddComponent<vantrel::PixelArtMeshInstancer>();
    instancer->mesh = Quad();
    instancer->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Mesh Instanced"));
    instancer->population = population;
    instancer->bounds = {50, 1, 50};
    return instancer;
}

void BM_InstancerGenerateAndUpload(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    auto* instancer = MakeInstancer(static_cast<int>(state.range(0)));
    for (auto _ : state) instancer->RepopulateBuffers();
    // Counts instances, not calls, so the rates for the two populations can be compared: 50 passes
    // over 10,000 instances are 500,000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_InstancerGenerateAndUpload)->Arg(1000)->Arg(10000);

void BM_InstancerFrame(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    auto* instancer = MakeInstancer(static_cast<int>(state.range(0)));
    // The placement is built here, before timing starts, so the loop holds the per-frame work
    // alone.
    instancer->InitializeBuffers();
    for (auto _ : state) {
        instancer->LateUpdate();
        // No frame is rendered here to use up the queued draw, so it is dropped each pass to keep
        // the queue from growing with the iteration count.
        eng::TransientDraws::Clear();
    }
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_InstancerFrame)->Arg(100)->Arg(100000);

void BM_SplineLineRebuild(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    auto* go = eng::GameObject::Create("Rope");
    auto* container = go->AddComponent<eng::SplineContainer>();
    auto spline = std::make_shared<eng::Spline>();
    // Eleven knots make ten spans along x from 0 to 100, with y going between 0 and 1: knot 3 sits
    // at (30, 1, 0).
    for (int k = 0; k < 11; ++k)
        spline->Add(eng::BezierKnot{{static_cast<float>(k) * 10.0f, static_cast<float>(k % 2), 0}});
    // Comes after the last knot, so the smoothing has the whole line to work on.
    spline->SetAutoSmooth();
    container->splines.push_back(spline);
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::make_shared<eng::Mesh>("Rope");
    auto* line = go->AddComponent<vantrel::PixelArtSpline>();
    line->splineContainer = container;
    for (auto _ : state) line->Rebuild();
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_SplineLineRebuild);

void BM_ShellRebuildRenderables(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    auto* go = eng::GameObject::Create("Islet");
    go->AddComponent<eng::MeshFilter>()->sharedMesh = Quad();
    auto* shells = go->AddComponent<vantrel::ShellMeshRenderer>();
    auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Shell"));
    // Two entries sharing one material object.
    shells->materials = std::vector<std::shared_ptr<eng::Material>>{material, material};
    for (auto _ : state) shells->RebuildRenderables();
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_ShellRebuildRenderables);

void BM_PP3DViewportUpdate(benchmark::State& state) {
    eng::PlayerLoop::ResetForTests();
    auto* go = eng::GameObject::Create("PP3D Camera");
    go->AddComponent<eng::Camera>()->orthographic = true;
    auto* pp = go->AddComponent<PP3DCamera>();
    pp->viewportContainerSize = {1920, 1080};
    for (auto _ : state) pp->UpdateViewportData();
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_PP3DViewportUpdate);

}  // namespace

BENCHMARK_MAIN();
