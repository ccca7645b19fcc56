// The wind override: its direction vector, defaults and bounds.

#include "render/pipeline/volumes/Wind.h"

#include "engine/gfx/Texture.h"
#include "engine/gfx/volume/Volume.h"
#include "render/pipeline/RenderTestSupport.h"
#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <gtest/gtest.h>

namespace {

// Checks the wind override from its plain values up to the force it yields at a world position.
// The first tests work on a bare component, while the sampling test needs a camera, a volume in
// the scene and an updated volume stack. Data there runs from the volume's profile through the
// camera's stack into Sample, so the stack has to be updated after the overrides are set and
// before the sample is taken.
TEST(WindTest, DirectionVectorPointsAlongTheAngle) {
    struct Case {
        float angle;
        float x;
        float z;
    };
    // The angle is measured from +Z towards +X, so the vector is (sin, cos): 0 gives (0, 1), 90
    // gives (1, 0), and 45 gives 0.7071 in both parts. The four quarter turns would expose a
    // swapped axis or a wrong sign.
    const Case cases[] = {{0.0f, 0.0f, 1.0f},
                          {90.0f, 1.0f, 0.0f},
                          {180.0f, 0.0f, -1.0f},
                          {270.0f, -1.0f, 0.0f},
                          {45.0f, 0.70710677f, 0.70710677f}};
    for (const Case& c : cases) {
        vantrel::Wind wind;
        wind.directionAngle.SetValue(c.angle);
        const eng::Vector2 d = vantrel::Wind::GetDirectionVector(wind);
        EXPECT_NEAR(d.x, c.x, 1e-6f) << c.angle;
        // The result is a two-component vector on the ground plane, so its y holds the world z
        // part.
        EXPECT_NEAR(d.y, c.z, 1e-6f) << c.angle;
    }
}

TEST(WindTest, DefaultsAndBounds) {
    vantrel::Wind wind;
    EXPECT_FLOAT_EQ(wind.directionAngle.value(), 90.0f);
    EXPECT_FLOAT_EQ(wind.scale.value(), 10.0f);
    EXPECT_EQ(wind.framerate.value(), 20);
    EXPECT_FALSE(wind.AnyPropertiesIsOverridden());
    // The lower bound is small but not zero, so a scale of 0 is stored as 0.001.
    wind.scale.SetValue(0.0f);
    EXPECT_FLOAT_EQ(wind.scale.value(), 0.001f);
    wind.spriteMagnitudeMultiplier.SetValue(9.0f);
    EXPECT_FLOAT_EQ(wind.spriteMagnitudeMultiplier.value(), 3.0f);
    EXPECT_EQ(wind.parameters().size(), 7u);
    EXPECT_EQ(wind.MenuPath(), "Environment/Wind");
}

class WindSampleTest : public rendertest::RenderTest {};

TEST_F(WindSampleTest, SampleReadsTheNoiseAlongTheDirection) {
    eng::Camera* camera = MakeCamera(640, 360);
    auto* data = camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
    // This runs before any volume exists and checks that a missing noise texture yields zero wind
    // instead of a failure.
    EXPECT_EQ(vantrel::Wind::Sample(data, {1, 0, 1}), eng::Vector3::zero());  // no texture: no wind
    auto noise = std::make_shared<eng::Texture2D>(2, 2, eng::GraphicsFormat::R8G8B8A8_UNorm);
    // With every texel the same, the position that is sampled cannot affect the result, and only
    // the magnitude and the direction remain to be checked.
    noise->Fill(eng::Color32(255, 0, 0, 255));
    auto* volume = eng::GameObject::Create("Wind Volume")->AddComponent<eng::Volume>();
    volume->sharedProfile = std::make_shared<eng::VolumeProfile>();
    auto& wind = volume->sharedProfile->Add<vantrel::Wind>();
    wind.texture.Override(noise);
    wind.magnitude.Override(2.0f);
    wind.directionAngle.Override(0.0f);
    // The weather system evaluates the camera's own stack each frame before reading it.
    vantrel::CameraExtensions::UpdateVolumeStack(*camera, data);
    const eng::Vector3 force = vantrel::Wind::Sample(data, {3, 0, 7});
    EXPECT_NEAR(force.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(force.z, 2.0f);  // uniform red 1 × magnitude 2 along +Z
    EXPECT_NE(data->volumeStack(), nullptr);
}

}  // namespace
