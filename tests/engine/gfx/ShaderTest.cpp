/*
 * Exercises the static side of Shader (property ids, global values, global keywords, lookup by
 * name) and the choice of variants by a single shader. Ids come from PropertyToID and are then the
 * keys for the global setters and getters. The globals are shared by the whole process, so the
 * fixture resets them around each test. Shaders are built from inline text or found in the content
 * folder, and no graphics device is needed.
 */
#include "engine/gfx/Shader.h"

#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// Resets on both sides of a test: before it, so that values left by other code can't change the
// count of global ids, and after it, so that nothing set here leaks out.
class ShaderTest : public ::testing::Test {
protected:
    void SetUp() override { Shader::ResetGlobals(); }
    void TearDown() override { Shader::ResetGlobals(); }
};

TEST_F(ShaderTest, PropertyIdsAreStablePerName) {
    const int a = Shader::PropertyToID("_ShaderTestA");
    const int b = Shader::PropertyToID("_ShaderTestB");
    EXPECT_NE(a, b);
    EXPECT_EQ(Shader::PropertyToID("_ShaderTestA"), a);
    EXPECT_EQ(Shader::PropertyName(a), "_ShaderTestA");
    // An id that was never handed out gives an empty name.
    EXPECT_EQ(Shader::PropertyName(-5), "");
}

TEST_F(ShaderTest, GlobalStoreKeepsEveryKindAndConverts) {
    const int f = Shader::PropertyToID("_GlobalFloat");
    const int i = Shader::PropertyToID("_GlobalInt");
    const int v = Shader::PropertyToID("_GlobalVector");
    const int c = Shader::PropertyToID("_GlobalColor");
    const int t = Shader::PropertyToID("_GlobalTexture");
    const int arr = Shader::PropertyToID("_GlobalArray");
    const int m = Shader::PropertyToID("_GlobalMatrix");
    // Gets an id but never a value, to tell a known name from a stored global.
    const int unset = Shader::PropertyToID("_GlobalUnset");

    Shader::SetGlobalFloat(f, 2.75f);
    Shader::SetGlobalInt(i, 7);
    Shader::SetGlobalVector(v, {1, 2, 3, 4});
    Shader::SetGlobalColor(c, {0.5f, 0.25f, 1.0f, 1.0f});
    auto texture = std::make_shared<Texture2D>(2, 2);
    Shader::SetGlobalTexture(t, texture);
    const std::vector<Vector4> values = {{1, 0, 0, 0}, {0, 1, 0, 0}};
    Shader::SetGlobalVectorArray(arr, values);
    Matrix4x4 matrix = Matrix4x4::identity();
    // Makes the matrix differ from identity, which is also what reading an unset matrix returns.
    matrix[12] = 5.0f;
    Shader::SetGlobalMatrix(m, matrix);

    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(f), 2.75f);
    EXPECT_EQ(Shader::GetGlobalInt(f), 2);  // truncated
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(i), 7.0f);
    EXPECT_EQ(Shader::GetGlobalInt(i), 7);
    EXPECT_FLOAT_EQ(Shader::GetGlobalVector(v).w, 4.0f);
    // A float read as a vector arrives in x.
    EXPECT_FLOAT_EQ(Shader::GetGlobalVector(f).x, 2.75f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalColor(c).g, 0.25f);  // stored as given
    EXPECT_EQ(Shader::GetGlobalTexture(t), texture);
    EXPECT_EQ(Shader::GetGlobalVectorArray(arr).size(), 2u);
    EXPECT_FLOAT_EQ(Shader::GetGlobalMatrix(m)[12], 5.0f);
    EXPECT_FALSE(Shader::HasGlobal(unset));
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(unset), 0.0f);
    EXPECT_TRUE(Shader::GetGlobalMatrix(unset).isIdentity());
    EXPECT_EQ(Shader::GetGlobalTexture(unset), nullptr);
    EXPECT_TRUE(Shader::GetGlobalVectorArray(unset).empty());

    // A stored array is a copy.
    std::vector<Vector4> changed = values;
    changed[0].x = 9.0f;
    EXPECT_FLOAT_EQ(Shader::GetGlobalVectorArray(arr)[0].x, 1.0f);

    const std::vector<int> ids = Shader::GlobalIds();
    // Seven values were set. The eighth id, _GlobalUnset, is not listed, and reading it above did
    // not create an entry.
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

