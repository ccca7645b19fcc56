// Culling: visible renderers (frustum × layer mask), visible lights in their fixed order, per-object light
// lists, shadow-caster bounds and the shadow matrices of directional cascades, spot and point lights.

#include "engine/gfx/scene/Culling.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Light.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::Vector3;

// Built once and shared by all tests. Its one triangle touches two opposite corners of the cube,
// which is enough to give bounds from -0.5 to 0.5 on each axis, and the tests reason with those
// bounds rather than with the triangle.
std::shared_ptr<eng::Mesh> UnitCube() {
    static std::shared_ptr<eng::Mesh> mesh = [] {
        auto m = std::make_shared<eng::Mesh>("Cube");
        const Vector3 v[] = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
        m->SetVertices(v);
        const int t[] = {0, 1, 2};
        m->SetTriangles(t, 0);
        return m;
    }();
    return mesh;
}

class SceneCullingTest : public ::testing::Test {
protected:
    // The camera stays at the origin and looks along +Z unless a test moves it. With 60 degrees of
    // vertical view and a 16:9 target, it sees about 5.8 units up and down and 10.3 to each side
    // at a distance of 10, which the positions in the tests rely on.
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        auto* go = eng::GameObject::Create("Camera");
        camera = go->AddComponent<eng::Camera>();
        camera->targetTexture = std::make_shared<eng::RenderTexture>(320, 180);
        camera->fieldOfView = 60.0f;
        camera->farClipPlane = 100.0f;
    }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }

    eng::MeshRenderer* MakeRenderer(const Vector3& position, int layer = 0, const char* name = "Box") {
        auto* go = eng::GameObject::Create(name);
        go->SetLayer(layer);
        go->transform()->SetPosition(position);
        go->AddComponent<eng::MeshFilter>()->sharedMesh = UnitCube();
        return go->AddComponent<eng::MeshRenderer>();
    }
    // The light keeps its default rotation and so points along +Z until a test turns it.
    eng::Light* MakeLight(eng::LightType type, const Vector3& position, float range = 10.0f) {
        auto* go = eng::GameObject::Create("Light");
        go->transform()->SetPosition(position);
        auto* light = go->AddComponent<eng::Light>();
        light->type = type;
        light->range = range;
        return light;
    }
    // Every call culls the current scene, so a test can change something and call it again. The
    // shadow distance of 50 ends well before the far plane at 100.
    eng::CullingResults Cull() {
        eng::ScriptableCullingParameters p;
        EXPECT_TRUE(camera->TryGetCullingParameters(p));
        p.shadowDistance = 50.0f;
        return eng::Culling::Cull(p);
    }

    eng::Camera* camera = nullptr;
};

TEST_F(SceneCullingTest, FrustumAndLayerMaskSelectRenderers) {
    eng::MeshRenderer* front = MakeRenderer({0, 0, 10});
    MakeRenderer({0, 0, -10});  // behind the camera
    MakeRenderer({0, 0, 150});  // beyond the far plane
    // At this depth the view reaches only about 10.3 units to the side, so a box at 40 is far
    // outside.
    MakeRenderer({40, 0, 10});  // off to the side
    eng::MeshRenderer* layered = MakeRenderer({1, 0, 10}, 5);
    eng::CullingResults r = Cull();
    ASSERT_EQ(r.visibleRenderers().size(), 2u);
    EXPECT_EQ(r.visibleRenderers()[0].renderer, front);
    EXPECT_EQ(r.visibleRenderers()[1].renderer, layered);
    EXPECT_TRUE(front->isVisible());
    // Clears bit 5, the layer of the second visible box, and keeps all others.
    camera->cullingMask = ~(1u << 5);
    r = Cull();
    ASSERT_EQ(r.visibleRenderers().size(), 1u);
    EXPECT_EQ(r.visibleRenderers()[0].renderer, front);
}

