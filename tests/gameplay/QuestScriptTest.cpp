/*
 * Checks what a quest pays and what happens when its item is brought back. The reward depends on
 * the level manager's `currentLevel` and goes to the static coins of UpgradeStation, which the
 * base fixture resets around each test. The trigger handler is called directly, so no physics step
 * is needed.
 */
#include "gameplay/QuestScript.h"

#include "engine/physics/BoxCollider.h"
#include "gameplay/LevelManager.h"
#include "shell/SaveManager.h"

#include "OilGridTestSupport.h"

#include <gtest/gtest.h>

namespace {

class QuestScriptTest : public oiltest::WorldTest {};

TEST_F(QuestScriptTest, PaysByTheAreaTheBoatIsIn) {
    auto* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    auto* quest = eng::GameObject::Create("Quest")->AddComponent<QuestScript>();
    quest->levelManager = levels;
    // Areas 3, 5 and 7 pay, each four times the one before; areas 4 and 0 stand for those that pay
    // nothing.
    const struct {
        int area;
        float reward;
    } cases[] = {{3, 10.0f}, {5, 40.0f}, {7, 160.0f}, {4, 0.0f}, {0, 0.0f}};
    for (const auto& c : cases) {
        // Starting from 1 shows that the reward is added to the coins and does not replace them:
        // area 5 must end at 41.
        UpgradeStation::coins = 1.0f;
        levels->currentLevel = c.area;
        quest->GiveCoins();
        EXPECT_FLOAT_EQ(UpgradeStation::coins, 1.0f + c.reward) << c.area;
        EXPECT_FLOAT_EQ(QuestScript::RewardForArea(c.area), c.reward);
    }
}

TEST_F(QuestScriptTest, ReturnedItemIsRecordedEvenWhenNothingIsPaid) {
    // The quest is not handed this save manager, yet the completed area must reach it.
    auto* save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
    auto* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    // Area 4 has no reward, so the record below cannot depend on a payment.
    levels->currentLevel = 4;
    auto* quest = eng::GameObject::Create("Quest")->AddComponent<QuestScript>();
    quest->levelManager = levels;
    quest->questItem = "Teddy";
    eng::GameObject* item = eng::GameObject::Create("Teddy");
    // The tag, like the name, equals `questItem`, so the collider passed below belongs to the
    // wanted item.
    item->tag = "Teddy";
    auto* box = item->AddComponent<eng::BoxCollider>();
    quest->OnTriggerEnter(*box);
    EXPECT_TRUE(quest->returned);
    EXPECT_FALSE(item->activeSelf());
    EXPECT_FLOAT_EQ(UpgradeStation::coins, 0.0f);
    EXPECT_EQ(save->questsCompleted, std::vector<int>{4});
}

}  // namespace
