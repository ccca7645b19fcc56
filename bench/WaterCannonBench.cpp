// One frame of the game loop while the water cannon sprays without pause: 100 shots a second from a pool of
// 150 balls, each falling through the air on its own body until it sinks and goes back to the pool. The pool
// never grows: "objects" stays at the scene's starting count however long the spray lasts.

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/Shrink.h"
#include "gameplay/WaterCannonScript.h"
#include "gameplay/waterBallScript.h"
#include "input/InputActions.h"
#include "input/InputManager.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

int CountObjects() {
    int n = 0;
    for (eng::GameObject* root : eng::SceneManager::GetActiveScene().GetRootGameObjects()) {
        root->VisitTree([&](eng::GameObject&) {
            ++n;
            return true;
        });
    }
    return n;
}

void BM_SprayingFrame(benchmark::State& state) {
    eng::Log::SetQuiet(true);
    eng::PlayerLoop::ResetForTests();
    eng::Physics::ResetForTests();
    eng::PlayerLoop::SetFixedFrameTime(0.02);
    eng::InputSystem::Reset();
    std::string error;
    if (!eng::InputSystem::Install("", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    InputManager::inputActions = new InputActions();
    InputManager::inputActions->Enable();
    eng::Physics::Install();

    eng::GameObject* ball = eng::GameObject::CreateTemplate("WaterBall");
    ball->AddComponent<eng::Rigidbody>()->mass = 0.5f;
    auto* sphere = ball->AddComponent<eng::SphereCollider>();
    sphere->radius = 0.5f;
    sphere->isTrigger = true;
    ball->AddComponent<Shrink>();
    ball->AddComponent<waterBallScript>();
    eng::GameObject* cannonObject = eng::GameObject::Create("WaterCannon");
    eng::GameObject* origin = eng::GameObject::Create("CannonOrigin", cannonObject->transform());
    origin->transform()->SetPosition({0.0f, 1.0f, 0.0f});
    origin->transform()->SetEulerAngles({70.0f, 0.0f, 0.0f});
    auto* cannon = cannonObject->AddComponent<WaterCannonScript>();
    cannon->cannonOrigin = origin;
    cannon->objectToPool = ball;
    cannon->amountToPool = static_cast<int>(state.range(0));
    eng::PlayerLoop::RunFrame();

    eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), eng::Key::Space, true);
    for (int i = 0; i < 200; ++i) eng::PlayerLoop::RunFrame();  // a steady stream
    const int objects = CountObjects();
    for (auto _ : state) eng::PlayerLoop::RunFrame();
    state.counters["objects"] = CountObjects();
    state.counters["objectsAtStart"] = objects;

    eng::Physics::Uninstall();
    eng::PlayerLoop::ResetForTests();
    eng::Physics::ResetForTests();
    delete InputManager::inputActions;
    InputManager::inputActions = nullptr;
    eng::InputSystem::Uninstall();
    eng::InputSystem::Reset();
}
BENCHMARK(BM_SprayingFrame)->Arg(150)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
