/*
 * Checks drawing, copying and shader inputs by rendering small textures and comparing texels and
 * counters with values worked out by hand. GraphicsNoDeviceTest runs while no display exists and
 * covers what must work on the CPU alone: the time vector, counted but skipped draws, and refused
 * calls. GraphicsGpuTest shares one headless display across its tests, blits into render textures
 * and reads them back with ReadPixels. Most shaders come from text that FullscreenShader assembles
 * and MakeShader parses. The fixtures reset the shader globals before a test and turn log output
 * back on after it, since both are process-wide. A last standalone test destroys and recreates the
 * display itself.
 */
#include "engine/gfx/Graphics.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Display.h"

#include <gtest/gtest.h>

#include <cmath>

namespace eng {
namespace {

// What an 8-bit linear target stores for a linear value.
std::uint8_t Unorm(float linear) {
    // The clamp keeps the product within 0 to 255, so the cast to a byte cannot wrap. Rounding is
    // to nearest with halves going up: 0.25 gives 63.75 and stores 64, 0.5 gives 127.5 and stores
    // 128.
    return static_cast<std::uint8_t>(std::lround(Mathf::Clamp01(linear) * 255.0f));
}

// The check is non-fatal: when the text does not parse, the parser's message is printed and the
// caller still receives the null shader.
std::shared_ptr<Shader> MakeShader(const std::string& text) {
    std::string error;
    auto shader = Shader::FromSource(text, "test", &error);
    EXPECT_TRUE(shader) << error;
    return shader;
}

// A full-screen pass whose fragment stage is `body` (writing `outColor`), after `declarations`.
std::string FullscreenShader(const std::string& name, const std::string& header,
                             const std::string& declarations, const std::string& body,
                             const std::string& passState = "") {
    // The header text lands before the pass and passState inside it, ahead of the GLSL blocks. The
    // vertex stage needs no vertex buffer: ids 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence
    // positions (-1,-1), (3,-1) and (-1,3). That one triangle covers the whole target, and uv runs
    // from 0 to 1 over the visible part. The number of lines emitted here matters to the
    // broken-shader test, which expects a compile error at a fixed line.
    return "shader " + name + "\n" + header + "pass\n" + passState +
           "cull off\nzwrite off\nztest always\nglsl vertex\n"
           "out vec2 uv;\n"
           "void main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)); uv = p;"
           " gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n"
           "endglsl\nglsl fragment\n" +
           declarations + "\nin vec2 uv;\nout vec4 outColor;\nvoid main() {\n" + body + "\n}\nendglsl\nend\n";
}

// ---------------------------------------------------------------------------------------------------------------
// Without a device

class GraphicsNoDeviceTest : public ::testing::Test {
protected:
    // These tests assert that no device is available, so a live display makes them meaningless and
    // they are skipped rather than failed.
    void SetUp() override {
        if (Display::Current() != nullptr) GTEST_SKIP() << "a display is alive";
        Shader::ResetGlobals();
    }
    // Restored here rather than in the test bodies, so that a test that silences the log cannot
    // leave it silent for the next one.
    void TearDown() override { Log::SetQuiet(false); }
};

// The four components are t/20, t, 2t and 3t, so a time of 10 gives 0.5, 10, 20 and 30.
TEST_F(GraphicsNoDeviceTest, PublishTimeSetsTheTimeVector) {
    Graphics::PublishTime(10.0f);
    const Vector4 time = Shader::GetGlobalVector(Shader::PropertyToID("_Time"));
    EXPECT_FLOAT_EQ(time.x, 0.5f);
    EXPECT_FLOAT_EQ(time.y, 10.0f);
    EXPECT_FLOAT_EQ(time.z, 20.0f);
    EXPECT_FLOAT_EQ(time.w, 30.0f);
}

TEST_F(GraphicsNoDeviceTest, InstalledHooksPublishTheFramesGameTime) {
    PlayerLoop::ResetForTests();
    // A fixed step makes game time advance without depending on the wall clock.
    PlayerLoop::SetFixedFrameTime(0.25);
    Graphics::Install();
    Graphics::Install();  // replaces, never doubles
    const int timeId = Shader::PropertyToID("_Time");
    for (int frame = 0; frame < 3; ++frame) {
        PlayerLoop::RunFrame();
        EXPECT_FLOAT_EQ(Shader::GetGlobalVector(timeId).y, Time::time());
        EXPECT_FLOAT_EQ(Shader::GetGlobalVector(timeId).w, 3.0f * Time::time());
    }
    // Guards the loop above: had time stayed at zero, an unset vector would have matched it too.
    EXPECT_GT(Time::time(), 0.0f);
    Graphics::Uninstall();
    // Zeroed after uninstalling, so that a hook still running in the next frame would show up as a
    // non-zero time.
    Shader::SetGlobalVector(timeId, Vector4::zero());
    PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(Shader::GetGlobalVector(timeId).y, 0.0f);
    // The loop is process-wide, so the 0.25 step is taken back before leaving.
    PlayerLoop::SetFixedFrameTime(0.0);
    PlayerLoop::ResetForTests();
}

TEST_F(GraphicsNoDeviceTest, DrawsAreSkippedAndCpuStateKept) {
    EXPECT_FALSE(GraphicsDevice::Available());
    auto source = std::make_shared<Texture2D>(4, 4);
    source->Fill(Color32(200, 10, 10, 255));
    source->Apply();
    auto target = std::make_shared<RenderTexture>(4, 4);
    // The counter is a running total, so only its growth is compared. The plain blit and the
    // material blit each add one.
    const auto skippedBefore = Graphics::SkippedDrawCount();
    Graphics::Blit(source, target);
    Material material(Shader::Find("Morvane/OilGridBlit"));
    Graphics::Blit(target, std::make_shared<RenderTexture>(4, 4), material);
    EXPECT_EQ(Graphics::SkippedDrawCount(), skippedBefore + 2);
    // The target counts as created even though nothing was drawn into it, and the source keeps its
    // CPU texels.
    EXPECT_TRUE(target->IsCreated());
    EXPECT_EQ(source->GetPixel32(3, 3), Color32(200, 10, 10, 255));
}

// The source has the default format, which is sRGB, and the destination is linear, yet the bytes
// arrive unchanged: a copy converts nothing, unlike a blit. A different size or copying a texture
// onto itself returns false.
TEST_F(GraphicsNoDeviceTest, CopyTextureCopiesCpuTexels) {
    Texture2D source(2, 2);
    source.Fill(Color32(1, 2, 3, 4));
    Texture2D linear(2, 2, GraphicsFormat::R8G8B8A8_UNorm);
    EXPECT_TRUE(Graphics::CopyTexture(source, linear));
    EXPECT_EQ(linear.GetPixel32(1, 0), Color32(1, 2, 3, 4));
    Texture2D bigger(3, 2);
    Log::SetQuiet(true);
    EXPECT_FALSE(Graphics::CopyTexture(source, bigger));
    EXPECT_FALSE(Graphics::CopyTexture(source, source));
}

// Three refusals are expected, one error each: a pass index of 3, a blit onto its own source with
// a material, and the same without one.
TEST_F(GraphicsNoDeviceTest, BlitRejectsMissingPassesAndSelfBlits) {
    std::vector<std::string> errors;
    // The listener still receives lines while the log is quiet, which lets the test count errors
    // without printing them.
    const int token = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    Log::SetQuiet(true);
    auto target = std::make_shared<RenderTexture>(2, 2);
    Material material(Shader::Find("Morvane/OilGridBlit"));
    Graphics::Blit(nullptr, target, material, 3);
    Graphics::Blit(target, target, material);
    Graphics::Blit(target, target);
    // The lambda holds a reference to the local vector, so it must be removed before the function
    // returns.
    Log::RemoveListener(token);
    EXPECT_EQ(errors.size(), 3u);
}

// ---------------------------------------------------------------------------------------------------------------
// With a headless device

class GraphicsGpuTest : public ::testing::Test {
protected:
    // Creates the display once for the whole suite. If another display is alive or creation fails,
    // display_ stays null and SetUp reports it.
    static void SetUpTestSuite() {
        if (Display::Current() != nullptr) return;
        std::string error;
        display_ = Display::Create({DisplayMode::Headless, 64, 64}, &error).release();
    }
    static void TearDownTestSuite() {
        // The pool outlives individual tests, so it is emptied while the context its textures
        // belong to still exists.
        RenderTexture::ClearTemporaryPool();
        delete display_;
        display_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use the
        // device without checking for it.
        ASSERT_TRUE(display_ && GraphicsDevice::Available()) << "no headless GL device";
        Shader::ResetGlobals();
    }
    void TearDown() override { Log::SetQuiet(false); }

