// Bloom and colour grading: the bloom pyramid's skip rules and sizes at three resolutions, what a frame
// records and leaves in the globals for each bloom mode, the colour LUT's parameters, pass and LogC choice,
// and, on a headless device, LUT texels for the identity and for one setting of each adjustment against the
// grading formulas computed here.

#include "render/pipeline/post/BloomPass.h"
#include "render/pipeline/post/ColorLUTPass.h"

#include "engine/core/GameObject.h"
#include "engine/gfx/ColorUtils.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/pipeline/FrameReport.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Display.h"
#include "render/pipeline/ColorPalette.h"
#include "render/pipeline/PixelArtRenderPipelineAsset.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelPipeline.h"
#include "render/pipeline/post/PostFXStack.h"
#include "render/pipeline/volumes/Bloom.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "render/pipeline/volumes/Vignette.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using eng::Vector2Int;
using vantrel::Bloom;
using vantrel::BloomPass;
using vantrel::ColorLUTPass;
using vantrel::TonemappingMode;

// --- the pyramid ---

struct PyramidCase {
    // Becomes the suffix of the generated test's name through the lambda at the end of the
    // instantiation, so it must be unique among the cases and hold letters, digits or underscores
    // alone.
    const char* name;
    Vector2Int base;
    int iterations;
    bool halfResolution;
    float intensity;
    bool skip;
    // Expected level sizes from largest to smallest. Left empty in the cases that expect a skip,
    // where the sizes are not compared.
    std::vector<Vector2Int> levels;
};

class BloomPyramidTest : public ::testing::TestWithParam<PyramidCase> {};

// Plans the pyramid from the volume settings and a base size alone, with no device or frame. A
// skipped plan must carry no levels; a drawn one must match in prefilter size, level count and
// size of each level.
TEST_P(BloomPyramidTest, LevelsHalveUntilASideReachesZeroOrTheIterationsRunOut) {
    const PyramidCase& c = GetParam();
    Bloom bloom;
    bloom.maxIterations.SetValue(c.iterations);
    bloom.halfResolution.SetValue(c.halfResolution);
    bloom.intensity.SetValue(c.intensity);
    const BloomPass::Plan plan = BloomPass::PlanPyramid(bloom, c.base);
    EXPECT_EQ(plan.skip, c.skip);
    // Leaves before the prefilter check, since a skipped plan is held to nothing beyond its empty
    // level list.
    if (c.skip) {
        EXPECT_TRUE(plan.levels.empty());
        return;
    }
    // The prefilter is half the base even when halfResolution is set. That setting moves the first
    // level instead: 1920 x 1080 has a 960 x 540 prefilter and starts its levels at 480 x 270,
    // while 322 x 182 without it uses 161 x 91 for both.
    EXPECT_EQ(plan.prefilter, Vector2Int(c.base.x / 2, c.base.y / 2));
    // Fatal on purpose: the loop below indexes the plan's levels by the expected count and would
    // read past the end of a shorter list.
    ASSERT_EQ(plan.levels.size(), c.levels.size());
    for (std::size_t i = 0; i < c.levels.size(); ++i) EXPECT_EQ(plan.levels[i], c.levels[i]) << i;
}

