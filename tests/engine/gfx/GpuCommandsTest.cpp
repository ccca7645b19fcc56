// Command-buffer replay on a headless GL device: render targets, clears, copies, depth-tested mesh draws
// through renderer lists, queued instanced and indirect draws reading structured buffers, and full-screen
// procedural draws. Skipped without a device.

#include "engine/gfx/graph/GpuCommands.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/GraphicsBackend.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/DepthTexture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/graph/RendererList.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/platform/Display.h"
#include "engine/platform/GlDebug.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using eng::Vector3;

// Plain colour at the mesh's own position. The pass carries no LightMode tag and is found under
// SRPDefaultUnlit, the name DrawCameraList asks for. _Color comes from the material and the
// matrices from outside it.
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

// Covers the viewport with one triangle and no vertex buffer. Vertex ids 0, 1 and 2 give p =
// (0,0), (2,0) and (0,2), which become the corners (-1,-1), (3,-1) and (-1,3); the parts beyond 1
// are clipped. Depth testing and culling are off so that nothing but the viewport limits it.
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

// A 2 by 2 square around the origin in the xy plane. Its two triangles use six indices, the number
// the indirect argument records below have to state.
std::shared_ptr<eng::Mesh> Quad() {
    auto mesh = std::make_shared<eng::Mesh>("Quad");
    const Vector3 v[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    mesh->SetVertices(v);
    const int t[] = {0, 1, 2, 0, 2, 3};  // clockwise seen from -Z
    mesh->SetTriangles(t, 0);
    return mesh;
}

// Shares one display among the tests of a suite, as opening a context for each would be costly.
// The derived fixture inherits the suite hooks, so its suite opens and closes a display of its
// own.
class GpuCommandsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        // Released into a raw static pointer so that TearDownTestSuite decides when the context
        // goes, not the order of static destruction at exit.
        display_ = eng::Display::Create({eng::DisplayMode::Headless, 64, 64}, &error).release();
    }
    static void TearDownTestSuite() {
        // Scene objects and pooled textures go first, while the context that their GL objects
        // belong to still exists.
        eng::PlayerLoop::ResetForTests();
        eng::RenderTexture::ClearTemporaryPool();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(display_ && eng::GraphicsDevice::Available()) << "no headless GL device";
        eng::PlayerLoop::ResetForTests();
        eng::Shader::ResetGlobals();
        // The error counter runs on across tests, so TearDown compares with this value: a GL error
        // raised during a test fails it even if its pixels are right.
        errorsBefore = eng::GlDebug::ErrorCount();
    }
    void TearDown() override {
        if (display_) {
            EXPECT_EQ(eng::GlDebug::ErrorCount(), errorsBefore);
        }
    }

    // Compiles the text into a new shader and material on every call, so a colour set on one
    // result does not reach another. A compile failure is recorded with the compiler's message.
    std::shared_ptr<eng::Material> MakeMaterial(const char* text, const eng::Color& color) {
        std::string error;
        auto shader = eng::Shader::FromSource(text, "test", &error);
        EXPECT_TRUE(shader) << error;
        auto material = std::make_shared<eng::Material>(shader);
        material->SetColor("_Color", color);
        return material;
    }

    // Culls for `camera`, clears `color` (and `depth` when given) and draws the camera's unlit list into
    // them; returns how many renderers the list held.
    std::size_t DrawCameraList(eng::Camera& camera, const std::shared_ptr<eng::RenderTexture>& color,
                               const std::shared_ptr<eng::DepthTexture>& depth = {}) {
        eng::ScriptableCullingParameters p;
        EXPECT_TRUE(camera.TryGetCullingParameters(p));
        // Culling comes first, because the list is built from its results and holds only what this
        // camera can see.
        const eng::CullingResults culling = context.Cull(p);
        eng::RendererListDesc desc({"SRPDefaultUnlit"}, culling, &camera);
        const eng::RendererList list = eng::RendererList::Create(desc);  // unsorted: registration order
        eng::CommandBuffer cmd;
        // The buffer records no matrices, so _MatrixVP has to be set here, before the buffer is
        // executed.
        context.SetupCameraProperties(camera);
        const eng::RenderTargetIdentifier colorTarget(std::static_pointer_cast<eng::Texture>(color));
        if (depth) {
            cmd.SetRenderTarget(colorTarget,
                                eng::RenderTargetIdentifier(std::static_pointer_cast<eng::Texture>(depth)));
        } else {
            cmd.SetRenderTarget(colorTarget);
        }
        // Depth is cleared only when a depth target is bound. The colour becomes transparent
        // black, so a pixel that no draw touched reads alpha 0.
        cmd.ClearRenderTarget(depth != nullptr, true, eng::Color::clear());
        cmd.DrawRendererList(list);
        context.ExecuteCommandBuffer(cmd);
        return list.size();
    }

    // Reads the whole texture back and picks row y, column x: in a 32 wide texture (16, 16) is
    // element 528. If the read fails, that is recorded and a default colour is returned instead of
    // indexing an empty vector.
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
    // Texture b is neither cleared nor drawn to here, so red in it can only have come through the
    // copy.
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
    // The clear is recorded before the viewport is narrowed, and the right half then keeps the
    // cleared value that the last check reads.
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
    // The camera looks along +Z, so the quads at z = 0 and z = 2 are 5 and 7 units away.
    camera->transform()->SetPosition({0, 0, -5});
    auto mesh = Quad();
    // The quads share one mesh but get a material each, because the colour is stored on the
    // material.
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
    // Without this texture the later red quad would paint over the blue one, as the list keeps
    // registration order.
    auto depth = std::make_shared<eng::DepthTexture>(32, 32);
    // The draw counter is never reset here, so the test looks at the difference.
    const uint64_t drawsBefore = eng::gpu::drawCount();
    ASSERT_EQ(DrawCameraList(*camera, color, depth), 2u);
    EXPECT_EQ(eng::gpu::drawCount() - drawsBefore, 2u);
    const eng::Color32 centre = Pixel(*color, 16, 16);
    EXPECT_EQ(centre.b, 255);
    EXPECT_EQ(centre.r, 0);
    EXPECT_EQ(Pixel(*color, 0, 0).a, 0);  // outside the quads: cleared
}

