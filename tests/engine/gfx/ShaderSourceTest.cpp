/*
 * Checks the shader text parser from two sides: one long text is compared field by field with the
 * parsed result, and a table of broken texts is checked for the reported line and reason.
 * ParseShaderSource takes the text, a file name for its messages and an error string. Its result
 * tests false on failure, so the tests on good input stop there and print the error before they
 * read a field. A minimal shader and an asset from the content folder are parsed as well.
 */
#include "engine/gfx/ShaderSource.h"

#include "engine/platform/Paths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace eng {
namespace {

constexpr const char* kFull = R"(# a comment
shader "Test/Full Shader"

property _MainTex texture white "Main texture"
property _Amount range 0 2 0.5
property _Tint color 1 0.5 0.25 1
property _Offset vector 1, 2, 3, 4
property _Count int 3
property _SrcBlend int 5
property _DstBlend float 10
property _Cull int 0

glsl common
float Helper(float x) { return x * 2.0; }
endglsl

pass First
    tag LightMode VantrelLit
    tag Queue "Transparent Late"
    blend [_SrcBlend] [_DstBlend]
    blendop revsub
    cull [_Cull]
    zwrite off
    ztest gequal
    colormask rgb
    multi_compile _ _SOFT _HARD
    shader_feature _DEBUG
    glsl vertex
void main() { gl_Position = vec4(0.0); }
    endglsl
    glsl fragment
out vec4 c;
void main() { c = vec4(Helper(1.0)); }
    endglsl
end

pass
    blend one one, zero one_minus_src_alpha
    glsl compute
layout(local_size_x = 1) in;
void main() {}
    endglsl
end
)";

TEST(ShaderSourceTest, ParsesEveryPartOfTheFormat) {
    std::string error;
    auto source = ParseShaderSource(kFull, "full.shader", &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->name, "Test/Full Shader");
    ASSERT_EQ(source->properties.size(), 8u);
    const ShaderPropertySource* main = source->FindProperty("_MainTex");
    // A null pointer has to end the test here, because the next lines dereference it.
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->type, ShaderPropertyType::Texture);
    EXPECT_EQ(main->defaultTexture, "white");
    EXPECT_EQ(main->displayName, "Main texture");
    const ShaderPropertySource* amount = source->FindProperty("_Amount");
    EXPECT_EQ(amount->type, ShaderPropertyType::Range);
    EXPECT_FLOAT_EQ(amount->rangeMin, 0.0f);
    EXPECT_FLOAT_EQ(amount->rangeMax, 2.0f);
    EXPECT_FLOAT_EQ(amount->defaultValue.x, 0.5f);
    // The _Amount line has no quoted text at its end, so the property's own name serves as display
    // name.
    EXPECT_EQ(amount->displayName, "_Amount");
    const ShaderPropertySource* offset = source->FindProperty("_Offset");
    // The commas in "1, 2, 3, 4" separate values just as spaces do, so the fourth number lands in
    // w.
    EXPECT_FLOAT_EQ(offset->defaultValue.w, 4.0f);
    EXPECT_FLOAT_EQ(source->FindProperty("_Count")->defaultValue.x, 3.0f);
    ASSERT_TRUE(source->common);
    EXPECT_NE(source->common->code.find("Helper"), std::string::npos);
    EXPECT_EQ(source->common->firstLine, 14);

    ASSERT_EQ(source->passes.size(), 2u);
    const ShaderPassSource& first = source->passes[0];
    EXPECT_EQ(first.name, "First");
    EXPECT_EQ(first.Tag("LightMode"), "VantrelLit");
    EXPECT_EQ(first.Tag("Queue"), "Transparent Late");
    // An absent tag reads as an empty string, not as an error.
    EXPECT_EQ(first.Tag("Missing"), "");
    EXPECT_TRUE(first.state.blend);
    EXPECT_EQ(first.state.srcColor.property, "_SrcBlend");
    EXPECT_EQ(first.state.srcColor.literal, 5);  // the property's default
    // This pass gives two blend factors, not four, so the alpha pair takes over the colour pair
    // and dstAlpha refers to _DstBlend too.
    EXPECT_EQ(first.state.dstAlpha.property, "_DstBlend");
    EXPECT_EQ(first.state.blendOp.literal, static_cast<int>(BlendOp::ReverseSubtract));
    EXPECT_EQ(first.state.cull.property, "_Cull");
    EXPECT_EQ(first.state.zWrite.literal, 0);
    EXPECT_EQ(first.state.zTest.literal, static_cast<int>(CompareFunction::GreaterEqual));
    // Three channels set three bits, 1 + 2 + 4 = 7; alpha stays out of the mask.
    EXPECT_EQ(first.state.colorMask, 7);
    ASSERT_EQ(first.keywordSets.size(), 2u);
    // The lone underscore means "no keyword" and is kept as an empty string in its listed place,
    // so this set has three choices.
    EXPECT_EQ(first.keywordSets[0].keywords, (std::vector<std::string>{"", "_SOFT", "_HARD"}));
    EXPECT_FALSE(first.keywordSets[0].shaderFeature);
    // A lone keyword is a switch.
    EXPECT_EQ(first.keywordSets[1].keywords, (std::vector<std::string>{"", "_DEBUG"}));
    EXPECT_TRUE(first.keywordSets[1].shaderFeature);
    ASSERT_TRUE(first.vertex && first.fragment);
    EXPECT_FALSE(first.compute);
    EXPECT_EQ(first.vertex->firstLine, 29);

    const ShaderPassSource& second = source->passes[1];
    // A pass may go without a name, which then is empty.
    EXPECT_EQ(second.name, "");
    // Four factors are read in the order source colour, destination colour, source alpha,
    // destination alpha; the comma in the text is only a separator.
    EXPECT_EQ(second.state.srcColor.literal, static_cast<int>(BlendFactor::One));
    EXPECT_EQ(second.state.dstColor.literal, static_cast<int>(BlendFactor::One));
    EXPECT_EQ(second.state.srcAlpha.literal, static_cast<int>(BlendFactor::Zero));
    EXPECT_EQ(second.state.dstAlpha.literal, static_cast<int>(BlendFactor::OneMinusSrcAlpha));
    // A compute stage is enough for a pass on its own, without the vertex and fragment pair.
    EXPECT_TRUE(second.compute);
    // Defaults of a pass that says nothing.
    EXPECT_EQ(second.state.cull.literal, static_cast<int>(CullMode::Back));
    EXPECT_EQ(second.state.zWrite.literal, 1);
    EXPECT_EQ(second.state.zTest.literal, static_cast<int>(CompareFunction::LessEqual));
}

