#include "gameplay/MagnetManager.h"

#include "ToolsTestSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CoinParticles.h"
#include "gameplay/DeliveryScript.h"
#include "gameplay/LevelManager.h"
#include "shell/SaveManager.h"

#include <memory>

namespace {

// The magnet on a crane whose "Magnet" state dips it for 0.5 s, a save manager listing three pieces of metal.
class MagnetManagerTest : public toolstest::ToolsTest {
protected:
    // The base set-up runs first, before objects are created. The closing frame lets the new
    // components start, so a test finds the animator already switched off and can call the magnet
    // directly.
    void SetUp() override {
        ToolsTest::SetUp();
        save = eng::GameObject::Create("SaveManager")->AddComponent<SaveManager>();
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* metal = eng::GameObject::Create("Metal" + std::to_string(i));
            metal->tag = "Metal";
            // The pieces lie at x = 10, 20 and 30 while the crane stays at the origin, so nothing
            // touches the magnet until a test moves the crane or passes a collider in.
            metal->transform()->SetPosition({10.0f * static_cast<float>(i + 1), 0.0f, 0.0f});
            auto* box = metal->AddComponent<eng::BoxCollider>();
            box->isTrigger = true;
            // The position in this list is what gets recorded on a lift: Metal1 is entry 1 and is
            // saved as the number 1.
            save->specialWaste.emplace_back(metal);
        }
        crane = eng::GameObject::Create("Crane");
        auto controller = std::make_shared<eng::AnimatorController>("Swing");
        controller->AddState("Idle", 1.0f, {}, true);
        // The swing falls back to Idle by itself after 0.5 s; the test of the key press relies on
        // that to see the state end without further input.
        controller->AddState(MagnetManager::kMagnetState, 0.5f, "Idle");
        controller->defaultState = "Idle";
        animator = crane->AddComponent<eng::Animator>();
        animator->runtimeAnimatorController = controller;
        eng::GameObject* head = eng::GameObject::Create("Magnet", crane->transform());
        magnet = head->AddComponent<MagnetManager>();
        magnet->anim = animator;
        magnet->bonk = Sound(head, 0.2f);
        magnet->chain = Sound(head, 2.0f);
        magnet->saveManagerScript = save;
        carried = eng::GameObject::Create("MetalOnMagnet", head->transform());
        // Hidden from the start, so finding it active later proves that a lift showed it.
        carried->SetActive(false);
        magnet->metalOnMagnet = carried;
        Frames(1);
    }
    eng::Collider& MetalCollider(int i) {
        return *save->specialWaste[static_cast<size_t>(i)]->GetComponent<eng::Collider>();
    }

    SaveManager* save = nullptr;
    eng::GameObject* crane = nullptr;
    eng::Animator* animator = nullptr;
    MagnetManager* magnet = nullptr;
    eng::GameObject* carried = nullptr;
};

TEST_F(MagnetManagerTest, APressSwingsTheArmWithTheChainUntilTheSwingIsOver) {
    EXPECT_FALSE(animator->enabled());  // off from the start
    Key(eng::Key::F, true);
    Frames(1);
    EXPECT_TRUE(animator->enabled());
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(MagnetManager::kMagnetState));
    EXPECT_TRUE(magnet->chain->isPlaying());
    // The key is released after one frame, so the rest of the swing has to run without it being
    // held.
    Key(eng::Key::F, false);
    Frames(10);  // 0.2 s into the swing
    EXPECT_TRUE(magnet->chain->isPlaying());
    // With the frame of the press this makes 31 frames, about 0.62 s at 0.02 s each, which is past
    // the 0.5 s state.
    Frames(20);  // the swing has ended
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName(MagnetManager::kMagnetState));
    EXPECT_FALSE(magnet->chain->isPlaying());
}

