// The render meshes on a headless GPU through the pixel-art pipeline: spline and catenary ropes come out one
// whole pixel wide with the cable hanging where its closed form says, instanced props appear once per
// instance for both draw methods, and per-renderer material-block tints reach the lit shader of one shared
// material.

#include "engine/anim/Spline.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/GraphicsDevice.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/RenderPipelineManager.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "render/HeadlessPipelineTest.h"
#include "render/meshes/PixelArtCatenary.h"
#include "render/meshes/PixelArtMeshInstancer.h"
#include "render/meshes/PixelArtMeshRenderer.h"
#include "render/meshes/PixelArtSpline.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// 10 pixels per world unit: the camera sees 16 × 9 units around the origin, looking along +z.
constexpr int kWidth = 160;
constexpr int kHeight = 90;

// Builds only one unit square at z = -0.5, not a closed cube: the camera looks along +z and would
// see no other face. All four corners take the same colour, so a pixel on the square shows that
// colour times whatever the material adds.
std::shared_ptr<eng::Mesh> Cube(const eng::Color& color) {
    auto mesh = std::make_shared<eng::Mesh>("Cube");
    std::vector<eng::Vector3> v, n;
    std::vector<eng::Color> c;
    std::vector<int> t;
    const float h = 0.5f;
    // The face toward the camera (-z), wound clockwise as seen from it.
    const eng::Vector3 quad[4] = {{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}};
    for (const auto& p : quad) {
        v.push_back(p);
        n.emplace_back(0, 0, -1);
        c.push_back(color);
    }
    // Both triangles run along the 0-2 diagonal in the corner order above, which keeps the two of
    // them clockwise. Reversing one would turn half the square away from the camera.
    t = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetColors(c);
    mesh->SetTriangles(t, 0);
    return mesh;
}

class MeshDrawTest : public rendertest::HeadlessPipelineTest<kWidth, kHeight> {
protected:
    // The order matters: base fixture, device check, pipeline, then camera. If the device check
    // fails, the fatal assertion leaves SetUp and gtest skips the test body, so the bodies can use
    // the camera without a null check.
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(eng::GraphicsDevice::Available()) << "these tests draw: a headless GL device is required";
        InstallPixelArtPipeline();
        eng::TransientDraws::Clear();
        camera = MakeCamera(1, 1);
        camera->targetTexture =
            std::make_shared<eng::RenderTexture>(kWidth, kHeight, 0, eng::GraphicsFormat::R8G8B8A8_SRGB);
        camera->orthographic = true;
        // This is half the view height: 2 * 4.5 = 9 units over 90 rows gives 10 pixels per unit.
        // The tests' conversions, column = 80 + 10x and row = 45 - 10y, depend on it.
        camera->orthographicSize = 4.5f;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 50.0f;
        camera->clearFlags = eng::CameraClearFlags::SolidColor;
        camera->backgroundColor = eng::Color(0.2f, 0, 0, 1);
        // As in the game, the camera sits in a rig that holds the pose (the camera data dollies it along its
        // local z); the data sizes the view from its reference resolution and pixels per unit.
        auto* rig = eng::GameObject::Create("Camera Rig");
        rig->transform()->SetPosition({0, 0, -10});
        camera->transform()->SetParent(rig->transform(), false);
        auto* data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
        data->referenceResolution = {kWidth, kHeight};
        data->pixelsPerUnit = 10;
        // Called after both fields are set, since the view is sized from them.
        data->UpdateViewportData();
    }
    // The transient queue is static and outlives the fixture, so it is emptied here before the
    // base class takes the scene down.
    void TearDown() override {
        eng::TransientDraws::Clear();
        HeadlessPipelineTest::TearDown();
    }

    // Renders (twice, so every lazy resource is in place) and reads the picture back, row 0 at the top.
    std::vector<eng::Color32> Render(const std::function<void()>& queue = {}) {
        for (int i = 0; i < 2; ++i) {
            // Cleared on each pass so that the second frame holds one set of queued draws. The
            // queue callback therefore has to queue its draws again each time; a draw queued
            // before calling Render is lost.
            eng::TransientDraws::Clear();
            if (queue) queue();
            eng::RenderPipelineManager::RenderFrame();
        }
        std::vector<eng::Color32> texels;
        // These checks are non-fatal because gtest's ASSERT macros need a function returning void,
        // and this one returns the picture.
        EXPECT_TRUE(camera->targetTexture->ReadPixels(texels));
        EXPECT_EQ(texels.size(), static_cast<std::size_t>(kWidth * kHeight));
        // Read-back rows run bottom-up.
        std::vector<eng::Color32> topDown(texels.size());
        // Mirrors the rows: y = 0 is read from source row 89, which starts at texel 89 * 160 =
        // 14240. Columns keep their order.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                topDown[static_cast<std::size_t>(y * kWidth + x)] =
                    texels[static_cast<std::size_t>((kHeight - 1 - y) * kWidth + x)];
        return topDown;
    }
    // Row-major lookup without a range check. The reference points into the image passed in and
    // lasts only as long as that vector.
    static const eng::Color32& At(const std::vector<eng::Color32>& image, int x, int y) {
        return image[static_cast<std::size_t>(y * kWidth + x)];
    }
    // Separates white lines from the clear colour. The background has red only, and 0.2 is 51 in
    // eight bits, or about 124 once sRGB-encoded, both under 240; full white sums to 765.
    static bool Lit(const eng::Color32& c) { return c.r + c.g + c.b > 240; }

    // Makes a new material on each call, so a property changed in one test can't show up in
    // another. With the vertex colour amount at zero the white tint decides the colour, whatever
    // colours the line mesh carries.
    static std::shared_ptr<eng::Material> LineMaterial() {
        auto m = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Line"));
        m->SetColor("_Tint", eng::Color(1, 1, 1, 1));
        m->SetFloat("_VertexColorAmount", 0.0f);
        return m;
    }

    eng::Camera* camera = nullptr;
};

