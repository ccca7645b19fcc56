// One physics step of a scene with 200 dynamic bodies (boxes and spheres tumbling onto a floor, a ring of
// static triggers around them) and raycasts against it.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

namespace {

using eng::Vector3;

// Bodies fill layers of 10 x 10, 1.2 units apart, with one more layer for every 100. Body 137, for
// example, starts at x = 7 * 1.2 - 6 = 2.4, y = 0.6 + 1 = 1.6, z = 3 * 1.2 - 6 = -2.4. Both resets
// come first so that nothing from an earlier benchmark joins the simulation.
void BuildScene(int bodies) {
    eng::PlayerLoop::ResetForTests();
    eng::Physics::ResetForTests();
    auto* floor = eng::GameObject::Create("Floor");
    // Half the floor's thickness below zero, which puts its top face at y = 0.
    floor->transform()->SetPosition(Vector3(0, -0.5f, 0));
    floor->AddComponent<eng::BoxCollider>()->size = Vector3(60, 1, 60);
    for (int i = 0; i < bodies; ++i) {
        auto* go = eng::GameObject::Create("Body");
        go->transform()->SetPosition(Vector3(static_cast<float>(i % 10) * 1.2f - 6.0f,
                                             0.6f + static_cast<float>(i / 100),
                                             static_cast<float>((i / 10) % 10) * 1.2f - 6.0f));
        if (i % 2 == 0) {
            go->AddComponent<eng::BoxCollider>();
        } else {
            go->AddComponent<eng::SphereCollider>();
        }
        go->AddComponent<eng::Rigidbody>();
    }
    // The triggers get no Rigidbody, so they stay put: a row from x = -20 to 19 at z = 9, past the
    // last body row, which starts at z = 4.8.
    for (int i = 0; i < 40; ++i) {
        auto* trigger = eng::GameObject::Create("Trigger");
        trigger->transform()->SetPosition(Vector3(static_cast<float>(i) - 20.0f, 0.5f, 9.0f));
        auto* box = trigger->AddComponent<eng::BoxCollider>();
        box->isTrigger = true;
    }
    // Let the pile settle a little so the step measures resting contacts too.
    for (int i = 0; i < 30; ++i) eng::Physics::Simulate(0.02f);
}

void BM_PhysicsStep(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    BuildScene(static_cast<int>(state.range(0)));
    // The scene is not rebuilt between iterations, so each one advances the same pile by another
    // 0.02 s and later steps time a more settled state.
    for (auto _ : state) eng::Physics::Simulate(0.02f);
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_PhysicsStep)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    BuildScene(200);
    int i = 0;
    for (auto _ : state) {
        eng::RaycastHit hit;
        // Sweeps x from -6 to 5.88 and then wraps, ten rays per 1.2-unit column, along the body
        // row that started at z = 0. Nothing is simulated in this loop, so the rays meet an
        // unchanging scene.
        const float x = static_cast<float>(i++ % 100) * 0.12f - 6.0f;
        benchmark::DoNotOptimize(eng::Physics::Raycast(Vector3(x, 10, 0), Vector3(0, -1, 0), hit));
    }
    eng::PlayerLoop::ResetForTests();
}
BENCHMARK(BM_Raycast)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
