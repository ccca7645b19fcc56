#include "gameplay/WaterCannonScript.h"

#include "ToolsTestSupport.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A cannon on its own: an origin to fire from, three sounds and a pool of balls.
class WaterCannonScriptTest : public toolstest::ToolsTest {
protected:
    void Build(int poolSize, const eng::Vector3& originPosition, const eng::Vector3& originEuler = {}) {
        eng::GameObject* go = eng::GameObject::Create("WaterCannon");
        origin = eng::GameObject::Create("CannonOrigin", go->transform());
        origin->transform()->SetPosition(originPosition);
        origin->transform()->SetEulerAngles(originEuler);
        cannon = go->AddComponent<WaterCannonScript>();
        cannon->cannonOrigin = origin;
        cannon->startSound = Sound(go, 0.2f);
        cannon->middleSound = Sound(go, 0.5f, true);
        cannon->endSound = Sound(go, 0.2f);
        cannon->objectToPool = BallTemplate();
        cannon->amountToPool = poolSize;
        Frames(1);  // the pool is made at start
    }
    int ActiveBalls() const {
        return static_cast<int>(std::count_if(cannon->pooledObjects.begin(), cannon->pooledObjects.end(),
                                              [](const auto& b) { return b && b->activeSelf(); }));
    }
    // Runs frames, counting every ball that is switched on (a shot) along the way.
    int CountShots(int frames) {
        std::vector<bool> was(cannon->pooledObjects.size());
        for (size_t i = 0; i < was.size(); ++i) was[i] = cannon->pooledObjects[i]->activeSelf();
        int shots = 0;
        for (int f = 0; f < frames; ++f) {
            Frames(1);
            for (size_t i = 0; i < was.size(); ++i) {
                const bool now = cannon->pooledObjects[i]->activeSelf();
                shots += now && !was[i];
                was[i] = now;
            }
        }
        return shots;
    }

    WaterCannonScript* cannon = nullptr;
    eng::GameObject* origin = nullptr;
};

TEST_F(WaterCannonScriptTest, StartFillsThePoolWithSwitchedOffCopiesAndMakesTheCannonShared) {
    Build(12, {0.0f, 50.0f, 0.0f});
    EXPECT_EQ(WaterCannonScript::SharedInstance.get(), cannon);
    ASSERT_EQ(cannon->pooledObjects.size(), 12u);
    for (const auto& ball : cannon->pooledObjects) {
        ASSERT_TRUE(ball);
        EXPECT_FALSE(ball->activeSelf());
        EXPECT_NE(ball.get(), cannon->objectToPool.get());
    }
    EXPECT_EQ(cannon->GetPooledObject(), cannon->pooledObjects[0].get());
    cannon->pooledObjects[0]->SetActive(true);
    EXPECT_EQ(cannon->GetPooledObject(), cannon->pooledObjects[1].get());
    for (const auto& ball : cannon->pooledObjects) ball->SetActive(true);
    EXPECT_EQ(cannon->GetPooledObject(), nullptr);
}

// Held Spray fires one ball at once and then one every 0.01 s of game time, whatever the frame rate: several
// shots catch up within one long frame.
struct FireRateCase {
    double frameSeconds;
    int frames;  // one second of game time
};
class WaterCannonFireRateTest : public WaterCannonScriptTest,
                                public ::testing::WithParamInterface<FireRateCase> {};

TEST_P(WaterCannonFireRateTest, HeldSprayFiresAHundredBallsASecond) {
    eng::PlayerLoop::SetFixedFrameTime(GetParam().frameSeconds);
    Build(200, {0.0f, 50.0f, 0.0f});  // high up: no ball comes back within the second
    Key(eng::Key::Space, true);
    const int shots = CountShots(GetParam().frames);
    // The first shot comes in the press frame, then one per 0.01 s up to the last frame's time.
    const double held = (GetParam().frames - 1) * GetParam().frameSeconds;
    EXPECT_NEAR(shots, 1 + static_cast<int>(std::floor(held / 0.01 + 1e-6)), 1);
    EXPECT_GE(shots, 96);
    // Released: the repeats stop.
    Key(eng::Key::Space, false);
    Frames(1);
    EXPECT_FALSE(cannon->IsInvoking("ShootWater"));
    const int before = ActiveBalls();
    Frames(5);
    EXPECT_EQ(ActiveBalls(), before);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WaterCannonFireRateTest,
                         ::testing::Values(FireRateCase{0.02, 50}, FireRateCase{1.0 / 30.0, 30},
                                           FireRateCase{1.0 / 144.0, 144}));