TEST_F(GpuCommandsTest, GlobalsChangeBetweenDrawsInRecordedOrder) {
    auto target = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    std::string error;
    // The blend adds each draw to what is already there, so one pixel shows the values that both
    // draws used. _TestAmount is not declared as a property, so it is read from the globals.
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
    // Each draw must see the value recorded just before it. That gives 0.75 * 255 = 191; if both
    // saw the last value, the sum would be 1 and the pixel 255.
    cmd.SetGlobalFloat(id, 0.25f);
    cmd.DrawProcedural(eng::Matrix4x4::identity(), material, 0, eng::MeshTopology::Triangles, 3);
    cmd.SetGlobalFloat(id, 0.5f);
    cmd.DrawProcedural(eng::Matrix4x4::identity(), material, 0, eng::MeshTopology::Triangles, 3);
    context.ExecuteCommandBuffer(cmd);
    EXPECT_NEAR(Pixel(*target, 4, 4).r, 191, 1);  // 0.25 + 0.5 added by the blend
}

// Instances placed from a structured buffer: each instance's offset is a record of _Offsets.
constexpr const char* kPlaced = R"(shader Test/GpuPlaced
property _Color color 1 1 1 1
pass
    glsl vertex
layout(location = 0) in vec3 position;
layout(std430) readonly buffer _Offsets { vec4 offsets[]; };
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * vec4(position * 0.5 + offsets[gl_InstanceID].xyz, 1.0); }
    endglsl
    glsl fragment
uniform vec4 _Color;
out vec4 outColor;
void main() { outColor = _Color; }
    endglsl
end
)";

