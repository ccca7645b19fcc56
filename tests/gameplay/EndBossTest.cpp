#include "gameplay/EndBoss.h"

#include "AreasTestSupport.h"
#include "common/EndBossEvent.h"
#include "common/StartBossEvent.h"
#include "engine/anim/PathFollower.h"
#include "engine/anim/Spline.h"
#include "engine/core/EventBus.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "gameplay/ColorFilter.h"
#include "gameplay/EndDockScript.h"
#include "render/pipeline/volumes/ColorGrading.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The boss on a tanker object in the small area scene: gate 7 is the level manager's eighth, the paths
// carry the tanker's parent, the fade volume carries a filter.
class EndBossTest : public areastest::AreasTest {
protected:
    void SetUp() override {
        AreasTest::SetUp();
        Build();
        mover = eng::GameObject::Create("EndBossMover");
        tanker = eng::GameObject::Create("EndBoss", mover->transform());
        tanker->transform()->SetLocalPosition({0.0f, 3.3f, 0.0f});
        boss = tanker->AddComponent<EndBoss>();
        ship = eng::GameObject::Create("TankerShip", tanker->transform());
        for (int i = 0; i < 6; ++i) eng::GameObject::Create("Child" + std::to_string(i), ship->transform());
        spill = eng::GameObject::Create("Spill");
        spill->transform()->SetPosition({0.0f, -3.0f, 0.0f});
        tankOil = eng::GameObject::Create("TankOil");
        bubbles = eng::GameObject::Create("Bubbles");
        bubbles->SetActive(false);
        credits = eng::GameObject::Create("Credits");
        credits->SetActive(false);
        boss->tankerShip = ship;
        boss->endBossSpill = spill;
        boss->endBossTankOil = tankOil;
        boss->bubbleParticles = bubbles;
        boss->levelManager = levels;
        boss->cameraController = rig;
        boss->boatScript = boat;
        boss->credits = credits;
        boss->endPosition = {0.0f, 17.0f, 196.0f};
        boss->entryPath = Follower("Entry");
        boss->circlePath = Follower("Circle");

        eng::GameObject* fade = eng::GameObject::Create("Fade");
        volume = fade->AddComponent<eng::Volume>();
        auto profile = std::make_shared<eng::VolumeProfile>("Fade");
        ColorFilter::Prepare(profile->Add<vantrel::ColorAdjustments>());
        volume->sharedProfile = profile;
        boss->volume = volume;

        startToken = eng::EventBus::Subscribe<StartBossEvent>(
            [this](const StartBossEvent&) { order.push_back("start"); });
        endToken =
            eng::EventBus::Subscribe<EndBossEvent>([this](const EndBossEvent&) { order.push_back("end"); });
        eng::PlayerLoop::RunFrame();
    }
    void TearDown() override {
        eng::EventBus::Unsubscribe<StartBossEvent>(startToken);
        eng::EventBus::Unsubscribe<EndBossEvent>(endToken);
        AreasTest::TearDown();
    }

    eng::PathFollower* Follower(const char* name) {
        eng::GameObject* pathObject = eng::GameObject::Create(name);
        auto* container = pathObject->AddComponent<eng::SplineContainer>();
        auto spline = std::make_shared<eng::Spline>();
        spline->Add({{0.0f, 0.0f, 0.0f}});
        spline->Add({{0.0f, 0.0f, -40.0f}});
        container->splines.push_back(spline);
        auto* follower = mover->AddComponent<eng::PathFollower>();
        follower->path = container;
        follower->SetEnabled(false);
        return follower;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    float Height() const { return tanker->transform()->position().y; }
    void SetHeight(float y) {
        eng::Vector3 p = tanker->transform()->position();
        p.y = y;
        tanker->transform()->SetPosition(p);
    }
    eng::GameObject* Gate() { return levels->barriers[7].get(); }

    eng::GameObject* mover = nullptr;
    eng::GameObject* tanker = nullptr;
    eng::GameObject* ship = nullptr;
    eng::GameObject* spill = nullptr;
    eng::GameObject* tankOil = nullptr;
    eng::GameObject* bubbles = nullptr;
    eng::GameObject* credits = nullptr;
    eng::Volume* volume = nullptr;
    EndBoss* boss = nullptr;
    std::vector<std::string> order;
    eng::EventToken startToken{}, endToken{};
};

TEST_F(EndBossTest, TakesTheShipsFirstFiveChildrenAsItsSmoke) {
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boss->smokes[static_cast<std::size_t>(i)].get(),
                  ship->transform()->GetChild(i)->gameObject());
}

