// The catenary: the values and culling box it hands the renderer, what it does without an end point or a
// material, the arc the line shader draws (against its closed form) and the straight line mesh it bends.

#include "render/meshes/PixelArtCatenary.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vantrel::PixelArtCatenary;

// Reads a block value by its shader name. A missing or unconvertible value is reported under that
// name as a non-fatal failure, and the caller still gets a vector back, so the rest of the test
// runs on.
eng::Vector4 VectorOf(const eng::PropertySheet& block, const char* name) {
    eng::Vector4 v;
    const auto* value = block.Find(eng::Shader::PropertyToID(name));
    EXPECT_NE(value, nullptr) << name;
    // EXPECT_NE doesn't stop the function, so the pointer needs its own check before it is
    // dereferenced.
    if (value) {
        EXPECT_TRUE(eng::PropertySheet::ToVector(*value, v)) << name;
    }
    return v;
}

class CatenaryTest : public ::testing::Test {
protected:
    // Leaves a cable at the origin with a span of (4, 0, 0) and a sag of 1, but doesn't update it:
    // each test changes what it needs, then calls UpdateCatenary or runs a frame.
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        go = eng::GameObject::Create("Mooring");
        filter = go->AddComponent<eng::MeshFilter>();
        // 17 vertices make 16 segments, so the half length handed to the shader is 8.
        filter->sharedMesh = PixelArtCatenary::CreateLineMesh(17);
        renderer = go->AddComponent<eng::MeshRenderer>();
        renderer->SetSharedMaterial(std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Line")));
        end = eng::GameObject::Create("Bollard")->transform();
        end->SetPosition({4, 0, 0});
        cable = go->AddComponent<PixelArtCatenary>();
        cable->lineEndPoint = end;
        cable->sag = 1.0f;
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    eng::GameObject* go = nullptr;
    eng::MeshFilter* filter = nullptr;
    eng::MeshRenderer* renderer = nullptr;
    eng::Transform* end = nullptr;
    PixelArtCatenary* cable = nullptr;
};

// The first vector packs the span in xyz and the sag in w. The box reaches from the ends' height,
// 0, down to -1, hence a centre of -0.5 and a height of 1; it has no depth because the span has
// none.
TEST_F(CatenaryTest, SpanSagMeshSizeAndBounds) {
    cable->UpdateCatenary();
    const eng::PropertySheet& block = renderer->propertyBlock();
    EXPECT_TRUE(VectorOf(block, "_CatenaryData") == eng::Vector4(4, 0, 0, 1));
    EXPECT_FLOAT_EQ(VectorOf(block, "_CatenaryMeshData").x, 8.0f);
    const eng::Bounds b = renderer->bounds();
    EXPECT_TRUE(b.center == eng::Vector3(2, -0.5f, 0));
    EXPECT_TRUE(b.size() == eng::Vector3(4, 1, 0));
    EXPECT_FALSE(block.Has(eng::Shader::PropertyToID("_Tint")));
    EXPECT_TRUE(cable->MeshRendererUsesLineShader());
}

// The sag is taken from the lower end, or added to the higher one when negative, so the box may be
// larger than the arc. Case one: heights 2 and 4 with sag 0.5 give 1.5 to 4, centre 2.75, size
// 2.5. Case two: sag -2 gives 0 to 2.
TEST_F(CatenaryTest, BoundsFollowSlopedSpansAndNegativeSag) {
    struct Case {
        eng::Vector3 start, end;
        float sag;
        eng::Vector3 center, size;
    };
    const Case cases[] = {
        {{1, 2, 3}, {-3, 4, 3}, 0.5f, {-1, 2.75f, 3}, {4, 2.5f, 0}},
        {{0, 0, 0}, {0, 0, 6}, -2.0f, {0, 1, 3}, {0, 2, 6}},
    };
    // One cable goes through all the cases, so each update has to replace the bounds of the one
    // before.
    for (const Case& c : cases) {
        go->transform()->SetPosition(c.start);
        end->SetPosition(c.end);
        cable->sag = c.sag;
        cable->UpdateCatenary();
        EXPECT_TRUE(renderer->bounds().center == c.center);
        EXPECT_TRUE(renderer->bounds().size() == c.size);
    }
}

TEST_F(CatenaryTest, OverridesColoursOnlyWhenAsked) {
    cable->overrideMaterialProperties = true;
    cable->tint = {0.5f, 0.25f, 0.1f, 1.0f};
    cable->colorSet = 3;
    cable->shade = 0.4f;
    cable->UpdateCatenary();
    const eng::PropertySheet& block = renderer->propertyBlock();
    EXPECT_TRUE(VectorOf(block, "_Tint") == eng::Vector4(0.5f, 0.25f, 0.1f, 1.0f));
    int set = 0;
    ASSERT_TRUE(eng::PropertySheet::ToInt(*block.Find(eng::Shader::PropertyToID("_ColorSet0")), set));
    EXPECT_EQ(set, 3);
    // ToInt succeeding doesn't show how the value is stored, so the stored type is checked too:
    // the colour set must stay an int and the shade a float.
    EXPECT_TRUE(std::holds_alternative<int>(*block.Find(eng::Shader::PropertyToID("_ColorSet0"))));
    EXPECT_TRUE(std::holds_alternative<float>(*block.Find(eng::Shader::PropertyToID("_ShadeMapShade"))));
    EXPECT_TRUE(block.Has(eng::Shader::PropertyToID("_Emission")));
}

TEST_F(CatenaryTest, WithoutEndPointMeshOrMaterial) {
    // A first good update, so that the block's disappearance below is a real change.
    cable->UpdateCatenary();
    ASSERT_TRUE(renderer->HasPropertyBlock());
    // The end point gone: the block and the bounds go back to the renderer's own.
    cable->lineEndPoint = nullptr;
    cable->UpdateCatenary();
    EXPECT_FALSE(renderer->HasPropertyBlock());
    EXPECT_FALSE(renderer->HasWorldBoundsOverride());
    // No mesh: the half length reads −0.5, so the shader leaves the (missing) mesh unbent.
    cable->lineEndPoint = end;
    filter->sharedMesh = nullptr;
    cable->UpdateCatenary();
    // The half length is (vertex count - 1) / 2, and with no vertices that is -1 / 2.
    EXPECT_FLOAT_EQ(VectorOf(renderer->propertyBlock(), "_CatenaryMeshData").x, -0.5f);
    // No material: the renderer is left as it was.
    renderer->ClearPropertyBlock();
    // The end point is still set and the block was just cleared, so only the missing material can
    // keep the update from writing a new one.
    renderer->sharedMaterials.clear();
    cable->UpdateCatenary();
    EXPECT_FALSE(renderer->HasPropertyBlock());
}

// Start takes the span of 4. The move to 8 is ignored in the second frame and picked up in the
// third, once the flag is on.
TEST_F(CatenaryTest, MovingEndsFollowOnlyWhenUpdatedEveryFrame) {
    eng::PlayerLoop::RunFrame();  // Start
    end->SetPosition({8, 0, 0});
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(VectorOf(renderer->propertyBlock(), "_CatenaryData").x, 4.0f);
    cable->updateEveryFrame = true;
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(VectorOf(renderer->propertyBlock(), "_CatenaryData").x, 8.0f);
}

// The expected value is worked out separately in double precision. At t = 0.25 it is (3.762 -
// cosh(1)) / 2.762, about 0.803, where a parabola would give 0.75, so the test can tell the two
// curves apart.
TEST(CatenaryShapeTest, HangingChainArc) {
    const double c = std::cosh(2.0);
    for (int i = 0; i <= 20; ++i) {
        const float t = static_cast<float>(i) / 20.0f;
        const double expected = (c - std::cosh(2.0 * (2.0 * t - 1.0))) / (c - 1.0);
        EXPECT_NEAR(PixelArtCatenary::CatenaryShape(t), expected, 1e-5) << t;
        EXPECT_NEAR(PixelArtCatenary::CatenaryShape(t), PixelArtCatenary::CatenaryShape(1.0f - t), 1e-5f);
    }
    EXPECT_NEAR(PixelArtCatenary::CatenaryShape(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(PixelArtCatenary::CatenaryShape(1.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(PixelArtCatenary::CatenaryShape(0.5f), 1.0f, 1e-6f);
    // The drawn cable: its ends on the two points, its lowest point sag below the middle of the span.
    const eng::Vector3 a(1, 5, 0), span(4, -2, 0);
    // The span is relative to the start, not an end position. Halfway along, y is 5 - 1 for the
    // slope and less 1.5 for the sag, which gives 2.5.
    EXPECT_TRUE(PixelArtCatenary::CablePoint(a, span, 1.5f, 0.0f) == a);
    EXPECT_TRUE(PixelArtCatenary::CablePoint(a, span, 1.5f, 1.0f) == a + span);
    EXPECT_TRUE(PixelArtCatenary::CablePoint(a, span, 1.5f, 0.5f) == eng::Vector3(3, 2.5f, 0));
}

// The mesh is centred on x = 0 and n - 1 units long: 17 vertices run from -8 to 8. Each segment
// has its own pair of indices, so 17 vertices need 32; two vertices are the shortest line.
TEST(CatenaryShapeTest, LineMeshSpansItsHalfLength) {
    for (int n : {2, 17, 64}) {
        const auto mesh = PixelArtCatenary::CreateLineMesh(n);
        ASSERT_EQ(mesh->vertexCount(), n);
        EXPECT_FLOAT_EQ(mesh->vertices().front().x, -(n - 1) * 0.5f);
        EXPECT_FLOAT_EQ(mesh->vertices().back().x, (n - 1) * 0.5f);
        EXPECT_EQ(mesh->GetSubMesh(0).topology, eng::MeshTopology::Lines);
        EXPECT_EQ(mesh->GetSubMesh(0).indexCount, 2 * (n - 1));
    }
}

}  // namespace
