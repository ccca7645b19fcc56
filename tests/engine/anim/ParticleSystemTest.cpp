/*
 * Exercises particle emission, ageing, seeding, simulation space, bounds and visibility. Most
 * tests build a silent system with MakeSystem, change the modules they need, then emit by hand and
 * read the particles back. Time moves either through Simulate with an explicit step or, once the
 * system is installed, through player loop frames. Fixed seeds make the random parts repeatable.
 */
#include "engine/anim/ParticleSystem.h"

#include "AnimTestSupport.h"
#include "engine/anim/ParticleSystemRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace eng;

namespace {

class ParticleSystemTest : public animtest::AnimTest {
protected:
    // A system that only emits when asked, configured before its object wakes.
    ParticleSystem* MakeSystem(const char* name = "Coins") {
        GameObject* go = GameObject::Create(name);
        // Adding the component to an active object would wake it at once with its default
        // settings, and those start it playing. Keeping the object inactive lets the settings
        // below take effect first.
        go->SetActive(false);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        ps->emission.rateOverTime = 0.0f;
        ps->main.startSpeed = 0.0f;
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 1234;
        go->SetActive(true);
        return ps;
    }
};

TEST_F(ParticleSystemTest, EmitStopsAtTheMaximumCount) {
    ParticleSystem* ps = MakeSystem();
    ps->main.maxParticles = 5;
    EXPECT_EQ(ps->Emit(3), 3);
    // Two places are left after the first three particles, so a request for ten is cut to two and
    // the return value tells how many were really born. Full systems and negative requests yield
    // 0.
    EXPECT_EQ(ps->Emit(10), 2);
    EXPECT_EQ(ps->particleCount(), 5);
    EXPECT_EQ(ps->Emit(1), 0);
    EXPECT_EQ(ps->Emit(-4), 0);
    EXPECT_FALSE(ps->isPlaying());  // emitting by hand does not start the system
}

TEST_F(ParticleSystemTest, LifetimesRunOutInScaledGameTime) {
    // Without Install the player loop would not step the system, and RunFrames would leave the
    // particles as they are.
    ParticleSystem::Install();
    PlayerLoop::SetFixedFrameTime(0.1);
    ParticleSystem* ps = MakeSystem();
    ps->main.startLifetime = 1.0f;
    ps->Emit(4);
    // Nine frames of 0.1 s leave 0.1 s of the 1 s lifetime.
    RunFrames(9);
    EXPECT_EQ(ps->particleCount(), 4);
    std::vector<Particle> buffer(4);
    ps->GetParticles(buffer);
    EXPECT_NEAR(buffer[0].remainingLifetime, 0.1f, 1e-4f);
    EXPECT_FLOAT_EQ(buffer[0].startLifetime, 1.0f);

    Time::SetTimeScale(0.0f);
    RunFrames(20);
    EXPECT_EQ(ps->particleCount(), 4);  // game time stands still
    Time::SetTimeScale(1.0f);
    // Two frames take 0.2 s from the 0.1 s left, which carries the particles clearly past their
    // end.
    RunFrames(2);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleSystemTest, GetAndSetParticlesRoundTrip) {
    ParticleSystem* ps = MakeSystem();
    ps->main.maxParticles = 3;
    ps->Emit(3);
    std::vector<Particle> buffer(ps->main.maxParticles);
    ASSERT_EQ(ps->GetParticles(buffer), 3);
    for (int i = 0; i < 3; ++i) {
        // Distinct values per index show up particles that are swapped or fields that are dropped
        // on the way in or out.
        buffer[i].position = Vector3{static_cast<float>(i), 2, 3};
        buffer[i].rotation3D = Vector3{90, 45.0f * i, 0};
        buffer[i].remainingLifetime = 0.5f + i;
    }
    const std::uint32_t seed1 = buffer[1].randomSeed;
    ps->SetParticles(buffer, 3);
    std::vector<Particle> again(3);
    ASSERT_EQ(ps->GetParticles(again), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(again[i].position, buffer[i].position);
        EXPECT_EQ(again[i].rotation3D, buffer[i].rotation3D);
        EXPECT_FLOAT_EQ(again[i].remainingLifetime, buffer[i].remainingLifetime);
        EXPECT_FLOAT_EQ(again[i].startLifetime, buffer[i].startLifetime);
        EXPECT_EQ(again[i].randomSeed, buffer[i].randomSeed);
    }
    EXPECT_EQ(again[1].randomSeed, seed1);

    // Writing more than fits keeps the first maxParticles; a spent particle leaves at the next step.
    std::vector<Particle> many(5, buffer[0]);
    // A lifetime of 0 does not remove the particle while it is being written: the count is 3 until
    // Simulate drops it, then 2. The other two kept copies have 0.5 s left and outlast the 0.01 s
    // step.
    many[1].remainingLifetime = 0.0f;
    ps->SetParticles(many);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Simulate(0.01f);
    EXPECT_EQ(ps->particleCount(), 2);
    std::vector<Particle> small(1);
    // A buffer shorter than the particle count limits the copy, and the return value is the number
    // written.
    EXPECT_EQ(ps->GetParticles(small), 1);
}

TEST_F(ParticleSystemTest, TheSameSeedGivesTheSameParticles) {
    // Gives the start values random ranges, so that the comparison covers the draws for lifetime,
    // speed, size, colour, rotation and position. The systems must be configured alike, apart from
    // the seed, before they emit.
    auto configure = [](ParticleSystem* ps, std::uint32_t seed) {
        ps->randomSeed = seed;
        ps->main.startLifetime = MinMaxFloat(1.0f, 3.0f);
        ps->main.startSpeed = MinMaxFloat(1.0f, 5.0f);
        ps->main.startSize = MinMaxFloat(0.5f, 1.5f);
        ps->main.startColor = MinMaxColor(Color::red(), Color::blue());
        ps->main.startRotation3D = true;
        ps->main.startRotationY = MinMaxFloat(0.0f, 360.0f);
        ps->shape.shapeType = ParticleSystem::ShapeType::Sphere;
    };
    ParticleSystem* a = MakeSystem("A");
    ParticleSystem* b = MakeSystem("B");
    ParticleSystem* c = MakeSystem("C");
    configure(a, 7);
    configure(b, 7);
    configure(c, 8);
    a->Emit(10);
    b->Emit(10);
    c->Emit(10);
    std::vector<Particle> pa(10), pb(10), pc(10);
    a->GetParticles(pa);
    b->GetParticles(pb);
    c->GetParticles(pc);
    int differing = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(pa[i].randomSeed, pb[i].randomSeed);
        EXPECT_EQ(pa[i].position, pb[i].position);
        EXPECT_EQ(pa[i].velocity, pb[i].velocity);
        EXPECT_FLOAT_EQ(pa[i].startLifetime, pb[i].startLifetime);
        EXPECT_EQ(pa[i].startColor, pb[i].startColor);
        EXPECT_EQ(pa[i].rotation3D, pb[i].rotation3D);
        EXPECT_GE(pa[i].startLifetime, 1.0f);
        EXPECT_LE(pa[i].startLifetime, 3.0f);
        // Spawn points lie within the sphere's radius of 1; the small margin allows for rounding.
        EXPECT_LE(pa[i].position.magnitude(), 1.0f + 1e-5f);
        differing += pa[i].randomSeed != pc[i].randomSeed ? 1 : 0;
    }
    // Seed 8 must give a different particle seed at all ten positions, not just a different order
    // of the same ones.
    EXPECT_EQ(differing, 10);