TEST_F(SceneCullingTest, DisabledRenderersAreNotVisible) {
    eng::MeshRenderer* r = MakeRenderer({0, 0, 10});
    r->SetEnabled(false);
    EXPECT_TRUE(Cull().visibleRenderers().empty());
    // The component is switched on again before its object is deactivated, so the second check
    // shows that an inactive object alone is enough to hide it.
    r->SetEnabled(true);
    r->gameObject()->SetActive(false);
    EXPECT_TRUE(Cull().visibleRenderers().empty());
}

TEST_F(SceneCullingTest, OrthographicCameraCullsItsBox) {
    camera->orthographic = true;
    // The size is half the height of the view, so it spans -2 to 2. The first box covers 1 to 2
    // and is seen; the second covers 3.5 to 4.5 and is not.
    camera->orthographicSize = 2.0f;
    MakeRenderer({0, 1.5f, 10});
    MakeRenderer({0, 4.0f, 10});
    EXPECT_EQ(Cull().visibleRenderers().size(), 1u);
}

TEST_F(SceneCullingTest, DirectionalLightsComeFirstThenTheOthersInOrder) {
    eng::Light* point = MakeLight(eng::LightType::Point, {0, 0, 10});
    eng::Light* sun = MakeLight(eng::LightType::Directional, {0, 10, 0});
    eng::Light* spot = MakeLight(eng::LightType::Spot, {2, 0, 10});
    MakeLight(eng::LightType::Point, {0, 0, -60}, 5.0f);  // its range never reaches the view
    eng::Light* sun2 = MakeLight(eng::LightType::Directional, {0, 10, 0});
    const eng::CullingResults r = Cull();
    // Five lights exist, and the one behind the camera drops out. Directional lights move to the
    // front, and within each group the order of creation is kept.
    ASSERT_EQ(r.visibleLights().size(), 4u);
    EXPECT_EQ(r.visibleLights()[0].light, sun);
    EXPECT_EQ(r.visibleLights()[1].light, sun2);
    EXPECT_EQ(r.visibleLights()[2].light, point);
    EXPECT_EQ(r.visibleLights()[3].light, spot);
    // Before anything is remapped, each visible light maps to its own index.
    EXPECT_EQ(r.GetLightIndexMap(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(SceneCullingTest, FinalColourIsLinearColourTimesIntensity) {
    eng::Light* light = MakeLight(eng::LightType::Directional, {0, 0, 0});
    light->color = eng::Color(0.5f, 1.0f, 0.0f, 1.0f);
    light->intensity = 1.0f;
    // The colour is converted from sRGB to linear, where 0.5 becomes ((0.5 + 0.055) / 1.055)^2.4,
    // about 0.214. The values 0 and 1 stay as they are.
    EXPECT_NEAR(light->finalColor().r, 0.214f, 1e-3f);
    EXPECT_FLOAT_EQ(light->finalColor().g, 1.0f);
    EXPECT_FLOAT_EQ(light->finalColor().b, 0.0f);
}

TEST_F(SceneCullingTest, PerObjectLightsFollowTheIndexMap) {
    eng::MeshRenderer* near = MakeRenderer({0, 0, 10});
    MakeLight(eng::LightType::Directional, {0, 0, 0});
    // The box ends at z 10.5, so the light is 1.5 units away from it with a range of 5.
    MakeLight(eng::LightType::Point, {0, 0, 12}, 5.0f);  // reaches the box
    // This one is 7.5 units from the box with a range of 2, yet it is in view and so still takes a
    // slot in the index map.
    MakeLight(eng::LightType::Point, {8, 0, 10}, 2.0f);  // does not
    eng::CullingResults r = Cull();
    ASSERT_EQ(r.visibleRenderers().size(), 1u);
    EXPECT_EQ(r.visibleRenderers()[0].renderer, near);
    EXPECT_EQ(r.visibleRenderers()[0].lightIndices, (std::vector<int>{0, 1}));
    // The pipeline maps directional lights to -1 and others to their slots.
    r.SetLightIndexMap({-1, 0, 1});
    // The box is lit by lights 0 and 1. Light 0 maps to -1 and is left out, and light 1 maps to
    // slot 0, which leaves a list with just 0.
    EXPECT_EQ(r.GetPerObjectLightIndices(r.visibleRenderers()[0]), (std::vector<int>{0}));
}

TEST_F(SceneCullingTest, ShadowCasterBoundsUniteCastersInTheLightsReach) {
    MakeRenderer({0, 0, 10});
    MakeRenderer({2, 0, 10});
    // The light reaches to x = -3 and so touches this box. Only its shadow mode keeps it out; if
    // it counted, the lower bound would be -3.5 instead of -0.5.
    eng::MeshRenderer* noShadow = MakeRenderer({-3, 0, 10});
    noShadow->shadowCastingMode = eng::ShadowCastingMode::Off;
    MakeLight(eng::LightType::Point, {0, 0, 10}, 3.0f);
    const eng::CullingResults r = Cull();
    eng::Bounds b;
    ASSERT_TRUE(r.GetShadowCasterBounds(0, b));
    EXPECT_NEAR(b.min().x, -0.5f, 1e-5f);
    EXPECT_NEAR(b.max().x, 2.5f, 1e-5f);
    // An index without a light gives false rather than an error.
    EXPECT_FALSE(r.GetShadowCasterBounds(7, b));
}

TEST_F(SceneCullingTest, LightWithoutCastersHasNoShadowCasterBounds) {
    MakeLight(eng::LightType::Point, {0, 0, 10}, 3.0f);
    eng::Bounds b;
    // The light itself is visible, so the false comes from there being nothing to cast a shadow.
    EXPECT_FALSE(Cull().GetShadowCasterBounds(0, b));
}

TEST_F(SceneCullingTest, DirectionalCascadesCoverTheirSlices) {
    MakeRenderer({0, 0, 10});
    // Something visible all around, so that no slice is trimmed to what stands in it.
    MakeRenderer({0, 0, 0}, 0, "Surroundings")->transform()->SetLocalScale({300.0f, 300.0f, 300.0f});
    eng::Light* sun = MakeLight(eng::LightType::Directional, {0, 0, 0});
    sun->transform()->SetRotation(eng::Quaternion::Euler(50.0f, 30.0f, 0.0f));
    const eng::CullingResults r = Cull();
    float previousRadius = 0.0f;
    for (int cascade = 0; cascade < 4; ++cascade) {
        eng::Matrix4x4 view;
        eng::Matrix4x4 projection;
        eng::ShadowSplitData split;
        // Three split ratios separate four cascades, which are fetched one at a time by index.
        ASSERT_TRUE(r.ComputeDirectionalShadowMatricesAndCullingPrimitives(
            0, cascade, 4, {0.1f, 0.25f, 0.5f}, 1024, 0.2f, view, projection, split));
        // The sphere is packed into one vector, with the centre in x, y and z and the radius in w.
        const float radius = split.cullingSphere.w;
        EXPECT_GT(radius, previousRadius);  // later cascades cover more
        previousRadius = radius;
        // The sphere's centre projects into the middle of the light's view, inside the depth range.
        const Vector3 centre{split.cullingSphere.x, split.cullingSphere.y, split.cullingSphere.z};
        // Vectors are columns, so the view matrix is applied first and the projection second.
        const eng::Vector4 clip = (projection * view) * eng::Vector4(centre.x, centre.y, centre.z, 1.0f);
        EXPECT_NEAR(clip.x / clip.w, 0.0f, 0.01f);
        EXPECT_NEAR(clip.y / clip.w, 0.0f, 0.01f);
        EXPECT_GT(clip.z / clip.w, -1.0f);
        EXPECT_LT(clip.z / clip.w, 1.0f);
        // The caster in view lies within the light's depth range.
        const eng::Vector4 caster = (projection * view) * eng::Vector4(0.0f, 0.0f, 10.0f, 1.0f);
        // Only the near side is checked, because a caster in front of the light's near plane would
        // be cut off and lose its shadow.
        EXPECT_GE(caster.z / caster.w, -1.0f);
    }
    eng::Matrix4x4 v;
    eng::Matrix4x4 p;
    eng::ShadowSplitData s;
    // With four cascades the last index is 3, so 4 is refused.
    EXPECT_FALSE(r.ComputeDirectionalShadowMatricesAndCullingPrimitives(0, 4, 4, {0.1f, 0.25f, 0.5f}, 1024,
                                                                        0.0f, v, p, s));
}

// A camera standing back above thin ground: a single cascade only covers the ground it sees, not the empty
// air between the camera and the ground, and a small pan keeps its size and moves it by whole texels.
TEST_F(SceneCullingTest, ASingleCascadeFitsTheGroundInViewAndKeepsItsTexelsInAPan) {
    // Forty units up, forty back and tilted down by 45 degrees, the camera looks straight at the
    // origin from about 56.6 units away.
    camera->transform()->SetPosition({0.0f, 40.0f, -40.0f});
    camera->transform()->SetEulerAngles({45.0f, 0.0f, 0.0f});
    // A narrow view keeps the horizon out of the picture. The ground it sees lies between about 47
    // and 68 units of depth, so most of the slice in front of it is empty air.
    camera->fieldOfView = 20.0f;
    eng::MeshRenderer* ground = MakeRenderer({0.0f, 0.0f, 0.0f}, 0, "Ground");
    // The cube is one unit high and centred on y = 0, so the top of the ground is at 0.5.
    ground->transform()->SetLocalScale({400.0f, 1.0f, 400.0f});
    eng::Light* sun = MakeLight(eng::LightType::Directional, {0, 0, 0});
    sun->transform()->SetRotation(eng::Quaternion::Euler(50.0f, 30.0f, 0.0f));
    struct Fit {
        eng::Matrix4x4 view, projection;
        eng::ShadowSplitData split;
    };
    // Reads the camera again on each call, so the same function serves before and after the pan.
    // Only the shadow distance is set by hand, and the single cascade covers all of it.
    auto fit = [&](float shadowDistance) {
        eng::ScriptableCullingParameters p;
        EXPECT_TRUE(camera->TryGetCullingParameters(p));
        p.shadowDistance = shadowDistance;
        const eng::CullingResults r = eng::Culling::Cull(p);
        Fit f;
        EXPECT_TRUE(r.ComputeDirectionalShadowMatricesAndCullingPrimitives(
            0, 0, 1, {0.5f, 0.75f, 0.9f}, 512, 0.2f, f.view, f.projection, f.split));
        return f;
    };
    const Fit tight = fit(85.0f);
    // The whole slice from the near plane to 85 units would need a sphere of some 52 units' radius; the
    // ground the camera sees fits in one of under 35.
    EXPECT_LT(tight.split.cullingSphere.w, 35.0f);
    // Every point of the ground within the shadow distance lies in the sphere and in the light's view.
    const float tanHalf = std::tan(10.0f * eng::Mathf::Deg2Rad);
    // The field of view is vertical, so the tangent of half of it gives the height and the aspect
    // ratio widens that to the sides.
    const float aspect = 320.0f / 180.0f;
    const eng::Quaternion look = camera->transform()->rotation();
    const Vector3 eye = camera->transform()->position();
    const Vector3 forward = look * Vector3::forward();
    const Vector3 centre{tight.split.cullingSphere.x, tight.split.cullingSphere.y,
                         tight.split.cullingSphere.z};
    int checked = 0;
    // A grid of 9 by 9 rays over the whole picture: i / 4 - 1 runs from -1 at the left edge
    // through 0 at i = 4 to 1 at the right edge, and j does the same from bottom to top.
    for (int i = 0; i <= 8; ++i) {
        for (int j = 0; j <= 8; ++j) {
            const Vector3 ray =
                look * Vector3((i / 4.0f - 1.0f) * tanHalf * aspect, (j / 4.0f - 1.0f) * tanHalf, 1.0f);
            // A ray that is level or points upwards never meets the ground, and dividing by a y
            // close to zero would put the hit point absurdly far away.
            if (ray.y > -1e-3f) continue;
            // Solves eye.y + t * ray.y = 0.5 for t. For the middle ray, y is about -0.707, so t is
            // 39.5 / 0.707, about 55.9.
            const Vector3 hit = eye + ray * (-(eye.y - 0.5f) / ray.y);  // the ground's top
            // Compares depth along the view direction, not the length of the ray, and stops 5
            // percent short of the shadow distance, at 80.75, so that points right at the edge do
            // not decide the test.
            if (Vector3::Dot(hit - eye, forward) > 85.0f * 0.95f) continue;
            ++checked;
            EXPECT_LE(Vector3::Distance(hit, centre), tight.split.cullingSphere.w) << i << "," << j;
            const eng::Vector4 clip =
                (tight.projection * tight.view) * eng::Vector4(hit.x, hit.y, hit.z, 1.0f);
            EXPECT_LE(std::fabs(clip.x / clip.w), 1.0f) << i << "," << j;
            EXPECT_LE(std::fabs(clip.y / clip.w), 1.0f) << i << "," << j;
        }
    }
    // Keeps the loop from passing without having checked anything, should a change to the camera
    // make it skip the rays.
    EXPECT_GT(checked, 20);
    // A small pan: the same texel size, the view moved by whole texels.
    camera->transform()->SetPosition({0.37f, 40.0f, -39.79f});
    // The camera has moved by 0.37 in x and 0.21 in z, while its rotation and the light's stay the
    // same.
    const Fit panned = fit(85.0f);
    EXPECT_FLOAT_EQ(panned.split.cullingSphere.w, tight.split.cullingSphere.w);
    // The scale terms of the projection set how much of the world one shadow map covers, so equal
    // terms mean an equal texel size.
    EXPECT_FLOAT_EQ(panned.projection(0, 0), tight.projection(0, 0));
    EXPECT_FLOAT_EQ(panned.projection(1, 1), tight.projection(1, 1));
    // Clip space is 2 wide, so a scale of p covers 2 / p world units, spread over 512 texels. A
    // scale of 1/32, for instance, covers 64 units and gives texels of 0.125.
    const float texelX = 2.0f / (tight.projection(0, 0) * 512.0f);
    const float texelY = 2.0f / (tight.projection(1, 1) * 512.0f);
    // Column 3 holds the translation of the view. As the light has not turned, the difference is
    // the whole movement, measured along the axes of the shadow map.
    const float moveX = panned.view(0, 3) - tight.view(0, 3);
    const float moveY = panned.view(1, 3) - tight.view(1, 3);
    // The movement counted in texels must be a whole number, with a little room for rounding. A
    // fraction would make shadow edges shimmer as the camera moves.
    EXPECT_NEAR(moveX / texelX, std::round(moveX / texelX), 0.02f);
    EXPECT_NEAR(moveY / texelY, std::round(moveY / texelY), 0.02f);
}

TEST_F(SceneCullingTest, ShadowCastersAreFoundOnceAndKeepTheirBounds) {
    MakeRenderer({0, 0, 10});
    MakeRenderer({2, 0, 10});
    MakeLight(eng::LightType::Point, {0, 0, 10}, 3.0f);
    const eng::CullingResults r = Cull();
    // Held by reference, not copied, so the address can be compared below. The culling results
    // must stay alive for as long as it is used.
    const std::vector<eng::Renderer*>& first = r.GetShadowCasters(0);
    ASSERT_EQ(first.size(), 2u);
    // The same list, not a new scan, and one bounds entry per caster.
    EXPECT_EQ(&r.GetShadowCasters(0), &first);
    ASSERT_EQ(r.GetShadowCasterWorldBounds(0).size(), 2u);
    // The bounds follow the order of the casters, so entry 1 belongs to the box at x = 2.
    EXPECT_NEAR(r.GetShadowCasterWorldBounds(0)[1].center.x, 2.0f, 1e-5f);
    // Indices past the end, like negative ones, give an empty list instead of an error.
    EXPECT_TRUE(r.GetShadowCasters(5).empty());
    EXPECT_TRUE(r.GetShadowCasterWorldBounds(-1).empty());
}

TEST_F(SceneCullingTest, SpotAndPointShadowViews) {
    eng::Light* spot = MakeLight(eng::LightType::Spot, {0, 0, 5}, 20.0f);
    spot->spotAngle = 60.0f;
    // Created after the spot light, so it is visible light 1 and the spot is 0. The calls below
    // depend on this.
    MakeLight(eng::LightType::Point, {0, 0, 8}, 6.0f);
    const eng::CullingResults r = Cull();
    ASSERT_EQ(r.visibleLights().size(), 2u);
    eng::Matrix4x4 view;
    eng::Matrix4x4 projection;
    eng::ShadowSplitData split;
    ASSERT_TRUE(r.ComputeSpotShadowMatricesAndCullingPrimitives(0, view, projection, split));
    // A point ahead of the spot (along its +Z) lands in the middle of its view.
    eng::Vector4 clip = (projection * view) * eng::Vector4(0.0f, 0.0f, 10.0f, 1.0f);
    EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-5f);
    EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-5f);
    // Light 0 is the spot, and asking for a point light's view of it is refused.
    EXPECT_FALSE(r.ComputePointShadowMatricesAndCullingPrimitives(0, eng::CubemapFace::PositiveX, 0.0f, view,
                                                                  projection, split));
    for (int face = 0; face < 6; ++face) {
        ASSERT_TRUE(r.ComputePointShadowMatricesAndCullingPrimitives(1, static_cast<eng::CubemapFace>(face),
                                                                     2.0f, view, projection, split));
        EXPECT_FLOAT_EQ(view(1, 0), 0.0f);  // the flipped row can be negated back through m11..m13 only
        // Undo the face flip the way an atlas renderer does, then check the face looks along its axis.
        view(1, 1) = -view(1, 1);
        view(1, 2) = -view(1, 2);
        view(1, 3) = -view(1, 3);
        // The order has to match the values of CubemapFace, because the same number picks the face
        // above and the axis here.
        static const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // Three units from the light along the axis of the face, and so well within its range of
        // 6.
        const Vector3 target = Vector3(0, 0, 8) + axes[face] * 3.0f;
        clip = (projection * view) * eng::Vector4(target.x, target.y, target.z, 1.0f);
        EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f) << "face " << face;
        EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f) << "face " << face;
        // A point directly behind the light would also land in the middle of the view. The
        // positive w rules this out and shows that the face looks towards the target and not away
        // from it.
        EXPECT_GT(clip.w, 0.0f) << "face " << face;
    }
}

TEST_F(SceneCullingTest, EmptyViewportHasNoCullingParameters) {
    // A viewport without any area leaves nothing to cull for, and the camera reports this by
    // returning false.
    camera->rect = eng::Rect(0, 0, 0, 0);
    eng::ScriptableCullingParameters p;
    EXPECT_FALSE(camera->TryGetCullingParameters(p));
}

TEST_F(SceneCullingTest, CamerasAreListedByDepth) {
    auto* second = eng::GameObject::Create("Second")->AddComponent<eng::Camera>();
    // Lower than the depth of the first camera, so this one is listed first although it was
    // created later.
    second->depth = -1.0f;
    const std::vector<eng::Camera*> cameras = eng::Camera::allCameras();
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0], second);
    EXPECT_EQ(cameras[1], camera);
    // The main camera is found by this tag and not by its place in the list, where it comes
    // second.
    camera->gameObject()->tag = "MainCamera";
    EXPECT_EQ(eng::Camera::main(), camera);
}

}  // namespace