// Adds a camera with a target and a buffer of two offsets, so that a test only has to queue draws
// and call Render. A lit left or right half tells which offsets were used.
class QueuedDrawsTest : public GpuCommandsTest {
protected:
    void SetUp() override {
        GpuCommandsTest::SetUp();
        if (IsSkipped()) return;
        // The queue is static, so it is emptied before each test and again in TearDown; otherwise
        // draws would carry over into the next one.
        eng::TransientDraws::Clear();
        camera = eng::GameObject::Create("Camera")->AddComponent<eng::Camera>();
        target = std::make_shared<eng::RenderTexture>(32, 32, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
        camera->targetTexture = target;
        camera->transform()->SetPosition({0, 0, -5});
        // Two records of 16 bytes, one vec4 each, the layout that kPlaced reads.
        offsets = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, 2, 16);
        // The shader halves the quad, so the instances span -1.7 to -0.7 and 0.7 to 1.7 in x.
        // Neither touches the middle, which keeps the two halves of the image apart.
        const float both[] = {-1.2f, 0, 0, 0, 1.2f, 0, 0, 0};
        offsets->SetData(std::span<const float>(both));
    }
    void TearDown() override {
        eng::TransientDraws::Clear();
        GpuCommandsTest::TearDown();
    }

    // Builds the part that the queued draws have in common. Instance count, arguments, camera and
    // label are left to the test.
    eng::TransientDraw Draw() {
        eng::TransientDraw d;
        d.mesh = mesh;
        d.material = MakeMaterial(kPlaced, eng::Color(0, 1, 0, 1));
        // The bounds are given by hand, since the mesh alone says nothing about where the buffer
        // places its instances. They must enclose both, which reach 1.7 to each side.
        d.worldBounds = eng::Bounds(Vector3::zero(), {4, 2, 2});
        // The property name has to match the name of the buffer block in kPlaced.
        d.properties.SetBuffer(eng::Shader::PropertyToID("_Offsets"), offsets);
        return d;
    }

    // Renders the camera's list; returns the lit pixels on the left and right halves of the middle row.
    std::pair<int, int> Render() {
        DrawCameraList(*camera, target);
        std::vector<eng::Color32> texels;
        EXPECT_TRUE(target->ReadPixels(texels));
        // x from 0 to 15 counts as left and 16 to 31 as right. If the read fails, both stay 0.
        int left = 0, right = 0;
        for (int x = 0; x < 32 && !texels.empty(); ++x)
            if (texels[static_cast<std::size_t>(16 * 32 + x)].g == 255) (x < 16 ? left : right) += 1;
        return {left, right};
    }

    std::shared_ptr<eng::Mesh> mesh = Quad();
    eng::Camera* camera = nullptr;
    std::shared_ptr<eng::RenderTexture> target;
    std::shared_ptr<eng::GraphicsBuffer> offsets;
};

TEST_F(QueuedDrawsTest, AnInstancedDrawPlacesEveryInstanceFromTheStructuredBuffer) {
    eng::TransientDraw d = Draw();
    // Instance ids 0 and 1 pick the two offset records, one on each side.
    d.instanceCount = 2;
    eng::TransientDraws::Add(std::move(d));
    const auto [left, right] = Render();
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // The offsets mirror each other around the camera's axis, so both sides must light the same
    // number of pixels.
    EXPECT_EQ(left, right);
    EXPECT_TRUE(eng::TransientDraws::executed().empty()) << "only indirect draws are listed";
}

