// The speech bubbles: shown with their speed, popped down, the exclamation's sound only outside the story,
// and the bubbles' object above the boat.

#include "gameplay/ExpressionsManager.h"

#include "StoryTestSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

namespace {

using storytest::StoryTest;

class ExpressionsManagerTest : public StoryTest {};

// ShowExpression hands its second argument to the bubble's animator as the "speed" parameter, so 3
// arrives as 3.0. CloseExpression leads to the "pop-down" state, which is read only after a
// further frame because the animator changes state while frames run.
TEST_F(ExpressionsManagerTest, ShowSetsTheSpeedAndCloseThePopDown) {
    BuildStoryScene();
    Frames(1);
    bubbles->ShowExpression(bubbles->zzz.get(), 3);
    EXPECT_TRUE(bubbles->zzz->activeSelf());
    auto* animator = bubbles->zzz->GetComponent<eng::Animator>();
    EXPECT_EQ(animator->GetFloat("speed"), 3.0f);
    Frames(1);
    bubbles->CloseExpression(bubbles->zzz.get());
    Frames(1);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("pop-down"));
    bubbles->ShowExpression(nullptr, 1);  // nothing to show: harmless
    bubbles->CloseExpression(nullptr);
}

TEST_F(ExpressionsManagerTest, TheExclamationSoundsOnlyWhileNoStoryRuns) {
    struct Case {
        bool storyActive;
        bool exclamation;
        bool sounds;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storyActive << c.exclamation);
        // The cases share one test body, so each starts from a reset loop with its own scene. The
        // frame time is set after the reset so that the reset cannot undo it.
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        BuildStoryScene();
        eng::GameObject* story = eng::GameObject::Create("Story");
        story->SetActive(c.storyActive);
        bubbles->simpleStory = story;
        auto* sound = bubblesObject->AddComponent<eng::AudioSource>();
        // 44100 samples at 44100 Hz last one second, so a sound that was started is still playing
        // when it is checked right after the call.
        sound->clip = eng::AudioClip::Create("shout", 44100, 1, 44100);
        bubbles->exclamationSound = sound;
        Frames(1);
        bubbles->ShowExpression(c.exclamation ? bubbles->exclamation.get() : bubbles->zzz.get(), 1);
        EXPECT_EQ(sound->isPlaying(), c.sounds);
    }
}

TEST_F(ExpressionsManagerTest, TheBubblesStandAboveTheBoat) {
    BuildStoryScene();
    // The parent is moved, not the boat itself, so the bubbles must follow the boat's world
    // position: 1.7 to the side along x and 2 up.
    boatParent->transform()->SetPosition({5.0f, 0.0f, 7.0f});
    Frames(1);
    const eng::Vector3 at = bubblesObject->transform()->position();
    const eng::Vector3 boatAt = boatObject->transform()->position();
    EXPECT_NEAR(at.x, boatAt.x - 1.7f, 1e-4f);
    EXPECT_NEAR(at.y, boatAt.y + 2.0f, 1e-4f);
    EXPECT_NEAR(at.z, boatAt.z, 1e-4f);
}

}  // namespace