    // A fresh play of a fixed-seed system repeats its particles.
    a->Clear();
    a->Play();
    a->Emit(1);
    a->Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    // Starting again after a stop returns the generator to the beginning of its sequence. Had it
    // carried on from the earlier emissions, the particle would not match the first one of the
    // original ten.
    a->Play();
    a->Emit(1);
    std::vector<Particle> replay(1);
    a->GetParticles(replay);
    EXPECT_EQ(replay[0].randomSeed, pa[0].randomSeed);
}

TEST_F(ParticleSystemTest, AutoSeedFollowsTheGlobalGenerator) {
    Random::InitState(42);
    ParticleSystem* a = MakeSystem("A");
    a->useAutoRandomSeed = true;
    a->Play();
    a->Emit(1);
    // Putting the global generator back in the same state makes the second system draw the same
    // seed. Another draw between this line and Play would shift the result.
    Random::InitState(42);
    ParticleSystem* b = MakeSystem("B");
    b->useAutoRandomSeed = true;
    b->Play();
    b->Emit(1);
    EXPECT_EQ(a->particles()[0].randomSeed, b->particles()[0].randomSeed);
}

struct RateCase {
    const char* name;
    float rateOverTime;
    float rateOverDistance;
    float stepSeconds;
    float stepDistance;
    int steps;
    int expected;
};

