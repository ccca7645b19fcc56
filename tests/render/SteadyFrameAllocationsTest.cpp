// Heap allocations of a steady-state frame: once a scene has drawn a few frames (shader variants
// compiled, pools and caches warm), a frame that changes nothing structural must not keep allocating.
// The count is taken by replacing the global operator new of this test program, in every form that pairs
// with a plain free, so the sanitizers see matching calls. Only the frames under test are counted, and
// only on the thread that runs them (the driver's and the job pool's threads are left out).

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"
#include "render/HeadlessPipelineTest.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Counting is on only between Start and Stop, and only on the thread that started it.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void* Allocate(std::size_t size) {
    if (tCounting) ++tAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (tCounting) ++tAllocations;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

constexpr int kWarmFrames = 30;
constexpr int kCountedFrames = 60;
// What a steady frame of the scene below may still allocate on the main thread (C++ heap blocks): it
// makes about 340 today, mostly the render graph's pass lists, command buffers and the UI's per-graphic
// draw items, which are built afresh each frame. The bound keeps that from growing back.
constexpr long kMaxAllocationsPerFrame = 360;

std::shared_ptr<eng::Mesh> Quad() {
    auto mesh = std::make_shared<eng::Mesh>("Allocation Quad");
    const std::vector<eng::Vector3> vertices{
        {-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}};
    const std::vector<eng::Vector3> normals(4, eng::Vector3{0, 1, 0});
    const std::vector<eng::Color> colors(4, eng::Color(0.4f, 0.6f, 0.3f, 1.0f));
    mesh->SetVertices(vertices);
    mesh->SetNormals(normals);
    mesh->SetColors(colors);
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3}, 0);
    mesh->RecalculateBounds();
    return mesh;
}

class SteadyFrameAllocationsTest : public rendertest::HeadlessPipelineTest<640, 360> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(eng::GraphicsDevice::Available()) << "no headless GL device";
        asset = InstallPixelArtPipeline();
        eng::UIRenderer::Install();
    }
    void TearDown() override {
        eng::UIRenderer::Uninstall();
        HeadlessPipelineTest::TearDown();
    }

    // A camera looking down on a field of lit quads, and an overlay canvas with images under a group.
    void BuildScene() {
        auto* rig = eng::GameObject::Create("Camera Rig");
        rig->transform()->SetPosition({0, 10, -10});
        rig->transform()->SetRotation(eng::Quaternion::Euler(45.0f, 0.0f, 0.0f));
        auto* cameraObject = eng::GameObject::Create("Main Camera", rig->transform());
        cameraObject->tag = "MainCamera";
        auto* camera = cameraObject->AddComponent<eng::Camera>();
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        cameraObject->AddComponent<vantrel::VantrelAdditionalCameraData>()->UpdateViewportData();

        auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
        auto mesh = Quad();
        for (int x = -4; x <= 4; ++x) {
            for (int z = -4; z <= 4; ++z) {
                auto* go = eng::GameObject::Create("Tile");
                go->transform()->SetPosition({static_cast<float>(x), 0.0f, static_cast<float>(z)});
                go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
                go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(material);
            }
        }

        auto* canvasObject = eng::GameObject::Create("Canvas");
        canvasObject->AddComponent<eng::RectTransform>();
        canvasObject->AddComponent<eng::Canvas>();
        auto* group = eng::GameObject::Create("Group", canvasObject->transform());
        group->AddComponent<eng::RectTransform>();
        group->AddComponent<eng::CanvasGroup>();
        for (int i = 0; i < 8; ++i) {
            auto* go = eng::GameObject::Create("Icon", group->transform());
            auto* rect = go->AddComponent<eng::RectTransform>();
            rect->sizeDelta = {24.0f, 24.0f};
            rect->anchoredPosition = {30.0f * static_cast<float>(i), 0.0f};
            go->AddComponent<eng::Image>();
        }
    }

    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
};

TEST_F(SteadyFrameAllocationsTest, ASteadyFrameAllocatesNoMoreThanASmallFixedNumberOfBlocks) {
    BuildScene();
    for (int frame = 0; frame < kWarmFrames; ++frame) eng::PlayerLoop::RunFrame();
    ASSERT_GT(eng::UIRenderer::lastFrame().drawCalls, 0)
        << "the canvas drew nothing: the frame proves nothing";
    tAllocations = 0;
    tCounting = true;
    for (int frame = 0; frame < kCountedFrames; ++frame) eng::PlayerLoop::RunFrame();
    tCounting = false;
    const long perFrame = tAllocations / kCountedFrames;
    EXPECT_LE(perFrame, kMaxAllocationsPerFrame)
        << tAllocations << " allocations in " << kCountedFrames << " frames";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
