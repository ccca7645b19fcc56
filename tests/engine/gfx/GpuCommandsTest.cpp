// Command-buffer replay on a headless GL device: render targets, clears, copies, depth-tested mesh draws
// through renderer lists, and full-screen procedural draws. Skipped without a device.

#include "engine/gfx/graph/GpuCommands.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/DepthTexture.h"
#include "engine/gfx/graph/RendererList.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/platform/Display.h"
#include "engine/platform/GlDebug.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using eng::Vector3;

constexpr const char* kUnlit = R"(shader Test/GpuUnlit
property _Color color 1 1 1 1
pass
    glsl vertex
layout(location = 0) in vec3 position;
uniform mat4 _MatrixVP;
uniform mat4 _ObjectToWorld;
void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(position, 1.0); }
    endglsl
    glsl fragment
uniform vec4 _Color;
out vec4 outColor;
void main() { outColor = _Color; }
    endglsl
end
)";

constexpr const char* kFill = R"(shader Test/GpuFill
property _Color color 1 1 1 1
pass
    cull off
    zwrite off
    ztest always
    glsl vertex
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
    endglsl
    glsl fragment
uniform vec4 _Color;
out vec4 outColor;
void main() { outColor = _Color; }
    endglsl
end
)";

std::shared_ptr<eng::Mesh> Quad() {
    auto mesh = std::make_shared<eng::Mesh>("Quad");
    const Vector3 v[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh->SetVertices(v);
    const int t[] = {0, 1, 2, 0, 2, 3};  // clockwise seen from -Z
    mesh->SetTriangles(t, 0);
    return mesh;
}

class GpuCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        display_ = eng::Display::Create({eng::DisplayMode::Headless, 64, 64}, &error).release();
    }
    static void TearDownTestSuite() {
        eng::PlayerLoop::ResetForTests();
        eng::RenderTexture::ClearTemporaryPool();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        if (!display_ || !eng::GraphicsDevice::Available()) GTEST_SKIP() << "no headless GL device";
        eng::PlayerLoop::ResetForTests();
        eng::Shader::ResetGlobals();
        errorsBefore = eng::GlDebug::ErrorCount();
    }
    void TearDown() override {
        if (display_) {
            EXPECT_EQ(eng::GlDebug::ErrorCount(), errorsBefore);
        }
    }

    std::shared_ptr<eng::Material> MakeMaterial(const char* text, const eng::Color& color) {
        std::string error;
        auto shader = eng::Shader::FromSource(text, "test", &error);
        EXPECT_TRUE(shader) << error;
        auto material = std::make_shared<eng::Material>(shader);
        material->SetColor("_Color", color);
        return material;
    }

    eng::Color32 Pixel(eng::RenderTexture& texture, int x, int y) {
        std::vector<eng::Color32> texels;
        EXPECT_TRUE(texture.ReadPixels(texels));
        return texels.empty() ? eng::Color32() : texels[static_cast<std::size_t>(y * texture.width() + x)];
    }

    static eng::Display* display_;
    int errorsBefore = 0;
    eng::ScriptableRenderContext context;
};

eng::Display* GpuCommandsTest::display_ = nullptr;

TEST_F(GpuCommandsTest, ClearAndCopyReachTheTextures) {
    auto a = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    auto b = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    eng::CommandBuffer cmd("Clear and copy");
    cmd.SetRenderTarget(eng::RenderTargetIdentifier(a));
    cmd.ClearRenderTarget(false, true, eng::Color(1.0f, 0.0f, 0.0f, 1.0f));
    cmd.CopyTexture(eng::RenderTargetIdentifier(a), eng::RenderTargetIdentifier(b));
    context.ExecuteCommandBuffer(cmd);
    EXPECT_EQ(Pixel(*b, 3, 3).r, 255);
    EXPECT_EQ(Pixel(*b, 3, 3).g, 0);
}

