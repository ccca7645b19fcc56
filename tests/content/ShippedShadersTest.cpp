// The shaders the game and the default world look up by name are shipped, parse, and declare the properties
// the code sets on their materials.

#include "engine/gfx/Shader.h"
#include "engine/gfx/ShaderSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

struct ShippedShader {
    const char* name;
    const char* property;  // one property the code writes
};

bool Declares(const eng::Shader& shader, const std::string& property) {
    const auto& properties = shader.source().properties;
    return std::any_of(properties.begin(), properties.end(),
                       [&](const eng::ShaderPropertySource& p) { return p.name == property; });
}

TEST(ShippedShadersTest, EveryShaderLookedUpByNameIsThere) {
    const ShippedShader shaders[] = {
        {"Morvane/OilGridBlit", "_SlurpTime"},
        {"Unlit/Color", "_Color"},
        {"Vantrel/Lit", "_Tint"},
        {"Vantrel/Unlit", "_Tint"},
        {"Vantrel/Procedural Skybox", "_ColorMin"},
        {"Vantrel/Water", "_CleanColor"},
        {"Vantrel/Particle", "_Shape"},
    };
    for (const ShippedShader& s : shaders) {
        const auto shader = eng::Shader::Find(s.name);
        ASSERT_NE(shader, nullptr) << s.name;
        EXPECT_GE(shader->passCount(), 1) << s.name;
        EXPECT_TRUE(Declares(*shader, s.property)) << s.name << " lacks " << s.property;
    }
}

}  // namespace
