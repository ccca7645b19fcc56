// The shell renderer: renderables per shell and submesh (shell copies numbered, other materials shared),
// shadow modes, skipped entries and submeshes, the draws it queues, and that the renderable list owns and
// frees its material copies.

#include "render/meshes/ShellMeshRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"

#include <gtest/gtest.h>

namespace {

using eng::ShadowCastingMode;
using vantrel::ShellMeshRenderer;

// A unit square cut into two triangles, each its own submesh, so that material j of the renderer's
// list goes with submesh j.
std::shared_ptr<eng::Mesh> TwoSubmeshes() {
    auto mesh = std::make_shared<eng::Mesh>("Mossy rock");
    const eng::Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}};
    mesh->SetVertices(v);
    const int a[] = {0, 1, 2};
    const int b[] = {0, 2, 3};
    mesh->SetTriangles(a, 0);
    mesh->SetTriangles(b, 1);
    return mesh;
}

// The renderer tells materials apart by shader: one with the shell shader is copied and numbered
// per shell, while another, as from Plain, is shared as it is.
std::shared_ptr<eng::Material> Shell() {
    return std::make_shared<eng::Material>(eng::Shader::Find(ShellMeshRenderer::ShellShaderName));
}
std::shared_ptr<eng::Material> Plain() {
    return std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
}

// Each test sets materials and options on one ShellMeshRenderer, calls RebuildRenderables and
// inspects the list. Drawing is a separate step that turns the finished list into queued draws, so
// option changes show only after a rebuild.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        // The draw queue is static, so draws left by another test would be counted in this one.
        eng::TransientDraws::Clear();
        go = eng::GameObject::Create("Islet");
        go->AddComponent<eng::MeshFilter>()->sharedMesh = TwoSubmeshes();
        shells = go->AddComponent<ShellMeshRenderer>();
    }
    void TearDown() override {
        eng::TransientDraws::Clear();
        eng::PlayerLoop::ResetForTests();
    }
    static float FloatOf(const eng::Material& m, int id) { return m.GetFloat(id); }

    eng::GameObject* go = nullptr;
    ShellMeshRenderer* shells = nullptr;
};

TEST_F(ShellTest, SixteenShellsOfTwoShellMaterials) {
    const auto a = Shell(), b = Shell();
    shells->materials = std::vector{a, b};
    shells->RebuildRenderables();
    const auto& list = shells->renderables();
    // The default of 16 shells times two submeshes.
    ASSERT_EQ(list.size(), 32u);
    for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 2; ++j) {
            // All submeshes of a shell come before the next shell: shell 3, submesh 1 is entry 3 *
            // 2 + 1 = 7.
            const auto& r = list[static_cast<std::size_t>(i * 2 + j)];  // shell-major
            EXPECT_EQ(r.subMeshIndex, j);
            EXPECT_NE(r.material, j == 0 ? a : b);  // a copy
            EXPECT_FLOAT_EQ(FloatOf(*r.material, ShellMeshRenderer::ShellIndexId()), static_cast<float>(i));
            EXPECT_FLOAT_EQ(FloatOf(*r.material, ShellMeshRenderer::ShellCountId()), 16.0f);
            // Only the innermost shell casts a shadow; the copies for the outer ones have it
            // turned off.
            EXPECT_EQ(r.shadowCastingMode, i == 0 ? ShadowCastingMode::On : ShadowCastingMode::Off);
        }
    }
    // The source materials are untouched.
    EXPECT_FALSE(a->properties().Has(ShellMeshRenderer::ShellIndexId()));
}