    // Owned by the suite: released from its smart pointer in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static Display* display_;
};

Display* GraphicsGpuTest::display_ = nullptr;

TEST_F(GraphicsGpuTest, AnExactBlitCopiesTheUploadedTexels) {
    auto source = std::make_shared<Texture2D>(5, 3);
    // This is a view of the texture's own CPU storage, not a copy, so later writes through it
    // change the source, and the comparisons below read the current values.
    auto texels = source->GetPixelData32();
    for (std::size_t i = 0; i < texels.size(); ++i) {
        // Each of the 15 texels is distinct, with red running from 0 to 238 and green from 255
        // down to 241, so a flipped or shifted row would be noticed.
        texels[i] = Color32(static_cast<std::uint8_t>(i * 17), static_cast<std::uint8_t>(255 - i), 7, 200);
    }
    source->Apply(false);
    auto target = std::make_shared<RenderTexture>(5, 3);
    Graphics::Blit(source, target);
    std::vector<Color32> back;
    ASSERT_TRUE(target->ReadPixels(back));
    ASSERT_EQ(back.size(), texels.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], texels[i]) << i;

    // Writes after the upload stay CPU-only until the next Apply.
    texels[0] = Color32(9, 9, 9, 9);
    Graphics::Blit(source, target);
    ASSERT_TRUE(target->ReadPixels(back));
    // Still the value texel 0 had at the first upload (i = 0), although the CPU copy already holds
    // 9s.
    EXPECT_EQ(back[0], Color32(0, 255, 7, 200));
    source->Apply(false);
    Graphics::Blit(source, target);
    ASSERT_TRUE(target->ReadPixels(back));
    EXPECT_EQ(back[0], Color32(9, 9, 9, 9));
}

TEST_F(GraphicsGpuTest, ApplyRowsUploadsOnlyTheRowsNamed) {
    auto source = std::make_shared<Texture2D>(2, 4, GraphicsFormat::R8G8B8A8_UNorm);
    auto texels = source->GetPixelData32();
    // Before the texture is on the GPU, any row range uploads it whole.
    for (Color32& t : texels) t = Color32(10, 20, 30, 255);
    source->ApplyRows(1, 1);
    auto target = std::make_shared<RenderTexture>(2, 4, 0, GraphicsFormat::R8G8B8A8_UNorm);
    std::vector<Color32> back;
    Graphics::Blit(source, target);
    ASSERT_TRUE(target->ReadPixels(back));
    ASSERT_EQ(back.size(), 8u);
    for (const Color32& c : back) EXPECT_EQ(c, Color32(10, 20, 30, 255));
    // Then only the rows named (clamped into the texture) change on the GPU.
    for (Color32& t : texels) t = Color32(200, 100, 50, 255);
    // The range reaches past the last of the four rows, so rows 2 and 3 are uploaded.
    source->ApplyRows(2, 5);
    // Clamping leaves nothing of this range, so rows 0 and 1 keep their old colour on the GPU.
    source->ApplyRows(-3, 0);
    // Every call counts, including the first full upload and the one whose range came out empty.
    EXPECT_EQ(source->applyCount(), 3u);
    Graphics::Blit(source, target);
    ASSERT_TRUE(target->ReadPixels(back));
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(back[static_cast<std::size_t>(row * 2 + x)],
                      row >= 2 ? Color32(200, 100, 50, 255) : Color32(10, 20, 30, 255))
                << row;
}

// Sampling the sRGB source yields linear values, and the linear target stores them without
// encoding. Red 128 is 0.502 encoded, about 0.216 linear, and so is stored as 55. The codes 0 and
// 255 are the ends of the curve and stay exact, while red is allowed one code of rounding.
TEST_F(GraphicsGpuTest, ABlitIntoALinearTargetDecodesSRGB) {
    auto source = std::make_shared<Texture2D>(2, 2);
    source->Fill(Color32(128, 255, 0, 255));
    source->filterMode = FilterMode::Point;
    source->Apply(false);
    auto target = std::make_shared<RenderTexture>(4, 4, 0, GraphicsFormat::R8G8B8A8_UNorm);
    Graphics::Blit(source, target);
    std::vector<Color32> back;
    ASSERT_TRUE(target->ReadPixels(back));
    const std::uint8_t red = Unorm(Mathf::GammaToLinearSpace(128.0f / 255.0f));
    for (const Color32& c : back) {
        EXPECT_NEAR(c.r, red, 1);
        EXPECT_EQ(c.g, 255);
        EXPECT_EQ(c.b, 0);
    }
}

TEST_F(GraphicsGpuTest, MaterialsGlobalsColoursAndTexelSizesReachTheShader) {
    // Each output channel carries one kind of input: red a colour property, green a global vector,
    // blue an integer and alpha a texture's size. A single read-back texel thus tells which of
    // them failed to arrive.
    auto shader =
        MakeShader(FullscreenShader("Test/Values", "property _Tint color 0.5 0.5 0.5 1\n",
                                    "uniform vec4 _Tint; uniform vec4 _FromGlobal; uniform int _Count;"
                                    " uniform sampler2D _Other; uniform vec4 _Other_TexelSize;",
                                    "outColor = vec4(_Tint.r, _FromGlobal.y, float(_Count) / 255.0,"
                                    " _Other_TexelSize.z / 255.0);"));
    Material material(shader);
    material.SetColor("_Tint", Color(0.5f, 0.0f, 0.0f, 1.0f));
    material.SetInt("_Count", 17);
    // The z component of the texel size is the width, 4 here, which the shader divides by 255 and
    // the target stores as 4.
    material.SetTexture("_Other", std::make_shared<Texture2D>(4, 2));
    Shader::SetGlobalVector(Shader::PropertyToID("_FromGlobal"), {0.0f, 0.25f, 0.0f, 0.0f});
    auto target = std::make_shared<RenderTexture>(2, 2, 0, GraphicsFormat::R8G8B8A8_UNorm);
    const auto drawsBefore = Graphics::DrawCount();
    // No source is needed, since this shader reads only what the material and the globals supply.
    Graphics::Blit(nullptr, target, material);
    EXPECT_EQ(Graphics::DrawCount(), drawsBefore + 1);
    std::vector<Color32> back;
    ASSERT_TRUE(target->ReadPixels(back));
    EXPECT_EQ(back[0].r, Unorm(Mathf::GammaToLinearSpace(0.5f)));  // colours reach shaders linear
    EXPECT_EQ(back[0].g, Unorm(0.25f));                            // vectors as they are
    EXPECT_EQ(back[0].b, 17);
    EXPECT_EQ(back[0].a, 4);
}

// The blend factors are read from material properties at draw time, while the keyword selects
// another compiled variant. The target is not cleared between blits, so each result depends on
// what the previous one left.
TEST_F(GraphicsGpuTest, RenderStateFromPropertiesAndKeywordVariants) {
    auto shader = MakeShader(FullscreenShader("Test/Additive",
                                              "property _SrcBlend int 1\nproperty _DstBlend int 0\n", "",
                                              "#ifdef _BRIGHT\noutColor = vec4(0.5);\n#else\n"
                                              "outColor = vec4(0.25);\n#endif",
                                              "blend [_SrcBlend] [_DstBlend]\nmulti_compile _ _BRIGHT\n"));
    Material material(shader);
    auto target = std::make_shared<RenderTexture>(2, 2, 0, GraphicsFormat::R8G8B8A8_UNorm);
    std::vector<Color32> back;
    Graphics::Blit(nullptr, target, material);  // one, zero: replaces
    Graphics::Blit(nullptr, target, material);
    ASSERT_TRUE(target->ReadPixels(back));
    EXPECT_EQ(back[0].r, Unorm(0.25f));
    material.SetInt("_DstBlend", static_cast<int>(BlendFactor::One));  // one, one: adds
    Graphics::Blit(nullptr, target, material);
    ASSERT_TRUE(target->ReadPixels(back));
    // The stored 64 plus the new 0.25 comes to about 128. One code of tolerance covers the
    // rounding of the first store.
    EXPECT_NEAR(back[0].r, Unorm(0.5f), 1);
    material.EnableKeyword("_BRIGHT");
    // Back to replacing; adding 0.5 to the stored 0.5 would give white instead.
    material.SetInt("_DstBlend", static_cast<int>(BlendFactor::Zero));
    Graphics::Blit(nullptr, target, material);
    ASSERT_TRUE(target->ReadPixels(back));
    EXPECT_EQ(back[0].r, Unorm(0.5f));
    // Three different blend and keyword states were drawn, but only the keyword made a new
    // variant.
    EXPECT_EQ(shader->CompiledVariantCount(), 2u);
}

// Two blits with a fragment stage that names an undeclared identifier must draw nothing and log
// one error between them. WarmUp on the same pass still fails and hands back the message, even
// though the failure was already logged.
TEST_F(GraphicsGpuTest, AVariantThatDoesNotCompileIsReportedOnceAndSkipped) {
    auto shader = MakeShader(FullscreenShader("Test/Broken", "", "", "outColor = undefinedThing;"));
    std::vector<std::string> errors;
    const int token = Log::AddListener([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Error) errors.emplace_back(line);
    });
    Log::SetQuiet(true);
    Material material(shader);
    auto target = std::make_shared<RenderTexture>(2, 2);
    const auto drawsBefore = Graphics::DrawCount();
    Graphics::Blit(nullptr, target, material);
    Graphics::Blit(nullptr, target, material);
    std::string error;
    EXPECT_FALSE(shader->WarmUp(0, {}, &error));
    Log::RemoveListener(token);
    EXPECT_EQ(Graphics::DrawCount(), drawsBefore);
    // The driver's own message may be logged too; ours comes once.
    std::erase_if(errors,
                  [](const std::string& e) { return e.find("does not compile") == std::string::npos; });
    // Fatal, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Test/Broken"), std::string::npos);
    EXPECT_NE(error.find("fragment stage"), std::string::npos) << error;
    EXPECT_NE(error.find("0:15("), std::string::npos) << "line numbers follow the file: " << error;
}