TEST_F(WaterCannonScriptTest, SunkenBallsGoBackToThePoolAndAreFiredAgain) {
    // Fired at the water line: every ball shrinks away within about a quarter of a second.
    Build(40, {0.0f, 0.5f, 0.0f});
    const size_t objects = cannon->pooledObjects.size();
    Key(eng::Key::Space, true);
    const int shots = CountShots(150);  // 3 s
    EXPECT_GT(shots, 250);              // far more shots than balls: each ball flew several times
    EXPECT_EQ(cannon->pooledObjects.size(), objects);
    EXPECT_LE(ActiveBalls(), 40);
    Key(eng::Key::Space, false);
    Frames(30);
    EXPECT_EQ(ActiveBalls(), 0);  // all back
}

TEST_F(WaterCannonScriptTest, WithEveryBallInFlightAShotIsSkippedAndTheNextRepeatTriesAgain) {
    Build(3, {0.0f, 50.0f, 0.0f});
    Key(eng::Key::Space, true);
    Frames(5);
    EXPECT_EQ(ActiveBalls(), 3);
    EXPECT_TRUE(errors.empty());
    cannon->pooledObjects[1]->SetActive(false);
    Frames(1);  // the next repeat finds the freed ball
    EXPECT_TRUE(cannon->pooledObjects[1]->activeSelf());
    EXPECT_TRUE(cannon->IsInvoking("ShootWater"));
}

TEST_F(WaterCannonScriptTest, AShotStartsAtTheOriginAtRestAndIsPushedAlongTheOriginsUpAxis) {
    // The origin's up axis points along world +Z.
    Build(1, {2.0f, 30.0f, -4.0f}, {90.0f, 0.0f, 0.0f});
    eng::GameObject* ball = cannon->pooledObjects[0].get();
    ball->transform()->SetLocalScale({3.0f, 3.0f, 3.0f});
    ball->GetComponent<eng::Rigidbody>()->velocity = {7.0f, 7.0f, 7.0f};
    cannon->ShootWater();
    EXPECT_TRUE(ball->activeSelf());
    EXPECT_EQ(ball->transform()->position(), eng::Vector3(2.0f, 30.0f, -4.0f));
    EXPECT_NEAR(eng::Quaternion::Angle(ball->transform()->rotation(), origin->transform()->rotation()), 0.0f,
                1e-3f);
    EXPECT_FLOAT_EQ(ball->transform()->localScale().x, WaterCannonScript::kBallScale);
    EXPECT_EQ(ball->GetComponent<eng::Rigidbody>()->velocity, eng::Vector3::zero());
    Frames(1);  // one physics step of 0.02 s with the force of 200-300 on a 0.5 mass
    const eng::Vector3 v = ball->GetComponent<eng::Rigidbody>()->velocity;
    EXPECT_GE(v.z, 200.0f * 0.02f / 0.5f - 1e-3f);
    EXPECT_LE(v.z, 300.0f * 0.02f / 0.5f + 1e-3f);
    EXPECT_LE(std::abs(v.x), 50.0f * 0.02f / 0.5f + 1e-3f);
}

TEST_F(WaterCannonScriptTest, TheSprayPlaysItsOpeningLoopAndClosingSounds) {
    Build(10, {0.0f, 50.0f, 0.0f});
    Key(eng::Key::Space, true);
    Frames(1);
    EXPECT_TRUE(cannon->isPlaying);
    EXPECT_TRUE(cannon->startSound->isPlaying());
    EXPECT_TRUE(cannon->middleSound->isPlaying());
    Frames(20);
    EXPECT_TRUE(cannon->middleSound->isPlaying());
    Key(eng::Key::Space, false);
    Frames(1);
    EXPECT_FALSE(cannon->isPlaying);
    EXPECT_FALSE(cannon->middleSound->isPlaying());
    EXPECT_TRUE(cannon->endSound->isPlaying());
}

TEST_F(WaterCannonScriptTest, WhileTheCreditsRollTheCannonShootsSilently) {
    Build(10, {0.0f, 50.0f, 0.0f});
    eng::GameObject::Create("Credits");
    Key(eng::Key::Space, true);
    Frames(2);
    EXPECT_GT(ActiveBalls(), 0);
    EXPECT_FALSE(cannon->isPlaying);
    EXPECT_FALSE(cannon->startSound->isPlaying());
    EXPECT_FALSE(cannon->middleSound->isPlaying());
}

TEST_F(WaterCannonScriptTest, WithoutInputActionsTheCannonDoesNothing) {
    Build(5, {0.0f, 50.0f, 0.0f});
    delete InputManager::inputActions;
    InputManager::inputActions = nullptr;
    Frames(3);
    EXPECT_EQ(ActiveBalls(), 0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
