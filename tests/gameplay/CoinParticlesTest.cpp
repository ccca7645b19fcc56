#include "gameplay/CoinParticles.h"

#include "OilGridTestSupport.h"
#include "common/EasingFunction.h"
#include "engine/math/Random.h"
#include "gameplay/BoatScript.h"
#include "shell/SaveManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A coin emitter at the origin (particles in world space, no emission of their own) and a boat 10 units
// along +X. The particle system is not stepped, so particles keep the ages the tests give them.
class CoinParticlesTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        eng::GameObject* emitter = eng::GameObject::Create("Coin Particles");
        system = emitter->AddComponent<eng::ParticleSystem>();
        system->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
        system->main.maxParticles = 50;
        system->main.startLifetime = 1.0f;
        system->emission.enabled = false;
        coins = emitter->AddComponent<CoinParticles>();
        boat = eng::GameObject::Create("Boat");
        boat->tag = "Player";
        boat->transform()->SetPosition({10.0f, 0.0f, 0.0f});
        boat->AddComponent<BoatScript>()->testOilCollected.assign(8, 0.0f);
        CoinParticles::coinAudioRequested = false;
    }

    // One live coin of the given age fraction.
    void PlaceCoin(float ageFraction, std::uint32_t seed) {
        eng::Particle p;
        p.startLifetime = 1.0f;
        p.remainingLifetime = 1.0f - ageFraction;
        p.randomSeed = seed;
        const eng::Particle one[] = {p};
        system->SetParticles(one);
    }
    eng::Particle Coin() const { return system->particles()[0]; }
    // The boat takes the request each frame (after the emitter, which comes first in the scene).
    bool CoinSoundWanted() const { return boat->GetComponent<BoatScript>()->coinParticlesPlaying; }

    eng::ParticleSystem* system = nullptr;
    CoinParticles* coins = nullptr;
    eng::GameObject* boat = nullptr;
};

TEST_F(CoinParticlesTest, ManyPendingCoinsComeFaster) {
    eng::PlayerLoop::SetFixedFrameTime(0.25);
    eng::PlayerLoop::RunFrame();  // first frame: nothing pending
    coins->coinsToEmitOverTime = 100.0f;
    // The timer holds at most one interval (0.2 s) from the idle frame; 0.2 + 0.25 at 0.1 s per coin.
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(system->particleCount(), 4);
    EXPECT_FLOAT_EQ(coins->coinsToEmitOverTime, 96.0f);
}

TEST_F(CoinParticlesTest, FractionsWaitUntilTheyMakeACoin) {
    eng::PlayerLoop::RunFrame();
    coins->coinsToEmitOverTime = 0.75f;
    for (int i = 0; i < 30; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FLOAT_EQ(coins->coinsToEmitOverTime, 0.75f);
    coins->coinsToEmitOverTime += 0.25f;
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(system->particleCount(), 1);
    EXPECT_FLOAT_EQ(coins->coinsToEmitOverTime, 0.0f);
}

TEST_F(CoinParticlesTest, ALongPauseReleasesNoBurst) {
    eng::PlayerLoop::RunFrame();
    for (int i = 0; i < 50; ++i) eng::PlayerLoop::RunFrame();  // a second with nothing pending
    coins->coinsToEmitOverTime = 10.0f;
    eng::PlayerLoop::RunFrame();
    EXPECT_EQ(system->particleCount(), 1);
}

TEST_F(CoinParticlesTest, CoinsFlyOnAnArcToTheBoat) {
    eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
    coins->transform()->SetEulerAngles({0.0f, 45.0f, 0.0f});
    const std::uint32_t seed = 1234567u;
    const eng::Vector2 disc = eng::StatelessRandom::InsideUnitCircle(seed, 0);
    const float phase = eng::StatelessRandom::Value01(seed, 1);
    const eng::Vector3 sideways =
        eng::Quaternion::LookRotation({10.0f, 0.0f, 0.0f}) * eng::Vector3(disc.x, disc.y, 0.0f);

    struct Case {
        float age;
        eng::Vector3 expected;
    };
    const Case cases[] = {
        {0.0f, {0.0f, 0.0f, 0.0f}},                                          // leaves the emitter
        {0.5f, eng::Vector3(5.0f, 3.0f, 0.0f) + sideways},                   // top of the arc
        {0.25f, eng::Vector3(2.5f, 0.75f * 3.0f, 0.0f) + sideways * 0.75f},  // EaseOutQuad of 0.5
        {1.0f, {10.0f, 0.0f, 0.0f}},                                         // lands on the boat
    };
    for (const Case& c : cases) {
        PlaceCoin(c.age, seed);
        eng::PlayerLoop::RunFrame();
        const eng::Particle p = Coin();
        EXPECT_NEAR(p.position.x, c.expected.x, 1e-4f) << c.age;
        EXPECT_NEAR(p.position.y, c.expected.y, 1e-4f) << c.age;
        EXPECT_NEAR(p.position.z, c.expected.z, 1e-4f) << c.age;
        // Eight spin steps per turn, one turn per second, from the coin's own phase.
        const float spin = 45.0f * std::floor((c.age * 360.0f + phase * 360.0f) / 45.0f);
        EXPECT_FLOAT_EQ(p.rotation3D.x, 90.0f);
        EXPECT_NEAR(p.rotation3D.y, spin, 1e-3f) << c.age;
        EXPECT_EQ(p.randomSeed, seed);
    }
    EXPECT_TRUE(coins->transform()->rotation() == eng::Quaternion::identity());
    EXPECT_TRUE(CoinSoundWanted());

    // The path follows the boat.
    boat->transform()->SetPosition({0.0f, 0.0f, 8.0f});
    PlaceCoin(1.0f, seed);
    eng::PlayerLoop::RunFrame();
    EXPECT_NEAR(Coin().position.z, 8.0f, 1e-4f);
}

TEST_F(CoinParticlesTest, WithoutASaveManagerCoinsStayPut) {
    PlaceCoin(0.5f, 99u);
    eng::PlayerLoop::RunFrame();
    EXPECT_FLOAT_EQ(Coin().position.x, 0.0f);
    EXPECT_FLOAT_EQ(Coin().position.y, 0.0f);
    EXPECT_TRUE(CoinSoundWanted());  // the coins are still alive
}

TEST_F(CoinParticlesTest, NoCoinsNoCoinSound) {
    eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(CoinSoundWanted());
    coins->coinsToEmitOverTime = 1.0f;
    for (int i = 0; i < 15 && system->particleCount() == 0; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(CoinSoundWanted());
}

}  // namespace
