// The crates' binding of the collider time-out: the boat running into a crate switches the crate's collider
// off for five seconds; anything else running into it does not.

#include "content/ObstacleBump.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/obstacleScript.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ObstacleBumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Log::SetQuiet(true);
        eng::Physics::Install();
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        eng::Log::SetQuiet(false);
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

TEST_F(ObstacleBumpTest, OnlyTheBoatRunningIntoACrateSwitchesItsColliderOffForFiveSeconds) {
    const struct {
        const char* name;
        const char* bodyTag;
        bool colliderOnChild;  // the hull's collider on a child of the body, as on the game's boat
        bool timesOut;
    } cases[] = {
        {"the boat", "Player", false, true},
        {"the boat's hull", "Player", true, true},
        {"a drifting barrel", "Untagged", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        eng::GameObject* crate = eng::GameObject::Create("Crate");
        crate->transform()->SetPosition({0.0f, 0.0f, 3.0f});
        auto* box = crate->AddComponent<eng::BoxCollider>();
        box->size = {0.9f, 0.6f, 0.9f};
        auto* obstacle = crate->AddComponent<obstacleScript>();
        obstacle->amplitude = 0.0f;
        crate->AddComponent<content::ObstacleBump>();

        eng::GameObject* mover = eng::GameObject::Create("Mover");
        mover->tag = c.bodyTag;
        auto* body = mover->AddComponent<eng::Rigidbody>();
        body->useGravity = false;
        eng::GameObject* hull =
            c.colliderOnChild ? eng::GameObject::Create("Hull", mover->transform()) : mover;
        hull->AddComponent<eng::BoxCollider>()->size = {1.0f, 0.6f, 1.0f};
        body->velocity = {0.0f, 0.0f, 4.0f};

        // Under a second to reach it; the time-out starts with the hit.
        int hitFrame = -1;
        for (int frame = 0; frame < 60 && hitFrame < 0; ++frame) {
            Frames(1);
            if (!box->enabled()) hitFrame = frame;
        }
        if (!c.timesOut) {
            EXPECT_EQ(hitFrame, -1);
            EXPECT_LT(mover->transform()->position().z, 3.0f);  // held up by the crate
            TearDown();
            continue;
        }
        ASSERT_GE(hitFrame, 0);
        // The boat's engine keeps pushing it on: 4.8 s later the collider is still off and the boat is
        // through.
        for (int frame = 0; frame < 240; ++frame) {
            body->velocity = {0.0f, 0.0f, 4.0f};
            Frames(1);
        }
        EXPECT_FALSE(box->enabled());
        EXPECT_GT(mover->transform()->position().z, 4.0f);
        Frames(15);  // past 5 s: back on
        EXPECT_TRUE(box->enabled());
        TearDown();
    }
}

}  // namespace
