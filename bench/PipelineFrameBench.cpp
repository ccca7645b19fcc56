// One pipeline frame of a fixed test scene on a headless device at 1280 × 720 output: the whole frame (to the
// end of the GPU work), and the same frame broken down by render-graph pass so it shows where the time goes.
//
// The breakdown times every GL debug group, which the render graph opens around each pass (and around each
// profiling scope): the group's start and end are bounded by glFinish, so a pass is charged with its own GPU
// work and nothing queued before it. The finishes cost a little, so the passes add up to slightly more than
// the plain frame. "(outside passes)" is the rest of the frame: culling, the global data step, graph setup.
//
// The lit benchmarks add the default world's light and look to the scene: its sun, its harbour and station
// lamps (some with shadows) and its bloom and grading volume, once per shadow level of the options (0 off, 1
// low, 2 medium, 3 high), so the cost of the lighting, shadow, bloom and colour-LUT passes shows next to the
// unlit frame, and shadows off can be checked to cost nothing beyond the lights. The lit breakdown lists
// those passes with their share of the frame.
//
// The UI benchmark draws the same scene at 1920 × 1080 with a HUD over it (about the game's: counters, bars,
// sixteen icons, a hint panel with text and key caps, a turned arrow) and reports the UI's share of the
// frame.
//
// Without an EGL device every benchmark reports an error instead of a time.

#include "content/LightingWorld.h"
#include "content/PipelineLook.h"
#include "content/ProceduralMeshes.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/platform/Display.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIRenderer.h"
#include "render/pipeline/PixelArt.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/VantrelPipeline.h"

#include "bench/support/HeadlessBench.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// --- the fixed test scene: a sea over an oily grid, a shore, and a field of lit boxes and spheres ---

std::shared_ptr<eng::Material> MaterialOf(const char* shaderName, const eng::Color& tint) {
    auto material = std::make_shared<eng::Material>(eng::Shader::Find(shaderName));
    material->SetColor("_Tint", tint);
    return material;
}

void AddRenderer(const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                 std::shared_ptr<eng::Material> material, const eng::Vector3& position, float yaw = 0.0f) {
    auto* go = eng::GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->transform()->SetRotation(eng::Quaternion::Euler(0.0f, yaw, 0.0f));
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::move(mesh);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
}

// The oil grid's globals as the oil-grid manager publishes them: 64 × 64 cells over the sea, four areas, and
// oil in a few patches (a fixed hash, so every run draws the same).
void PublishOilGrid(float gridSize) {
    constexpr int kCells = 64;
    static std::shared_ptr<eng::Texture2D> grid;
    grid = std::make_shared<eng::Texture2D>(kCells, kCells, eng::GraphicsFormat::R8G8B8A8_UNorm);
    for (int z = 0; z < kCells; ++z) {
        for (int x = 0; x < kCells; ++x) {
            const uint32_t h =
                (static_cast<uint32_t>(x) * 73856093u) ^ (static_cast<uint32_t>(z) * 19349663u);
            const bool patch = ((x / 8 + z / 8) % 3 == 0) && (h % 5 != 0);
            const int area = (x >= kCells / 2 ? 1 : 0) + (z >= kCells / 2 ? 2 : 0);
            grid->SetPixel32(x, z, eng::Color32(patch ? 255 : 0, static_cast<uint8_t>(area + 1), 0, 255));
        }
    }
    grid->Apply();
    eng::Shader::SetGlobalTexture(eng::Shader::PropertyToID("_WorldGridRenderTexture"), grid);
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_WorldGridRenderTextureTexelSize"),
                                 {1.0f / kCells, 1.0f / kCells, kCells, kCells});
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_WorldGridRect"),
                                 {-gridSize / 2, -gridSize / 2, gridSize, gridSize});
    eng::Shader::SetGlobalInt(eng::Shader::PropertyToID("_WorldGridRenderOil"), 1);
    const std::vector<eng::Vector4> areas{{0.0f, 0.0f, 0.5f, 0.0f},
                                          {0.25f, 0.0f, 0.1f, 0.0f},
                                          {0.5f, 0.0f, 0.9f, 0.0f},
                                          {0.75f, 0.0f, 0.5f, 0.0f}};
    eng::Shader::SetGlobalVectorArray(eng::Shader::PropertyToID("_WorldGridAreaWaterSettings"), areas);
    eng::Shader::SetGlobalFloat(eng::Shader::PropertyToID("_CleanWaterEffectAreaIndex"), -1.0f);
}

