/*
 * Checks the height that sineWave and obstacleScript give a prop by stepping the engine loop and
 * comparing the transform with a sine of game time. The wave is tried around a captured start
 * height, around a manually set one, and added to the current height. The closing tests cover the
 * timed switch-off of an obstacle's collider. Fields are set before the first frame, because that
 * frame captures the start height.
 */
#include "gameplay/sineWave.h"

#include "OilGridTestSupport.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/obstacleScript.h"

#include <cmath>

namespace {

class BobbingTest : public oiltest::WorldTest {
protected:
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

TEST_F(BobbingTest, AFloatingPropBobsAboutItsStartHeightAndRocksWithTheWave) {
    eng::GameObject* buoy = eng::GameObject::Create("Buoy");
    buoy->transform()->SetPosition({3.0f, 0.5f, -2.0f});
    auto* wave = buoy->AddComponent<sineWave>();
    wave->floats = true;
    wave->frequency = 2.0f;
    wave->phase = 0.3f;
    wave->amplitude = 0.2f;
    wave->rotationY = 40.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(wave->startPositionY, 0.5f);
    EXPECT_GE(wave->timeOffset, 0.0f);
    EXPECT_LE(wave->timeOffset, 1.0f);
    for (int frame = 0; frame < 40; ++frame) {
        Frames(1);
        // Recomputed here instead of calling Wave(), so that the formula itself is tested. The
        // offset has to be read back from the component, as the test knows only that it lies
        // between 0 and 1.
        const float w = 0.2f * std::sin((eng::Time::time() + wave->timeOffset) * 2.0f + 0.3f);
        ASSERT_NEAR(buoy->transform()->position().y, 0.5f + w, 1e-5f);
        EXPECT_FLOAT_EQ(buoy->transform()->position().x, 3.0f);
        // Rocking is 30 degrees per unit of wave on each axis, with rotationY added to the yaw. At
        // a crest of 0.2 that gives 6, 46 and 6 degrees.
        const eng::Quaternion expected = eng::Quaternion::Euler(30.0f * w, 30.0f * w + 40.0f, 30.0f * w);
        ASSERT_NEAR(eng::Quaternion::Angle(buoy->transform()->rotation(), expected), 0.0f, 0.05f);
    }
}

TEST_F(BobbingTest, AManualStartHeightStandsAndANonFloatingPropKeepsItsRotation) {
    eng::GameObject* prop = eng::GameObject::Create("Prop");
    prop->transform()->SetPosition({0.0f, 4.0f, 0.0f});
    prop->transform()->SetEulerAngles({0.0f, 25.0f, 0.0f});
    auto* wave = prop->AddComponent<sineWave>();
    wave->manualStartPosition = true;
    wave->startPositionY = 1.0f;
    // Zero amplitude flattens the wave, so the height must be the manual 1 and not the 4 the prop
    // was placed at.
    wave->amplitude = 0.0f;
    Frames(5);
    EXPECT_FLOAT_EQ(prop->transform()->position().y, 1.0f);
    EXPECT_NEAR(prop->transform()->eulerAngles().y, 25.0f, 1e-3f);
}

TEST_F(BobbingTest, TheTankerAddsTheWaveToItsOwnHeightSoItsSinkingStays) {
    eng::GameObject* tanker = eng::GameObject::Create("Tanker");
    tanker->transform()->SetPosition({0.0f, 5.0f, 0.0f});
    auto* wave = tanker->AddComponent<sineWave>();
    wave->endBoss = true;
    wave->amplitude = 0.1f;
    Frames(1);
    // The first frame may already have moved the tanker, so the baseline is read after it.
    float expected = tanker->transform()->position().y;
    for (int frame = 0; frame < 20; ++frame) {
        tanker->transform()->SetPosition({0.0f, tanker->transform()->position().y - 0.01f, 0.0f});  // sinking
        expected -= 0.01f;
        Frames(1);
        // Wave() is called at the same game time as the frame that just ran, so it returns what
        // that frame added.
        expected += wave->Wave();
        ASSERT_NEAR(tanker->transform()->position().y, expected, 1e-4f);
    }
}

TEST_F(BobbingTest, AnObstacleBobsAndItsColliderTimesOutForFiveSeconds) {
    eng::GameObject* crate = eng::GameObject::Create("Crate");
    crate->transform()->SetPosition({0.0f, 0.25f, 0.0f});
    auto* box = crate->AddComponent<eng::BoxCollider>();
    auto* obstacle = crate->AddComponent<obstacleScript>();
    obstacle->amplitude = 0.1f;
    obstacle->frequency = 3.0f;
    Frames(1);
    EXPECT_FLOAT_EQ(obstacle->startPositionY, 0.25f);
    Frames(1);
    EXPECT_NEAR(crate->transform()->position().y, 0.25f + obstacle->Wave(), 1e-5f);

    // By name, as a button or event would call it.
    obstacle->Invoke("colliderTimeOut", 0.0f);
    Frames(1);
    EXPECT_FALSE(box->enabled());
    // At 0.02 s a frame, 1 + 244 frames make 4.9 s, and the seven below bring it to 5.04 s.
    Frames(244);  // 4.9 s after the call: still off
    EXPECT_FALSE(box->enabled());
    Frames(7);
    EXPECT_TRUE(box->enabled());
}

TEST_F(BobbingTest, AColliderTimeOutWithoutAColliderWarns) {
    auto* obstacle = eng::GameObject::Create("Bare")->AddComponent<obstacleScript>();
    Frames(1);
    obstacle->colliderTimeOut();
    EXPECT_TRUE(Contains(warnings, "colliderTimeOut"));
}

}  // namespace
