/*
 * Checks three small followers: one copies the player's position, one turns to face the player,
 * and a tank is towed behind a tug with a line between them. Objects are placed by hand and then
 * frames are run, since the followers do their work in the loop. The tank moves in physics steps
 * and closes a fixed share of the remaining gap in each.
 */
#include "gameplay/FollowPlayer.h"

#include "OilGridTestSupport.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/MoneyTankScript.h"

namespace {

class FollowersTest : public oiltest::WorldTest {
protected:
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

TEST_F(FollowersTest, OneStandsOnThePlayerAndTheOtherFacesIt) {
    eng::GameObject* player = eng::GameObject::Create("Boat");
    player->transform()->SetPosition({4.0f, 0.0f, 9.0f});
    auto* follow = eng::GameObject::Create("Follower")->AddComponent<FollowPlayer>();
    follow->player = player;
    auto* turn = eng::GameObject::Create("Sparks")->AddComponent<ParticleRotateScript>();
    turn->player = player;
    Frames(1);
    EXPECT_EQ(follow->transform()->position(), eng::Vector3(4.0f, 0.0f, 9.0f));
    const eng::Vector3 facing = turn->transform()->forward();
    // The sparks stand at the origin, so the direction to the player is the player's position
    // normalized. A dot product of 1 means that the two directions agree.
    EXPECT_NEAR(eng::Vector3::Dot(facing, eng::Vector3(4.0f, 0.0f, 9.0f).normalized()), 1.0f, 1e-4f);
    // Without a player both stay where they are.
    follow->player = nullptr;
    // The player moves away after the reference is cleared, so a follower that still tracked it
    // would be caught.
    player->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(follow->transform()->position(), eng::Vector3(4.0f, 0.0f, 9.0f));
}

TEST_F(FollowersTest, TheMoneyTankEasesToItsTowPointAndKeepsItsLineOnTheAnchors) {
    eng::GameObject* tug = eng::GameObject::Create("Tug");
    tug->transform()->SetEulerAngles({0.0f, 90.0f, 0.0f});  // heading +X
    eng::GameObject* bollard = eng::GameObject::Create("TowPoint", tug->transform());
    bollard->transform()->SetLocalPosition({0.0f, 0.3f, -0.5f});
    eng::GameObject* tankObject = eng::GameObject::Create("MoneyTank");
    tankObject->AddComponent<eng::Rigidbody>()->isKinematic = true;
    tankObject->AddComponent<eng::LineRenderer>();
    eng::GameObject* eye = eng::GameObject::Create("Eye", tankObject->transform());
    eng::GameObject* gold = eng::GameObject::Create("Gold", tankObject->transform());
    // The gold starts with a pitch of 10 degrees. It must take over the tug's heading of 90 and
    // keep that pitch.
    gold->transform()->SetEulerAngles({10.0f, 0.0f, 0.0f});
    auto* tank = tankObject->AddComponent<MoneyTankScript>();
    tank->target = tug->transform();
    tank->offset = {0.0f, 0.0f, -2.0f};
    tank->lineAnchorBoat = bollard;
    tank->lineAnchorMTank = eye;
    tank->lineOffset = {0.0f, 0.1f, 0.0f};
    tank->gold = gold;
    tank->Awake();  // the references are set after creation here
    ASSERT_EQ(tank->lineRenderer->positionCount(), 2);

    // One physics step covers a tenth of the way (5 per second at 0.02 s).
    eng::PlayerLoop::RunFrame();
    // The offset is given in the tug's own space: two units behind a tug heading +X is (-2, 0, 0)
    // in the world.
    const eng::Vector3 towPoint = {-2.0f, 0.0f, 0.0f};
    // The tank starts at the origin, so a tenth of the way is x = -0.2.
    EXPECT_NEAR(eng::Vector3::Distance(tankObject->transform()->position(), towPoint * 0.1f), 0.0f, 1e-3f);
    // Each step leaves 0.9 of the gap, so after 200 more steps nothing measurable remains.
    Frames(200);
    EXPECT_NEAR(eng::Vector3::Distance(tankObject->transform()->position(), towPoint), 0.0f, 1e-3f);
    EXPECT_NEAR(gold->transform()->eulerAngles().y, 90.0f, 0.01f);
    EXPECT_NEAR(gold->transform()->eulerAngles().x, 10.0f, 0.01f);
    // Point 1 of the line belongs to the boat's anchor and point 0 to the tank's eye, both raised
    // by the line offset of 0.1.
    EXPECT_NEAR(eng::Vector3::Distance(tank->lineRenderer->GetPosition(1),
                                       bollard->transform()->position() + eng::Vector3(0.0f, 0.1f, 0.0f)),
                0.0f, 1e-4f);
    EXPECT_NEAR(eng::Vector3::Distance(tank->lineRenderer->GetPosition(0),
                                       eye->transform()->position() + eng::Vector3(0.0f, 0.1f, 0.0f)),
                0.0f, 1e-4f);
}

}  // namespace