TEST_F(QueuedDrawsTest, AnIndirectDrawTakesItsOwnRecordAndOnlyItsCameraSeesIt) {
    auto arguments =
        std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::IndirectArguments, 2, 20);
    // A record is five 32-bit values, hence the stride of 20. Both ask for the quad's six indices;
    // the first draws two instances and the second draws one.
    const eng::GraphicsBuffer::IndirectDrawIndexedArgs records[] = {{6, 2, 0, 0, 0}, {6, 1, 0, 0, 0}};
    arguments->SetData(std::span<const eng::GraphicsBuffer::IndirectDrawIndexedArgs>(records));
    auto* other = eng::GameObject::Create("Other")->AddComponent<eng::Camera>();
    {
        eng::TransientDraw d = Draw();
        d.arguments = arguments;
        // Takes the second record, so only instance 0 is drawn and one half stays dark. Reading
        // record 0 by mistake would light both.
        d.argumentsRecord = 1;
        d.camera = camera;
        d.label = "Tufts";
        eng::TransientDraws::Add(std::move(d));
    }
    {
        eng::TransientDraw d = Draw();
        d.arguments = arguments;
        d.camera = other;  // record 0 would light both sides
        eng::TransientDraws::Add(std::move(d));
    }
    auto [left, right] = Render();
    EXPECT_GT(left + right, 0);
    EXPECT_TRUE(left == 0 || right == 0) << "record 1 draws one instance";
    // Two draws were queued, but the one bound to the other camera must not be listed as executed.
    ASSERT_EQ(eng::TransientDraws::executed().size(), 1u);
    const eng::ExecutedIndirectDraw& e = eng::TransientDraws::executed()[0];
    EXPECT_EQ(e.label, "Tufts");
    EXPECT_EQ(e.tag, "SRPDefaultUnlit");
    EXPECT_EQ(e.record, 1);
    EXPECT_EQ(e.instances, 1u);

    // The camera's own draws go when it begins again; the other camera's stay.
    eng::TransientDraws::ClearCamera(camera);
    // Checks the size before element 0 is read.
    ASSERT_EQ(eng::TransientDraws::current().size(), 1u);
    EXPECT_EQ(eng::TransientDraws::current()[0].camera, other);
    EXPECT_TRUE(eng::TransientDraws::executed().empty());
    // The draw still queued belongs to the other camera, so this one now renders an empty image.
    std::tie(left, right) = Render();
    EXPECT_EQ(left + right, 0);
}

TEST_F(QueuedDrawsTest, ABadRecordIsRefusedAndOnlyChangedBytesAreUploadedAgain) {
    auto arguments =
        std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::IndirectArguments, 1, 20);
    eng::TransientDraw d = Draw();
    d.arguments = arguments;
    // The buffer holds one record, so index 1 is just past its end.
    d.argumentsRecord = 1;
    // Both refusals are expected, so the log is kept quiet until they are done.
    eng::Log::SetQuiet(true);
    // Passed as a copy, because d is changed and queued again below.
    eng::TransientDraws::Add(d);
    // Back to a valid index, so that the second refusal can only be due to the kind of buffer.
    d.argumentsRecord = 0;
    d.arguments = offsets;  // not an arguments buffer
    eng::TransientDraws::Add(d);
    eng::Log::SetQuiet(false);
    EXPECT_TRUE(eng::TransientDraws::current().empty());

    auto big = std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::Structured, 1000, 16);
    // The first call creates the GPU buffer and uploads all 1000 * 16 = 16000 bytes.
    ASSERT_NE(big->EnsureGpu(), 0u);
    EXPECT_EQ(big->lastUploadBytes(), 16000u) << "a new GPU buffer takes the whole copy";
    const float record[] = {1, 2, 3, 4};
    // The second argument is the record to start at. Writing 500 and 502 marks bytes 8000 to 8047
    // as one range, so the untouched record 501 goes up too: 3 * 16 = 48 bytes.
    big->SetData(std::span<const float>(record), 500);
    big->SetData(std::span<const float>(record), 502);
    // Taken after both writes, so the single upload counted next shows that they were combined.
    const auto uploads = big->uploadCount();
    big->EnsureGpu();
    EXPECT_EQ(big->uploadCount(), uploads + 1);
    EXPECT_EQ(big->lastUploadBytes(), 48u) << "records 500 to 502";
    big->EnsureGpu();
    EXPECT_EQ(big->uploadCount(), uploads + 1) << "unchanged: not uploaded again";
}

