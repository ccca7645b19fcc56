// The world dressing's hot paths: generating 200,000 instances (time, and the bytes the samples take), chunk
// streaming as the camera sails along the coast, and whole pipeline frames at 1920 x 1080 on a headless
// device drawing 50k, 200k and 1M visible instances (one indexed indirect draw per template and pass).
//
// Without an EGL device the frame benchmarks report an error instead of a time.

#include "content/PipelineLook.h"
#include "content/ZizarWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Display.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelPipeline.h"
#include "render/place/InstanceContainer.h"
#include "render/place/InstanceGenerator.h"
#include "render/place/InstanceRenderer.h"

#include "bench/support/HeadlessBench.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vantrel::zizar;

// Measures the instancing path in three stages that share one grass tuft: scattering samples over
// a ground box, moving the chunk window, and drawing full frames. The first stage lets the
// generator make its samples. The other two build the samples by hand and register them under a
// generator that supplies the prefab and profile, after which BuildChunks sorts them and the
// renderer's Update picks what is shown. Only the frame stage checks for a device. Engine state is
// global, so each stage resets it before building its scene and again when done.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A tuft of three crossed blades (3 triangles).
std::shared_ptr<InstancePrefab> GrassPrefab() {
    auto mesh = std::make_shared<eng::Mesh>("Bench Tuft");
    std::vector<eng::Vector3> v;
    std::vector<eng::Color> c;
    std::vector<int> idx;
    for (int b = 0; b < 3; ++b) {
        // 1.047 radians is about 60 degrees, so the blades stand at 0, 60 and 120 degrees and
        // split the circle evenly.
        const float a = 1.047f * static_cast<float>(b);
        const eng::Vector3 side{std::cos(a) * 0.15f, 0, std::sin(a) * 0.15f};
        // Read before the insert below, so it is the index of this blade's first vertex: blade 1
        // starts at 3 and its triangle is 3, 5, 4.
        const int base = static_cast<int>(v.size());
        v.insert(v.end(), {-side, side, {0, 0.6f, 0}});
        c.insert(c.end(), {{0.2f, 0.4f, 0.1f, 0}, {0.2f, 0.4f, 0.1f, 0}, {0.5f, 0.8f, 0.3f, 1}});
        idx.insert(idx.end(), {base, base + 2, base + 1});
    }
    mesh->SetVertices(v);
    mesh->SetColors(c);
    // Every vertex gets the upward normal instead of its blade's own, so the three blades do not
    // differ in their normals.
    mesh->SetNormals(std::vector<eng::Vector3>(v.size(), eng::Vector3::up()));
    mesh->SetTriangles(idx, 0);
    mesh->RecalculateBounds();
    auto prefab = std::make_shared<InstancePrefab>();
    prefab->mesh = mesh;
    prefab->farTriangle = true;
    prefab->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Zizar Grass"));
    prefab->material->name = "Bench Grass";
    return prefab;
}

// Covers the player loop, physics and shader globals, and leaves the log quiet. The texture loader
// and the pixel-art statics are not included, so the benchmarks that touch those restore them
// themselves.
void Reset() {
    eng::PlayerLoop::ResetForTests();
    eng::Physics::ResetForTests();
    eng::Shader::ResetGlobals();
    eng::Log::SetQuiet(true);
}

// ---- generation ----