// What one frame does at a height: a hit (fillUpWaterAndSink) and the frame's own sinking step.
TEST_F(EndBossTest, HitsAndSinkingFollowTheHeightRules) {
    struct Case {
        float y;
        bool hitLowers;  // a hit pushes it down
        bool selfSinks;  // the frame sinks it by itself
        bool sinking;    // counts as sinking (paths gone, smoke hidden)
    };
    const Case cases[] = {
        {3.60f, true, false, false},
        {3.26f, true, false, false},
        // Exactly on the hit floor: no hit can push it lower, so it must sink by itself.
        {3.25f, false, true, false},
        {3.10f, false, true, false},
        {2.99f, false, true, true},
        {1.00f, false, true, true},
        {0.01f, false, true, true},
        {0.00f, false, false, true},
        {-0.20f, false, false, true},
    };
    constexpr float dt = 0.02f;
    for (const Case& c : cases) {
        SCOPED_TRACE("y = " + std::to_string(c.y));
        SetHeight(c.y);
        boss->fillUpWaterAndSink();  // the last frame's delta time is the fixed step
        const float afterHit = Height();
        EXPECT_NEAR(afterHit, c.hitLowers ? c.y - 0.05f * dt : c.y, 1e-6f);
        SetHeight(c.y);
        Frames(1);
        EXPECT_NEAR(Height(), c.selfSinks ? c.y - 0.7f * dt : c.y, 1e-5f);
        if (c.sinking) {
            EXPECT_TRUE(boss->startedSinking);
            EXPECT_EQ(boss->entryPath.get(), nullptr);
            EXPECT_EQ(boss->circlePath.get(), nullptr);
            for (const auto& smoke : boss->smokes) EXPECT_FALSE(smoke->activeSelf());
        }
    }
}

TEST_F(EndBossTest, ARestAtTheHitFloorSinksToTheBottomInAboutFourAndAHalfSeconds) {
    SetHeight(3.25f);
    int frames = 0;
    while (Height() > 0.0f && frames < 1000) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames * 0.02f, 3.25f / 0.7f, 0.05f);
}

TEST_F(EndBossTest, TheDefeatRunsOnceInOrderAndPutsTheLastGateAway) {
    auto* gate = Gate()->GetComponent<BarrierScript>();
    gate->hasMovedDown = true;
    SetHeight(0.0f);
    Frames(1);
    // Down: the spill rises where the ship is, the tank's oil goes, achievement and event at once.
    EXPECT_TRUE(boss->unlockedBarrier);
    EXPECT_EQ(boss->defeatStarts(), 1);
    EXPECT_FALSE(tankOil->activeSelf());
    EXPECT_TRUE(bubbles->activeSelf());
    EXPECT_NEAR(spill->transform()->position().y, -3.0f + 5.0f * 0.02f, 1e-5f);
    EXPECT_EQ(order, (std::vector<std::string>{"end"}));
    EXPECT_TRUE(Contains(infos, "EndBossDefeated"));
    // 3 s later the gate sinks and the camera is taken.
    Frames(145);
    EXPECT_FALSE(rig->isMoving);
    Frames(6);
    EXPECT_TRUE(rig->isMoving);
    EXPECT_FALSE(gate->hasMovedDown);
    // The shot, there and held (1 s each), then back to the boat with the gate put away.
    Frames(95);
    EXPECT_TRUE(rig->isMoving);
    EXPECT_TRUE(Gate()->activeSelf());
    Frames(10);
    EXPECT_FALSE(rig->isMoving);
    EXPECT_FALSE(Gate()->activeSelf());
    // The spill stopped under the surface; the defeat never started again.
    EXPECT_GE(spill->transform()->position().y, -0.71f);
    EXPECT_LT(spill->transform()->position().y, -0.5f);
    EXPECT_EQ(boss->defeatStarts(), 1);
    // The bubbles end 10 s after the tanker went down.
    Frames(400);
    EXPECT_TRUE(boss->bubblesStopped);
    EXPECT_FALSE(bubbles->activeSelf());
}

