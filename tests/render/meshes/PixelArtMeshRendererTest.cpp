// Material blocks: lit and realistic-lit values reach each renderer's block with no material copy, several
// renderers keep their own values, disabling one leaves the others, and the inspector queries.

#include "render/meshes/PixelArtMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"

#include <gtest/gtest.h>

namespace {

using vantrel::PixelArtMeshRenderer;
using Lit = PixelArtMeshRenderer::InstancedMaterialPropertiesLit;
using Realistic = PixelArtMeshRenderer::InstancedMaterialPropertiesRealisticLit;

// Runs each test on fresh objects and two shared materials. Make builds an inactive object, the
// test fills in the component's public values, and SetActive(true) then hands them to the
// renderer, where BlockOf and ColorIn read them back. Values set after activation would not be
// covered by these checks.
class MaterialBlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        // The block is static and shared by the components, so values from an earlier test would
        // otherwise still be in it when this one starts.
        PixelArtMeshRenderer::block().Clear();
        lit = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
        realistic = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Realistic Lit"));
        // A fatal failure in SetUp skips the test body, so no test goes on with a material that
        // has no shader.
        ASSERT_TRUE(lit->shader() && realistic->shader());
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    // An object with a renderer on `material` and a (not yet enabled) block component.
    PixelArtMeshRenderer* Make(const std::string& name, std::shared_ptr<eng::Material> material) {
        auto* go = eng::GameObject::Create(name);
        // Deactivated before the components are added, so enabling waits until the test has set
        // its values.
        go->SetActive(false);
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::move(material));
        return go->AddComponent<PixelArtMeshRenderer>();
    }
    static eng::Color ColorIn(const eng::PropertySheet& block, int id) {
        eng::Vector4 v;
        const auto* value = block.Find(id);
        // An absent or non-vector value comes back as -1 in all four channels, which no test
        // expects, so the comparison fails instead of reading through null.
        if (!value || !eng::PropertySheet::ToVector(*value, v)) return {-1, -1, -1, -1};
        return {v.x, v.y, v.z, v.w};
    }
    static const eng::PropertySheet& BlockOf(PixelArtMeshRenderer* c) {
        return c->gameObject()->GetComponent<eng::MeshRenderer>()->propertyBlock();
    }

    std::shared_ptr<eng::Material> lit, realistic;
};

TEST_F(MaterialBlockTest, TwoLitRenderersKeepTheirOwnTintsOnOneMaterial) {
    auto* red = Make("Red buoy", lit);
    auto* blue = Make("Blue buoy", lit);
    red->lit.tint = {1, 0, 0, 1};
    red->lit.rampIndex = 2;
    blue->lit.tint = {0, 0, 1, 1};
    blue->lit.alphaCutoff = 0.25f;
    red->gameObject()->SetActive(true);
    blue->gameObject()->SetActive(true);
    // Both tints are read only after the second activation. If a renderer merely pointed at the
    // shared block, the red buoy would show blue here.
    EXPECT_TRUE(ColorIn(BlockOf(red), Lit::tintId()) == eng::Color(1, 0, 0, 1));
    EXPECT_TRUE(ColorIn(BlockOf(blue), Lit::tintId()) == eng::Color(0, 0, 1, 1));
    float ramp = 0, cutoff = 0;
    ASSERT_TRUE(eng::PropertySheet::ToFloat(*BlockOf(red).Find(Lit::dyeIndexId()), ramp));
    ASSERT_TRUE(eng::PropertySheet::ToFloat(*BlockOf(blue).Find(Lit::cutoffId()), cutoff));
    EXPECT_FLOAT_EQ(ramp, 2.0f);
    EXPECT_FLOAT_EQ(cutoff, 0.25f);
    // The ramp index is handed over as a float.
    EXPECT_TRUE(std::holds_alternative<float>(*BlockOf(red).Find(Lit::dyeIndexId())));
    // No copy: both renderers still draw the one material, which kept its own values.
    EXPECT_EQ(red->gameObject()->GetComponent<eng::MeshRenderer>()->sharedMaterial(), lit);
    EXPECT_EQ(blue->gameObject()->GetComponent<eng::MeshRenderer>()->sharedMaterial(), lit);
    // The tint went to the renderers' blocks only; writing it to the material would have tinted
    // both buoys alike.
    EXPECT_FALSE(lit->properties().Has(Lit::tintId()));

    // Disabling one leaves the other's values in place.
    blue->SetEnabled(false);
    // Disabling takes the whole block off the renderer rather than resetting single values in it.
    EXPECT_FALSE(blue->gameObject()->GetComponent<eng::MeshRenderer>()->HasPropertyBlock());
    EXPECT_TRUE(ColorIn(BlockOf(red), Lit::tintId()) == eng::Color(1, 0, 0, 1));
}

