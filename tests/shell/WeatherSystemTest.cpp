/*
 * Places a WeatherSystem between a camera and a boat and checks the particle rates, box shape,
 * wind velocity and sound volumes it sets. Build lays out the scene with fixed distances, and
 * BoxArea repeats the resulting ground area so that expected rates can be written as formulas.
 * Most tests call Apply directly with rain, snow and wind; the volume test instead runs a frame,
 * so that the strengths come from a volume profile. The last test shows that an incomplete set of
 * references leaves everything untouched.
 */
#include "shell/WeatherSystem.h"

#include "AmbienceTestSupport.h"

#include "engine/gfx/volume/Volume.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/volumes/WeatherVolumeComponent.h"
#include "render/pipeline/volumes/Wind.h"

namespace {

using ambiencetest::AmbienceTest;
using eng::Vector3;

class WeatherSystemTest : public AmbienceTest {
protected:
    void Build() {
        // As in the game's rig: the camera sits at its mount, whose position the camera data leaves alone.
        auto* mount = eng::GameObject::Create("CameraMount");
        mount->transform()->SetPosition({0.0f, 10.0f, -16.5f});
        camera = MainCamera({0.0f, 10.0f, -16.5f});
        camera->gameObject()->AddComponent<vantrel::VantrelAdditionalCameraData>();
        camera->transform()->SetParent(mount->transform(), false);
        camera->transform()->SetLocalPosition(Vector3::zero());
        boat = eng::GameObject::Create("Boat");
        auto* go = eng::GameObject::Create("Weather");
        weather = go->AddComponent<WeatherSystem>();
        weather->targetCamera = camera;
        weather->targetCenter = boat->transform();
        // Makes one particle system on its own child object, so that all three move together with
        // the weather object.
        auto system = [&](const char* name) {
            auto* child = eng::GameObject::Create(name, go->transform());
            auto* s = child->AddComponent<eng::ParticleSystem>();
            s->main.playOnAwake = false;
            return s;
        };
        weather->rain = system("Rain");
        weather->snowSmall = system("SnowSmall");
        weather->snowBig = system("SnowBig");
        rainSound = go->AddComponent<eng::AudioSource>();
        windSound = go->AddComponent<eng::AudioSource>();
        weather->rainSound = rainSound;
        weather->windSound = windSound;
        // The two base volumes differ, so a mix-up between the rain and wind sounds would show in
        // the volume checks.
        weather->rainSoundBaseVolume = 0.6f;
        weather->windSoundBaseVolume = 0.5f;
    }
    // Ground distance camera -> far point (16.5 to the boat, then 25 beyond) by the view's breadth.
    float BoxArea() const { return 41.5f * camera->aspect() * 25.0f; }

