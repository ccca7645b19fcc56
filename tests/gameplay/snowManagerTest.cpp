/*
 * Checks when a snow field counts as finished and what follows from it. The tests set the current
 * area on the level manager and the patch count on the field, then run frames so that the field
 * compares the two. A finished field shows the helicopter, records its index with the save manager
 * and disables its own component.
 */
#include "gameplay/snowManager.h"

#include "OilGridTestSupport.h"
#include "gameplay/LevelManager.h"
#include "shell/SaveManager.h"

namespace {

class snowManagerTest : public oiltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        helicopter = eng::GameObject::Create("Helicopter");
        helicopter->SetActive(false);
        field = eng::GameObject::Create("SnowField");
        snow = field->AddComponent<snowManager>();
        snow->helicopter = helicopter;
        snow->saveManagerScript = save;
        // The field sits at index 1, behind another entry, so a recorded 1 shows that its position
        // was looked up.
        save->specialWaste = {eng::GameObject::Create("Fire"), field};
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }

    LevelManager* levels = nullptr;
    SaveManager* save = nullptr;
    eng::GameObject* helicopter = nullptr;
    eng::GameObject* field = nullptr;
    snowManager* snow = nullptr;
};

// When a field finishes: by the current area and the painted patches.
struct FieldCase {
    int area;
    int painted;
    bool finishes;
};
class snowFieldTest : public snowManagerTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(snowFieldTest, AFieldFinishesPastItsAreasCount) {
    levels->currentLevel = GetParam().area;
    Frames(1);
    // The fixture never assigns levelManager, so the field must have found it by itself during the
    // first frame.
    EXPECT_EQ(snow->levelManager.get(), levels);
    snow->snowActivatedCount = GetParam().painted;
    Frames(1);
    EXPECT_EQ(helicopter->activeSelf(), GetParam().finishes);
    EXPECT_EQ(snow->enabled(), !GetParam().finishes);
    EXPECT_EQ(save->specialWasteCollected.size(), GetParam().finishes ? 1u : 0u);
    // The field itself stays: its painted snow keeps showing.
    EXPECT_TRUE(field->activeSelf());
}

// Each limit is tested on both sides: area 6 needs more than 33 patches and area 7 more than 72.
// Areas 4 and 5 do not finish even at 80.
INSTANTIATE_TEST_SUITE_P(Counts, snowFieldTest,
                         ::testing::Values(FieldCase{6, 33, false}, FieldCase{6, 34, true},
                                           FieldCase{7, 34, false}, FieldCase{7, 72, false},
                                           FieldCase{7, 73, true}, FieldCase{5, 80, false},
                                           FieldCase{4, 80, false}));

TEST_F(snowManagerTest, AFinishedFieldIsRecordedOnce) {
    levels->currentLevel = 6;
    Frames(1);
    snow->snowActivatedCount = 40;
    Frames(5);
    // 80 patches would also pass area 7's limit, so a field that was still checking would record
    // itself a second time.
    snow->snowActivatedCount = 80;
    levels->currentLevel = 7;
    Frames(5);
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

TEST_F(snowManagerTest, WithoutALevelManagerTheFieldWaits) {
    // Destroyed before the first frame, so the field never gets to find it. The 100 patches below
    // would be enough in area 6 or 7.
    eng::Object::DestroyImmediate(levels->gameObject());
    Frames(1);
    snow->snowActivatedCount = 100;
    Frames(2);
    EXPECT_FALSE(helicopter->activeSelf());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