TEST_F(MaterialBlockTest, RealisticLitValuesAndOtherShaders) {
    auto* metal = Make("Tank", realistic);
    metal->realisticLit.baseColor = {0.2f, 0.3f, 0.4f, 1};
    metal->realisticLit.metallic = 0.9f;
    metal->realisticLit.smoothness = 0.7f;
    metal->realisticLit.emissionColor = {0.1f, 0, 0, 1};
    metal->gameObject()->SetActive(true);
    const eng::PropertySheet& block = BlockOf(metal);
    EXPECT_TRUE(ColorIn(block, Realistic::baseColorId()) == eng::Color(0.2f, 0.3f, 0.4f, 1));
    EXPECT_TRUE(ColorIn(block, Realistic::emissionColorId()) == eng::Color(0.1f, 0, 0, 1));
    float metallic = 0, smooth = 0;
    ASSERT_TRUE(eng::PropertySheet::ToFloat(*block.Find(Realistic::metallicId()), metallic));
    ASSERT_TRUE(eng::PropertySheet::ToFloat(*block.Find(Realistic::smoothnessId()), smooth));
    EXPECT_FLOAT_EQ(metallic, 0.9f);
    EXPECT_FLOAT_EQ(smooth, 0.7f);
    // Holds only because SetUp cleared the shared block: a tint left there by a lit component
    // would be carried along to this renderer.
    EXPECT_FALSE(block.Has(Lit::tintId()));
    EXPECT_TRUE(metal->MeshRendererUsesRealisticLitShader());
    EXPECT_FALSE(metal->MeshRendererUsesLitShader());

    // A renderer on neither shader gets the shared block as the last component left it.
    auto* other = Make("Sign", std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Unlit")));
    // Unlit has no values of its own to write, so the Tank's base colour is still in the shared
    // block. The order matters: the Tank has to be enabled before the Sign.
    other->gameObject()->SetActive(true);
    EXPECT_TRUE(ColorIn(BlockOf(other), Realistic::baseColorId()) == eng::Color(0.2f, 0.3f, 0.4f, 1));
}

TEST_F(MaterialBlockTest, InspectorQueries) {
    auto* c = Make("Thing", lit);
    c->gameObject()->SetActive(true);
    EXPECT_TRUE(c->MeshRendererUsesLitShader());
    EXPECT_TRUE(c->BillboardKeywordDisabled());
    // The keyword is switched on after the component was enabled, so the query has to read the
    // material's present state and not a value stored on enable.
    lit->EnableKeyword(Lit::billboardVerticalKeyword);
    EXPECT_FALSE(c->BillboardKeywordDisabled());
    // With an empty material list the queries must not reach for a first entry: the keyword counts
    // as disabled and the shader as not lit.
    c->gameObject()->GetComponent<eng::MeshRenderer>()->sharedMaterials.clear();
    EXPECT_TRUE(c->BillboardKeywordDisabled());
    EXPECT_FALSE(c->MeshRendererUsesLitShader());
}

}  // namespace