// The parameter comes in through WithParamInterface because TestWithParam derives from
// testing::Test itself, and the fixture already has that base through ParticleSystemTest.
class ParticleEmissionTest : public ParticleSystemTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(ParticleEmissionTest, EmitsByTimeAndByDistance) {
    const RateCase& c = GetParam();
    ParticleSystem* ps = MakeSystem();
    // The longest case lasts 1 s, so no particle dies and the final count equals the number born.
    ps->main.startLifetime = 100.0f;
    ps->emission.rateOverTime = c.rateOverTime;
    ps->emission.rateOverDistance = c.rateOverDistance;
    ps->Play();
    for (int i = 0; i < c.steps; ++i) {
        // The move comes before the step, so Simulate sees the distance covered since the previous
        // step.
        ps->transform()->Translate(Vector3{c.stepDistance, 0, 0}, Space::World);
        ps->Simulate(c.stepSeconds);
    }
    EXPECT_EQ(ps->particleCount(), c.expected) << c.name;
}

// The first step has no earlier position to measure from, so distance counts from the second step
// on. Two per unit over 6 steps of 1 unit gives 5 × 2 = 10. The last case adds 10 × 0.1 × 5 = 5 by
// time and 4 × 0.5 = 2 by distance, making 7. At 3 per second a step earns 0.3 of a particle, and
// the remainder is carried over until ten steps make 3.
INSTANTIATE_TEST_SUITE_P(Rates, ParticleEmissionTest,
                         ::testing::Values(RateCase{"ten per second", 10.0f, 0.0f, 0.1f, 0.0f, 10, 10},
                                           RateCase{"fractions add up", 3.0f, 0.0f, 0.1f, 0.0f, 10, 3},
                                           RateCase{"two per unit moved", 0.0f, 2.0f, 0.1f, 1.0f, 6, 10},
                                           RateCase{"standing still by distance", 0.0f, 2.0f, 0.1f, 0.0f, 6,
                                                    0},
                                           RateCase{"both together", 10.0f, 1.0f, 0.1f, 0.5f, 5, 7}));