// Halving drops the remainder, so 135 gives 67 and then 33. ArtResolution allows eight iterations
// but ends after seven levels, because halving 2 x 1 would make the height 0; the 1080 case stops
// at its four iterations instead. A base side of 3 skips the bloom, though its half is still 1,
// while 4 x 4 is drawn with levels 2 x 2 and 1 x 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, BloomPyramidTest,
    ::testing::Values(
        PyramidCase{"ArtResolution",
                    {322, 182},
                    8,
                    false,
                    1.0f,
                    false,
                    {{161, 91}, {80, 45}, {40, 22}, {20, 11}, {10, 5}, {5, 2}, {2, 1}}},
        PyramidCase{
            "Screen720",
            {1280, 720},
            16,
            false,
            1.0f,
            false,
            {{640, 360}, {320, 180}, {160, 90}, {80, 45}, {40, 22}, {20, 11}, {10, 5}, {5, 2}, {2, 1}}},
        PyramidCase{"Screen1080HalfResolution",
                    {1920, 1080},
                    4,
                    true,
                    1.0f,
                    false,
                    {{480, 270}, {240, 135}, {120, 67}, {60, 33}}},
        PyramidCase{"OneIteration", {322, 182}, 1, false, 1.0f, false, {{161, 91}}},
        PyramidCase{"NoIterations", {322, 182}, 0, false, 1.0f, true, {}},
        PyramidCase{"NoIntensity", {322, 182}, 8, false, 0.0f, true, {}},
        PyramidCase{"TooNarrow", {3, 182}, 8, false, 1.0f, true, {}},
        PyramidCase{"TooLow", {322, 3}, 8, false, 1.0f, true, {}},
        PyramidCase{"SmallestPicture", {4, 4}, 8, false, 1.0f, false, {{2, 2}, {1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the LUT's parameters ---

TEST(ColorLUTParametersTest, ParametersForWritingAndApplying) {
    // For resolution 32 the LUT is a strip 32 * 32 = 1024 texels wide and 32 high. The write form
    // holds the resolution, half a texel across (0.5 / 1024), half a texel down (0.5 / 32) and 32
    // / 31, which stretches texel centres so that the last one reaches exactly 1.
    const eng::Vector4 write = ColorLUTPass::WriteParameters(32);
    EXPECT_FLOAT_EQ(write.x, 32.0f);
    EXPECT_FLOAT_EQ(write.y, 0.00048828125f);
    EXPECT_FLOAT_EQ(write.z, 0.015625f);
    EXPECT_NEAR(write.w, 1.032258f, 1e-6f);
    // The apply form has another layout: one texel across (1 / 1024), one texel down (1 / 32) and
    // the highest slice index, 31. Mixing up the two forms would sample the wrong texels.
    EXPECT_EQ(ColorLUTPass::ApplyParameters(32), eng::Vector4(0.0009765625f, 0.03125f, 31.0f, 0.0f));
    struct Case {
        TonemappingMode mode;
        int pass;
    };
    // The modes map to five different passes, 9 to 13, compared as plain numbers so that a shift
    // in the numbering fails here.
    for (const Case c :
         {Case{TonemappingMode::None, 9}, Case{TonemappingMode::Neutral, 11}, Case{TonemappingMode::ACES, 12},
          Case{TonemappingMode::Reinhard, 10}, Case{TonemappingMode::GranTurismo, 13}})
        EXPECT_EQ(ColorLUTPass::PassFor(c.mode), c.pass) << static_cast<int>(c.mode);
}

TEST(ColorUtilsTest, NeutralWhiteBalanceAndTrackballsChangeNothing) {
    // Compared within 1e-3 because the coefficients come out of a white-point calculation with
    // rounded constants and need not be exactly 1.
    const eng::Vector3 lms = eng::ColorUtils::ColorBalanceToLMSCoeffs(0.0f, 0.0f);
    EXPECT_NEAR(lms.x, 1.0f, 1e-3f);
    EXPECT_NEAR(lms.y, 1.0f, 1e-3f);
    EXPECT_NEAR(lms.z, 1.0f, 1e-3f);
    // A positive temperature warms the picture: long-wave response up, short-wave down; a negative one cools.
    const eng::Vector3 warm = eng::ColorUtils::ColorBalanceToLMSCoeffs(50.0f, 0.0f);
    EXPECT_GT(warm.x, 1.0f);
    EXPECT_LT(warm.z, 1.0f);
    const eng::Vector3 cool = eng::ColorUtils::ColorBalanceToLMSCoeffs(-50.0f, 0.0f);
    EXPECT_LT(cool.x, 1.0f);
    EXPECT_GT(cool.z, 1.0f);
    // White with no offset has to come back exactly, hence the plain equality.
    EXPECT_EQ(eng::ColorUtils::PrepareTrackball({1, 1, 1, 0}), eng::Vector4(1, 1, 1, 0));
    // Each colour channel goes from sRGB to linear and then gains the w offset: 0.5 becomes
    // 0.214041 + 0.25, and a channel of 0 becomes 0.25.
    const eng::Vector4 lifted = eng::ColorUtils::PrepareTrackball({0.5f, 1, 0, 0.25f});
    EXPECT_NEAR(lifted.x, 0.214041f + 0.25f, 1e-5f);
    EXPECT_FLOAT_EQ(lifted.z, 0.25f);
}

// --- frames without a device ---

class BloomFrameTest : public rendertest::RenderTest {
protected:
    // Builds a scene with one camera, the installed pipeline and one volume. Volume and test share
    // the same profile object, so overrides added to it in a test body reach the next rendered
    // frame.
    void SetUp() override {
        RenderTest::SetUp();
        camera = MakeCamera(1280, 720);
        camera->gameObject()->tag = "MainCamera";
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        asset = vantrel::InstallPipeline();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        auto* go = eng::GameObject::Create("Global Volume");
        auto* volume = go->AddComponent<eng::Volume>();
        profile = std::make_shared<eng::VolumeProfile>("Test Look");
        volume->sharedProfile = profile;
        // The report is how these tests see a frame: pass names and textures are read back from
        // its last entry, so it has to be on before the first RenderFrame.
        eng::FrameReport::Enable((testsupport::OwnTestFolder() / "bloom-report.json").string());
    }
    // Undoes SetUp in reverse, with the base class last because it set up first.
    void TearDown() override {
        eng::FrameReport::Disable();
        vantrel::ShutdownPipeline();
        RenderTest::TearDown();
    }
    // Keeps the order in which the passes were recorded, which the neighbour checks around "Bloom"
    // rely on. Reads camera 0, the one made in SetUp.
    std::vector<std::string> PassNames() {
        std::vector<std::string> names;
        for (const auto& p : eng::FrameReport::last()["cameras"][0]["passes"]) names.push_back(p["name"]);
        return names;
    }
    // Reads what the last rendered frame left in the shader globals, so a frame has to be rendered
    // first.
    float GlobalFloat(const char* name) {
        return eng::Shader::GetGlobalFloat(eng::Shader::PropertyToID(name));
    }
    // Looks by exact name among the textures the last frame reported for camera 0.
    static bool HasTexture(const std::string& wanted) {
        for (const auto& t : eng::FrameReport::last()["cameras"][0]["textures"])
            if (t["name"].get<std::string>() == wanted) return true;
        return false;
    }

    eng::Camera* camera = nullptr;
    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
    std::shared_ptr<eng::VolumeProfile> profile;
};

// Setting a threshold adds the Bloom component to the profile but leaves its intensity at the
// default. The bloom must then stay out of the frame, while the LUT pass runs once regardless.
TEST_F(BloomFrameTest, DefaultIntensityRecordsNoBloomPassEvenWithAThreshold) {
    profile->Add<Bloom>().threshold.Override(0.2f);
    eng::RenderPipelineManager::RenderFrame();
    const std::vector<std::string> names = PassNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Bloom"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "Color LUT"), 1);
    EXPECT_TRUE(HasTexture("Color Grading Result")) << "without bloom the grading draws on its own";
}

// Renders the same profile twice, changing just the vignette's time. The grading can be folded
// into the bloom's last draw when nothing comes between them; a vignette before the grading needs
// the ungraded bloom picture first, so the grading keeps its own target.
TEST_F(BloomFrameTest, AVignetteBetweenBloomAndGradingKeepsTheGradingDraw) {
    Bloom& bloom = profile->Add<Bloom>();
    bloom.intensity.Override(1.0f);
    // One level is enough here, as the test looks at the grading target and not at the pyramid.
    bloom.maxIterations.Override(1);
    vantrel::Vignette& vignette = profile->Add<vantrel::Vignette>();
    vignette.strength.Override(0.5f);
    vignette.renderingTime.Override(vantrel::VignetteRenderingTime::BeforeColorGrading);
    eng::RenderPipelineManager::RenderFrame();
    EXPECT_TRUE(HasTexture("Color Grading Result"));
    vignette.renderingTime.Override(vantrel::VignetteRenderingTime::AfterColorGrading);
    eng::RenderPipelineManager::RenderFrame();
    EXPECT_FALSE(HasTexture("Color Grading Result")) << "a vignette after the grading draws over the bloom";
}

// Checks three things for each mode: the bloom's place in the pass order, its list of textures,
// and the intensity left in the globals by its last draw.
TEST_F(BloomFrameTest, ABloomFrameMakesItsPyramidAndEndsWithTheModesIntensity) {
    struct Case {
        const char* name;
        vantrel::BloomMode mode;
        float intensity;
        float finalIntensity;
    };
    // Additive bloom passes its intensity on unchanged, so 3 stays 3. Scattering blends towards
    // the blurred picture and is capped at 1, so 3 becomes 1 while 0.5 stays 0.5.
    for (const Case c : {Case{"additive", vantrel::BloomMode::Additive, 3.0f, 3.0f},
                         Case{"scattering", vantrel::BloomMode::Scattering, 3.0f, 1.0f},
                         Case{"soft scattering", vantrel::BloomMode::Scattering, 0.5f, 0.5f}}) {
        Bloom& bloom = profile->Add<Bloom>();
        bloom.intensity.Override(c.intensity);
        bloom.mode.Override(c.mode);
        bloom.maxIterations.Override(3);
        // With this off the pyramid follows the 322-wide render picture, so its first width is 161
        // and not half of the camera's 1280.
        bloom.ignoreRenderScale.Override(false);
        eng::RenderPipelineManager::RenderFrame();
        const std::vector<std::string> names = PassNames();
        const auto bloomAt = std::find(names.begin(), names.end(), "Bloom");
        ASSERT_NE(bloomAt, names.end()) << c.name;
        // The LUT is ready before the bloom, whose last draw grades the picture: no grading target.
        ASSERT_NE(bloomAt, names.begin()) << c.name;
        // Stepping back is valid because of the assertion above that the bloom is not the first
        // pass.
        EXPECT_EQ(*(bloomAt - 1), "Color LUT");
        EXPECT_EQ(*(bloomAt + 1), "Final Post FX");
        EXPECT_FALSE(HasTexture("Color Grading Result")) << c.name;
        EXPECT_FLOAT_EQ(GlobalFloat("_BloomIntensity"), c.finalIntensity) << c.name;
        // At the render resolution (322 × 182): the prefilter, three levels of two, the result.
        std::vector<std::pair<std::string, int>> bloomTextures;
        for (const auto& t : eng::FrameReport::last()["cameras"][0]["textures"]) {
            const std::string name = t["name"];
            // rfind with position 0 is a prefix test. Repeated names are kept, so two textures of
            // one name at different levels both count.
            if (name.rfind("Bloom", 0) == 0) bloomTextures.emplace_back(name, t["width"].get<int>());
        }
        // Order and duplicates matter in this comparison. Each level has a horizontal and a
        // vertical target of equal width, and the widths halve from 322: 161, 80, 40. The result
        // returns to the full 322.
        const std::vector<std::pair<std::string, int>> expected{
            {"Bloom Prefilter", 161}, {"Bloom Pyramid H", 161}, {"Bloom Pyramid V", 161},
            {"Bloom Pyramid H", 80},  {"Bloom Pyramid V", 80},  {"Bloom Pyramid H", 40},
            {"Bloom Pyramid V", 40},  {"Bloom Result", 322}};
        EXPECT_EQ(bloomTextures, expected) << c.name;
        // Removed so that the next case starts from a new Bloom with default settings.
        profile->Remove<Bloom>();
    }
}

// Runs all ten pairs of HDR and mode. LogC is expected in the four that join HDR with a
// tonemapping mode other than None; the remaining six must leave the flag at 0.
TEST_F(BloomFrameTest, TheLUTIsReadInLogCOnlyForTonemappedHDRPictures) {
    using M = TonemappingMode;
    for (const bool hdr : {true, false}) {
        camera->allowHDR = hdr;
        for (const M mode : {M::None, M::Neutral, M::ACES, M::Reinhard, M::GranTurismo}) {
            profile->Add<vantrel::Tonemapping>().mode.Override(mode);
            eng::RenderPipelineManager::RenderFrame();
            EXPECT_EQ(GlobalFloat("_ColorGradingLUTInLogC"), hdr && mode != M::None ? 1.0f : 0.0f)
                << hdr << " " << static_cast<int>(mode);
            // Left in the form the apply pass reads (64 texels by default).
            const eng::Vector4 p =
                eng::Shader::GetGlobalVector(eng::Shader::PropertyToID("_ColorGradingLUTParameters"));
            // For 64 that is (1 / 4096, 1 / 64, 63, 0). Leaving the write form behind would put 64
            // in x and make the apply pass read nonsense.
            EXPECT_EQ(p, ColorLUTPass::ApplyParameters(64));
            profile->Remove<vantrel::Tonemapping>();
        }
    }
}

// --- LUT texels on a device ---

float Lum(const eng::Vector3& c) {
    return c.x * 0.2126729f + c.y * 0.7151522f + c.z * 0.0721750f;
}
// Linear to logarithmic, per channel. An input of 0 gives about 0.064. Below roughly -0.0086 the
// logarithm's argument turns negative and the result is NaN, so callers clamp with Max0 first.
eng::Vector3 LogC(const eng::Vector3& x) {
    auto f = [](float v) { return 0.244161f * std::log10(5.555556f * v + 0.047996f) + 0.386036f; };
    return {f(x.x), f(x.y), f(x.z)};
}
// Exact inverse of LogC. Inputs below about 0.064 come out slightly negative, which is why Grade
// clamps again after the contrast.
eng::Vector3 UnLogC(const eng::Vector3& x) {
    auto f = [](float v) { return (std::pow(10.0f, (v - 0.386036f) / 0.244161f) - 0.047996f) / 5.555556f; };
    return {f(x.x), f(x.y), f(x.z)};
}
eng::Vector3 Mul(const float m[9], const eng::Vector3& c) {  // row-major 3 x 3
    return {m[0] * c.x + m[1] * c.y + m[2] * c.z, m[3] * c.x + m[4] * c.y + m[5] * c.z,
            m[6] * c.x + m[7] * c.y + m[8] * c.z};
}
eng::Vector3 Max0(const eng::Vector3& c) {
    return {std::max(c.x, 0.0f), std::max(c.y, 0.0f), std::max(c.z, 0.0f)};
}
// Expects base >= 0 because of the square root. A blend of 0.5 takes the second branch, where the
// root's factor is 0 and base returns unchanged, so 0.5 is the neutral tint.
float SoftLight(float base, float blend) {
    return blend < 0.5f ? 2.0f * base * blend + base * base * (1.0f - 2.0f * blend)
                        : std::sqrt(base) * (2.0f * blend - 1.0f) + 2.0f * base * (1.0f - blend);
}
// Smoothstep: 0 up to a, 1 from b on, and 0.5 halfway. The edges a and b must differ, as their
// difference is the divisor.
float Smooth(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The grade of one linear colour by the stack's overrides, step by step as the LUT writer defines it.
eng::Vector3 Grade(eng::Vector3 c, const eng::VolumeStack& stack) {
    const auto& adj = stack.GetComponent<vantrel::ColorAdjustments>();
    const auto& wb = stack.GetComponent<vantrel::WhiteBalance>();
    const auto& st = stack.GetComponent<vantrel::SplitToning>();
    const auto& mixer = stack.GetComponent<vantrel::ChannelMixer>();
    const auto& smh = stack.GetComponent<vantrel::ShadowsMidtonesHighlights>();
    // Exposure counts in stops: a setting of 1 doubles the colour, so 0.5 becomes 1.0, and values
    // above 1 are carried on unclamped.
    c = c * std::pow(2.0f, adj.postExposure.value());
    // Linear sRGB → LMS (CAT02 over CIE XYZ) and back.
    static const float toLms[9] = {0.390473f, 0.549904f, 0.008902f, 0.070926f, 0.963107f,
                                   0.001358f, 0.023143f, 0.128012f, 0.936052f};
    static const float fromLms[9] = {2.858311f, -1.628708f, -0.024819f, -0.210435f, 1.158415f,
                                     0.000320f, -0.041890f, -0.118154f, 1.068887f};
    // Scaling happens between the two matrices because white balance acts on cone responses, not
    // on RGB. With neutral settings k is close to 1 and the matrices, rounded inverses of each
    // other, nearly cancel.
    const eng::Vector3 k = eng::ColorUtils::ColorBalanceToLMSCoeffs(wb.temperature.value(), wb.tint.value());
    eng::Vector3 lms = Mul(toLms, c);
    c = Mul(fromLms, {lms.x * k.x, lms.y * k.y, lms.z * k.z});
    // Turns a percentage into a factor around 1: 40 becomes 1.4, and -100 would flatten the
    // picture to one level.
    const float contrast = adj.contrast.value() * 0.01f + 1.0f;
    // The pivot is a LogC value, about 0.225 in linear light. A colour at the pivot is unchanged,
    // darker ones fall and brighter ones rise when contrast is positive.
    const float mid = 0.4135884f;
    // White balance can leave negative channels, which the logarithm cannot take.
    eng::Vector3 l = LogC(Max0(c));
    c = UnLogC({(l.x - mid) * contrast + mid, (l.y - mid) * contrast + mid, (l.z - mid) * contrast + mid});
    const eng::Color f = adj.colorFilter.value();
    // The filter is stored as an sRGB colour and multiplied in linear light, so a filter channel
    // of 0.5 scales by about 0.214. The clamp also removes small negatives left by the contrast.
    c = Max0({c.x * eng::Mathf::GammaToLinearSpace(f.r), c.y * eng::Mathf::GammaToLinearSpace(f.g),
              c.z * eng::Mathf::GammaToLinearSpace(f.b)});
    // Weight between shadow tint and highlight tint. Channels are capped at 1 first so that bright
    // colours stay in range, and the balance shifts the result: luminance 0.5 with balance 20
    // gives t = 0.7.
    const float t = std::clamp(
        Lum({std::min(c.x, 1.0f), std::min(c.y, 1.0f), std::min(c.z, 1.0f)}) + st.balance.value() * 0.01f,
        0.0f, 1.0f);
    const eng::Color sh = st.shadows.value();
    const eng::Color hi = st.highlights.value();
    float ch[3] = {c.x, c.y, c.z};
    const float shadowTint[3] = {sh.r, sh.g, sh.b};
    const float highTint[3] = {hi.r, hi.g, hi.b};
    // Tinting is done in an approximate gamma space (power 1 / 2.2) and converted back. Each tint
    // is faded towards the neutral 0.5 by its weight: a shadow tint of 0.8 at t = 0.25 blends as
    // 0.5 + 0.3 * 0.75 = 0.725. Shadows come before highlights, and swapping the two changes the
    // result.
    for (int i = 0; i < 3; ++i) {
        float v = std::pow(ch[i], 1.0f / 2.2f);
        v = SoftLight(v, 0.5f + (shadowTint[i] - 0.5f) * (1.0f - t));
        v = SoftLight(v, 0.5f + (highTint[i] - 0.5f) * t);
        ch[i] = std::pow(std::max(v, 0.0f), 2.2f);
    }
    c = {ch[0], ch[1], ch[2]};
    // The mixer stores percentages, so 100 becomes 1. Rows are output channels and columns are
    // input channels, matching the row-major Mul.
    const float m[9] = {mixer.redOutRedIn.value() / 100.0f,     mixer.redOutGreenIn.value() / 100.0f,
                        mixer.redOutBlueIn.value() / 100.0f,    mixer.greenOutRedIn.value() / 100.0f,
                        mixer.greenOutGreenIn.value() / 100.0f, mixer.greenOutBlueIn.value() / 100.0f,
                        mixer.blueOutRedIn.value() / 100.0f,    mixer.blueOutGreenIn.value() / 100.0f,
                        mixer.blueOutBlueIn.value() / 100.0f};
    c = Mul(m, c);
    eng::Vector4 s, mt, h;
    eng::ColorUtils::PrepareShadowsMidtonesHighlights(smh.shadows.value(), smh.midtones.value(),
                                                      smh.highlights.value(), s, mt, h);
    // Measured after the mixer, so the range weights follow the mixed colour and not the input.
    const float lum = Lum(c);
    // The shadow weight falls from 1 to 0 over its range and the highlight weight rises from 0 to
    // 1 over its own. Midtones take the rest, so the three add up to 1; overlapping ranges can
    // push the midtone weight below 0.
    const float ws = 1.0f - Smooth(smh.shadowsStart.value(), smh.shadowsEnd.value(), lum);
    const float wh = Smooth(smh.highlightsStart.value(), smh.highlightsEnd.value(), lum);
    const float wm = 1.0f - ws - wh;
    c = {c.x * (s.x * ws + mt.x * wm + h.x * wh), c.y * (s.y * ws + mt.y * wm + h.y * wh),
         c.z * (s.z * ws + mt.z * wm + h.z * wh)};
    // Hue shift through HSV.
    c = Max0(c);
    const float hue = adj.hueShift.value() / 360.0f;
    // A zero shift skips the trip through HSV, which would add rounding without changing the
    // colour.
    if (hue != 0.0f) {
        const float mx = std::max({c.x, c.y, c.z});
        const float mn = std::min({c.x, c.y, c.z});
        const float d = mx - mn;
        float hh = 0.0f;
        // A grey has no hue and d is its divisor, so hh stays 0.
        if (d > 0.0f) {
            // The largest channel selects the hue sector. Adding 6 before fmod keeps the red
            // sector non-negative: with blue at the maximum too, -1 becomes 5.
            if (mx == c.x)
                hh = std::fmod((c.y - c.z) / d + 6.0f, 6.0f);
            else if (mx == c.y)
                hh = (c.z - c.x) / d + 2.0f;
            else
                hh = (c.x - c.y) / d + 4.0f;
            hh /= 6.0f;
        }
        // Wraps the shifted hue into 0 to 1, for example 0.9 + 0.25 = 1.15 becomes 0.15.
        hh = hh + hue - std::floor(hh + hue);
        // Black has mx = 0 and gets saturation 0 instead of a division by zero.
        const float sat = mx > 0.0f ? d / mx : 0.0f;
        // Rebuilds one channel from hue, saturation and maximum, with n = 5, 3, 1 selecting red,
        // green and blue. Pure red shifted by 90 degrees has hh * 6 = 1.5: red gets kk = 0.5 and
        // yields 0.5, green gets 4.5 and yields 1, blue gets 2.5 and yields 0, so the result is
        // (0.5, 1, 0).
        auto channel = [&](float n) {
            const float kk = std::fmod(n + hh * 6.0f, 6.0f);
            return mx - mx * sat * std::clamp(std::min(kk, 4.0f - kk), 0.0f, 1.0f);
        };
        c = {channel(5.0f), channel(3.0f), channel(1.0f)};
    }
    const float grey = Lum(c);
    const float saturation = adj.saturation.value() * 0.01f + 1.0f;
    // Moves each channel away from or towards the luminance. A setting of -100 makes the factor 0
    // and all channels equal grey; a factor above 1 can push a channel negative, hence the clamp
    // on return.
    c = {(c.x - grey) * saturation + grey, (c.y - grey) * saturation + grey,
         (c.z - grey) * saturation + grey};
    return Max0(c);
}

// Gives its tests a device to draw on and a helper that writes one LUT directly, without running
// the whole pipeline.
class LUTTexelTest : public rendertest::RenderTest {
protected:
    // Runs once per suite, and the derived fixture inherits it. A display that already exists is
    // left alone and display_ stays null, so the teardown destroys just what was created here.
    static void SetUpTestSuite() {
        if (eng::Display::Current() != nullptr) return;
        std::string error;
        // release() passes ownership to the raw static pointer, which TearDownTestSuite deletes.
        display_ = eng::Display::Create({eng::DisplayMode::Headless, 64, 64}, &error).release();
    }
    static void TearDownTestSuite() {
        delete display_;
        // The static is shared with the derived fixture's suite, so a stale pointer here would be
        // deleted a second time by that suite's teardown.
        display_ = nullptr;
    }
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(eng::GraphicsDevice::Available()) << "these tests draw on the headless GL device";
    }

    // The LUT that pass 9 writes for the stack, read back as 8-bit texels.
    std::vector<eng::Color32> WriteLut(const eng::VolumeStack& stack) {
        vantrel::PostFXStack post(eng::Shader::Find("Vantrel/Post FX Stack"));
        // Blue slices lie side by side, giving a 256 x 16 strip for kRes = 16. The UNorm format
        // stores linear values without sRGB encoding, clamped to 0 to 1 in steps of 1 / 255.
        auto target =
            std::make_shared<eng::RenderTexture>(kRes * kRes, kRes, 0, eng::GraphicsFormat::R8G8B8A8_UNorm);
        eng::CommandBuffer cmd("LUT test");
        // These calls record the grading settings as shader globals. All five have to come before
        // the draw, or it would grade with values left from an earlier case.
        ColorLUTPass::ConfigureColorAdjustments(cmd, stack);
        ColorLUTPass::ConfigureWhiteBalance(cmd, stack);
        ColorLUTPass::ConfigureSplitToning(cmd, stack);
        ColorLUTPass::ConfigureChannelMixer(cmd, stack);
        ColorLUTPass::ConfigureShadowsMidtonesHighlights(cmd, stack);
        const ColorLUTPass::ShaderConstants& ids = ColorLUTPass::ShaderConstants::Get();
        // Has to be the write form and the same resolution as the target, so that pixel positions
        // map to input colours from 0 to 1.
        cmd.SetGlobalVector(ids.ColorGradingLUTParameters, ColorLUTPass::WriteParameters(kRes));
        // With LogC off a texel's position is its linear input colour, which lets the test pass
        // the same colour straight to Grade.
        cmd.SetGlobalFloat(ids.ColorGradingLUTInLogC, 0.0f);
        post.Draw(cmd, target, vantrel::PostFXStack::Pass::ColorGradingNone);
        eng::ScriptableRenderContext context;
        // Nothing is drawn until the recorded commands execute here, so the read-back must come
        // after.
        context.ExecuteCommandBuffer(cmd);
        std::vector<eng::Color32> texels;
        // A fatal assertion cannot be used in a function that returns a value; the caller's size
        // check stops a case whose read-back failed.
        EXPECT_TRUE(target->ReadPixels(texels));
        return texels;
    }

    static constexpr int kRes = 16;
    static eng::Display* display_;
};

eng::Display* LUTTexelTest::display_ = nullptr;

// A named change to a default volume stack. The texel test and the key test both build a stack of
// their own per case and apply set to it.
struct GradeCase {
    const char* name;
    std::function<void(eng::VolumeStack&)> set;
};

// Compares the shader's LUT with Grade for the default stack and for one adjustment at a time, so
// a failure points to the step that differs.
TEST_F(LUTTexelTest, EachTexelHoldsTheGradeOfItsInputColour) {
    const std::vector<GradeCase> cases{
        {"Identity", [](eng::VolumeStack&) {}},
        {"PostExposure",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::ColorAdjustments>().postExposure.SetValue(1.0f);
         }},
        {"Contrast",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ColorAdjustments>().contrast.SetValue(40.0f); }},
        {"ColorFilter",
         [](eng::VolumeStack& s) {
             // Three different channel values, so that swapped channels would show.
             s.GetComponent<vantrel::ColorAdjustments>().colorFilter.SetValue(
                 eng::Color(1.0f, 0.5f, 0.25f, 1.0f));
         }},
        {"HueShift",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ColorAdjustments>().hueShift.SetValue(90.0f); }},
        {"Saturation",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::ColorAdjustments>().saturation.SetValue(-100.0f);
         }},
        {"WhiteBalance",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::WhiteBalance>().temperature.SetValue(40.0f);
             s.GetComponent<vantrel::WhiteBalance>().tint.SetValue(-30.0f);
         }},
        {"SplitToning",
         [](eng::VolumeStack& s) {
             auto& st = s.GetComponent<vantrel::SplitToning>();
             st.shadows.SetValue(eng::Color(0.2f, 0.4f, 0.8f, 1.0f));
             st.highlights.SetValue(eng::Color(0.9f, 0.6f, 0.3f, 1.0f));
             st.balance.SetValue(20.0f);
         }},
        {"ChannelMixer",
         [](eng::VolumeStack& s) {
             auto& m = s.GetComponent<vantrel::ChannelMixer>();
             // The red output gives up the red input and takes the whole of the green, and the
             // blue output gains half of the red input. An asymmetric matrix like this also
             // reveals swapped rows and columns.
             m.redOutRedIn.SetValue(0.0f);
             m.redOutGreenIn.SetValue(100.0f);
             m.blueOutRedIn.SetValue(50.0f);
         }},
        {"ShadowsMidtonesHighlights",
         [](eng::VolumeStack& s) {
             auto& smh = s.GetComponent<vantrel::ShadowsMidtonesHighlights>();
             smh.shadows.SetValue({0.5f, 1.0f, 1.0f, 0.0f});
             smh.highlights.SetValue({1.0f, 1.0f, 0.6f, 0.1f});
         }},
    };
    for (const GradeCase& c : cases) {
        // A new stack per case keeps settings from piling up across cases.
        eng::VolumeStack stack;
        c.set(stack);
        const std::vector<eng::Color32> texels = WriteLut(stack);
        // 256 * 16 = 4096 texels. Fatal because the loops below index the vector directly.
        ASSERT_EQ(texels.size(), static_cast<std::size_t>(kRes * kRes * kRes)) << c.name;
        // Just the largest difference and its place are kept, so a wrong step reports one line per
        // case instead of hundreds.
        int worst = 0;
        std::string where;
        // Samples 6 rows by 52 columns. The rows include both ends, 0 and 15, and since 5 shares
        // no factor with 16 the column steps still reach all sixteen red values.
        for (int y = 0; y < kRes; y += 3) {
            for (int x = 0; x < kRes * kRes; x += 5) {
                const float n = static_cast<float>(kRes - 1);
                // Red is the column within a slice, green the row, blue the slice number from the
                // integer division. Texel x = 35, y = 3 stands for (3 / 15, 3 / 15, 2 / 15).
                // Dividing by 15 and not 16 makes the last texel exactly 1.
                const eng::Vector3 in{static_cast<float>(x % kRes) / n, static_cast<float>(y) / n,
                                      static_cast<float>(x / kRes) / n};
                const eng::Vector3 graded = Grade(in, stack);
                const eng::Color32 got = texels[static_cast<std::size_t>(y * kRes * kRes + x)];
                const float want[3] = {graded.x, graded.y, graded.z};
                const int have[3] = {got.r, got.g, got.b};
                for (int i = 0; i < 3; ++i) {
                    // Grade can exceed 1, for instance after an exposure of one stop, while the
                    // target holds at most 1, so the wanted value is clamped before it is rounded
                    // to 8 bits.
                    const int expected =
                        static_cast<int>(std::lround(std::clamp(want[i], 0.0f, 1.0f) * 255.0f));
                    const int diff = std::abs(expected - have[i]);
                    if (diff > worst) {
                        worst = diff;
                        where = "texel " + std::to_string(x) + "," + std::to_string(y) + " channel " +
                                std::to_string(i) + ": want " + std::to_string(expected) + " got " +
                                std::to_string(have[i]);
                    }
                }
            }
        }
        // Two 8-bit steps leave room for rounding and for differences between shader and CPU
        // arithmetic.
        EXPECT_LE(worst, 2) << c.name << " worst at " << where;
    }
}

}  // namespace