eng::Camera* gCamera = nullptr;

// Builds the scene and the pipeline; the camera draws to the display's 1280 × 720 framebuffer.
void BuildScene() {
    eng::PlayerLoop::ResetForTests();
    eng::Shader::ResetGlobals();
    vantrel::PixelArt::ResetStaticsForTests();

    // The camera data dollies the camera along its local z, so a rig holds the pose.
    auto* rig = eng::GameObject::Create("Camera Rig");
    rig->transform()->SetPosition({-14.0f, 16.0f, -14.0f});
    rig->transform()->SetRotation(eng::Quaternion::Euler(40.0f, 45.0f, 0.0f));
    auto* cameraObject = eng::GameObject::Create("Main Camera");
    cameraObject->tag = "MainCamera";
    cameraObject->transform()->SetParent(rig->transform(), false);
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    gCamera = camera;
    camera->orthographic = true;
    camera->clearFlags = eng::CameraClearFlags::Skybox;
    cameraObject->AddComponent<vantrel::VantrelAdditionalCameraData>()->UpdateViewportData();

    constexpr float kSea = 48.0f;
    PublishOilGrid(kSea);
    AddRenderer("Sea", content::ProceduralMeshes::WaterPlane(kSea, kSea, 48),
                std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Water")), {0, 0, 0});
    AddRenderer("Shore",
                content::ProceduralMeshes::PlaneGrid(kSea, 10.0f, 24, 5, eng::Color(0.8f, 0.72f, 0.5f, 1)),
                MaterialOf("Vantrel/Lit", eng::Color(1, 1, 1, 1)), {0, 0.2f, kSea / 2 + 5.0f});
    auto box = content::ProceduralMeshes::Box({1.2f, 1.2f, 1.2f}, eng::Color(0.85f, 0.45f, 0.2f, 1));
    auto sphere = content::ProceduralMeshes::Sphere(0.6f, 3, eng::Color(0.3f, 0.5f, 0.9f, 1));
    auto lit = MaterialOf("Vantrel/Lit", eng::Color(1, 1, 1, 1));
    auto unlit = MaterialOf("Vantrel/Unlit", eng::Color(0.9f, 0.9f, 0.8f, 1));
    for (int z = 0; z < 12; ++z) {
        for (int x = 0; x < 12; ++x) {
            const eng::Vector3 position{static_cast<float>(x) * 3.0f - 16.5f, 0.4f,
                                        static_cast<float>(z) * 3.0f - 16.5f};
            const bool isBox = (x + z) % 2 == 0;
            AddRenderer(isBox ? "Box" : "Sphere", isBox ? box : sphere, (x * z) % 7 == 0 ? unlit : lit,
                        position, static_cast<float>(x * 15 + z * 7));
        }
    }

    // The game's palette and procedural sky, so the frame costs what the game's does.
    content::ConfigurePipelineLook(*vantrel::InstallPipeline());
}

void TearDownScene() {
    vantrel::ShutdownPipeline();
    vantrel::PixelArt::ResetStaticsForTests();
    eng::PlayerLoop::ResetForTests();
}

void BM_PipelineFrame1280x720(benchmark::State& state) {
    if (!bench::DeviceReady(state)) return;
    BuildScene();
    // Shader variants compile lazily: warm them up outside the timing.
    for (int i = 0; i < 3; ++i) eng::RenderPipelineManager::RenderFrame();
    glFinish();
    for (auto _ : state) {
        eng::RenderPipelineManager::RenderFrame();
        glFinish();  // the frame is done when the device is
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TearDownScene();
}
BENCHMARK(BM_PipelineFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scene under the default world's light and look at shadow level state.range(0).
void BuildLitScene(int shadowLevel) {
    BuildScene();
    content::BuildLighting(eng::SceneManager::GetActiveScene(), gCamera, shadowLevel);
}

void BM_LitPipelineFrame1280x720(benchmark::State& state) {
    if (!bench::DeviceReady(state)) return;
    BuildLitScene(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i) eng::RenderPipelineManager::RenderFrame();
    glFinish();
    for (auto _ : state) {
        eng::RenderPipelineManager::RenderFrame();
        glFinish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    TearDownScene();
}
BENCHMARK(BM_LitPipelineFrame1280x720)
    ->ArgName("shadowLevel")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- the per-pass breakdown ---

using Clock = std::chrono::steady_clock;

struct GroupTimes {
    std::vector<std::string> order;  // first-seen order, which is the graph's pass order
    std::unordered_map<std::string, double> seconds;
    struct Open {
        std::string name;
        Clock::time_point start;
    };
    std::vector<Open> open;
    double topLevelSeconds = 0.0;
};

GroupTimes gTimes;
decltype(epoxy_glPushDebugGroup) gRealPush = nullptr;
decltype(epoxy_glPopDebugGroup) gRealPop = nullptr;

void EPOXY_CALLSPEC TimedPushDebugGroup(GLenum source, GLuint id, GLsizei length, const GLchar* message) {
    glFinish();  // what was queued before this group is not its cost
    std::string name(message, length >= 0 ? static_cast<std::size_t>(length) : std::strlen(message));
    // Nested groups (passes inside a profiling scope) are named by their path, so a name means one place.
    if (!gTimes.open.empty()) name = gTimes.open.back().name + " / " + name;
    gTimes.open.push_back({std::move(name), Clock::now()});
    gRealPush(source, id, length, message);
}

void EPOXY_CALLSPEC TimedPopDebugGroup() {
    gRealPop();
    if (gTimes.open.empty()) return;
    glFinish();
    const double elapsed = std::chrono::duration<double>(Clock::now() - gTimes.open.back().start).count();
    const std::string name = std::move(gTimes.open.back().name);
    gTimes.open.pop_back();
    auto [it, added] = gTimes.seconds.try_emplace(name, 0.0);
    if (added) gTimes.order.push_back(name);
    it->second += elapsed;
    if (gTimes.open.empty()) gTimes.topLevelSeconds += elapsed;
}

// Swaps epoxy's dispatch pointers for the timing wrappers while it lives. The pointers must already be
// resolved (a frame has run), or epoxy's first call would write the real function over the wrapper.
class DebugGroupTimer {
public:
    DebugGroupTimer() {
        gTimes = {};
        gRealPush = epoxy_glPushDebugGroup;
        gRealPop = epoxy_glPopDebugGroup;
        epoxy_glPushDebugGroup = &TimedPushDebugGroup;
        epoxy_glPopDebugGroup = &TimedPopDebugGroup;
    }
    ~DebugGroupTimer() {
        epoxy_glPushDebugGroup = gRealPush;
        epoxy_glPopDebugGroup = gRealPop;
    }
    DebugGroupTimer(const DebugGroupTimer&) = delete;
    DebugGroupTimer& operator=(const DebugGroupTimer&) = delete;
};

void BM_PipelineFramePasses1280x720(benchmark::State& state) {
    if (!bench::DeviceReady(state)) return;
    // 0: the unlit scene; 1: under the default world's light and look with high shadows.
    if (state.range(0) == 0) {
        BuildScene();
    } else {
        BuildLitScene(3);
    }
    for (int i = 0; i < 3; ++i) eng::RenderPipelineManager::RenderFrame();
    glFinish();
    double frameSeconds = 0.0;
    {
        DebugGroupTimer timer;
        for (auto _ : state) {
            const Clock::time_point start = Clock::now();
            eng::RenderPipelineManager::RenderFrame();
            glFinish();
            frameSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0) {
        // Milliseconds per frame for each pass, in the order the graph ran them.
        for (const std::string& name : gTimes.order)
            state.counters[name + " ms"] = gTimes.seconds[name] * 1000.0 / frames;
        state.counters["(outside passes) ms"] = (frameSeconds - gTimes.topLevelSeconds) * 1000.0 / frames;
        state.counters["frame ms"] = frameSeconds * 1000.0 / frames;
        // The counters print with SI prefixes in one long line; a table reads better.
        std::fprintf(stderr, "\n%-48s %10s %7s\n", "pass (nested under its scope)", "ms/frame", "share");
        for (const std::string& name : gTimes.order) {
            const double ms = gTimes.seconds[name] * 1000.0 / frames;
            std::fprintf(stderr, "%-48s %10.3f %6.1f%%\n", name.c_str(), ms,
                         100.0 * ms * frames / 1000.0 / frameSeconds);
        }
        const double outside = (frameSeconds - gTimes.topLevelSeconds) * 1000.0 / frames;
        std::fprintf(stderr, "%-48s %10.3f %6.1f%%\n", "(outside passes)", outside,
                     100.0 * outside * frames / 1000.0 / frameSeconds);
        std::fprintf(stderr, "%-48s %10.3f\n\n", "frame (with a finish per group)",
                     frameSeconds * 1000.0 / frames);
    }
    TearDownScene();
}
BENCHMARK(BM_PipelineFramePasses1280x720)
    ->ArgName("lit")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// --- the UI over the frame ---

eng::RectTransform* UiRect(eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 position,
                           eng::Vector2 size) {
    auto* go = eng::GameObject::Create("UI", parent->transform());
    auto* rt = go->AddComponent<eng::RectTransform>();
    rt->SetAnchors(anchor, anchor, anchor);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return rt;
}

eng::Image* UiImage(eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
                    const eng::Color& color) {
    auto* image = UiRect(parent, anchor, position, size)->gameObject()->AddComponent<eng::Image>();
    image->color = color;
    return image;
}

void UiText(eng::GameObject* parent, eng::Vector2 anchor, eng::Vector2 position, eng::Vector2 size,
            const char* text) {
    auto* label = UiRect(parent, anchor, position, size)->gameObject()->AddComponent<eng::TextLabel>();
    label->text = text;
    label->fontSize = 8.0f;
    label->alignment = eng::TextAnchor::MiddleCenter;
}

void BuildHudOverlay() {
    auto* canvasObject = eng::GameObject::Create("HUD Canvas");
    canvasObject->AddComponent<eng::Canvas>();
    canvasObject->AddComponent<eng::CanvasScaler>()->SetScaleFactor(6.0f);  // 1920 / 320, as the camera's
    const eng::Color light(0.93f, 0.93f, 0.88f, 1), dark(0.07f, 0.09f, 0.13f, 0.78f),
        oil(0.91f, 0.55f, 0.16f, 1);
    UiImage(canvasObject, {0, 1}, {5, -5}, {7, 7}, eng::Color(0.96f, 0.77f, 0.26f, 1));
    UiText(canvasObject, {0, 1}, {15, -4}, {40, 9}, "1234");
    UiImage(canvasObject, {0, 1}, {5, -16}, {132, 11}, dark);
    for (int i = 0; i < 16; ++i)
        UiImage(canvasObject, {0, 1}, {8.0f + 8.0f * static_cast<float>(i), -18}, {7, 7}, light);
    for (int bar = 0; bar < 2; ++bar) {
        const float y = bar == 0 ? -5.0f : -15.0f;
        UiImage(canvasObject, {1, 1}, {-5, y}, {62, 7}, light);
        UiImage(canvasObject, {1, 1}, {-6, y - 1}, {60, 5}, dark);
        eng::Image* fill = UiImage(canvasObject, {1, 1}, {-7, y - 2}, {58, 3}, oil);
        fill->type = eng::Image::Type::Filled;
        fill->fillMethod = eng::Image::FillMethod::Horizontal;
        fill->SetFillAmount(0.6f);
    }
    UiImage(canvasObject, {0.5f, 0}, {0, 6}, {212, 44}, dark);
    UiText(canvasObject, {0.5f, 0}, {0, 30}, {204, 22},
           "Collect the floating plastic and bring it to the harbour");
    const char* keys[] = {"W", "A", "S", "D"};
    for (int i = 0; i < 4; ++i) {
        const eng::Vector2 at{-18.0f + 12.0f * static_cast<float>(i), 9.5f};
        UiImage(canvasObject, {0.5f, 0}, at, {9, 11}, light);
        UiImage(canvasObject, {0.5f, 0}, at, {7, 9}, dark);
        UiText(canvasObject, {0.5f, 0}, at, {7, 9}, keys[i]);
    }
    eng::Image* arrow = UiImage(canvasObject, {0.5f, 0.5f}, {0, 26}, {11, 7}, light);
    arrow->transform()->SetLocalRotation(eng::Quaternion::Euler(0, 0, 30));
}

// The cost of the UI in a frame at 1920 × 1080: each iteration draws the frame without the UI and then with
// it (each to the end of its GPU work, as a presented frame would be), and the UI is charged the difference.
// "ui cpu ms" is the part spent building the geometry and issuing its draws.
void BM_FrameWithUi1920x1080(benchmark::State& state) {
    // A display of this size for this benchmark alone; the others' comes back afterwards.
    bench::ReopenDisplay(1920, 1080);
    if (!bench::DeviceReady(state)) return;
    BuildScene();
    BuildHudOverlay();
    for (int i = 0; i < 3; ++i) {
        eng::RenderPipelineManager::RenderFrame();
        eng::UIRenderer::RenderAll();
    }
    glFinish();
    double sceneSeconds = 0.0;
    double withUiSeconds = 0.0;
    double uiCpuSeconds = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        eng::RenderPipelineManager::RenderFrame();
        glFinish();
        const Clock::time_point withUi = Clock::now();
        eng::RenderPipelineManager::RenderFrame();
        const Clock::time_point ui = Clock::now();
        eng::UIRenderer::RenderAll();
        const Clock::time_point recorded = Clock::now();
        glFinish();
        const Clock::time_point end = Clock::now();
        sceneSeconds += std::chrono::duration<double>(withUi - start).count();
        withUiSeconds += std::chrono::duration<double>(end - withUi).count();
        uiCpuSeconds += std::chrono::duration<double>(recorded - ui).count();
    }
    const double frames = static_cast<double>(state.iterations());
    if (frames > 0) {
        const double uiSeconds = withUiSeconds - sceneSeconds;
        state.counters["frame ms"] = withUiSeconds * 1000.0 / frames;
        state.counters["frame without ui ms"] = sceneSeconds * 1000.0 / frames;
        state.counters["ui ms"] = uiSeconds * 1000.0 / frames;
        state.counters["ui cpu ms"] = uiCpuSeconds * 1000.0 / frames;
        state.counters["ui share %"] = 100.0 * uiSeconds / withUiSeconds;
        state.counters["ui draw calls"] = eng::UIRenderer::lastFrame().drawCalls;
    }
    eng::UIRenderer::Uninstall();
    TearDownScene();
    bench::ReopenDisplay(kWidth, kHeight);
}
BENCHMARK(BM_FrameWithUi1920x1080)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::RunWithHeadlessDisplay(argc, argv, kWidth, kHeight);
}
