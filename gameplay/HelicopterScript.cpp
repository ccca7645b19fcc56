/*
 * Runs one reward flight per activation: enabling the component starts a coroutine that places the
 * object beside the boat, waits, adds the reward and switches the object off again. The class
 * keeps no state between flights, so activating the object again is enough for another one.
 */
#include "gameplay/HelicopterScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Transform.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/LevelManager.h"
#include "gameplay/UpgradeStation.h"

void HelicopterScript::OnEnable() {
    StartRoutine("delay");
}

eng::Routine HelicopterScript::delay() {
    // 1. Beside the boat.
    if (eng::GameObject* b = boat.get()) transform()->SetPosition(b->transform()->position() + startOffset);
    // 2. A wait before the pay.
    co_await eng::Seconds(kPayDelay);
    // 3. The pay, by the area the boat is in now.
    if (eng::GameObject* b = boat.get()) {
        if (BoatScript* script = b->GetComponent<BoatScript>(); script && script->coins)
            script->coins->Play();
    }
    // The area is read after the wait, so a boat that changes area in those two seconds is paid
    // for the new one. Without a level manager, -1 falls to the default case and pays nothing.
    const float reward = Reward(levelManager ? levelManager->currentLevel : -1);
    UpgradeStation::coins += reward;
    if (CoinParticles* particles = coinParticles.get()) particles->coinsToEmitOverTime += reward;
    // 4. A wait, then away.
    co_await eng::Seconds(kLeaveDelay);
    gameObject()->SetActive(false);
}

void HelicopterScript::TestHelicopter() {
    gameObject()->SetActive(false);
    gameObject()->SetActive(true);
}

float HelicopterScript::Reward(int area) {
    switch (area) {
        case 4:
            return 10.0f;
        case 5:
            return 20.0f;
        case 6:
            return 30.0f;
        case 7:
            return 40.0f;
        default:
            return 0.0f;
    }
}

// The string must match the one OnEnable passes to StartRoutine.
std::function<eng::Routine()> HelicopterScript::FindRoutine(std::string_view name) {
    if (name == "delay") return [this] { return delay(); };
    return Behaviour::FindRoutine(name);
}

void HelicopterScript::Fields(eng::FieldVisitor& v) {
    v.Field("levelManager", levelManager);
    v.Field("coinParticles", coinParticles);
    v.Field("boat", boat);
    v.Field("startOffset", startOffset);
}