// --- the colour LUT kept between frames ---

TEST(ColorLUTKeyTest, EveryGradingInputChangesTheKey) {
    // The key decides whether a stored LUT can be reused, so an input left out of it would leave
    // an outdated grade on screen.
    const eng::VolumeStack base;
    const ColorLUTPass::Key reference = ColorLUTPass::MakeKey(base, 32, true);
    // Equal inputs must give equal keys; without this the inequality checks below would also pass
    // for a key that differs every time.
    EXPECT_EQ(ColorLUTPass::MakeKey(base, 32, true), reference);
    const std::vector<GradeCase> cases{
        {"PostExposure",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::ColorAdjustments>().postExposure.SetValue(0.5f);
         }},
        {"Contrast",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ColorAdjustments>().contrast.SetValue(5.0f); }},
        {"ColorFilterAlpha",
         [](eng::VolumeStack& s) {
             // Alpha counts towards the key although Grade reads just the filter's red, green and
             // blue.
             s.GetComponent<vantrel::ColorAdjustments>().colorFilter.SetValue(eng::Color(1, 1, 1, 0.5f));
         }},
        {"HueShift",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ColorAdjustments>().hueShift.SetValue(1.0f); }},
        {"Saturation",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ColorAdjustments>().saturation.SetValue(1.0f); }},
        {"Tint", [](eng::VolumeStack& s) { s.GetComponent<vantrel::WhiteBalance>().tint.SetValue(1.0f); }},
        {"SplitToningBalance",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::SplitToning>().balance.SetValue(1.0f); }},
        {"SplitToningHighlights",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::SplitToning>().highlights.SetValue(eng::Color(0.5f, 0.5f, 0.6f, 1));
         }},
        {"ChannelMixerBlueOutBlueIn",
         [](eng::VolumeStack& s) { s.GetComponent<vantrel::ChannelMixer>().blueOutBlueIn.SetValue(90.0f); }},
        {"MidtonesOffset",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::ShadowsMidtonesHighlights>().midtones.SetValue({1, 1, 1, 0.1f});
         }},
        {"HighlightsEnd",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::ShadowsMidtonesHighlights>().highlightsEnd.SetValue(0.9f);
         }},
        {"Tonemapping",
         [](eng::VolumeStack& s) {
             s.GetComponent<vantrel::Tonemapping>().mode.SetValue(TonemappingMode::ACES);
         }},
    };
    // Each stack differs from the reference in one setting, so a change cannot hide behind
    // another.
    for (const GradeCase& c : cases) {
        eng::VolumeStack stack;
        c.set(stack);
        EXPECT_NE(ColorLUTPass::MakeKey(stack, 32, true), reference) << c.name;
    }
    // Resolution and HDR are arguments and not stack settings, so they are varied apart: one
    // alters the texture's size, the other the choice of LogC.
    EXPECT_NE(ColorLUTPass::MakeKey(base, 16, true), reference) << "resolution";
    EXPECT_NE(ColorLUTPass::MakeKey(base, 32, false), reference) << "HDR";
}

