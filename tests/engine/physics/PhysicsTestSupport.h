/*
 * Gives the physics tests a clean world, short builders for objects and a log of contact
 * callbacks. SetUp resets the player loop and physics, empties the shared call list and starts
 * listening for errors; TearDown undoes this. A test builds objects with Make, Box and Body,
 * advances them with Steps, and compares Calls() or errors with what it expects. Recorders write
 * to one common list, so the order of callbacks across objects can be checked as well.
 */
#pragma once
// Shared helpers of the physics tests: a fresh world per test, quick object builders and a behaviour that
// records the contact callbacks it hears.

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace phystest {

// One list for the whole test program, even when several source files include this header, because
// the function is inline. It outlives each test and has to be cleared between them.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records "<label>.<Callback>(<other object's name>)".
class ContactRecorder : public eng::Behaviour {
    ENG_COMPONENT(ContactRecorder)
    explicit ContactRecorder(std::string l = "R") : label(std::move(l)) {}

    void OnTriggerEnter(eng::Collider& other) override { Note("OnTriggerEnter", other); }
    void OnTriggerStay(eng::Collider& other) override { Note("OnTriggerStay", other); }
    void OnTriggerExit(eng::Collider& other) override { Note("OnTriggerExit", other); }
    void OnCollisionEnter(eng::Collision& c) override {
        // Kept as a copy so that a test can look at it after the step. Only enter stores it; later
        // stay callbacks leave the data of the first contact in place.
        lastCollision = c;
        Note("OnCollisionEnter", *c.collider);
    }
    void OnCollisionStay(eng::Collision& c) override { Note("OnCollisionStay", *c.collider); }
    void OnCollisionExit(eng::Collision& c) override { Note("OnCollisionExit", *c.collider); }

    void Note(const char* what, eng::Collider& other) {
        Calls().push_back(label + "." + what + "(" + other.gameObject()->name + ")");
    }

    std::string label;
    eng::Collision lastCollision;
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        Calls().clear();
        eng::Log::SetQuiet(true);
        // The callback holds a pointer to this fixture, so it must be removed in TearDown before
        // the fixture is destroyed. Only errors are kept; warnings and other levels do not count.
        logToken_ = eng::Log::AddListener([this](eng::LogLevel level, std::string_view message) {
            if (level == eng::LogLevel::Error) errors.emplace_back(message);
        });
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        // Removed after the resets, so an error logged while the world is being cleared still
        // reaches a live list.
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    static eng::GameObject* Make(const std::string& name, const eng::Vector3& position,
                                 eng::Transform* parent = nullptr) {
        eng::GameObject* go = eng::GameObject::Create(name, parent);
        go->transform()->SetPosition(position);
        return go;
    }
    static eng::BoxCollider* Box(eng::GameObject* go, const eng::Vector3& size = eng::Vector3::one(),
                                 bool trigger = false) {
        auto* box = go->AddComponent<eng::BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return box;
    }
    // Gravity is off unless asked for, so a body stays where it was put until the test moves it.
    static eng::Rigidbody* Body(eng::GameObject* go, bool gravity = false, bool kinematic = false) {
        auto* rb = go->AddComponent<eng::Rigidbody>();
        rb->useGravity = gravity;
        rb->isKinematic = kinematic;
        return rb;
    }
    // Calls Simulate directly and bypasses the frame loop, so n means exactly n steps.
    static void Steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) eng::Physics::Simulate(dt);
    }

    std::vector<std::string> errors;

private:
    int logToken_ = 0;
};

}  // namespace phystest
