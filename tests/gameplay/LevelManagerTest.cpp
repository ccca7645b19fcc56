/*
 * Checks how progress in an area drives the rest of the game: the gate to the next area with its
 * camera shot, the arrow flag, the tool unlocks, the water colour, the tank fill and the
 * clean-water effect. Tests set the current level and that area's progress, then either run a
 * frame, which updates flags, tools and water, or call UnlockNextArea, which stands for a delivery
 * and may open the gate. Events and log lines show that a step happened once and not again.
 */
#include "gameplay/LevelManager.h"

#include "AreasTestSupport.h"
#include "engine/gfx/Shader.h"
#include "gameplay/AreaWaterSettings.h"
#include "gameplay/OilGridManager.h"

#include <gtest/gtest.h>

namespace {

using areastest::AreasTest;

class LevelManagerTest : public AreasTest {};

// The gate opens at the first delivery at or above the threshold: 80 % in area 0, 90 % elsewhere.
TEST_F(LevelManagerTest, GateThresholds) {
    struct Case {
        int area;
        float progress;
        bool opens;
    };
    // Area 0 needs 150, and 80 % of that is 120. In area 3 the limit of 958.5 is 90 % of 1065, so
    // the pairs sit just below and exactly on the threshold.
    const Case cases[] = {
        {0, 119.9f, false}, {0, 120.0f, true}, {3, 958.49f, false}, {3, 958.5f, true}, {6, 2371.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "area " << c.area << " progress " << c.progress);
        // An opened gate stays open, so each case needs a new world.
        eng::PlayerLoop::ResetForTests();
        Build();
        Frames(1);
        levels->currentLevel = c.area;
        SetProgress(c.area, c.progress);
        levels->UnlockNextArea();
        EXPECT_EQ(Gate(c.area)->startedMoving, c.opens);
        EXPECT_EQ(rig->isMoving, c.opens);  // the camera shot started with the gate
        // Opening a gate wakes the waste of the next two areas. The guard keeps the index inside
        // the eight areas: for area 6 the second would be 8.
        if (c.opens && c.area + 2 < 8) {
            EXPECT_TRUE(levels->wasteAreas[static_cast<std::size_t>(c.area + 1)]->activeSelf());
            EXPECT_TRUE(levels->wasteAreas[static_cast<std::size_t>(c.area + 2)]->activeSelf());
        }
    }
}

TEST_F(LevelManagerTest, TheArrowFlagRisesAtNinetyPercentEvenInAreaZero) {
    Build();
    Frames(1);
    // 135 is 90 % of 150. The gate itself would open at 120 here, so the arrow flag comes later
    // than the gate's own threshold.
    SetProgress(0, 134.9f);
    Frames(1);
    EXPECT_FALSE(levels->nextAreaUnlockable);
    SetProgress(0, 135.0f);
    Frames(1);
    EXPECT_TRUE(levels->nextAreaUnlockable);
    // Once the gate is opening the flag is no longer raised.
    levels->nextAreaUnlockable = false;
    levels->UnlockNextArea();
    Frames(1);
    EXPECT_TRUE(levels->unlockedNextArea);
    EXPECT_FALSE(levels->nextAreaUnlockable);
}

TEST_F(LevelManagerTest, NoGateOpensWhileAStoryPlaysButTheNextDeliveryAfterItDoes) {
    Build();
    Frames(1);
    SetProgress(0, 130.0f);
    levels->storyIsPlaying = true;
    // The delivery during the story is not remembered. The gate opens only because UnlockNextArea
    // is called again afterwards.
    levels->UnlockNextArea();
    EXPECT_FALSE(Gate(0)->startedMoving);
    levels->storyIsPlaying = false;
    levels->UnlockNextArea();
    EXPECT_TRUE(Gate(0)->startedMoving);
}

TEST_F(LevelManagerTest, ASecondDeliveryStartsNoSecondShot) {
    Build();
    Frames(1);
    SetProgress(0, 150.0f);
    levels->UnlockNextArea();
    ASSERT_TRUE(rig->isMoving);
    // The first shot has to end before the second delivery, or a camera still moving would hide
    // whether a new shot was started.
    RunUntil([&] { return !rig->isMoving; });
    Frames(1);
    levels->UnlockNextArea();  // the gate has started moving already
    EXPECT_FALSE(rig->isMoving);
}

TEST_F(LevelManagerTest, TheLastAreaHasNoGateOfItsOwn) {
    Build();
    Frames(1);
    levels->currentLevel = 7;
    // The progress is at the 90 % that opens a gate elsewhere, so it is the area and not the
    // amount that keeps this one shut.
    SetProgress(7, 0.9f * 6243.0f);
    levels->UnlockNextArea();
    EXPECT_FALSE(Gate(7)->startedMoving);
    EXPECT_FALSE(rig->isMoving);
}

TEST_F(LevelManagerTest, DolphinsComeOutWhenAreasFourAndFiveAreFinished) {
    Build();
    eng::GameObject* dolphin5 = eng::GameObject::Create("Dolphin5");
    eng::GameObject* dolphin6 = eng::GameObject::Create("Dolphin6");
    dolphin5->SetActive(false);
    dolphin6->SetActive(false);
    levels->dolphinsArea5.emplace_back(dolphin5);
    levels->dolphinsArea6.emplace_back(dolphin6);
    Frames(1);
    levels->currentLevel = 4;
    // Finishing area index 4 wakes the area 5 list only; the area 6 list must stay asleep.
    SetProgress(4, 1516.0f);
    levels->UnlockNextArea();
    EXPECT_TRUE(dolphin5->activeSelf());
    EXPECT_FALSE(dolphin6->activeSelf());
}

TEST_F(LevelManagerTest, TheCannonUnlocksPastTenInAreaTwoAndItsTouchButtonTheFrameAfter) {
    Build();
    Frames(1);
    levels->currentLevel = 2;
    // The limit is strict: exactly 10 does not unlock the cannon and 10.5 does. The tool objects
    // are active in area 2 before that, so the unlock flag has to be checked separately from them.
    SetProgress(2, 10.0f);
    Frames(1);
    EXPECT_FALSE(levels->cannonUnlocked);
    EXPECT_TRUE(catchers->activeSelf());
    EXPECT_TRUE(cannon->activeSelf());
    const int before = unlockEvents;
    SetProgress(2, 10.5f);
    Frames(1);
    EXPECT_TRUE(levels->cannonUnlocked);
    // The touch button follows one frame behind the cannon and raises its own event. That makes
    // two events in all, and the three idle frames afterwards must add none.
    EXPECT_FALSE(levels->cannonTouchIconUnlocked());
    EXPECT_EQ(unlockEvents, before + 1);
    Frames(1);
    EXPECT_TRUE(levels->cannonTouchIconUnlocked());
    EXPECT_EQ(unlockEvents, before + 2);
    Frames(3);
    EXPECT_EQ(unlockEvents, before + 2);
}

TEST_F(LevelManagerTest, TheMagnetUnlocksAboveTheIntegerHalfOfAreaFive) {
    Build();
    Frames(1);
    levels->currentLevel = 5;
    SetProgress(5, 1053.0f);  // 2107 / 2 = 1053
    Frames(1);
    EXPECT_FALSE(levels->magnetUnlocked);
    EXPECT_FALSE(magnetTool->activeSelf());
    // 1053.25 lies between the integer half, 1053, and the true half, 1053.5, so it tells the two
    // ways of dividing apart.
    SetProgress(5, 1053.25f);
    Frames(1);
    EXPECT_TRUE(levels->magnetUnlocked);
    EXPECT_TRUE(magnetTool->activeSelf());
}

TEST_F(LevelManagerTest, TheSideCatchersUnlockOnceInAreaOne) {
    Build();
    Frames(1);
    levels->currentLevel = 1;
    const int before = unlockEvents;
    // The condition holds on all three frames, but the unlock event may be raised only on the
    // first.
    Frames(3);
    EXPECT_TRUE(levels->catchersUnlocked);
    EXPECT_TRUE(catchers->activeSelf());
    EXPECT_FALSE(cannon->activeSelf());
    EXPECT_EQ(unlockEvents, before + 1);
}

TEST_F(LevelManagerTest, EachAreasWaterClearsWithItsProgress) {
    eng::GameObject* managerObject = eng::GameObject::Create("OilGridManager");
    auto* oil = managerObject->AddComponent<OilGridManager>();
    oil->areaWaterSettings.assign(8, AreaWaterSettings{0.5f, 0.5f, 1.0f});
    Build();
    Frames(1);
    // Dirtiness is 1 minus the share collected: 218 of 436 leaves 0.5. Progress beyond the need,
    // as in area 3, must stop at 0 and not go negative.
    SetProgress(0, 0.0f);
    SetProgress(1, 218.0f);   // half of 436
    SetProgress(2, 717.0f);   // all
    SetProgress(3, 2000.0f);  // more than all
    Frames(1);
    EXPECT_FLOAT_EQ(oil->areaWaterSettings[0].dirtiness, 1.0f);
    EXPECT_FLOAT_EQ(oil->areaWaterSettings[1].dirtiness, 0.5f);
    EXPECT_FLOAT_EQ(oil->areaWaterSettings[2].dirtiness, 0.0f);
    EXPECT_FLOAT_EQ(oil->areaWaterSettings[3].dirtiness, 0.0f);
    // Areas without settings and negative areas are left alone.
    oil->areaWaterSettings.resize(2);
    levels->ChangeWaterColor(0.0f, 5);
    levels->ChangeWaterColor(0.0f, -1);
    EXPECT_EQ(oil->areaWaterSettings.size(), 2u);
}

TEST_F(LevelManagerTest, ATankFillRunsForOneSecondAndSettlesOnlyAtItsEnd) {
    Build();
    Frames(1);
    boat->currentNeeded = 150.0f;
    // 75 of 150 makes the target half of the tank's travel of 0.782: 0.931 + 0.391 = 1.322.
    SetProgress(0, 75.0f);  // half full
    eng::Transform* tank = levels->recycleCenterOils[0]->transform();
    levels->fillUpRCTank();
    EXPECT_FLOAT_EQ(tank->localPosition().y, 0.931f);  // t = 0 on the first write
    Frames(25);                                        // 0.5 s
    // Halfway through the second the tank has covered half of that way, about 1.127. The stored
    // old position must still be the starting height, since it is the base the movement is
    // computed from.
    EXPECT_NEAR(tank->localPosition().y, 0.931f + 0.5f * (0.931f + 0.5f * 0.782f - 0.931f), 0.02f);
    EXPECT_FLOAT_EQ(tank->localPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(levels->oldPositions[0], 0.931f);
    // 55 frames in all are 1.1 s, so the fill has ended and the stored position and scale have
    // moved on to the half-full values.
    Frames(30);
    EXPECT_NEAR(levels->oldPositions[0], 0.931f + (1.713f - 0.931f) * 0.5f, 1e-5f);
    EXPECT_NEAR(levels->oldScales[0], 0.1f + (1.4568f - 0.1f) * 0.5f, 1e-5f);
}

// A save file can carry any number; the per-area arrays must never be indexed with it.
TEST_F(LevelManagerTest, AnAreaIndexOutsideTheAreasIsClampedAndLogged) {
    Build();
    Frames(1);
    for (int bad : {12, -3}) {
        // The field is written directly, as loading could do, so the correction has to come from
        // the manager's own use of the index: 12 becomes 7 and -3 becomes 0.
        levels->currentLevel = bad;
        Frames(1);
        levels->UnlockNextArea();
        EXPECT_EQ(levels->currentLevel, bad > 0 ? 7 : 0);
        EXPECT_TRUE(Contains(errors, "Area index " + std::to_string(bad) + " is outside the areas 0-7"));
    }
    // The setter clamps as well, so the value is in range at once without a frame.
    levels->SetCurrentLevel(99);
    EXPECT_EQ(levels->currentLevel, 7);
    levels->SetCurrentLevel(4);
    EXPECT_EQ(levels->currentLevel, 4);
}

TEST_F(LevelManagerTest, TheCleanWaterEffectSetsItsFourGlobals) {
    Build();
    Frames(1);
    // The effect takes its start time from the second component of the shader time, 42.5. The four
    // values differ, so reading another one would show.
    eng::Shader::SetGlobalVector(LevelManager::TimeId, {0.1f, 42.5f, 85.0f, 170.0f});
    levels->cleanWaterEffectColor = eng::Color(0.2f, 0.4f, 0.6f, 1.0f);
    levels->PlayTotalCleanEvent(3);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectAreaIndex), 3.0f);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectStartTime), 42.5f);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectDuration), 2.0f);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalColor(LevelManager::CleanWaterEffectColor).g, 0.4f);
    EXPECT_TRUE(levels->cleanWaterEffectPlayed(3));
    EXPECT_TRUE(Contains(infos, "UnlockAchievement Area4Cleaned"));
}

TEST_F(LevelManagerTest, TheProgressTriggerPlaysOnceAndSkipsAreasAlreadyFullAtSetup) {
    Build();
    Frames(1);
    SetProgress(1, 436.0f);
    // The first call only takes stock: areas already full are marked as played without an effect,
    // and the index stays at -1, meaning none. Later calls can then trigger for an area that fills
    // up during play.
    levels->CheckTotalCleanEvent();  // set-up marks area 1 as played; current area 0 is not full
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectAreaIndex), -1.0f);
    EXPECT_TRUE(levels->cleanWaterEffectPlayed(1));
    SetProgress(0, 150.0f);
    levels->CheckTotalCleanEvent();
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(LevelManager::CleanWaterEffectAreaIndex), 0.0f);
    infos.clear();
    // Area 0 is still full, so only the played mark keeps a further call from unlocking the
    // achievement again.
    levels->CheckTotalCleanEvent();
    EXPECT_FALSE(Contains(infos, "UnlockAchievement"));
}

}  // namespace