TEST_F(ShellTest, ShadowModesBaseMaterialsAndPlainMaterials) {
    struct Case {
        ShadowCastingMode cast;
        bool otherBase;
        int count;  // renderables
    };
    const auto plain = Plain();
    const auto base = Plain();
    // With 8 shells and two materials a full list has 16 entries. ShadowsOnly stops after shell 0
    // and leaves 2, and a single base material replaces both entries of shell 0, leaving 1 + 14 =
    // 15.
    const Case cases[] = {
        {ShadowCastingMode::ShadowsOnly, false, 2},  // shell 0 only
        {ShadowCastingMode::TwoSided, false, 8 * 2},
        {ShadowCastingMode::On, true, 1 + 7 * 2},  // shell 0 from the one base material
    };
    for (const Case& c : cases) {
        shells->shellCount = 8;
        shells->castShadows = c.cast;
        shells->useOtherMaterialsForBase = c.otherBase;
        shells->baseMaterials = {base};
        shells->materials = std::vector{Shell(), plain};
        shells->RebuildRenderables();
        const auto& list = shells->renderables();
        ASSERT_EQ(static_cast<int>(list.size()), c.count);
        for (std::size_t k = 0; k < list.size(); ++k) {
            const auto& r = list[k];
            // Pointer equality singles out the shared materials; whatever is left must be a
            // numbered copy of the shell material.
            if (r.material == plain || r.material == base) {
                EXPECT_EQ(r.shadowCastingMode, c.cast);  // drawn as it is, every shell, with the mode
            } else {
                // Without a separate base, entries 0 and 1 are shell 0, so a copy there takes the
                // chosen mode. With one, entry 0 is the base and entry 1 already belongs to shell
                // 1, so every copy has shadows off.
                EXPECT_EQ(r.shadowCastingMode, k < 2 && !c.otherBase ? c.cast : ShadowCastingMode::Off);
            }
        }
        if (c.otherBase) {
            EXPECT_EQ(list[0].material, base);
        }
    }
}

TEST_F(ShellTest, NothingWithoutShellsOrList) {
    // The list is optional, so having no list at all is a state of its own next to a shell count
    // of zero, and both must give an empty result.
    shells->materials = std::nullopt;
    shells->RebuildRenderables();
    EXPECT_TRUE(shells->renderables().empty());
    shells->materials = std::vector{Shell()};
    shells->shellCount = 0;
    shells->RebuildRenderables();
    EXPECT_TRUE(shells->renderables().empty());
    shells->Render();
    EXPECT_TRUE(eng::TransientDraws::current().empty());
}

TEST_F(ShellTest, RenderQueuesEachDrawableSubmeshEveryFrame) {
    // Entry 1 empty, entry 2 beyond the mesh's two submeshes: only submesh 0 is drawn per shell.
    shells->shellCount = 4;
    shells->materials = std::vector<std::shared_ptr<eng::Material>>{Shell(), nullptr, Shell()};
    shells->RebuildRenderables();
    // The null entry gets no renderable, but entry 2 does, as the list is built without regard to
    // the mesh's submesh count: 4 shells * 2 entries = 8. The draw step then drops the 4 whose
    // submesh does not exist.
    ASSERT_EQ(shells->renderables().size(), 8u);
    eng::PlayerLoop::RunFrame();
    const auto& draws = eng::TransientDraws::current();
    ASSERT_EQ(draws.size(), 4u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        EXPECT_EQ(draws[i].submesh, 0);
        EXPECT_FALSE(draws[i].receiveShadows);
        // Submesh 0 sits at the even entries of the list, so draw 3 must use the material of entry
        // 6.
        EXPECT_EQ(draws[i].material, shells->renderables()[i * 2].material);
    }
}

TEST_F(ShellTest, RebuildAndDisableFreeTheCopies) {
    shells->materials = std::vector{Shell()};
    shells->RebuildRenderables();
    // Weak pointers watch the copies without keeping them alive, so expiry proves that the
    // renderable list was their only owner.
    std::vector<std::weak_ptr<eng::Material>> copies;
    for (const auto& r : shells->renderables()) copies.push_back(r.material);
    for (int i = 0; i < 100; ++i) shells->RebuildRenderables();
    for (const auto& w : copies) EXPECT_TRUE(w.expired());
    // The first batch is gone by now, so the copies of the latest rebuild are tracked for the
    // disable check.
    copies.clear();
    for (const auto& r : shells->renderables()) copies.push_back(r.material);
    shells->SetEnabled(false);
    EXPECT_TRUE(shells->renderables().empty());
    for (const auto& w : copies) EXPECT_TRUE(w.expired());
    shells->SetEnabled(true);
    // Enabling builds the list again without a call from the test: 16 shells of one material.
    EXPECT_EQ(shells->renderables().size(), 16u);
}

}  // namespace