    eng::Camera* camera = nullptr;
    eng::GameObject* boat = nullptr;
    WeatherSystem* weather = nullptr;
    eng::AudioSource* rainSound = nullptr;
    eng::AudioSource* windSound = nullptr;
};

TEST_F(WeatherSystemTest, RatesFollowTheSquaredStrengthOverTheBox) {
    Build();
    struct Case {
        float rain, snow;
    };
    // Rain alone, snow alone and both together, so that neither strength can leak into the other's
    // systems.
    for (const Case c : {Case{1.0f, 0.0f}, Case{0.5f, 0.0f}, Case{0.0f, 0.5f}, Case{0.3f, 1.0f}}) {
        SCOPED_TRACE(testing::Message() << "rain " << c.rain << " snow " << c.snow);
        weather->Apply(c.rain, c.snow, {0.0f, 0.0f});
        // Drops grow with the square of the strength: rain 0.3 gives 5 * 0.09 = 0.45 per unit of
        // area. The sounds below follow the strength itself, so rain 0.3 plays at 0.6 * 0.3 =
        // 0.18.
        EXPECT_NEAR(weather->rain->emission.rateOverTime, BoxArea() * 5.0f * c.rain * c.rain, 0.01f);
        EXPECT_NEAR(weather->snowSmall->emission.rateOverTime, BoxArea() * 2.5f * c.snow * c.snow, 0.01f);
        EXPECT_NEAR(weather->snowBig->emission.rateOverTime, BoxArea() * 1.0f * c.snow * c.snow, 0.01f);
        EXPECT_FLOAT_EQ(rainSound->volume(), 0.6f * c.rain);
        EXPECT_FLOAT_EQ(windSound->volume(), 0.5f * c.snow);
    }
    // Half the rain is a quarter of the drops.
    weather->Apply(1.0f, 0.0f, {});
    const float full = weather->rain->emission.rateOverTime;
    weather->Apply(0.5f, 0.0f, {});
    EXPECT_FLOAT_EQ(weather->rain->emission.rateOverTime, full / 4.0f);
}

TEST_F(WeatherSystemTest, TheBoxStandsAboveTheStretchFromTheCameraToBeyondTheBoat) {
    Build();
    weather->Apply(1.0f, 0.0f, {});
    const Vector3 p = weather->transform()->position();
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f, 1e-4f);
    // Halfway between the camera at z = -16.5 and the far point at z = 25, which is 4.25. The
    // height checked above is 10 over the camera's own.
    EXPECT_NEAR(p.z, (-16.5f + 25.0f) / 2.0f, 1e-4f);
    for (auto* s : {weather->rain.get(), weather->snowSmall.get(), weather->snowBig.get()}) {
        EXPECT_NEAR(s->shape.scale.x, camera->aspect() * 25.0f, 1e-3f);
        // The box's y scale holds its length along the ground and z its thickness of 1.
        EXPECT_NEAR(s->shape.scale.y, 41.5f, 1e-3f);
        EXPECT_FLOAT_EQ(s->shape.scale.z, 1.0f);
    }
    // With the camera straight above the boat there is no direction: the far point is the boat itself.
    camera->transform()->parent()->SetPosition({0.0f, 10.0f, 0.0f});
    weather->Apply(1.0f, 0.0f, {});
    EXPECT_NEAR(weather->rain->shape.scale.y, 0.0f, 1e-4f);
    EXPECT_EQ(weather->rain->emission.rateOverTime, 0.0f);
}

TEST_F(WeatherSystemTest, EachFrameReadsTheCamerasWeatherAndWindVolumes) {
    Build();
    auto* volumeObject = eng::GameObject::Create("Global Volume");
    auto* volume = volumeObject->AddComponent<eng::Volume>();
    auto profile = std::make_shared<eng::VolumeProfile>();
    auto& w = profile->Add<vantrel::WeatherVolumeComponent>();
    w.rain.Override(0.5f);
    w.snow.Override(0.0f);
    w.windSensitivity.Override(1.5f);
    auto& wind = profile->Add<vantrel::Wind>();
    wind.directionAngle.Override(90.0f);  // along +X
    wind.magnitude.Override(2.0f);
    volume->sharedProfile = profile;
    // The profile is read during the frame; Apply is not called here by the test.
    Frames(1);
    EXPECT_NEAR(weather->rain->emission.rateOverTime, BoxArea() * 5.0f * 0.25f, 0.01f);
    // Wind magnitude 2 times sensitivity 1.5 gives 3, all of it along x at 90 degrees.
    EXPECT_NEAR(weather->rain->velocityOverLifetime.x, 3.0f, 1e-4f);
    EXPECT_NEAR(weather->rain->velocityOverLifetime.z, 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(windSound->volume(), 0.0f) << "no snow, no wind heard, however strong the wind";
}

TEST_F(WeatherSystemTest, NothingHappensWhileAReferenceIsMissing) {
    Build();
    weather->transform()->SetPosition({1.0f, 2.0f, 3.0f});
    // One cleared reference out of the whole set is enough to stop the update; the camera, boat
    // and other systems are still there.
    weather->snowBig = nullptr;
    Frames(2);
    EXPECT_EQ(weather->transform()->position(), Vector3(1.0f, 2.0f, 3.0f));
    // Still at its default, so not even the systems that are present were changed.
    EXPECT_EQ(weather->rain->emission.rateOverTime, 10.0f) << "the particle system's own default";
}

}  // namespace
