// Camera::ViewportToWorldPoint against the camera's own view and projection: a viewport point taken into the
// world and projected back lands where it started, for orthographic and perspective cameras, turned and
// moved, on targets of different shapes.

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

namespace {

using eng::Vector3;

// The player loop is static state, so it is reset on both sides of a test: nothing comes in from
// an earlier test and no camera is left for a later one.
class CameraViewportTest : public ::testing::Test {
protected:
    void SetUp() override { eng::PlayerLoop::ResetForTests(); }
    void TearDown() override { eng::PlayerLoop::ResetForTests(); }
};

TEST_F(CameraViewportTest, AViewportPointProjectsBackToItself) {
    const struct {
        const char* name;
        bool orthographic;
        int width, height;
        Vector3 position;
        Vector3 euler;
    } cases[] = {
        {"orthographic, at rest", true, 320, 180, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"orthographic, looking down like the game's rig",
         true,
         322,
         182,
         {0.4f, 10.0f, -16.5f},
         {30.0f, 0.0f, 0.0f}},
        {"perspective, turned", false, 200, 200, {3.0f, 2.0f, 1.0f}, {10.0f, 45.0f, 0.0f}},
        {"perspective, tall target", false, 90, 160, {-5.0f, 1.0f, 4.0f}, {-20.0f, -120.0f, 5.0f}},
    };
    // x and y run from 0 to 1 across the viewport and z is a distance in world units. Two opposite
    // corners, the centre and an uneven point at different depths would expose a flipped axis or a
    // mixed-up width and height.
    const Vector3 points[] = {
        {0.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 10.0f}, {0.5f, 0.5f, 3.0f}, {0.25f, 0.8f, 7.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases share one test body, so each needs the reset that SetUp gives only once.
        eng::PlayerLoop::ResetForTests();
        auto* go = eng::GameObject::Create("Camera");
        go->transform()->SetPosition(c.position);
        go->transform()->SetEulerAngles(c.euler);
        auto* camera = go->AddComponent<eng::Camera>();
        camera->targetTexture = std::make_shared<eng::RenderTexture>(c.width, c.height);
        camera->orthographic = c.orthographic;
        camera->orthographicSize = 5.0f;
        camera->fieldOfView = 60.0f;
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 100.0f;
        // The view matrix applies first and the projection second, so the product must stay in
        // this order.
        const eng::Matrix4x4 viewProjection = camera->projectionMatrix() * camera->worldToCameraMatrix();
        for (const Vector3& p : points) {
            SCOPED_TRACE(testing::Message() << p.x << ", " << p.y << ", " << p.z);
            const Vector3 world = camera->ViewportToWorldPoint(p);
            // The depth is the distance along the camera's view direction.
            EXPECT_NEAR(Vector3::Dot(world - c.position, go->transform()->forward()), p.z, 1e-3f);
            // The result is used as normalised device coordinates, so for the perspective cases it
            // has to include the division by w.
            const Vector3 ndc = viewProjection.MultiplyPoint(world);
            // Maps -1..1 back to 0..1: for p.x = 0.25 the projected x must be -0.5, as 0.5 * (-0.5
            // + 1) = 0.25.
            EXPECT_NEAR(0.5f * (ndc.x + 1.0f), p.x, 1e-3f);
            EXPECT_NEAR(0.5f * (ndc.y + 1.0f), p.y, 1e-3f);
        }
    }
}

}  // namespace