// What a texture holds, read back as floats (so that no two stored values read the same).
std::vector<float> StoredValues(eng::Texture& texture, bool depth) {
    // Depth needs one float for each texel and colour four; the vector size and the byte count
    // passed to GL both follow from that.
    const GLuint name = eng::GraphicsBackend::EnsureTexture(texture);
    std::vector<float> values(static_cast<std::size_t>(texture.width() * texture.height()) * (depth ? 1 : 4));
    glGetTextureImage(name, 0, depth ? GL_DEPTH_COMPONENT : GL_RGBA, GL_FLOAT,
                      static_cast<GLsizei>(values.size() * sizeof(float)), values.data());
    return values;
}

TEST_F(GpuCommandsTest, CopiesAreDrawnAndKeepEveryStoredValue) {
    struct Case {
        const char* name;
        eng::GraphicsFormat format;
    };
    const Case cases[] = {{"sRGB colour", eng::GraphicsFormat::R8G8B8A8_SRGB},
                          {"linear colour", eng::GraphicsFormat::R8G8B8A8_UNorm},
                          {"half-float colour", eng::GraphicsFormat::R16G16B16A16_SFloat},
                          {"depth", eng::GraphicsFormat::D32_SFloat}};
    constexpr int kSize = 16;  // 256 texels: every 8-bit value in every channel
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool depth = c.format == eng::GraphicsFormat::D32_SFloat;
        std::shared_ptr<eng::Texture> from;
        std::shared_ptr<eng::Texture> to;
        // Depth textures are borrowed from the temporary pool and have to be given back at the end
        // of the case. The colour textures are freed with their pointers.
        if (depth) {
            from = eng::DepthTexture::GetTemporary(kSize, kSize);
            to = eng::DepthTexture::GetTemporary(kSize, kSize);
        } else {
            from = std::make_shared<eng::RenderTexture>(kSize, kSize, 0, c.format);
            to = std::make_shared<eng::RenderTexture>(kSize, kSize, 0, c.format);
        }
        // The texture must exist in GL before texels can be written to it directly below.
        const GLuint name = eng::GraphicsBackend::EnsureTexture(*from);
        if (depth) {
            std::vector<float> d(kSize * kSize);
            // Gives 256 different depths from 0 to 0.999, just short of the far limit of 1.
            for (std::size_t i = 0; i < d.size(); ++i) d[i] = static_cast<float>(i) / 255.0f * 0.999f;
            glTextureSubImage2D(name, 0, 0, 0, kSize, kSize, GL_DEPTH_COMPONENT, GL_FLOAT, d.data());
        } else {
            std::vector<unsigned char> bytes(kSize * kSize * 4);
            // Texel t, channel c gets (t + 61 * c) modulo 256. Each channel runs through all 256
            // values, and the shift of 61 makes swapped channels show: texel 200 has 200 in red
            // and 383 - 256 = 127 in alpha.
            for (std::size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<unsigned char>((i / 4 + i % 4 * 61) % 256);
            glTextureSubImage2D(name, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        }
        const uint64_t directCopies = eng::gpu::copyCount();
        eng::CommandBuffer cmd("Copy");
        cmd.CopyTexture(eng::RenderTargetIdentifier(from), eng::RenderTargetIdentifier(to));
        context.ExecuteCommandBuffer(cmd);
        EXPECT_EQ(eng::gpu::copyCount(), directCopies);  // drawn, not copied directly
        // Compared exactly and without a tolerance, since a copy that shifts a value by one step
        // is not a copy.
        EXPECT_EQ(StoredValues(*to, depth), StoredValues(*from, depth));
        if (depth) {
            eng::DepthTexture::ReleaseTemporary(std::static_pointer_cast<eng::DepthTexture>(from));
            eng::DepthTexture::ReleaseTemporary(std::static_pointer_cast<eng::DepthTexture>(to));
        }
    }
}

// A graph pass that binds one texture as its target, and one that copies two graph textures out.
struct BindPass {
    eng::TextureHandle target;
    // Binds the target without drawing, so any colour found in it later comes from the graph's
    // clear. Executing keeps the commands in the buffer, so they are cleared to stop the bind from
    // being replayed with what is recorded next.
    static void Render(BindPass& pass, eng::RenderGraphContext& context) {
        context.cmd.SetRenderTarget(eng::RenderTargetIdentifier(pass.target));
        context.renderContext.ExecuteCommandBuffer(context.cmd);
        context.cmd.Clear();
    }
};
// The two outputs are textures owned by the test, because the graph's own textures are not
// available to it once the graph has run.
struct CopyOutPass {
    eng::TextureHandle drawn;
    eng::TextureHandle onlyRead;
    std::shared_ptr<eng::RenderTexture> drawnOut;
    std::shared_ptr<eng::RenderTexture> onlyReadOut;
    static void Render(CopyOutPass& pass, eng::RenderGraphContext& context) {
        context.cmd.CopyTexture(eng::RenderTargetIdentifier(pass.drawn),
                                eng::RenderTargetIdentifier(pass.drawnOut));
        context.cmd.CopyTexture(eng::RenderTargetIdentifier(pass.onlyRead),
                                eng::RenderTargetIdentifier(pass.onlyReadOut));
        context.renderContext.ExecuteCommandBuffer(context.cmd);
        context.cmd.Clear();
    }
};

TEST_F(GpuCommandsTest, GraphClearsAreDoneWithTheFirstBindOrBeforeTheFirstRead) {
    eng::RenderGraph graph("Clears");
    eng::CommandBuffer buffer("Recording");
    eng::RenderGraphParameters parameters;
    // The graph borrows the buffer and the context by pointer, so both must outlive the block that
    // runs it.
    parameters.commandBuffer = &buffer;
    parameters.scriptableRenderContext = &context;
    auto drawnOut = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    auto onlyReadOut = std::make_shared<eng::RenderTexture>(8, 8, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
    {
        // The graph executes when this object is destroyed at the closing brace, so the pixels and
        // counters are read after it.
        auto block = graph.RecordAndExecute(parameters);
        eng::TextureDesc desc(8, 8);
        desc.colorFormat = eng::GraphicsFormat::R8G8B8A8_UNorm;
        desc.clearBuffer = true;
        desc.name = "Drawn";
        desc.clearColor = eng::Color(1.0f, 0.0f, 0.0f, 1.0f);
        // The description is changed and used again for the second texture, so each texture must
        // keep the name and clear colour it was created with.
        const eng::TextureHandle drawn = graph.CreateTexture(desc);
        desc.name = "Only Read";
        desc.clearColor = eng::Color(0.0f, 1.0f, 0.0f, 1.0f);
        const eng::TextureHandle onlyRead = graph.CreateTexture(desc);
        {
            // The builder gets a block of its own, so it is finished before the next pass is
            // added.
            auto builder = graph.AddRenderPass<BindPass>("Bind");
            builder.Data().target = builder.WriteTexture(drawn);
            builder.SetRenderFunc(&BindPass::Render);
        }
        {
            auto builder = graph.AddRenderPass<CopyOutPass>("Copy Out");
            builder.Data().drawn = builder.ReadTexture(drawn);
            // No pass writes this texture, so the graph has no bind to attach its clear to and
            // must clear it before this read.
            builder.Data().onlyRead = builder.ReadTexture(onlyRead);
            builder.Data().drawnOut = drawnOut;
            builder.Data().onlyReadOut = onlyReadOut;
            builder.SetRenderFunc(&CopyOutPass::Render);
        }
    }
    // The bound texture was cleared by its own bind; the other one before it was copied.
    EXPECT_EQ(Pixel(*drawnOut, 4, 4), eng::Color32(255, 0, 0, 255));
    EXPECT_EQ(Pixel(*onlyReadOut, 4, 4), eng::Color32(0, 255, 0, 255));
    // One bind of the pass's target and two copies there and back: no target of its own for either clear.
    EXPECT_EQ(graph.lastTargetSwitchCount(), 5u);
    // The copies were drawn, which is why they count as target switches and not as direct copies.
    EXPECT_EQ(graph.lastCopyCount(), 0u);
}

// Writes depth only: the colour mask is 0 and the fragment stage is empty. The LightMode tag is
// what gets the pass into a shadow list.
constexpr const char* kCaster = R"(shader Test/QueuedCaster
pass ShadowCaster
    tag LightMode ShadowCaster
    colormask 0
    glsl vertex
layout(location = 0) in vec3 position;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * vec4(position, 1.0); }
    endglsl
    glsl fragment
void main() {}
    endglsl
end
)";