TEST(ColorLUTCacheTest, OneTexturePerCameraRemadeForANewResolutionAndDroppedWhenIdle) {
    ColorLUTPass::Cache cache;
    // The ints merely supply distinct addresses. The cache uses a camera pointer as a key and must
    // not read through it.
    int a = 0, b = 0;
    auto* camA = reinterpret_cast<const eng::Camera*>(&a);
    auto* camB = reinterpret_cast<const eng::Camera*>(&b);
    ColorLUTPass::Cache::Entry& first = cache.For(camA, 16);
    // The cache leaves this flag for its user to set once the texture has been drawn.
    first.written = true;
    // A copy, so the comparisons below still refer to the first texture after the entry has been
    // looked up again or remade.
    const auto texture = first.texture;
    ASSERT_NE(texture, nullptr);
    // Width is the resolution squared: 16 * 16 = 256 here, and 32 * 32 = 1024 after the change
    // below.
    EXPECT_EQ(texture->width(), 256);
    EXPECT_EQ(texture->height(), 16);
    // The same camera at the same resolution keeps its written LUT.
    EXPECT_EQ(cache.For(camA, 16).texture, texture);
    EXPECT_TRUE(cache.For(camA, 16).written);
    // A second camera has its own.
    EXPECT_NE(cache.For(camB, 16).texture, texture);
    EXPECT_EQ(cache.size(), 2u);
    // A new resolution makes a new, unwritten texture.
    ColorLUTPass::Cache::Entry& resized = cache.For(camA, 32);
    EXPECT_FALSE(resized.written);
    EXPECT_EQ(resized.texture->width(), 1024);
    // A camera no longer rendered is dropped once another one needs an entry.
    for (int i = 0; i < 200; ++i) cache.For(camA, 32);
    int c = 0;
    cache.For(reinterpret_cast<const eng::Camera*>(&c), 32);
    EXPECT_EQ(cache.size(), 2u);
}

