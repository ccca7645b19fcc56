/*
 * Checks that a campfire reports its achievement once, when its second child, the fire, is
 * switched off. The component polls the child each frame, so every change is followed by at least
 * one frame.
 */
#include "gameplay/CampfireAchievementCheck.h"

#include "OilGridTestSupport.h"

#include <algorithm>

namespace {

class CampfireTest : public oiltest::WorldTest {
protected:
    // Counts exact log lines, so a repeated unlock shows up as 2.
    int Unlocks() const {
        return static_cast<int>(std::count(infos.begin(), infos.end(), "UnlockAchievement Campfire"));
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
};

TEST_F(CampfireTest, PuttingOutTheFireUnlocksTheAchievementOnce) {
    eng::GameObject* camp = eng::GameObject::Create("Campfire");
    eng::GameObject::Create("Logs", camp->transform());
    eng::GameObject* fire = eng::GameObject::Create("Fire", camp->transform());
    auto* check = camp->AddComponent<CampfireAchievementCheck>();
    Frames(3);
    EXPECT_EQ(Unlocks(), 0);
    fire->SetActive(false);
    Frames(1);
    EXPECT_TRUE(check->achievenemtGot);
    EXPECT_EQ(Unlocks(), 1);
    // Lighting the fire and putting it out again must not report a second time.
    fire->SetActive(true);
    Frames(1);
    fire->SetActive(false);
    Frames(3);
    EXPECT_EQ(Unlocks(), 1);
}

TEST_F(CampfireTest, ACampfireWithoutASecondChildNeverUnlocks) {
    eng::GameObject* camp = eng::GameObject::Create("Campfire");
    eng::GameObject* only = eng::GameObject::Create("Logs", camp->transform());
    camp->AddComponent<CampfireAchievementCheck>();
    // Switching off the first child must not count as putting out a fire.
    only->SetActive(false);
    Frames(3);
    EXPECT_EQ(Unlocks(), 0);
}

}  // namespace