TEST_F(QueuedDrawsTest, QueuedDrawsThatCastGoIntoTheShadowListsOfTheirCamera) {
    auto* sun = eng::GameObject::Create("Sun")->AddComponent<eng::Light>();
    sun->type = eng::LightType::Directional;
    sun->transform()->SetRotation(eng::Quaternion::Euler(50.0f, 30.0f, 0.0f));
    auto* other = eng::GameObject::Create("Other")->AddComponent<eng::Camera>();
    auto caster = MakeMaterial(kCaster, eng::Color::white());
    // One queued draw and whether it should cast. A null boundTo means that the draw belongs to no
    // particular camera.
    struct Case {
        const char* label;
        eng::ShadowCastingMode mode;
        const eng::Camera* boundTo;
        Vector3 at;
        bool casts;
    };
    const Case cases[] = {
        {"casting, any camera", eng::ShadowCastingMode::On, nullptr, {0, 0, 5}, true},
        {"shadows only, this camera", eng::ShadowCastingMode::ShadowsOnly, camera, {1, 0, 5}, true},
        {"casts no shadow", eng::ShadowCastingMode::Off, nullptr, {0, 0, 5}, false},
        {"another camera's", eng::ShadowCastingMode::On, other, {0, 0, 5}, false},
        {"beyond the shadow distance", eng::ShadowCastingMode::On, nullptr, {0, 0, 400}, false},
    };
    // The record is left unfilled, because this test only builds lists and draws nothing.
    auto arguments =
        std::make_shared<eng::GraphicsBuffer>(eng::GraphicsBuffer::Target::IndirectArguments, 1, 20);
    for (const Case& c : cases) {
        eng::TransientDraw d = Draw();
        d.material = caster;
        d.shadowCasting = c.mode;
        d.camera = c.boundTo;
        d.worldBounds = eng::Bounds(c.at, {1, 1, 1});
        d.arguments = arguments;
        d.label = c.label;
        eng::TransientDraws::Add(std::move(d));
    }
    eng::ScriptableCullingParameters p;
    ASSERT_TRUE(camera->TryGetCullingParameters(p));
    // Set before culling, which takes the distance over from these parameters. The draws at z = 5
    // are about 10 units from the camera and stay in; the one at z = 400 is far beyond 50.
    p.shadowDistance = 50.0f;
    const eng::CullingResults culling = context.Cull(p);
    // The list below is built for visible light 0, so the sun must have come through culling.
    ASSERT_EQ(culling.visibleLights().size(), 1u);
    const eng::RendererList list =
        eng::RendererList::CreateShadowList(eng::ShadowDrawingSettings(culling, 0));
    std::vector<std::string> labels;
    for (const eng::RendererListItem& item : list.items()) {
        labels.push_back(item.label);
        EXPECT_EQ(item.tag, "ShadowCaster");
        EXPECT_EQ(item.arguments, arguments.get());
        EXPECT_NE(item.properties, nullptr) << "the draw's own values come along";
    }
    // Built from the table in queue order, so the comparison checks the order of the casters as
    // well as which ones are present.
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.casts) expected.push_back(c.label);
    EXPECT_EQ(labels, expected);

    // A split sphere far from the draws leaves them out of that cascade.
    eng::ShadowDrawingSettings far(culling, 0);
    // The vector holds a centre and a radius: (200, 0, 200) and 5. The draws near z = 5 are some
    // 280 units away, so even the two valid casters drop out.
    far.splitData.cullingSphere = eng::Vector4(200, 0, 200, 5);
    EXPECT_TRUE(eng::RendererList::CreateShadowList(far).empty());
}

}  // namespace
