// Renderer lists: pass-tag matching (untagged passes count as "SRPDefaultUnlit"), queue ranges, layer and
// rendering-layer masks, sorting and override materials.

#include "engine/gfx/graph/RendererList.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"

#include <gtest/gtest.h>

namespace {

using eng::Vector3;

// A parse error is reported with its message but does not stop the test; the null shader is
// returned all the same.
std::shared_ptr<eng::Shader> MakeShader(const std::string& name, const std::string& passes) {
    std::string error;
    auto shader = eng::Shader::FromSource("shader " + name + "\n" + passes, "test", &error);
    EXPECT_TRUE(shader) << error;
    return shader;
}

// The tags go directly after the pass line, so each tag must bring its own line break. The GLSL is
// the smallest pair of stages that makes up a pass.
std::string Pass(const std::string& tags) {
    return "pass\n" + tags +
           "glsl vertex\nvoid main() { gl_Position = vec4(0.0); }\nendglsl\n"
           "glsl fragment\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nendglsl\nend\n";
}

class RendererListTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        camera = eng::GameObject::Create("Camera")->AddComponent<eng::Camera>();
        // With a 64 by 64 target the camera's size does not depend on a window.
        camera->targetTexture = std::make_shared<eng::RenderTexture>(64, 64);
        mesh = std::make_shared<eng::Mesh>("Tri");
        const Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
        mesh->SetVertices(v);
        const int t[] = {0, 1, 2};
        mesh->SetTriangles(t, 0);
        // The order of the two passes matters: the lit pass gets index 0 and the opaque pre-pass
        // index 1, and the tests compare against these numbers.
        lit = std::make_shared<eng::Material>(MakeShader(
            "Test/Lit", Pass("tag LightMode VantrelLit\n") + Pass("tag LightMode VantrelOpaquePrePass\n")));
        unlit = std::make_shared<eng::Material>(MakeShader("Test/Untagged", Pass("")));
        transparent = std::make_shared<eng::Material>(
            MakeShader("Test/Transparent", Pass("tag LightMode VantrelLit\ntag Queue Transparent\n")));
    }
    // The tests never delete the objects they create, so the player loop is reset after each test
    // as well as before it.
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    // Places a renderer z units straight ahead of the camera, which stays at the origin. All
    // renderers share one mesh, so they differ only in distance, layer and material.
    eng::MeshRenderer* Make(float z, std::shared_ptr<eng::Material> material, int layer = 0) {
        auto* go = eng::GameObject::Create("R");
        go->SetLayer(layer);
        go->transform()->SetPosition({0, 0, z});
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        auto* r = go->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(std::move(material));
        return r;
    }
    // Culls anew on every call, so a list reflects changes made to materials or renderers since
    // the previous one.
    eng::RendererList List(std::vector<std::string> tags,
                           eng::RenderQueueRange range = eng::RenderQueueRange::all(),
                           eng::SortingCriteria sorting = eng::SortingCriteria::None) {
        eng::ScriptableCullingParameters p;
        // An EXPECT is used because the ASSERT macros return without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(camera->TryGetCullingParameters(p));
        eng::RendererListDesc desc(std::move(tags), eng::Culling::Cull(p), camera);
        desc.renderQueueRange = range;
        desc.sortingCriteria = sorting;
        return eng::RendererList::Create(desc);
    }

    eng::Camera* camera = nullptr;
    std::shared_ptr<eng::Mesh> mesh;
    std::shared_ptr<eng::Material> lit;
    std::shared_ptr<eng::Material> unlit;
    std::shared_ptr<eng::Material> transparent;
};

TEST_F(RendererListTest, TagsSelectPassesAndUntaggedMeansDefaultUnlit) {
    Make(5, lit);
    Make(6, unlit);
    EXPECT_EQ(List({"VantrelLit"}).size(), 1u);
    EXPECT_EQ(List({"VantrelOpaquePrePass"}).items()[0].pass, 1);
    // Both passes of the lit material carry a LightMode tag, so only the untagged shader matches
    // this name.
    EXPECT_EQ(List({"SRPDefaultUnlit"}).size(), 1u);
    EXPECT_EQ(List({"SRPDefaultUnlit"}).items()[0].material, unlit.get());
    // One item per matching pass, in tag order.
    const eng::RendererList both = List({"VantrelOpaquePrePass", "VantrelLit"});
    ASSERT_EQ(both.size(), 2u);
    // The order of the requested tags wins over the order of the passes in the shader, so pass 1
    // comes before pass 0.
    EXPECT_EQ(both.items()[0].pass, 1);
    EXPECT_EQ(both.items()[1].pass, 0);
    EXPECT_TRUE(List({"VantrelDecalPrePass"}).empty());
    // Finding nothing is a normal result: the list is empty but still valid.
    EXPECT_TRUE(List({"VantrelDecalPrePass"}).isValid());
}