// The drawn oil's fade keeps every green code exactly while red steps towards the data.
TEST_F(GraphicsGpuTest, TheOilFadeKeepsGreenThroughSRGBRoundTrips) {
    // One texel per green code, so a single row covers all 256 of them.
    auto data = std::make_shared<Texture2D>(256, 1);
    auto texels = data->GetPixelData32();
    for (int g = 0; g < 256; ++g)
        texels[static_cast<std::size_t>(g)] = Color32(255, static_cast<std::uint8_t>(g), 77, 255);
    data->Apply(false);
    auto drawn = std::make_shared<RenderTexture>(256, 1);
    Graphics::Blit(data, drawn);
    Material fade(Shader::Find("Morvane/OilGridBlit"));
    fade.SetTexture("_DataTex", data);
    // Only the data's red changes; the drawn copy made above still holds 255 and has to fade down
    // to 0.
    for (Color32& c : texels) c.r = 0;
    data->Apply(false);
    fade.SetFloat("_SlurpTime", 0.25f);
    std::vector<Color32> back;
    int previousRed = 255;
    // Four steps of a quarter, and one more for what the 8-bit storage rounds up on the way.
    for (int step = 0; step < 5; ++step) {
        // A blit may not read and write the same texture, so each step draws into a temporary and
        // copies the result back.
        auto temporary = RenderTexture::GetTemporary(drawn->descriptor());
        Graphics::Blit(drawn, temporary, fade);
        Graphics::CopyTexture(*temporary, *drawn);
        RenderTexture::ReleaseTemporary(temporary);
        ASSERT_TRUE(drawn->ReadPixels(back));
        for (int g = 0; g < 256; ++g) {
            const Color32 c = back[static_cast<std::size_t>(g)];
            // Checked after every step, because a drift of one code would feed into the next one.
            ASSERT_EQ(c.g, g) << "step " << step;
            ASSERT_EQ(c.b, 77);
            ASSERT_EQ(c.a, 255);
        }
        // Red has to fall on each step until it reaches 0, from where it cannot fall further.
        if (previousRed > 0) {
            EXPECT_LT(back[0].r, previousRed);
        }
        // Linear 0.75 encodes to about 0.881, which is code 225. A step taken on the encoded
        // values would give 191 instead.
        if (step == 0) {
            EXPECT_NEAR(back[0].r, 225, 1);  // linear 0.75
        }
        previousRed = back[0].r;
    }
    EXPECT_EQ(back[0].r, 0);
}