// The tangents (4, 2) and (-4, -2) are a third of the way between the knots, (12, 6), and lie
// along it, so the Bezier curve is an exact straight line and each column's row can be computed.
TEST_F(MeshDrawTest, SplineRopeIsOnePixelWideInEveryColumn) {
    auto* go = eng::GameObject::Create("Rope");
    auto* container = go->AddComponent<eng::SplineContainer>();
    container->splines.push_back(std::make_shared<eng::Spline>(std::vector<eng::BezierKnot>{
        eng::BezierKnot{{-6, -3, 0}, {}, {4, 2, 0}}, eng::BezierKnot{{6, 3, 0}, {-4, -2, 0}, {}}}));
    go->AddComponent<eng::MeshFilter>()->sharedMesh = std::make_shared<eng::Mesh>("Rope");
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(LineMaterial());
    auto* line = go->AddComponent<vantrel::PixelArtSpline>();
    line->splineContainer = container;
    line->Rebuild();
    const auto image = Render();
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    ASSERT_TRUE(errors.empty()) << errors.front();
    // The rope runs from column 20 to column 140; five columns or more are left out at each end,
    // where the line's caps could change the count. At x = 100 the expected row is 45 - 10 = 35.
    for (int x = 25; x < 135; ++x) {
        int lit = 0, row = -1;
        for (int y = 0; y < kHeight; ++y) {
            if (Lit(At(image, x, y))) {
                ++lit;
                row = y;
            }
        }
        // Fatal, because the row check below only means something when exactly one pixel was
        // found.
        ASSERT_EQ(lit, 1) << "column " << x;
        // On the line y = x / 2 (world), i.e. 45 - (x - 80) / 2 in rows.
        EXPECT_NEAR(row, 45.0 - (x - 80) * 0.5, 1.5) << "column " << x;
    }
}

// The ends are at y = 1, row 35, in columns 20 and 140. A sag of 3 puts the lowest point at y =
// -2, row 65.
TEST_F(MeshDrawTest, CatenaryHangsItsSagBelowTheMiddleOnePixelWide) {
    auto* end = eng::GameObject::Create("Far end")->transform();
    end->SetPosition({6, 1, 0});
    auto* go = eng::GameObject::Create("Cable");
    go->transform()->SetPosition({-6, 1, 0});
    go->AddComponent<eng::MeshFilter>()->sharedMesh = vantrel::PixelArtCatenary::CreateLineMesh(33);
    go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(LineMaterial());
    auto* cable = go->AddComponent<vantrel::PixelArtCatenary>();
    cable->lineEndPoint = end;
    cable->sag = 3.0f;
    // Called by hand once the end point and sag are set, since this test never runs the player
    // loop.
    cable->UpdateCatenary();
    const auto image = Render();
    ASSERT_TRUE(errors.empty()) << errors.front();
    for (int x = 22; x < 138; ++x) {
        int lit = 0, row = -1;
        for (int y = 0; y < kHeight; ++y) {
            if (Lit(At(image, x, y))) {
                ++lit;
                row = y;
            }
        }
        ASSERT_GE(lit, 1) << "column " << x;
        ASSERT_LE(lit, 2) << "column " << x;  // the steep ends may step two rows within a column
        // Samples the pixel's centre, hence the half. 20 is the column of the left end and 120 the
        // span in pixels, so column 80 gives 60.5 / 120, about 0.504.
        const float t = (static_cast<float>(x) + 0.5f - 20.0f) / 120.0f;
        const float y = 1.0f - 3.0f * vantrel::PixelArtCatenary::CatenaryShape(t);
        // Where two rows are lit, the scan from the top has kept the lower one, and the tolerance
        // has to cover that step.
        EXPECT_NEAR(row, 45.0 - y * 10.0, 1.6) << "column " << x;
    }
    // The middle column: exactly one pixel, 3 units (30 rows) below the ends' line.
    int lit = 0;
    for (int y = 0; y < kHeight; ++y) lit += Lit(At(image, 80, y)) ? 1 : 0;
    EXPECT_EQ(lit, 1);
}

