/*
 * Tests an enemy boat's steering, chase, shooting and switching off. Steering works in two
 * dimensions, with the Vector2's y standing for world z, and the result is written to the
 * transform at a fixed sailing height. The seek test needs only a bare component, while the others
 * use the fixture's player and shot template and advance time by running frames of 0.02 s.
 */
#include "gameplay/EnemyMovement.h"

#include "OilGridTestSupport.h"
#include "engine/core/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <cmath>

namespace {

class EnemyMovementTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        player = eng::GameObject::Create("Boat");
        player->tag = "Player";
        player->transform()->SetPosition({10.0f, 0.0f, 20.0f});
        // As a template this object is not found by Shots(), which the shooting test relies on
        // when it expects a single body after the first shot.
        shot = eng::GameObject::CreateTemplate("Shot");
        auto* body = shot->AddComponent<eng::Rigidbody>();
        body->useGravity = false;
        body->mass = 1.0f;
    }
    EnemyMovement* Enemy() {
        eng::GameObject* boat = eng::GameObject::Create("Enemy");
        auto* enemy = boat->AddComponent<EnemyMovement>();
        // Adding the component has already run its first enabling, so the prefab arrives after
        // that. This is early enough, because the first shot comes only after two seconds of
        // frames.
        enemy->projectilePrefab = shot;
        return enemy;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    // Every shot fired so far, spent ones too (the only bodies in the scene).
    static std::vector<eng::GameObject*> Shots() {
        std::vector<eng::GameObject*> shots;
        for (eng::Rigidbody* body : eng::Object::FindObjectsOfType<eng::Rigidbody>(true))
            shots.push_back(body->gameObject());
        return shots;
    }
    static int ActiveShots() {
        int n = 0;
        for (eng::GameObject* go : Shots()) n += go->activeSelf();
        return n;
    }
    eng::GameObject* player = nullptr;
    eng::GameObject* shot = nullptr;
};

TEST(EnemySeek, SteersTowardTheTargetWithinTheMaximumForce) {
    EnemyMovement enemy;
    enemy.position = {0.0f, 0.0f};
    enemy.Seek({10.0f, 0.0f});
    // Desired (5, 0), steer clamped to 0.1, half of it applied.
    EXPECT_NEAR(enemy.acceleration.x, 0.05f, 1e-6f);
    EXPECT_NEAR(enemy.acceleration.y, 0.0f, 1e-6f);
    // Already moving at full speed toward it: no steering left.
    enemy.acceleration = {};
    enemy.velocity = {5.0f, 0.0f};
    // The desired velocity is (5, 0), equal to the current one, so their difference leaves nothing
    // to steer.
    enemy.Seek({10.0f, 0.0f});
    EXPECT_NEAR(enemy.acceleration.magnitude(), 0.0f, 1e-6f);
    // At rest on the target: nothing.
    enemy.velocity = {};
    enemy.position = {3.0f, 4.0f};
    enemy.Seek({3.0f, 4.0f});
    // The offset to the target has zero length and gives no direction. The exact comparison also
    // fails on a NaN, which dividing by that length would produce.
    EXPECT_EQ(enemy.acceleration.magnitude(), 0.0f);
}

TEST_F(EnemyMovementTest, ItsFirstEnablingFindsThePlayerAndComesOutBesideIt) {
    EnemyMovement* enemy = Enemy();
    EXPECT_TRUE(Contains(infos, "PrintOnEnable: enemy script was enabled"));
    EXPECT_EQ(enemy->player.get(), player);
    // It comes out 5 units along x from the player at (10, 0, 20), and its 2D position takes x and
    // z from there.
    EXPECT_EQ(enemy->transform()->position(), eng::Vector3(15.0f, 0.0f, 20.0f));
    EXPECT_EQ(enemy->position, eng::Vector2(15.0f, 20.0f));
}

TEST_F(EnemyMovementTest, ItChasesThePlayerAtNoMoreThanItsTopSpeedAndRocks) {
    EnemyMovement* enemy = Enemy();
    enemy->amplitude = 2.0f;
    player->transform()->SetPosition({10.0f, 0.0f, 60.0f});
    float last = 1e9f;
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1);
        ASSERT_LE(enemy->velocity.magnitude(), enemy->maxSpeed + 1e-4f);
        EXPECT_FLOAT_EQ(enemy->transform()->position().y, EnemyMovement::kSailY);
        const float d =
            eng::Vector3::Distance(enemy->transform()->position(), player->transform()->position());
        // The first 61 frames, about 1.2 s, are left for turning round, during which the distance
        // may grow.
        if (frame > 60) {
            ASSERT_LT(d, last + 1e-3f);  // once turned, it only closes in
        }
        last = d;
    }
    EXPECT_LT(last, 45.0f);
    // Its bow (local -X) points along its velocity.
    const eng::Vector3 bow = enemy->transform()->rotation() * eng::Vector3{-1.0f, 0.0f, 0.0f};
    const eng::Vector2 v = enemy->velocity.normalized();
    // Velocity y is paired with the bow's z. For unit vectors a dot product above 0.99 means they
    // are within about 8 degrees of each other.
    EXPECT_GT(bow.x * v.x + bow.z * v.y, 0.99f);
}

TEST_F(EnemyMovementTest, ItShootsEveryTwoSecondsAlongItsBowAndReusesSpentShots) {
    EnemyMovement* enemy = Enemy();
    // The first shot is due at 100 frames (2 s): none may exist after 99, and one must after 101.
    Frames(99);
    EXPECT_EQ(ActiveShots(), 0);
    Frames(2);
    ASSERT_EQ(ActiveShots(), 1);
    eng::GameObject* first = Shots().front();
    EXPECT_NEAR(first->transform()->position().y, EnemyMovement::kSailY + EnemyMovement::kShotHeight, 0.2f);
    // It leaves with the boat's heading (the push along the bow is the physics step's).
    EXPECT_NEAR(eng::Quaternion::Angle(first->transform()->rotation(), enemy->transform()->rotation()), 0.0f,
                1.0f);
    // A spent shot goes again instead of a new one.
    first->SetActive(false);
    // This reaches frame 201, just past the second shot at 200. One body in total, active again,
    // shows that the spent shot was reused.
    Frames(100);
    EXPECT_EQ(Shots().size(), 1u);
    EXPECT_EQ(ActiveShots(), 1);
}

TEST_F(EnemyMovementTest, OutOfHealthOrOnTheRocksItSwitchesOff) {
    EnemyMovement* enemy = Enemy();
    Frames(2);
    enemy->health = 0.0f;
    Frames(1);
    EXPECT_FALSE(enemy->gameObject()->activeSelf());
    // Health is refilled as the boat switches off. Otherwise the reactivated boat below would
    // still be at zero and switch off again.
    EXPECT_FLOAT_EQ(enemy->health, EnemyMovement::kFullHealth);

    enemy->gameObject()->SetActive(true);
    eng::GameObject* rocks = eng::GameObject::Create("Rocks");
    rocks->tag = "rocks";
    auto* trigger = rocks->AddComponent<eng::BoxCollider>();
    trigger->isTrigger = true;
    // Health is full at this point, so only the contact with the "rocks" tag can switch the boat
    // off.
    enemy->OnTriggerEnter(*trigger);
    EXPECT_FALSE(enemy->gameObject()->activeSelf());
}

}  // namespace
