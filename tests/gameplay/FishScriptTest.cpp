/*
 * Moves a fish along a looping path and checks the distances and poses it plans. The fish adds
 * speed times frame time to its distance, plans a pose a segment ahead, and glides between the two
 * poses until the segment is used up. A last test checks the path itself, whose wrapping of
 * distances lets a fish swim on past the end.
 */
#include "gameplay/FishScript.h"

#include "OilGridTestSupport.h"
#include "engine/anim/PathCreator.h"

namespace {

class FishScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        path = eng::GameObject::Create("Path")->AddComponent<eng::PathCreator>();
        // The anchors form a square with sides of 10, and at speed 1 a frame of 0.02 s moves the
        // fish 0.02 units.
        path->anchors = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
        fish = eng::GameObject::Create("Fish")->AddComponent<FishScript>();
        fish->pathCreator = path;
        fish->speed = 1.0f;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    eng::PathCreator* path = nullptr;
    FishScript* fish = nullptr;
};

TEST_F(FishScriptTest, TheFirstFrameSpreadsTheFishByItsId) {
    fish->ID = 3;
    Frames(1);
    EXPECT_TRUE(fish->done);
    // The first frame adds 1000 frame steps per ID to the normal step: 0.02 + 0.02 * 3000 = 60.02
    // for ID 3. That is more than one lap, so it relies on the path wrapping distances.
    EXPECT_NEAR(fish->distanceTravelled, 0.02f * 1.0f + 0.02f * 3000.0f, 1e-3f);
    EXPECT_FLOAT_EQ(fish->_prevDistance, fish->distanceTravelled);
}

TEST_F(FishScriptTest, AnUnseenFishReplansEveryTwoUnitsAlongThePath) {
    Frames(1);
    // Not rendered anywhere: the segments are 2 units long.
    float lastPlan = fish->_prevDistance;
    int plans = 0;
    for (int frame = 0; frame < 300; ++frame) {
        Frames(1);
        if (fish->_prevDistance != lastPlan) {
            // A new plan is made on the first frame past the segment's end, so it can come up to
            // one step of 0.02 late; the tolerance allows just that.
            EXPECT_NEAR(fish->_prevDistance - lastPlan, 2.0f, 0.021f);
            EXPECT_FLOAT_EQ(fish->_distancePerUpdate, 2.0f);
            lastPlan = fish->_prevDistance;
            ++plans;
        }
        // Between the planned poses.
        const float t = (fish->distanceTravelled - fish->_prevDistance) / fish->_distancePerUpdate;
        const eng::Vector3 expected = eng::Vector3::Lerp(fish->_prevPos, fish->_nextPos, t);
        ASSERT_NEAR(eng::Vector3::Distance(fish->transform()->position(), expected), 0.0f, 1e-4f);
    }
    EXPECT_EQ(plans, 2);  // 6 units swum
    EXPECT_NEAR(eng::Vector3::Distance(fish->_nextPos, path->GetPointAtDistance(fish->_prevDistance + 2.0f)),
                0.0f, 1e-4f);
}

TEST_F(FishScriptTest, AFishWithoutAPathStaysPut) {
    fish->pathCreator = nullptr;
    fish->transform()->SetPosition({1, 2, 3});
    Frames(5);
    EXPECT_EQ(fish->transform()->position(), eng::Vector3(1, 2, 3));
}

// Without the fixture, this test resets the loop itself at both ends so that its objects do not
// reach another test.
TEST(PathCreatorTest, ThePathLoopsThroughItsAnchorsAndWrapsDistances) {
    eng::PlayerLoop::ResetForTests();
    auto* path = eng::GameObject::Create("Path")->AddComponent<eng::PathCreator>();
    path->anchors = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const float length = path->length();
    // The straight sides add up to 40; the bounds leave room for the curve to differ from them.
    EXPECT_GT(length, 30.0f);
    EXPECT_LT(length, 45.0f);
    EXPECT_NEAR(eng::Vector3::Distance(path->GetPointAtDistance(0.0f), {0, 0, 0}), 0.0f, 1e-4f);
    EXPECT_NEAR(eng::Vector3::Distance(path->GetPointAtDistance(length), {0, 0, 0}), 0.0f, 1e-3f);
    EXPECT_NEAR(
        eng::Vector3::Distance(path->GetPointAtDistance(-1.0f), path->GetPointAtDistance(length - 1.0f)),
        0.0f, 1e-3f);
    // Heading along +X at the start.
    const eng::Vector3 forward = path->GetRotationAtDistance(0.5f) * eng::Vector3::forward();
    EXPECT_GT(forward.x, 0.8f);
    // Moving the path's object moves the path.
    path->transform()->SetPosition({0, 0, 100});
    EXPECT_NEAR(path->GetPointAtDistance(0.0f).z, 100.0f, 1e-4f);
    eng::PlayerLoop::ResetForTests();
}

}  // namespace