// One broken text with the error it must give. The line is 1-based and is the one the parser
// blames, which need not be the last line of the text.
struct BadCase {
    const char* text;
    const char* message;  // expected part of the error, after "bad.shader:<line>: "
    int line;
};

class ShaderSourceErrorTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(ShaderSourceErrorTest, ReportsFileLineAndReason) {
    const BadCase& c = GetParam();
    std::string error;
    EXPECT_FALSE(ParseShaderSource(c.text, "bad.shader", &error));
    EXPECT_NE(error.find("bad.shader:" + std::to_string(c.line) + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// A small valid pass to append to a shader line. Both stages have to be there, but their bodies
// may be empty.
constexpr const char* kPass = "pass\nglsl vertex\nendglsl\nglsl fragment\nendglsl\nend\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderSourceErrorTest,
    ::testing::Values(
        BadCase{"property _A float 1\n", "missing 'shader <name>'", 1}, BadCase{"shader A\n", "no pass", 1},
        BadCase{"shader A\nshader B\n", "a second 'shader' line", 2},
        BadCase{"shader A\nfrobnicate\n", "unknown directive 'frobnicate'", 2},
        BadCase{"shader A\nproperty _A float x\n", "float needs one number", 2},
        BadCase{"shader A\nproperty _A wobble 1\n", "unknown type 'wobble'", 2},
        BadCase{"shader A\nproperty 9A float 1\n", "not a property name", 2},
        BadCase{"shader A\nproperty _A float 1\nproperty _A float 2\n", "declared twice", 3},
        BadCase{"shader A\nproperty _A texture purple\n", "unknown texture default", 2},
        BadCase{"shader A\nproperty _A range 2 1 1\n", "range min above max", 2},
        BadCase{"shader A\nproperty _A color 1 1 1\n", "needs four numbers", 2},
        BadCase{"shader A\npass\nglsl vertex\n", "without 'endglsl'", 3},
        BadCase{"shader A\npass\nglsl vertex\nendglsl\n", "has no 'end'", 2},
        BadCase{"shader A\npass\nglsl vertex\nendglsl\nend\n", "needs a vertex and a fragment", 5},
        BadCase{"shader A\npass\nglsl vertex\n#version 330\nendglsl\n", "must not declare #version", 4},
        BadCase{"shader A\npass\nblend one sideways\n", "unknown blend factor 'sideways'", 3},
        BadCase{"shader A\npass\nblend [_Missing] one\n", "undeclared property '_Missing'", 3},
        BadCase{"shader A\nproperty _T texture white\npass\ncull [_T]\n", "must be a float, range or int", 4},
        BadCase{"shader A\npass\nztest sometimes\n", "unknown depth comparison", 3},
        BadCase{"shader A\npass\ncolormask rgbr\n", "bad colour mask", 3},
        BadCase{"shader A\npass\nmulti_compile _A 1B\n", "not a keyword name", 3},
        BadCase{"shader A\npass\nmulti_compile _A _A\n", "listed twice", 3},
        BadCase{"shader A\npass\nglsl geometry\n", "unknown stage 'geometry'", 3},
        BadCase{"shader A\npass\nglsl vertex\nendglsl\nglsl vertex\n", "a second vertex stage", 5},
        BadCase{"shader A\nglsl vertex\n", "only 'glsl common'", 2},
        BadCase{"shader A\ntag \"open\n", "unterminated quoted text", 2},
        BadCase{"shader A\n, ,\n", "a line of nothing but separators", 2},
        BadCase{"shader A\npass\n,\n", "a line of nothing but separators", 3}));

TEST(ShaderSourceTest, AcceptsAMinimalShader) {
    std::string error;
    auto source = ParseShaderSource(std::string("shader Minimal\n") + kPass, "min.shader", &error);
    ASSERT_TRUE(source) << error;
    EXPECT_TRUE(source->passes[0].keywordSets.empty());
    EXPECT_FALSE(source->passes[0].state.blend);
}

TEST(ShaderSourceTest, TheOilGridBlitAssetParses) {
    std::ifstream in(Paths::ContentPath() / "shaders" / "OilGridBlit.shader");
    // Stops when the file can't be opened; otherwise an empty text would be parsed and the failure
    // would look like a syntax error.
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto source = ParseShaderSource(text.str(), "OilGridBlit.shader", &error);
    ASSERT_TRUE(source) << error;
    EXPECT_EQ(source->name, "Morvane/OilGridBlit");
    EXPECT_NE(source->FindProperty("_DataTex"), nullptr);
    EXPECT_NE(source->FindProperty("_SlurpTime"), nullptr);
    ASSERT_EQ(source->passes.size(), 1u);
    EXPECT_EQ(source->passes[0].state.cull.literal, static_cast<int>(CullMode::Off));
}

}  // namespace
}  // namespace eng
