#pragma once
// Shared set-up of the water cannon, magnet and special-waste tests: a fresh world on a fixed frame time with
// the input system, the game's shared actions, physics, audio and animators running, and small builders for
// the scene pieces those tests need.

#include "GameInputSupport.h"
#include "OilGridTestSupport.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "gameplay/Shrink.h"
#include "gameplay/waterBallScript.h"
#include "input/InputActions.h"
#include "input/InputManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace toolstest {

class ToolsTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(oiltest::InstallGameInput());
        eng::Physics::Install();
        eng::Audio::Install(false);
        eng::Animator::Install();
    }
    void TearDown() override {
        eng::Animator::Uninstall();
        eng::Audio::Uninstall();
        eng::Physics::Uninstall();
        eng::Physics::ResetForTests();
        oiltest::UninstallGameInput();
        WorldTest::TearDown();
    }

    // Queues a key change; the next frame's input update takes it.
    static void Key(eng::Key key, bool down) {
        eng::InputSystem::QueueKey(*eng::InputSystem::keyboard(), key, down);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    // A sound source with a clip of `seconds`.
    static eng::AudioSource* Sound(eng::GameObject* go, float seconds, bool loop = false) {
        auto* source = go->AddComponent<eng::AudioSource>();
        source->clip = eng::AudioClip::Create("clip", static_cast<int>(seconds * 44100.0f), 1, 44100);
        source->loop = loop;
        source->playOnAwake = false;
        return source;
    }
    // A water ball template: a falling body with a trigger sphere, the shrink and the ball's behaviour.
    static eng::GameObject* BallTemplate(float mass = 0.5f) {
        eng::GameObject* ball = eng::GameObject::CreateTemplate("Ball");
        auto* body = ball->AddComponent<eng::Rigidbody>();
        body->mass = mass;
        auto* sphere = ball->AddComponent<eng::SphereCollider>();
        sphere->radius = 0.5f;
        sphere->isTrigger = true;
        ball->AddComponent<Shrink>();
        ball->AddComponent<waterBallScript>();
        return ball;
    }
};

}  // namespace toolstest