TEST_F(GpuCommandsTest, ProceduralDrawFillsTheViewport) {
    auto target = std::make_shared<eng::RenderTexture>(16, 16, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    auto material = MakeMaterial(kFill, eng::Color(0.0f, 1.0f, 0.0f, 1.0f));
    eng::CommandBuffer cmd;
    cmd.SetRenderTarget(eng::RenderTargetIdentifier(target));
    cmd.ClearRenderTarget(false, true, eng::Color::clear());
    cmd.SetViewport(eng::Rect(0, 0, 8, 16));  // left half only
    cmd.DrawProcedural(eng::Matrix4x4::identity(), *material, 0, eng::MeshTopology::Triangles, 3);
    context.ExecuteCommandBuffer(cmd);
    EXPECT_EQ(Pixel(*target, 2, 8).g, 255);
    EXPECT_EQ(Pixel(*target, 12, 8).g, 0);
}

TEST_F(GpuCommandsTest, RendererListDrawsWithTheDepthTest) {
    auto* camGo = eng::GameObject::Create("Camera");
    auto* camera = camGo->AddComponent<eng::Camera>();
    auto color = std::make_shared<eng::RenderTexture>(32, 32, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    camera->targetTexture = color;
    camera->transform()->SetPosition({0, 0, -5});
    auto mesh = Quad();
    auto makeQuad = [&](float z, const eng::Color& c) {
        auto* go = eng::GameObject::Create("Quad");
        go->transform()->SetPosition({0, 0, z});
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(MakeMaterial(kUnlit, c));
        return r;
    };
    makeQuad(0.0f, eng::Color(0.0f, 0.0f, 1.0f, 1.0f));  // near: blue
    makeQuad(2.0f, eng::Color(1.0f, 0.0f, 0.0f, 1.0f));  // far, drawn last: red
    eng::ScriptableCullingParameters p;
    ASSERT_TRUE(camera->TryGetCullingParameters(p));
    const eng::CullingResults culling = context.Cull(p);
    ASSERT_EQ(culling.visibleRenderers().size(), 2u);
    eng::RendererListDesc desc({"SRPDefaultUnlit"}, culling, camera);
    const eng::RendererList list = eng::RendererList::Create(desc);  // unsorted: registration order
    ASSERT_EQ(list.size(), 2u);
    auto depth = std::make_shared<eng::DepthTexture>(32, 32);
    const uint64_t drawsBefore = eng::gpu::drawCount();
    eng::CommandBuffer cmd;
    context.SetupCameraProperties(*camera);
    cmd.SetRenderTarget(eng::RenderTargetIdentifier(std::static_pointer_cast<eng::Texture>(color)),
                        eng::RenderTargetIdentifier(std::static_pointer_cast<eng::Texture>(depth)));
    cmd.ClearRenderTarget(true, true, eng::Color::clear());
    cmd.DrawRendererList(list);
    context.ExecuteCommandBuffer(cmd);
    EXPECT_EQ(eng::gpu::drawCount() - drawsBefore, 2u);
    const eng::Color32 centre = Pixel(*color, 16, 16);
    EXPECT_EQ(centre.b, 255);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(Pixel(*color, 0, 0).a, 0);  // outside the quads: cleared
}

TEST_F(GpuCommandsTest, GlobalsChangeBetweenDrawsInRecordedOrder) {
    auto target = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    std::string error;
    auto shader = eng::Shader::FromSource(R"(shader Test/GlobalFill
pass
    cull off
    zwrite off
    ztest always
    blend one one
    glsl vertex
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
    endglsl
    glsl fragment
uniform float _TestAmount;
out vec4 outColor;
void main() { outColor = vec4(_TestAmount, 0.0, 0.0, 1.0); }
    endglsl
end
)",
                                          "test", &error);
    ASSERT_TRUE(shader) << error;
    eng::Material material(shader);
    const int id = eng::Shader::PropertyToID("_TestAmount");
    eng::CommandBuffer cmd;
    cmd.SetRenderTarget(eng::RenderTargetIdentifier(target));
    cmd.ClearRenderTarget(false, true, eng::Color::clear());
    cmd.SetGlobalFloat(id, 0.25f);
    cmd.DrawProcedural(eng::Matrix4x4::identity(), material, 0, eng::MeshTopology::Triangles, 3);
    cmd.SetGlobalFloat(id, 0.5f);
    cmd.DrawProcedural(eng::Matrix4x4::identity(), material, 0, eng::MeshTopology::Triangles, 3);
    context.ExecuteCommandBuffer(cmd);
    EXPECT_NEAR(Pixel(*target, 4, 4).r, 191, 1);  // 0.25 + 0.5 added by the blend
}

}  // namespace