void BM_Generate200kInstances(benchmark::State& state) {
    Reset();
    // Installed before the first Generate and removed at the end, so it does not carry over into
    // the next benchmark.
    DaruzOvodoz::SetLoader([](std::string_view key) { return content::LoadTextureAsset(key); });
    auto* ground = eng::GameObject::Create("Ground");
    // The box is 1 high and centred at -0.5, so its top face is at y = 0, and it covers 0 to 100
    // in x and z.
    ground->transform()->SetPosition({50, -0.5f, 50});
    ground->AddComponent<eng::BoxCollider>()->size = {100, 1, 100};
    // The collider was placed after the reset, so physics is brought up to date before Generate
    // runs.
    eng::Physics::SyncTransforms();
    auto* root = eng::GameObject::Create("grass");
    auto* container = root->AddComponent<InstanceContainer>();
    auto profile = std::make_shared<InstanceGeneratorProfile>();
    // 100 / 0.112 is about 893 cells a side, and 893 x 893 is about 797,000. A quarter of that is
    // about 199,000, the 200k of the benchmark's name.
    profile->gridSize = 0.112f;  // 800k cells, a quarter of them kept
    profile->blueNoiseThreshold = 63;
    profile->rotateAndScale.yRotationVariance = 360;
    profile->rotateAndScale.yScaleVariance = 0.3f;
    auto* go = eng::GameObject::Create("Generator");
    go->transform()->SetPosition({50, 1, 50});
    // Kept inactive until size, prefab and profile are set, so the generator is not live with half
    // its fields filled in.
    go->SetActive(false);
    auto* g = go->AddComponent<InstanceGenerator>();
    g->_size = {100, 4, 100};
    g->prefab = GrassPrefab();
    g->profile = profile;
    go->SetActive(true);
    std::size_t count = 0;
    for (auto _ : state) {
        g->Generate();
        container->BuildChunks();
        count = g->worldSamples.size();
        benchmark::DoNotOptimize(count);
    }
    state.counters["instances"] = static_cast<double>(count);
    state.counters["sampleMB"] = static_cast<double>(count * sizeof(WorldSample)) / 1e6;
    // The chunks' GPU records of the same instances (transform + sprite).
    state.counters["recordMB"] = static_cast<double>(count * 144) / 1e6;
    DaruzOvodoz::SetLoader(nullptr);
    Reset();
}
// A fixed three passes, since each one regenerates the whole field.
BENCHMARK(BM_Generate200kInstances)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- streaming ----

// Chunks along a 256-unit coast, 2,000 instances each; the centre sails up and down it in steps of 2 units.
void BM_StreamAlongTheCoast(benchmark::State& state) {
    Reset();
    auto* centre = eng::GameObject::Create("Centre");
    auto* root = eng::GameObject::Create("grass");
    root->SetActive(false);
    auto* container = root->AddComponent<InstanceContainer>();
    auto* renderer = root->AddComponent<InstanceRenderer>();
    renderer->center = centre->transform();
    root->SetActive(true);
    auto prefab = GrassPrefab();
    auto* go = eng::GameObject::Create("Coast Generator");
    go->SetActive(false);
    auto* g = go->AddComponent<InstanceGenerator>();
    g->prefab = prefab;
    g->profile = std::make_shared<InstanceGeneratorProfile>();
    g->profile->blueNoiseThreshold = 0;
    go->SetActive(true);
    std::vector<WorldSample> samples;
    // 17 rows by 3 columns make 51 chunks, and 2,000 samples in each give 102,000 instances.
    for (int cz = -1; cz < 16; ++cz)
        for (int cx = 3; cx < 6; ++cx)
            for (int i = 0; i < 2000; ++i) {
                WorldSample s;
                // A grid of 40 by 50 inside one chunk. The largest offsets are 39 x 0.4 = 15.6 and
                // 49 x 0.32 = 15.68, both below the chunk's 16, so no sample slips into a
                // neighbour.
                s.position = {16.0f * cx + static_cast<float>(i % 40) * 0.4f, 0,
                              16.0f * cz + (i / 40) * 0.32f};
                samples.push_back(s);
            }
    container->RegisterGenerator(*g, samples);
    container->BuildChunks();
    float z = 0.0f, dz = 2.0f;
    long long changes = 0;
    for (auto _ : state) {
        z += dz;
        // Each end is overshot by one step: z reaches 242, the step turns round, and the next z is
        // 240, which no longer meets the test. The direction therefore flips once per end and does
        // not jitter there.
        if (z > 240.0f || z < -16.0f) dz = -dz;
        centre->transform()->SetPosition({40.0f, 0, z});
        // Compared with the value after Update, so the counter gives the number of updates in
        // which lastBuilt changed, not the number of slots.
        const int built = renderer->lastBuilt();
        renderer->Update();
        changes += renderer->lastBuilt() != built;
    }
    state.counters["instances"] = static_cast<double>(samples.size());
    state.counters["slotChanges"] = static_cast<double>(changes);
    Reset();
}
BENCHMARK(BM_StreamAlongTheCoast)->Unit(benchmark::kMicrosecond);

// ---- frames ----