// The callback is called directly, so no physics step is involved and each effect of the lift can
// be checked right after the call.
TEST_F(MagnetManagerTest, TheMagnetLiftsOnePieceAndRecordsIt) {
    magnet->OnTriggerEnter(MetalCollider(1));
    EXPECT_TRUE(magnet->hasMetal);
    EXPECT_FALSE(save->specialWaste[1]->activeSelf());
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
    EXPECT_TRUE(carried->activeSelf());
    EXPECT_EQ(carried->transform()->localScale(), MagnetManager::kMetalOnMagnetScale);
    EXPECT_TRUE(magnet->bonk->isPlaying());

    // A second piece while one hangs on the magnet stays where it is.
    magnet->OnTriggerEnter(MetalCollider(2));
    EXPECT_TRUE(save->specialWaste[2]->activeSelf());
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

// The rock has the same kind of trigger box as the metal but neither the "Metal" tag nor an entry
// in the save manager's list, so it must stay active and nothing may be recorded.
TEST_F(MagnetManagerTest, OnlyMetalIsLifted) {
    eng::GameObject* rock = eng::GameObject::Create("Rock");
    auto* box = rock->AddComponent<eng::BoxCollider>();
    box->isTrigger = true;
    magnet->OnTriggerEnter(*box);
    EXPECT_FALSE(magnet->hasMetal);
    EXPECT_TRUE(rock->activeSelf());
    EXPECT_TRUE(save->specialWasteCollected.empty());
}

TEST_F(MagnetManagerTest, DippingOntoFloatingMetalLiftsIt) {
    // The magnet's own trigger on a body, moved onto the piece by the physics step.
    eng::GameObject* head = magnet->gameObject();
    head->AddComponent<eng::BoxCollider>()->isTrigger = true;
    // The body sits on the crane, the parent, while the trigger sits on the magnet below it. Being
    // kinematic, it goes where the transform is put instead of being moved by forces.
    auto* body = crane->AddComponent<eng::Rigidbody>();
    body->isKinematic = true;
    Frames(1);
    // x = 20 is where Metal1 lies, hence the recorded index 1. The frame before the move starts
    // the magnet clear of the metal, so the overlap is a new contact.
    crane->transform()->SetPosition({20.0f, 0.0f, 0.0f});
    Frames(3);
    EXPECT_TRUE(magnet->hasMetal);
    EXPECT_EQ(save->specialWasteCollected, std::vector<int>{1});
}

// The delivery point buys the carried metal by area and frees the magnet.
struct SaleCase {
    int area;
    float coins;
};
// Joins the crane scene with a price table, so the whole sale runs once for each area in a fresh
// scene.
class MagnetSaleTest : public MagnetManagerTest, public ::testing::WithParamInterface<SaleCase> {};

TEST_P(MagnetSaleTest, TheDeliveryBuysTheMetalOnTheMagnet) {
    LevelManager* levels = eng::GameObject::Create("LevelManager")->AddComponent<LevelManager>();
    levels->currentLevel = GetParam().area;
    eng::GameObject* boat = eng::GameObject::Create("Boat");
    boat->tag = "Player";
    // Eight entries give indices 0 to 7, enough for area 7, the highest one in the table.
    boat->AddComponent<BoatScript>()->testOilCollected.assign(8, 0.0f);
    auto* delivery = boat->AddComponent<DeliveryScript>();
    delivery->levelManagerScript = levels;
    delivery->magnetManager = magnet;
    auto* display = eng::GameObject::Create("Coins")->AddComponent<CoinParticles>();
    delivery->coinParticles = display;
    Frames(1);
    magnet->OnTriggerEnter(MetalCollider(0));
    delivery->EnterDelivery();
    EXPECT_FLOAT_EQ(UpgradeStation::coins, GetParam().coins);
    EXPECT_FLOAT_EQ(display->coinsToEmitOverTime, GetParam().coins);
    // The magnet counts as free as soon as the sale is made, while the sold piece is still
    // shrinking on screen.
    EXPECT_FALSE(magnet->hasMetal);
    // 60 frames of 0.02 s make 1.2 s, a little more than the shrink needs.
    Frames(60);  // the sold piece shrinks away over a second
    EXPECT_FALSE(carried->activeSelf());
    // Nothing carried: a second delivery pays nothing more.
    delivery->EnterDelivery();
    // The balance is compared with one price again: in area 5 it must still be 20, not 40.
    EXPECT_FLOAT_EQ(UpgradeStation::coins, GetParam().coins);
    // The magnet is free for the next piece, which shows again.
    magnet->OnTriggerEnter(MetalCollider(1));
    EXPECT_TRUE(carried->activeSelf());
    // The shrink changed the scale of this same object, so the next lift has to restore the full
    // size as well as activate it.
    EXPECT_EQ(carried->transform()->localScale(), MagnetManager::kMetalOnMagnetScale);
}

// Each pair is an area and its price: 20 coins in area 5, 30 in area 6 and 40 in area 7.
INSTANTIATE_TEST_SUITE_P(Areas, MagnetSaleTest,
                         ::testing::Values(SaleCase{5, 20.0f}, SaleCase{6, 30.0f}, SaleCase{7, 40.0f}));

}  // namespace