TEST_F(ParticleSystemTest, ANonLoopingCycleStopsEmittingAndThenPlaying) {
    ParticleSystem* ps = MakeSystem();
    ps->main.looping = false;
    ps->main.duration = 1.0f;
    ps->main.startLifetime = 0.5f;
    ps->emission.rateOverTime = 10.0f;
    ps->Play();
    // Ten steps of 0.1 s use up the 1 s duration. Emission ends there, but the system counts as
    // playing while particles are still alive.
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying());
    const int born = ps->particleCount();
    EXPECT_GT(born, 0);
    // 0.6 s outlasts the 0.5 s lifetime of even the last particle born, and with the last one gone
    // the system stops by itself.
    for (int i = 0; i < 6; ++i) ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleSystemTest, WorldParticlesStayBehindAndLocalOnesFollow) {
    ParticleSystem* world = MakeSystem("World");
    ParticleSystem* local = MakeSystem("Local");
    world->main.simulationSpace = ParticleSystemSimulationSpace::World;
    world->transform()->SetPosition({5, 0, 0});
    local->transform()->SetPosition({5, 0, 0});
    world->Emit(1);
    local->Emit(1);
    EXPECT_EQ(world->particles()[0].position, (Vector3{5, 0, 0}));
    // A local particle is stored relative to its system, so it reads zero although the object
    // stands at x = 5. The world particle holds the position itself and keeps it when the object
    // moves.
    EXPECT_EQ(local->particles()[0].position, Vector3::zero());
    world->transform()->SetPosition({9, 0, 0});
    world->Simulate(0.1f);
    EXPECT_EQ(world->particles()[0].position, (Vector3{5, 0, 0}));
}

TEST_F(ParticleSystemTest, GravityAndVelocityMoveParticles) {
    ParticleSystem* ps = MakeSystem();
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->main.gravityModifier = 1.0f;
    ps->main.startSpeed = 2.0f;  // along +Z from a point shape
    ps->velocityOverLifetime.enabled = true;
    ps->velocityOverLifetime.x = 1.0f;
    ps->Emit(1);
    // One step of 0.5 s: gravity gives a y velocity of -4.905, the start speed carries the
    // particle 2 × 0.5 = 1 along z, and the velocity module adds 1 × 0.5 = 0.5 along x.
    ps->Simulate(0.5f);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(p.position.z, 1.0f, 1e-4f);
    EXPECT_NEAR(p.position.x, 0.5f, 1e-4f);
}

TEST_F(ParticleSystemTest, PlayOnAwakeStartsOnActivationAndDeactivationClears) {
    GameObject* go = GameObject::Create("Wake");
    auto* ps = go->AddComponent<ParticleSystem>();
    // The object is already active, so adding the component wakes it and the default playOnAwake
    // starts it.
    EXPECT_TRUE(ps->isPlaying());
    ps->Emit(2);
    go->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    go->SetActive(true);
    EXPECT_TRUE(ps->isPlaying());
    // Switching off and on again must leave a single registration; a second one would show up as a
    // size of 2.
    EXPECT_EQ(ParticleSystem::registered().size(), 1u);
}

TEST_F(ParticleSystemTest, RendererBoundsCoverTheParticles) {
    ParticleSystem* ps = MakeSystem();
    auto* renderer = ps->gameObject()->AddComponent<ParticleSystemRenderer>();
    EXPECT_EQ(renderer->particleSystem(), ps);
    EXPECT_EQ(renderer->localBounds().size(), Vector3::zero());
    // The size is taken at birth, so it must be set before Emit. A particle of size 2 reaches 1
    // unit each way from its centre, and at x = 3 the bounds run from 2 to 4.
    ps->main.startSize = 2.0f;
    ps->Emit(1);
    std::vector<Particle> p(1);
    ps->GetParticles(p);
    p[0].position = {3, 0, 0};
    ps->SetParticles(p);
    const Bounds b = renderer->localBounds();
    EXPECT_EQ(b.min(), (Vector3{2, -1, -1}));
    EXPECT_EQ(b.max(), (Vector3{4, 1, 1}));
    // There is no ready mesh to hand out, so callers must accept null here.
    EXPECT_EQ(renderer->drawMesh(), nullptr);
}

}  // namespace