// Fills every slot around the origin with instances/69 grass tufts and looks down on them.
void BM_FrameWithInstances(benchmark::State& state) {
    // Leaves before anything is set up, so there is nothing to undo.
    if (!bench::DeviceReady(state)) return;
    Reset();
    vantrel::PixelArt::ResetStaticsForTests();
    const int instances = static_cast<int>(state.range(0));
    auto* rig = eng::GameObject::Create("Camera Rig");
    // 60 up and 60 back with a 45 degree downward pitch puts the origin at the centre of the view.
    rig->transform()->SetPosition({0, 60, -60});
    rig->transform()->SetRotation(eng::Quaternion::Euler(45, 0, 0));
    auto* cameraObject = eng::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetParent(rig->transform(), false);
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->orthographic = true;
    camera->orthographicSize = 50;
    cameraObject->AddComponent<vantrel::VantrelAdditionalCameraData>()->UpdateViewportData();

    auto* root = eng::GameObject::Create("grass");
    root->SetActive(false);
    auto* container = root->AddComponent<InstanceContainer>();
    auto* renderer = root->AddComponent<InstanceRenderer>();
    renderer->center = eng::GameObject::Create("Centre")->transform();
    // Must hold the largest case: 1,000,000 instances over 69 slots are 14,493 in a chunk.
    renderer->maxInstancesPerChunk = 15000;
    renderer->renderDistance = 50;
    root->SetActive(true);
    // Has to run before the offsets are read, because the samples below are placed in exactly
    // these slots.
    renderer->CalculateNeighbourhoodCoords();
    const auto offsets = renderer->_relativeNeighbourhoodCoords;
    auto* go = eng::GameObject::Create("Field");
    go->SetActive(false);
    auto* g = go->AddComponent<InstanceGenerator>();
    g->prefab = GrassPrefab();
    g->profile = std::make_shared<InstanceGeneratorProfile>();
    g->profile->blueNoiseThreshold = 0;
    go->SetActive(true);
    std::vector<WorldSample> samples;
    // Division rounded up: 50,000 over 69 slots gives 725 each. That would make 50,025, so the
    // loop's second condition stops at the requested total and the last slot gets 700.
    const int perChunk =
        (instances + static_cast<int>(offsets.size()) - 1) / static_cast<int>(offsets.size());
    // The smallest square grid that holds a chunk's share: 725 samples need 27 a side, which has
    // room for 729.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(perChunk))));
    for (const ChunkKey& o : offsets)
        for (int i = 0; i < perChunk && static_cast<int>(samples.size()) < instances; ++i) {
            WorldSample s;
            // Column and row are divided by side, so each offset stays below 16 and the sample
            // stays in its own slot.
            s.position = {16.0f * o.x + 16.0f * static_cast<float>(i % side) / side, 0,
                          16.0f * o.y + 16.0f * static_cast<float>(i / side) / side};
            samples.push_back(s);
        }
    container->RegisterGenerator(*g, samples);
    container->BuildChunks();
    // The centre does not move afterwards, so one update fills the slots and the timed loop only
    // renders.
    renderer->Update();
    content::ConfigurePipelineLook(*vantrel::InstallPipeline());
    // Untimed frames let first-use work happen early, and the glFinish after them keeps their GPU
    // work out of the first timed frame.
    for (int i = 0; i < 3; ++i) eng::RenderPipelineManager::RenderFrame();
    glFinish();
    for (auto _ : state) {
        eng::RenderPipelineManager::RenderFrame();
        // Waits for the GPU, so a pass covers drawing the frame and not just submitting it.
        glFinish();
    }
    state.counters["visible"] = static_cast<double>(renderer->_instanceRenderingCount);
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    vantrel::ShutdownPipeline();
    vantrel::PixelArt::ResetStaticsForTests();
    Reset();
}
// Wall-clock time is used because CPU time can miss the part spent waiting in glFinish. The fps
// rate is worked out from the same clock.
BENCHMARK(BM_FrameWithInstances)
    ->Arg(50000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

// Has its own main in place of the library's, so the benchmarks run with a headless display of the
// size the frames are meant for.
int main(int argc, char** argv) {
    return bench::RunWithHeadlessDisplay(argc, argv, kWidth, kHeight);
}
