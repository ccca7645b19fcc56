/*
 * Checks how a material resolves property values, copies itself and keeps its keywords. A shader
 * built from inline source declares five properties with defaults; a test reads them through a
 * Material by the ids that Shader::PropertyToID gives, overrides some of them and reads again. The
 * copy and keyword tests then change one material and look at what the other, or the keyword list,
 * holds.
 */
#include "engine/gfx/Material.h"

#include "engine/gfx/Texture.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

std::shared_ptr<Shader> DefaultsShader() {
    std::string error;
    auto shader = Shader::FromSource(R"(shader Test/MaterialDefaults
property _Speed float 1.5
property _Steps int 4
property _Tint color 1 0 0 1
property _Offset vector 1 2 3 4
property _Tex texture white
pass
glsl vertex
endglsl
glsl fragment
endglsl
end
)",
                                     "defaults", &error);
    // A parse failure is reported here with its message, but the test goes on and the caller gets
    // the null shader.
    EXPECT_TRUE(shader) << error;
    return shader;
}

TEST(MaterialTest, ValuesFallBackToTheShaderDefaults) {
    Material material(DefaultsShader());
    EXPECT_EQ(material.name, "Test/MaterialDefaults");
    EXPECT_FLOAT_EQ(material.GetFloat(Shader::PropertyToID("_Speed")), 1.5f);
    EXPECT_EQ(material.GetInt(Shader::PropertyToID("_Steps")), 4);
    EXPECT_FLOAT_EQ(material.GetColor(Shader::PropertyToID("_Tint")).r, 1.0f);
    EXPECT_FLOAT_EQ(material.GetVector(Shader::PropertyToID("_Offset")).z, 3.0f);
    // The shader's default named white does not come back as a texture object. An unset texture
    // reads as null, so only HasProperty tells it from an undeclared one.
    EXPECT_EQ(material.GetTexture(Shader::PropertyToID("_Tex")), nullptr);
    EXPECT_TRUE(material.HasProperty(Shader::PropertyToID("_Tex")));
    EXPECT_FALSE(material.HasProperty(Shader::PropertyToID("_NotThere")));
    EXPECT_FLOAT_EQ(material.GetFloat(Shader::PropertyToID("_NotThere")), 0.0f);

    material.SetFloat("_Speed", 3.0f);
    material.SetInt(Shader::PropertyToID("_Steps"), 9);
    auto texture = std::make_shared<Texture2D>(1, 1);
    material.SetTexture("_Tex", texture);
    EXPECT_FLOAT_EQ(material.GetFloat(Shader::PropertyToID("_Speed")), 3.0f);
    EXPECT_EQ(material.GetInt(Shader::PropertyToID("_Steps")), 9);
    EXPECT_EQ(material.GetTexture(Shader::PropertyToID("_Tex")), texture);
}

TEST(MaterialTest, CopiesAreIndependentButShareTextures) {
    Material original(DefaultsShader());
    auto texture = std::make_shared<Texture2D>(1, 1);
    original.SetTexture("_Tex", texture);
    original.SetFloat("_Speed", 2.0f);
    // The copy below starts with this keyword on, so switching it off there shows that the two
    // keyword lists are separate.
    original.EnableKeyword("_A");
    Material copy(original);
    copy.SetFloat("_Speed", 5.0f);
    copy.DisableKeyword("_A");
    copy.EnableKeyword("_B");
    EXPECT_FLOAT_EQ(original.GetFloat(Shader::PropertyToID("_Speed")), 2.0f);
    EXPECT_TRUE(original.IsKeywordEnabled("_A"));
    EXPECT_FALSE(original.IsKeywordEnabled("_B"));
    EXPECT_EQ(copy.GetTexture(Shader::PropertyToID("_Tex")), texture);
    EXPECT_NE(copy.GetInstanceID(), original.GetInstanceID());
}

TEST(MaterialTest, KeywordsStaySortedAndUnique) {
    Material material(nullptr);
    material.EnableKeyword("_Z");
    material.EnableKeyword("_A");
    material.EnableKeyword("_Z");
    material.EnableKeyword("");
    EXPECT_EQ(material.shaderKeywords(), (std::vector<std::string>{"_A", "_Z"}));
    material.DisableKeyword("_A");
    material.DisableKeyword("_Missing");
    EXPECT_EQ(material.shaderKeywords(), std::vector<std::string>{"_Z"});
    // A material without a shader still keeps keywords and simply reports no passes.
    EXPECT_EQ(material.passCount(), 0);
}

}  // namespace
}  // namespace eng
