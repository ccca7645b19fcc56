/*
 * Runs the bird manager frame by frame and infers its flights from which group object is active.
 * Manager builds the groups hidden, and Flights notes each change from hidden to shown. Successive
 * Flights calls continue the same world time, so their durations add up to one timeline.
 */
#include "gameplay/BirdsManager.h"

#include "OilGridTestSupport.h"
#include "engine/math/Random.h"

#include <vector>

namespace {

class BirdsManagerTest : public oiltest::WorldTest {
protected:
    BirdsManager* Manager(int groups) {
        auto* manager = eng::GameObject::Create("Birds")->AddComponent<BirdsManager>();
        for (int g = 0; g < groups; ++g) {
            eng::GameObject* group = eng::GameObject::Create("Group" + std::to_string(g));
            group->SetActive(false);
            manager->birdGroups.emplace_back(group);
        }
        return manager;
    }
    // Runs `seconds` of 0.02 s frames and returns, in order, the group that was shown at each flight start.
    static std::vector<int> Flights(BirdsManager& manager, float seconds) {
        std::vector<int> flights;
        // Starts as all hidden on every call, so a group already in flight when the call begins is
        // reported again on its first frame.
        std::vector<bool> was(manager.birdGroups.size(), false);
        for (int frame = 0; frame < static_cast<int>(seconds / 0.02f); ++frame) {
            eng::PlayerLoop::RunFrame();
            for (std::size_t g = 0; g < was.size(); ++g) {
                const bool now = manager.birdGroups[g]->activeSelf();
                if (now && !was[g]) flights.push_back(static_cast<int>(g));
                was[g] = now;
            }
        }
        return flights;
    }
};

TEST_F(BirdsManagerTest, ThreeGroupsFlyInTurnNeverTheSameTwiceInARow) {
    eng::Random::InitState(11);
    BirdsManager* manager = Manager(3);
    const std::vector<int> flights = Flights(*manager, 29.9f);
    EXPECT_TRUE(flights.empty());  // the first flight waits 30 s
    const std::vector<int> later = Flights(*manager, 1000.0f);
    // 999.9 s hold at least 12 gaps of 80 s and at most 15 of 65 s; with the opening flight that
    // makes 13 to 16, and the lower bound leaves one to spare.
    ASSERT_GE(later.size(), 12u);  // one flight every 65 to 80 s
    ASSERT_LE(later.size(), 16u);
    for (std::size_t i = 1; i < later.size(); ++i) EXPECT_NE(later[i], later[i - 1]) << i;
}

TEST_F(BirdsManagerTest, AFlightLastsTwentySeconds) {
    BirdsManager* manager = Manager(2);
    // Ends about 0.1 s into the first flight. The next call reaches 49.9 s, still within its 20 s,
    // and the last one 50.3 s, just after it.
    Flights(*manager, 30.1f);
    int shown = manager->birdGroups[0]->activeSelf() + manager->birdGroups[1]->activeSelf();
    EXPECT_EQ(shown, 1);
    Flights(*manager, 19.8f);
    shown = manager->birdGroups[0]->activeSelf() + manager->birdGroups[1]->activeSelf();
    EXPECT_EQ(shown, 1);
    Flights(*manager, 0.4f);
    shown = manager->birdGroups[0]->activeSelf() + manager->birdGroups[1]->activeSelf();
    EXPECT_EQ(shown, 0);
}

TEST_F(BirdsManagerTest, OneGroupFliesEveryTimeAndNoGroupsFlyNothing) {
    BirdsManager* one = Manager(1);
    const std::vector<int> flights = Flights(*one, 300.0f);
    // With gaps of at most 80 s, flights start no later than about 30, 110, 190 and 270 s. A lone
    // group has to repeat, so the rule against repeats cannot apply.
    EXPECT_GE(flights.size(), 3u);
    for (int f : flights) EXPECT_EQ(f, 0);

    BirdsManager* none = Manager(0);
    Flights(*none, 100.0f);  // returns: the draw does not spin
    EXPECT_EQ(none->PickGroup(), -1);
}

}  // namespace