TEST_F(RendererListTest, QueueRangesSplitOpaqueAndTransparent) {
    Make(5, lit);
    Make(6, transparent);
    // The Queue tag gives 3000, while a shader without that tag falls back to 2000.
    EXPECT_EQ(eng::RendererList::RenderQueueOf(*transparent), 3000);
    EXPECT_EQ(eng::RendererList::RenderQueueOf(*lit), 2000);
    const eng::RendererList opaque = List({"VantrelLit"}, eng::RenderQueueRange::opaque());
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque.items()[0].material, lit.get());
    const eng::RendererList see = List({"VantrelLit"}, eng::RenderQueueRange::transparent());
    ASSERT_EQ(see.size(), 1u);
    EXPECT_EQ(see.items()[0].material, transparent.get());
    // A material's own queue wins over its shader's tag.
    lit->SetInt("_RenderQueue", 2600);
    // At 2600 the lit material has left the opaque queues and falls into the transparent range,
    // where it joins the one at 3000.
    EXPECT_EQ(List({"VantrelLit"}, eng::RenderQueueRange::transparent()).size(), 2u);
}

TEST_F(RendererListTest, SortingOrdersOpaqueFrontToBackAndTransparentBackToFront) {
    // Created in neither near-to-far nor far-to-near order, so plain creation order cannot pass
    // for a sorted list.
    eng::MeshRenderer* far = Make(20, lit);
    eng::MeshRenderer* near = Make(5, lit);
    eng::MeshRenderer* middle = Make(10, lit);
    const eng::RendererList opaque =
        List({"VantrelLit"}, eng::RenderQueueRange::all(), eng::SortingCriteria::CommonOpaque);
    ASSERT_EQ(opaque.size(), 3u);
    EXPECT_EQ(opaque.items()[0].renderer, near);
    EXPECT_EQ(opaque.items()[1].renderer, middle);
    EXPECT_EQ(opaque.items()[2].renderer, far);
    const eng::RendererList back =
        List({"VantrelLit"}, eng::RenderQueueRange::all(), eng::SortingCriteria::CommonTransparent);
    EXPECT_EQ(back.items()[0].renderer, far);
    EXPECT_EQ(back.items()[2].renderer, near);
}

TEST_F(RendererListTest, MasksAndOverrideMaterial) {
    eng::MeshRenderer* a = Make(5, lit, 0);
    eng::MeshRenderer* b = Make(6, lit, 4);
    // Bit 1 alone. The other renderer keeps its default mask, which the check below shows does not
    // include this bit.
    b->renderingLayerMask = 2u;
    eng::ScriptableCullingParameters p;
    ASSERT_TRUE(camera->TryGetCullingParameters(p));
    eng::RendererListDesc desc({"VantrelLit"}, eng::Culling::Cull(p), camera);
    // Clears bit 4, the layer of the second renderer, and leaves only the first.
    desc.layerMask = ~(1u << 4);
    EXPECT_EQ(eng::RendererList::Create(desc).size(), 1u);
    // Each mask is opened fully again before the next filter is tried, so that every check sees
    // one filter at work.
    desc.layerMask = 0xFFFFFFFFu;
    desc.renderingLayerMask = 2u;
    const eng::RendererList byRenderingLayer = eng::RendererList::Create(desc);
    ASSERT_EQ(byRenderingLayer.size(), 1u);
    EXPECT_EQ(byRenderingLayer.items()[0].renderer, b);
    desc.renderingLayerMask = 0xFFFFFFFFu;
    // The override has no pass with the requested tag. Both renderers are listed all the same and
    // take the override with the pass index given here. The description holds a plain pointer, so
    // the fixture has to keep the material alive.
    desc.overrideMaterial = unlit.get();
    desc.overrideMaterialPassIndex = 0;
    const eng::RendererList overridden = eng::RendererList::Create(desc);
    ASSERT_EQ(overridden.size(), 2u);
    EXPECT_EQ(overridden.items()[0].material, unlit.get());
    EXPECT_EQ(overridden.items()[0].renderer, a);
}

}  // namespace