TEST_F(MeshDrawTest, InstancedPropsAppearOncePerInstanceWithEitherMethod) {
    for (auto method : {vantrel::PixelArtMeshInstancer::RenderMethod::Indirect,
                        vantrel::PixelArtMeshInstancer::RenderMethod::Procedural}) {
        auto* go = eng::GameObject::Create("Props");
        auto* instancer = go->AddComponent<vantrel::PixelArtMeshInstancer>();
        instancer->mesh = Cube(eng::Color(1, 1, 1, 1));
        auto material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Mesh Instanced"));
        material->SetColor("_Tint", eng::Color(0.1f, 1.0f, 0.1f, 1.0f));
        material->SetFloat("_HeightShade", 0.0f);
        instancer->material = material;
        instancer->generator = vantrel::PixelArtMeshInstancer::Generator::EvenlyFillBounds;
        instancer->bounds = {6, 1, 1};
        instancer->density = 0.5f;  // three in a row, 2 units apart
        instancer->randomOffset = 0.0f;
        instancer->renderMethod = method;
        instancer->InitializeBuffers();
        ASSERT_EQ(instancer->currentPopulation, 3);
        // LateUpdate runs inside the callback because Render empties the queue before each of its
        // two frames.
        const auto image = Render([&] { instancer->LateUpdate(); });
        ASSERT_TRUE(errors.empty()) << errors.front();
        // Maps a world x to its column on row 45: -2 becomes column 60. Comparing green with red
        // rejects the red background as well as an untinted white square.
        const auto green = [&](float worldX) {
            const eng::Color32& c = At(image, static_cast<int>(80 + worldX * 10), 45);
            return c.g > 100 && c.r < c.g / 2;
        };
        // Each square is one unit wide, so the one at -2 covers columns 55 to 64. The points
        // checked next, such as -1 at column 70, fall in the gaps or beyond the outer squares.
        for (float x : {-2.0f, 0.0f, 2.0f}) EXPECT_TRUE(green(x)) << x << " method " << int(method);
        for (float x : {-3.0f, -1.0f, 1.0f, 3.0f}) EXPECT_FALSE(green(x)) << x << " method " << int(method);
        // Removed at once, so the second method starts with no other props object in the scene.
        eng::Object::DestroyImmediate(go);
    }
}

TEST_F(MeshDrawTest, MaterialBlockTintsReachTheLitShaderOfOneMaterial) {
    auto shared = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Lit"));
    const auto mesh = Cube(eng::Color(1, 1, 1, 1));
    const eng::Color tints[2] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 2; ++i) {
        auto* go = eng::GameObject::Create(i == 0 ? "Red" : "Blue");
        // Kept inactive while it is put together, so that activation at the end already finds the
        // mesh, the material and the final tint in place.
        go->SetActive(false);
        go->transform()->SetPosition({i == 0 ? -3.0f : 3.0f, 0, 0});
        // Scaled to 3 units and centred on -3 and 3, the squares cover columns 35 to 64 and 95 to
        // 124; the samples at 50 and 110 lie in their middles.
        go->transform()->SetLocalScale({3, 3, 3});
        go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(shared);
        go->AddComponent<vantrel::PixelArtMeshRenderer>()->lit.tint = tints[i];
        go->SetActive(true);
    }
    const auto image = Render();
    ASSERT_TRUE(errors.empty()) << errors.front();
    const eng::Color32 left = At(image, 50, 45), right = At(image, 110, 45);
    // The limits are loose because lighting scales the tint: the tinted channel must be clearly
    // present and the other one nearly absent.
    EXPECT_GT(left.r, 60);
    EXPECT_LT(left.b, 10);
    EXPECT_GT(right.b, 60);
    EXPECT_LT(right.r, 10);
    // The shared material must have gained no tint of its own, which shows that the two colours
    // came from the renderers' blocks.
    EXPECT_FALSE(shared->properties().Has(eng::Shader::PropertyToID("_Tint")));
}

}  // namespace
