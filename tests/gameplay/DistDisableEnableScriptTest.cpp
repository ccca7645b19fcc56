/*
 * Checks that the component on a spill shows or hides the spill's child by the distance to the
 * object tagged "Player". The fixture supplies the boat, the spill and its child, while each test
 * adds the component itself and so decides what the component finds when it starts.
 */
#include "gameplay/DistDisableEnableScript.h"

#include "OilGridTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

namespace {

class DistDisableEnableScriptTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        boat = eng::GameObject::Create("Boat");
        boat->tag = "Player";
        spill = eng::GameObject::Create("Spill");
        spill->transform()->SetPosition({10.0f, 0.0f, 20.0f});
        child = eng::GameObject::Create("SpillChild", spill->transform());
    }
    // The offset is along x only, so the distance is the argument's absolute value: -14 puts the
    // boat at x = -4, 14 units from the spill.
    void PlaceBoat(float distanceAlongX) {
        boat->transform()->SetPosition({10.0f + distanceAlongX, 0.0f, 20.0f});
    }
    static void Steps(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    eng::GameObject* boat = nullptr;
    eng::GameObject* spill = nullptr;
    eng::GameObject* child = nullptr;
};

TEST_F(DistDisableEnableScriptTest, ChildIsShownExactlyWithinFifteenUnitsOfTheBoat) {
    struct Case {
        float distance;
        bool startsActive;
        bool shown;
    };
    // The limit is exclusive: 14.9 shows the child and 15.0 hides it. Each row starts the child in
    // the opposite state, so a component that does nothing fails every row.
    const Case cases[] = {
        {0.0f, false, true},  {14.9f, false, true},  {15.0f, true, false},
        {15.1f, true, false}, {-14.0f, false, true}, {100.0f, true, false},
    };
    spill->AddComponent<DistDisableEnableScript>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        child->SetActive(c.startsActive);
        PlaceBoat(c.distance);
        Steps(2);
        EXPECT_EQ(child->activeSelf(), c.shown);
    }
}

TEST_F(DistDisableEnableScriptTest, FollowsTheBoatAsItComesAndGoes) {
    PlaceBoat(40.0f);
    spill->AddComponent<DistDisableEnableScript>();
    Steps(2);
    EXPECT_FALSE(child->activeSelf());
    PlaceBoat(5.0f);
    Steps(1);
    EXPECT_TRUE(child->activeSelf());
    PlaceBoat(20.0f);
    Steps(1);
    EXPECT_FALSE(child->activeSelf());
}

TEST_F(DistDisableEnableScriptTest, WithoutABoatOrAChildNothingChanges) {
    // No object tagged "Player": the child keeps its state.
    boat->tag = "Untagged";
    // The untagged boat is still at the origin, about 22.4 units from the spill. If it were found,
    // the child would be hidden.
    spill->AddComponent<DistDisableEnableScript>();
    Steps(2);
    EXPECT_TRUE(child->activeSelf());

    // A spill without a child is reported and otherwise ignored.
    boat->tag = "Player";
    eng::GameObject* bare = eng::GameObject::Create("BareSpill");
    bare->AddComponent<DistDisableEnableScript>();
    Steps(2);
    EXPECT_TRUE(Contains(warnings, "no child"));
}

}  // namespace