// A display destroyed and made again: resources rebuild their GPU side from the CPU state.
TEST(GraphicsDeviceTest, ResourcesSurviveANewContext) {
    // The test needs to create and destroy the only display itself.
    if (Display::Current() != nullptr) GTEST_SKIP() << "a display is alive";
    std::string error;
    auto first = Display::Create({DisplayMode::Headless, 16, 16}, &error);
    ASSERT_TRUE(first) << error;
    auto source = std::make_shared<Texture2D>(2, 2);
    source->Fill(Color32(10, 20, 30, 40));
    source->Apply(false);
    auto target = std::make_shared<RenderTexture>(2, 2);
    Graphics::Blit(source, target);
    // Kept to show that the second context gets a different generation number.
    const auto firstGeneration = GraphicsDevice::Generation();
    // The context goes while source and target are still alive, leaving them with only their CPU
    // state.
    first.reset();
    EXPECT_FALSE(GraphicsDevice::Available());
    auto second = Display::Create({DisplayMode::Headless, 16, 16}, &error);
    ASSERT_TRUE(second) << error;
    ASSERT_TRUE(GraphicsDevice::Available());
    EXPECT_NE(GraphicsDevice::Generation(), firstGeneration);
    // No Apply is called after the new context appears; the blit alone has to bring the source's
    // texels back to the GPU and make the target usable.
    Graphics::Blit(source, target);
    std::vector<Color32> back;
    ASSERT_TRUE(target->ReadPixels(back));
    EXPECT_EQ(back[3], Color32(10, 20, 30, 40));
    // Locals are destroyed in reverse order, so the second display would go before these two.
    // Resetting them here releases them while their context exists.
    source.reset();
    target.reset();
}

}  // namespace
}  // namespace eng
