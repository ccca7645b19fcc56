/*
 * Checks how many fish an area shows for the dirtiness of its water. The fish manager reads the
 * current area from the level manager and the dirtiness from the oil grid manager, then switches
 * on the body renderers of that area's fish. Its first frame hides the fish and numbers them;
 * later frames only add to the fish shown. The tests steer it by writing the dirtiness and the
 * current level between frames.
 */
#include "gameplay/FishManager.h"

#include "OilGridTestSupport.h"
#include "engine/anim/PathCreator.h"
#include "engine/gfx/scene/Renderer.h"
#include "gameplay/FishScript.h"
#include "gameplay/LevelManager.h"
#include "gameplay/OilGridManager.h"

namespace {

class FishManagerTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        // Both managers are disabled, so they serve only as holders of data and their own frame
        // updates cannot overwrite the values a test sets.
        levels->SetEnabled(false);
        grid = eng::GameObject::Create("OilGridManager")->AddComponent<OilGridManager>();
        grid->SetEnabled(false);
        grid->areaWaterSettings.assign(8, AreaWaterSettings{});
        // Full dirtiness shows no fish, so a test starts with none visible until it lowers the
        // value.
        for (auto& area : grid->areaWaterSettings) area.dirtiness = 1.0f;
        manager = eng::GameObject::Create("FishManager")->AddComponent<FishManager>();
        manager->levelManager = levels;
        manager->oilGridManager = grid;
    }
    // Adds `count` fish to `area`, each with a body renderer as its first child.
    void AddFish(int area, int count) {
        for (int i = 0; i < count; ++i) {
            eng::GameObject* fish = eng::GameObject::Create("Fish");
            fish->AddComponent<FishScript>();
            eng::GameObject::Create("Body", fish->transform())->AddComponent<eng::MeshRenderer>();
            manager->FishList(area).emplace_back(fish);
        }
    }
    // Counts the enabled body renderers by adding up the flags. It needs a first child with a
    // renderer on each fish, so it does not suit lists with null or bodiless entries.
    int Shown(int area) const {
        int n = 0;
        for (const auto& fish : manager->FishList(area))
            n += fish->transform()->GetChild(0)->gameObject()->GetComponent<eng::MeshRenderer>()->enabled();
        return n;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    LevelManager* levels = nullptr;
    OilGridManager* grid = nullptr;
    FishManager* manager = nullptr;
};

TEST(FishCount, FollowsTheAreasCleanliness) {
    struct Case {
        float dirtiness;
        int count;
        int shown;
    };
    // The expected counts fit count * (1 - dirtiness) / 0.75, rounded down and kept between 0 and
    // count. For 6 fish, 0.9 gives 0.8 and so 0, 0.5 gives 4, and at 0.25 or below the whole shoal
    // is out.
    const Case cases[] = {
        {1.0f, 6, 0}, {0.9f, 6, 0},  {0.75f, 6, 2}, {0.5f, 6, 4}, {0.25f, 6, 6},
        {0.0f, 6, 6}, {-0.5f, 6, 6}, {1.5f, 6, 0},  {0.5f, 0, 0}, {0.25f, 4, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FishManager::ShownFishCount(c.dirtiness, c.count), c.shown)
            << c.dirtiness << " of " << c.count;
}

TEST_F(FishManagerTest, StartHidesEveryFishAndNumbersThemWithTheLastAreaSpreadFurther) {
    AddFish(0, 3);
    AddFish(7, 3);
    Frames(1);
    EXPECT_EQ(manager->allFishies.size(), 8u);
    EXPECT_EQ(Shown(0), 0);
    // Fish are numbered by their place in the list, and the last area multiplies that by five: 0,
    // 5, 10.
    const int expected[2][3] = {{0, 1, 2}, {0, 5, 10}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->FishList(0)[static_cast<std::size_t>(i)]->GetComponent<FishScript>()->ID,
                  expected[0][i]);
        EXPECT_EQ(manager->FishList(7)[static_cast<std::size_t>(i)]->GetComponent<FishScript>()->ID,
                  expected[1][i]);
    }
}

TEST_F(FishManagerTest, OnlyTheCurrentAreaShowsFishAndThoseStayShown) {
    AddFish(0, 6);
    AddFish(2, 6);
    Frames(1);
    grid->areaWaterSettings[0].dirtiness = 0.5f;
    grid->areaWaterSettings[2].dirtiness = 0.0f;
    Frames(1);
    EXPECT_EQ(Shown(0), 4);
    EXPECT_EQ(Shown(2), 0);  // not the current area
    // Dirtier again: the fish shown stay.
    grid->areaWaterSettings[0].dirtiness = 1.0f;
    Frames(1);
    EXPECT_EQ(Shown(0), 4);
    // Area 2 was clean already, so making it the current area is enough to bring out its six fish.
    levels->currentLevel = 2;
    Frames(1);
    EXPECT_EQ(Shown(2), 6);
}

// Area 1 holds more fish than area 0, so a loop bounded by the first area's size would show 2
// instead of 7.
TEST_F(FishManagerTest, AnAreaWithMoreFishThanTheFirstShowsThemAll) {
    AddFish(0, 2);
    AddFish(1, 7);
    levels->currentLevel = 1;
    grid->areaWaterSettings[1].dirtiness = 0.1f;
    Frames(2);
    EXPECT_EQ(Shown(1), 7);
}

TEST_F(FishManagerTest, MissingRenderersAndBadAreasAreSkipped) {
    manager->FishList(0).emplace_back(eng::GameObject::Create("NoBody"));
    manager->FishList(0).emplace_back(nullptr);
    AddFish(0, 1);
    // Clean water asks for all three entries, so the manager has to step over the bodiless and the
    // null one to reach the real fish at index 2.
    grid->areaWaterSettings[0].dirtiness = 0.0f;
    Frames(2);
    EXPECT_TRUE(manager->FishList(0)[2]
                    ->transform()
                    ->GetChild(0)
                    ->gameObject()
                    ->GetComponent<eng::MeshRenderer>()
                    ->enabled());
    levels->currentLevel = 12;
    Frames(1);  // no crash, nothing shown
}

}  // namespace