// Runs the full pipeline on a real device, because counting LUT draws needs frames that actually
// draw.
class ColorLUTFrameTest : public LUTTexelTest {
protected:
    void SetUp() override {
        // Comes first so that the display check and the base setup are done before the pipeline is
        // installed.
        LUTTexelTest::SetUp();
        camera = MakeCamera(640, 360);
        camera->gameObject()->tag = "MainCamera";
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        asset = vantrel::InstallPipeline();
        asset->renderSettings.colorPalette = std::make_shared<vantrel::ColorPalette>();
        auto* go = eng::GameObject::Create("Global Volume");
        // The assignments run right to left: the new profile goes to the member and then to the
        // volume, so both share one object.
        go->AddComponent<eng::Volume>()->sharedProfile = profile =
            std::make_shared<eng::VolumeProfile>("Grade");
        eng::FrameReport::Enable((testsupport::OwnTestFolder() / "lut-report.json").string());
    }
    void TearDown() override {
        eng::FrameReport::Disable();
        vantrel::ShutdownPipeline();
        LUTTexelTest::TearDown();
    }
    // The draws of the last frame's "Color LUT" pass.
    int LutDraws() {
        eng::RenderPipelineManager::RenderFrame();
        for (const auto& p : eng::FrameReport::last()["cameras"][0]["passes"])
            if (p["name"] == "Color LUT") return p["draws"].get<int>();
        ADD_FAILURE() << "no Color LUT pass";
        // Differs from the counts the test expects, 0 and 1, so a missing pass cannot pass for a
        // reused LUT.
        return -1;
    }
    eng::Camera* camera = nullptr;
    std::shared_ptr<vantrel::PixelArtRenderPipelineAsset> asset;
    std::shared_ptr<eng::VolumeProfile> profile;
};

