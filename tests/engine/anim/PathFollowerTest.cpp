// The path follower: constant speed along the arc, stopping or running round at the end, a paused follower
// holding its place, facing along the path, the path object's pose and scale, and unusable paths.

#include "engine/anim/PathFollower.h"

#include "AnimTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using eng::BezierKnot;
using eng::GameObject;
using eng::PathFollower;
using eng::Spline;
using eng::SplineContainer;
using eng::Vector3;

class PathFollowerTest : public animtest::AnimTest {
protected:
    // A straight 10-unit line along +x, or an L of 10 + 10 units.
    PathFollower* Make(bool corner, PathFollower::EndOfPath end, float speed) {
        pathObject = GameObject::Create("Path");
        auto* container = pathObject->AddComponent<SplineContainer>();
        std::vector<BezierKnot> knots{BezierKnot{{0, 0, 0}}, BezierKnot{{10, 0, 0}}};
        if (corner) knots.push_back(BezierKnot{{10, 0, 10}});
        container->splines.push_back(std::make_shared<Spline>(knots));
        mover = GameObject::Create("Mover");
        auto* follow = mover->AddComponent<PathFollower>();
        follow->path = container;
        follow->endOfPath = end;
        follow->speed = speed;
        return follow;
    }
    GameObject* pathObject = nullptr;
    GameObject* mover = nullptr;
};

TEST_F(PathFollowerTest, MovesAtItsSpeedAndStopsOrRunsRoundAtTheEnd) {
    struct Case {
        PathFollower::EndOfPath end;
        int frames;  // 0.02 s each at speed 5: 0.1 units per frame
        float expectX;
        bool reachedEnd;
    };
    const Case cases[] = {
        {PathFollower::EndOfPath::Stop, 50, 5.0f, false},
        {PathFollower::EndOfPath::Stop, 100, 10.0f, true},
        {PathFollower::EndOfPath::Stop, 150, 10.0f, true},  // held on the end
        {PathFollower::EndOfPath::Loop, 150, 5.0f, false},  // 15 units: round once, then half way
    };
    for (const Case& c : cases) {
        PathFollower* follow = Make(false, c.end, 5.0f);
        RunFrames(c.frames);
        EXPECT_NEAR(mover->transform()->position().x, c.expectX, 0.02f) << c.frames;
        EXPECT_EQ(follow->reachedEnd(), c.reachedEnd) << c.frames;
        GameObject::DestroyImmediate(mover);
        GameObject::DestroyImmediate(pathObject);
    }
}

TEST_F(PathFollowerTest, DisabledHoldsItsPlaceAndGoesOnWhenEnabled) {
    PathFollower* follow = Make(false, PathFollower::EndOfPath::Stop, 5.0f);
    RunFrames(20);  // 2 units
    follow->SetEnabled(false);
    RunFrames(20);
    EXPECT_NEAR(mover->transform()->position().x, 2.0f, 0.02f);
    follow->SetEnabled(true);
    RunFrames(20);
    EXPECT_NEAR(mover->transform()->position().x, 4.0f, 0.02f);
}

TEST_F(PathFollowerTest, FollowsTimeScale) {
    Make(false, PathFollower::EndOfPath::Stop, 5.0f);
    eng::Time::SetTimeScale(3.0f);
    RunFrames(10);  // 0.6 s of game time
    EXPECT_NEAR(mover->transform()->position().x, 3.0f, 0.02f);
}

TEST_F(PathFollowerTest, FacesAlongThePathAndTurnsAtTheCorner) {
    PathFollower* follow = Make(true, PathFollower::EndOfPath::Stop, 5.0f);
    RunFrames(20);  // on the first leg, heading +x
    EXPECT_NEAR(mover->transform()->forward().x, 1.0f, 1e-3f);
    RunFrames(200);  // at the end of the second leg, heading +z
    EXPECT_NEAR(mover->transform()->forward().z, 1.0f, 1e-2f);
    EXPECT_NEAR(mover->transform()->position().z, 10.0f, 0.05f);
    EXPECT_NEAR(follow->length(), 20.0f, 1e-2f);
    follow->orient = false;
    follow->yawOffsetDegrees = 90.0f;
    const auto before = mover->transform()->rotation();
    RunFrames(1);
    EXPECT_TRUE(mover->transform()->rotation() == before);
}

TEST_F(PathFollowerTest, PathObjectPoseAndScaleCountInWorldUnits) {
    PathFollower* follow = Make(false, PathFollower::EndOfPath::Stop, 5.0f);
    pathObject->transform()->SetPosition({0, 1, 100});
    pathObject->transform()->SetLocalScale({2, 2, 2});
    EXPECT_NEAR(follow->length(), 20.0f, 1e-2f);
    RunFrames(100);  // 10 world units: half the scaled line
    EXPECT_NEAR(mover->transform()->position().x, 10.0f, 0.05f);
    EXPECT_NEAR(mover->transform()->position().y, 1.0f, 1e-4f);
    EXPECT_NEAR(mover->transform()->position().z, 100.0f, 1e-4f);
}

TEST_F(PathFollowerTest, UnusablePathsLeaveTheObjectAlone) {
    PathFollower* follow = Make(false, PathFollower::EndOfPath::Stop, 5.0f);
    mover->transform()->SetPosition({7, 7, 7});
    follow->splineIndex = 3;
    RunFrames(5);
    EXPECT_TRUE(mover->transform()->position() == Vector3(7, 7, 7));
    follow->splineIndex = 0;
    GameObject::DestroyImmediate(pathObject);  // the reference reads as empty
    pathObject = nullptr;
    RunFrames(5);
    EXPECT_TRUE(mover->transform()->position() == Vector3(7, 7, 7));
    EXPECT_FALSE(follow->reachedEnd());
    EXPECT_EQ(follow->length(), 0.0f);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