TEST_F(EndBossTest, TheIntroRunsOnceAndHandsTheTankerFromTheEntryToTheCirclePath) {
    boss->StartEndBossCoroutine();
    boss->StartEndBossCoroutine();
    EXPECT_TRUE(boss->activated);
    EXPECT_TRUE(rig->isMoving);
    EXPECT_EQ(order, (std::vector<std::string>{"start"}));
    Frames(300);  // the approach is over by 5 s
    EXPECT_TRUE(boss->entryPath->enabled());
    EXPECT_FALSE(boss->circlePath->enabled());
    Frames(400);  // 14 s in: every step has run
    EXPECT_FALSE(rig->isMoving);
    EXPECT_FALSE(boss->entryPath->enabled());
    EXPECT_TRUE(boss->circlePath->enabled());
    EXPECT_EQ(order, (std::vector<std::string>{"start"}));
}

TEST_F(EndBossTest, ATankerSunkDuringTheIntroLeavesTheGonePathsAlone) {
    boss->StartEndBossCoroutine();
    Frames(300);
    SetHeight(2.5f);  // a quick player: below 3 before the intro's last step
    Frames(2);
    EXPECT_EQ(boss->entryPath.get(), nullptr);
    EXPECT_EQ(boss->circlePath.get(), nullptr);
    Frames(400);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(boss->circlePath.get(), nullptr);
    EXPECT_TRUE(boss->startedSinking);
}

// A step of a 3 s fade is 0.03 s; at 0.02 s frames each step waits two frames (the excess is dropped), so
// each way takes 200 frames.
TEST_F(EndBossTest, CreditsFromTheMenuFadeToBlackInOneHundredStepsAndBack) {
    boss->skipCreditsText = eng::GameObject::Create("SkipText");
    boss->skipCreditsText->SetActive(false);
    boss->skipCreditsForTouch = eng::GameObject::Create("SkipTouch");
    boss->skipCreditsForTouch->SetActive(false);
    boss->GoToCredits(false);
    Frames(75);
    const float half = ColorFilter::Get(volume).r;
    EXPECT_GT(half, 0.35f);
    EXPECT_LT(half, 0.65f);
    EXPECT_FALSE(credits->activeSelf());
    Frames(124);
    EXPECT_FALSE(credits->activeSelf());
    Frames(2);  // the hundredth step: black, and the credits behind it
    EXPECT_TRUE(credits->activeSelf());
    EXPECT_LT(ColorFilter::Get(volume).r, 0.005f);
    Frames(205);
    EXPECT_NEAR(ColorFilter::Get(volume).r, 1.0f, 1e-3f);
    // No physical pad in the test: the skip prompt for touch.
    EXPECT_TRUE(boss->skipCreditsForTouch->activeSelf() || boss->skipCreditsText->activeSelf());
    EXPECT_FALSE(Contains(infos, "zzz shown..."));
}

TEST_F(EndBossTest, ColourFilterStepsOverrideTheGradingFilterAndReleaseItAtWhite) {
    ColorFilter::Set(volume, {0.25f, 0.25f, 0.25f, 1.0f});
    const auto* adjustments = volume->profile()->Get<vantrel::ColorAdjustments>();
    EXPECT_TRUE(adjustments->colorFilter.overrideState);
    EXPECT_NEAR(adjustments->colorFilter.value().g, 0.25f, 1e-6f);
    EXPECT_NEAR(ColorFilter::Get(volume).g, 0.25f, 1e-6f);
    // Out-of-range channels are clamped; white releases the override so the world's own grade shows.
    ColorFilter::Set(volume, {-0.5f, 0.5f, 2.0f, 1.0f});
    EXPECT_EQ(ColorFilter::Get(volume), eng::Color(0.0f, 0.5f, 1.0f, 1.0f));
    ColorFilter::Set(volume, {1.2f, 1.2f, 1.2f, 1.0f});
    EXPECT_FALSE(adjustments->colorFilter.overrideState);
    EXPECT_EQ(ColorFilter::Get(volume).r, 1.0f);
    // The other adjustments stay released.
    EXPECT_FALSE(adjustments->saturation.overrideState);
    EXPECT_FALSE(adjustments->postExposure.overrideState);
    EXPECT_FALSE(ColorFilter::Has(nullptr));
}

}  // namespace