// Each keyword set contributes one choice: its first entry that is enabled locally or globally, or
// else a default. With "_" in the set, or a lone shader_feature keyword, the default is nothing;
// the third set has no empty entry, so it falls back to _ALWAYS_A. Keywords outside the sets, such
// as _UNRELATED, are dropped. The expected lists are in alphabetical order, not in the order of
// declaration.
TEST_F(ShaderTest, GlobalKeywordsAndVariantSelection) {
    std::string error;
    auto shader = Shader::FromSource(R"(shader Test/Variants
pass
    multi_compile _ _LOW _HIGH
    shader_feature _FOG
    multi_compile _ALWAYS_A _ALWAYS_B
    glsl vertex
    endglsl
    glsl fragment
    endglsl
end
)",
                                     "variants", &error);
    ASSERT_TRUE(shader) << error;
    struct Case {
        std::vector<std::string> local;
        std::vector<std::string> global;
        KeywordList expected;
    };
    const Case cases[] = {
        {{}, {}, {"_ALWAYS_A"}},
        {{"_HIGH"}, {}, {"_ALWAYS_A", "_HIGH"}},
        {{"_HIGH", "_LOW"}, {}, {"_ALWAYS_A", "_LOW"}},  // first entry of the set wins
        {{}, {"_FOG", "_ALWAYS_B"}, {"_ALWAYS_B", "_FOG"}},
        {{"_UNRELATED"}, {"_LOW"}, {"_ALWAYS_A", "_LOW"}},
    };
    for (const Case& c : cases) {
        for (const std::string& k : c.global) Shader::EnableKeyword(k);
        EXPECT_EQ(shader->SelectVariant(0, c.local), c.expected);
        // Global keywords outlive the loop body. If _FOG and _ALWAYS_B stayed on after the fourth
        // case, the fifth would select them as well.
        for (const std::string& k : c.global) Shader::DisableKeyword(k);
    }
    Shader::EnableKeyword("_FOG");
    EXPECT_TRUE(Shader::IsKeywordEnabled("_FOG"));
    EXPECT_EQ(Shader::EnabledGlobalKeywords(), std::vector<std::string>{"_FOG"});
    Shader::DisableKeyword("_FOG");
    // Disabling a keyword that was never enabled has no effect.
    Shader::DisableKeyword("_NEVER_ENABLED");
    EXPECT_FALSE(Shader::IsKeywordEnabled("_FOG"));
    EXPECT_TRUE(shader->SelectVariant(3, {}).empty());  // no such pass
}

TEST_F(ShaderTest, FindReadsTheContentFolderAndRegisteredShaders) {
    auto blit = Shader::Find("Morvane/OilGridBlit");
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->name(), "Morvane/OilGridBlit");
    EXPECT_EQ(blit->LightMode(0), "SRPDefaultUnlit");      // no tag
    EXPECT_EQ(Shader::Find("Morvane/OilGridBlit"), blit);  // cached
    EXPECT_NE(Shader::Find("Vantrel/WorldGridEditor"), nullptr);
    EXPECT_EQ(Shader::Find("No/Such Shader"), nullptr);

    std::string error;
    auto own = Shader::FromSource(
        "shader Test/Registered\npass\ntag LightMode VantrelLit\nglsl vertex\nendglsl\n"
        "glsl fragment\nendglsl\nend\n",
        "registered", &error);
    ASSERT_TRUE(own) << error;
    Shader::Register(own);
    EXPECT_EQ(Shader::Find("Test/Registered"), own);
    EXPECT_EQ(own->LightMode(0), "VantrelLit");
    // An empty name finds the unnamed pass; a name that no pass has gives -1.
    EXPECT_EQ(own->FindPass(""), 0);
    EXPECT_EQ(own->FindPass("Other"), -1);
    // Clearing drops the registered shader for good, since no file can bring it back, while the
    // content shader is found again by its name.
    Shader::ClearCache();
    EXPECT_EQ(Shader::Find("Test/Registered"), nullptr);
    EXPECT_NE(Shader::Find("Morvane/OilGridBlit"), nullptr);
}

TEST_F(ShaderTest, WarmUpWithoutADeviceFails) {
    auto blit = Shader::Find("Morvane/OilGridBlit");
    ASSERT_NE(blit, nullptr);
    std::string error;
    EXPECT_FALSE(blit->WarmUp(0, {}, &error));
    EXPECT_EQ(error, "no graphics device");
    // There is no device here either, yet the message names the missing pass, so a bad index is
    // reported as such.
    EXPECT_FALSE(blit->WarmUp(4, {}, &error));
    EXPECT_NE(error.find("no pass 4"), std::string::npos);
}

}  // namespace
}  // namespace eng