// Walks one camera through a series of frames. A changed input must cost exactly one LUT draw, and
// the frames after it must reuse the stored texture with none.
TEST_F(ColorLUTFrameTest, TheLUTIsDrawnOnlyWhenTheGradeChanges) {
    auto& adjustments = profile->Add<vantrel::ColorAdjustments>();
    adjustments.contrast.Override(10.0f);
    EXPECT_EQ(LutDraws(), 1) << "first frame";
    EXPECT_EQ(LutDraws(), 0) << "steady frame";
    EXPECT_EQ(LutDraws(), 0) << "steady frame";
    adjustments.colorFilter.Override(eng::Color(0.8f, 0.8f, 0.8f, 1.0f));
    EXPECT_EQ(LutDraws(), 1) << "the filter changed";
    EXPECT_EQ(LutDraws(), 0);
    profile->Add<vantrel::Tonemapping>().mode.Override(TonemappingMode::Neutral);
    EXPECT_EQ(LutDraws(), 1) << "the tonemapping changed";
    // Flipped rather than set, so it is a change whatever the default is. With Neutral tonemapping
    // active it also switches the LUT between LogC and linear input.
    camera->allowHDR = !camera->allowHDR;
    EXPECT_EQ(LutDraws(), 1) << "HDR changed";
    EXPECT_EQ(LutDraws(), 0);
    // Whether drawn or kept, the apply pass finds the LUT and its layout.
    const eng::Vector4 p =
        eng::Shader::GetGlobalVector(eng::Shader::PropertyToID("_ColorGradingLUTParameters"));
    // Checked right after a frame that drew no LUT, which shows that the apply parameters are set
    // even when the texture is reused.
    EXPECT_EQ(p, ColorLUTPass::ApplyParameters(64));
}