namespace {

// Size and colour over lifetime scale the start values linearly with age, and only when enabled.
TEST_F(ParticleSystemTest, SizeAndColourFollowTheirLifetimeModules) {
    ParticleSystem* ps = MakeSystem();
    Particle p;
    p.startSize = 2.0f;
    p.startLifetime = 2.0f;
    p.remainingLifetime = 0.5f;  // three quarters of its life
    p.startColor = eng::Color32(255, 255, 255, 255);
    EXPECT_FLOAT_EQ(ps->SizeAt(p), 2.0f);
    EXPECT_EQ(ps->ColorAt(p), eng::Color(1, 1, 1, 1));
    ps->sizeOverLifetime = {true, 1.0f, 0.2f};
    ps->colorOverLifetime = {true, eng::Color(1, 1, 1, 1), eng::Color(0, 0.5f, 1, 0)};
    // At 0.75 of its life the factor from 1 to 0.2 is 1 - 0.8 × 0.75 = 0.4, so size 2 becomes 0.8.
    // The colour moves the same way: red 1 to 0 gives 0.25, and green 1 to 0.5 gives 0.625.
    EXPECT_FLOAT_EQ(ps->SizeAt(p), 2.0f * (1.0f - 0.8f * 0.75f));
    EXPECT_EQ(ps->ColorAt(p), eng::Color(0.25f, 0.625f, 1.0f, 0.25f));
    // Past its end (a particle not yet removed) the modules hold their end values.
    p.remainingLifetime = -1.0f;
    // Age is held at the end of life, so the size is 2 × 0.2 = 0.4 and does not shrink on below
    // the end factor.
    EXPECT_FLOAT_EQ(ps->SizeAt(p), 0.4f);
    EXPECT_EQ(ps->ColorAt(p).a, 0.0f);
}

}  // namespace

namespace {

// A particle renderer builds its own geometry: it is visible with its particles' bounds, kept apart from
// the renderers that renderer lists draw, and not visible at all while it has no particles.
TEST_F(ParticleSystemTest, ParticleRenderersAreVisibleOnTheirOwnListWhileTheyHaveParticles) {
    auto* cameraObject = GameObject::Create("Camera");
    auto* camera = cameraObject->AddComponent<eng::Camera>();
    camera->targetTexture = std::make_shared<eng::RenderTexture>(320, 180);
    camera->transform()->SetPosition({0, 0, -10});
    // Parameters are fetched anew for each cull, so the result follows objects moved or filled
    // since the last one.
    const auto cull = [camera] {
        eng::ScriptableCullingParameters parameters;
        EXPECT_TRUE(camera->TryGetCullingParameters(parameters));
        return eng::Culling::Cull(parameters);
    };
    auto* go = eng::GameObject::Create("Particles");
    auto* system = go->AddComponent<eng::ParticleSystem>();
    system->main.playOnAwake = false;
    // The object was active when the component was added, so the system has already woken. With
    // emission off it stays empty until SetParticles writes to it.
    system->emission.enabled = false;
    go->AddComponent<eng::ParticleSystemRenderer>();
    eng::CullingResults r = cull();
    EXPECT_TRUE(r.visibleRenderers().empty());
    EXPECT_TRUE(r.visibleProceduralRenderers().empty());
    eng::Particle p;
    p.remainingLifetime = p.startLifetime = 1.0f;
    system->SetParticles(std::vector<eng::Particle>{p});
    r = cull();
    EXPECT_TRUE(r.visibleRenderers().empty());
    ASSERT_EQ(r.visibleProceduralRenderers().size(), 1u);
    EXPECT_EQ(r.visibleProceduralRenderers()[0].renderer, go->GetComponent<eng::ParticleSystemRenderer>());
    // The camera stands at z = -10 looking along +z, so the object at the origin is 10 units deep.
    EXPECT_NEAR(r.visibleProceduralRenderers()[0].viewDepth, 10.0f, 1e-4f);
    // Out of the view: not visible.
    go->transform()->SetPosition({0, 0, -50});
    EXPECT_TRUE(cull().visibleProceduralRenderers().empty());
}

}  // namespace
