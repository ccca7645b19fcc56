// The opening story: its phases at game time scale 3 then 1 with a fixed 0.02 s step, the start of play it
// leaves behind, the stepped fades with and without a vignette, a saved game and the skip setting.

#include "gameplay/SimpleStory.h"

#include "StoryTestSupport.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/platform/Settings.h"
#include "gameplay/UpgradeStation.h"
#include "render/pipeline/volumes/ColorGrading.h"
#include "render/pipeline/volumes/Vignette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using storytest::StoryTest;

// Builds the full story on top of the shared scene and records the story's start and end events in
// `events`. Tests build first, change what they need, and then run frames, since the story makes
// its choices in the first one.
class SimpleStoryTest : public StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        SimpleStory::isBusyDoingSimpleStory = false;
        // The events are static and outlive the fixture, so the tokens are kept for removing the
        // listeners later. The checks inside the listeners fix the order: the busy flag is already
        // up when the start is announced and already down when the end is.
        startedToken = SimpleStory::OnSimpleStoryStarted += [this] {
            events.push_back("started");
            EXPECT_TRUE(SimpleStory::IsBusyDoingSimpleStory());
        };
        endedToken = SimpleStory::OnSimpleStoryEnded += [this] {
            events.push_back("ended");
            EXPECT_FALSE(SimpleStory::IsBusyDoingSimpleStory());
        };
    }
    void TearDown() override {
        // The listeners capture this fixture, so they must go before it is destroyed. Removing
        // them ahead of the world's reset also keeps that reset from adding events.
        SimpleStory::OnSimpleStoryStarted -= startedToken;
        SimpleStory::OnSimpleStoryEnded -= endedToken;
        SimpleStory::isBusyDoingSimpleStory = false;
        eng::Settings::Clear();
        // A test may stop in the middle of the old days, at time scale 3, which would otherwise
        // speed up the tests that follow.
        eng::Time::SetTimeScale(1.0f);
        StoryTest::TearDown();
    }

    // Creates a plain object, active unless told otherwise. The starting state matters: a test can
    // only see the story switch something if it began the other way round.
    eng::GameObject* Thing(const std::string& name, eng::GameObject* parent = nullptr, bool active = true) {
        eng::GameObject* go = eng::GameObject::Create(name, parent ? parent->transform() : nullptr);
        go->SetActive(active);
        return go;
    }

    // The story with everything it addresses; `vignette` puts a Vignette and colour adjustments in its
    // volume's profile.
    void BuildWithStory(bool vignette = true) {
        // Comes first, as the boat, levels, bubbles and boat parent used below are created there.
        BuildStoryScene();
        storyObject = eng::GameObject::Create("SimpleStory");
        bubbles->simpleStory = storyObject;
        story = storyObject->AddComponent<SimpleStory>();
        story->expressionsManager = bubbles;
        story->levelManager = levels;
        story->cameraController = rig->gameObject();
        story->playerBoat = boatObject;
        auto* volume = storyObject->AddComponent<eng::Volume>();
        profile = std::make_shared<eng::VolumeProfile>("Story");
        if (vignette) {
            // Starts inactive, so finding it active later proves that the story turned it on.
            profile->Add<vantrel::Vignette>().active = false;
            profile->Add<vantrel::ColorAdjustments>();
        }
        // The fixture keeps the same profile, so the tests read the values the story writes into
        // it.
        volume->sharedProfile = profile;
        story->volume = volume;
        // Only the parent is inactive; the objects below it keep their own active flags. The story
        // has to switch on the parent for them to show.
        eng::GameObject* present = Thing("Present", nullptr, false);
        for (int k = 0; k < 3; ++k)
            story->dirtyWorldObjects.emplace_back(Thing("Dirty" + std::to_string(k), present));
        for (int k = 0; k < 2; ++k) story->cleanWorldObjects.emplace_back(Thing("Clean" + std::to_string(k)));
        story->barrier1 = levels->barriers[0];
        story->recyclingCenter = Thing("Recycling");
        story->playerBoatCollector = Thing("Collector", boatObject);
        story->playerBoatParticles = Thing("Wake");
        story->playerBoatCatcherParent = catchers;
        story->playerBoatCatcher1 = Thing("Left", catchers);
        story->playerBoatCatcher2 = Thing("Right", catchers);
        story->movementHint = Thing("MovementHint");
        story->plasticHint = Thing("PlasticHint");
        // The paths sit on the boat's parent, not on the boat. Both are off, so an enabled path
        // means that the story has started it.
        story->oldDayPlayerPath = boatParent->AddComponent<eng::PathFollower>();
        story->currentDayPlayerPath = boatParent->AddComponent<eng::PathFollower>();
        story->oldDayPlayerPath->SetEnabled(false);
        story->currentDayPlayerPath->SetEnabled(false);
        story->wasteLvl1 = levels->wasteAreas[0];
        story->wasteLvl2 = levels->wasteAreas[1];
        story->currentDayEnemy = Thing("Enemy", nullptr, false);
        story->oldDayDock = Thing("OldDock", storyObject);
        story->currentDayDock = Thing("Dock");
        for (auto& spill : story->currentDayOilSpills) spill = Thing("Spill", storyObject, false);
        story->fadeImage = Thing("Fade", storyObject, false);
        story->startPosition = {0.0f, 0.0f, -4.0f};
        story->startYaw = 0.0f;
        // Differs from the needs of 15 and 63 that hold when the story starts, so the tests can
        // tell the story's numbers from those that play begins with.
        story->startNeededOil = {150, 436};
    }

    SimpleStory* story = nullptr;
    eng::GameObject* storyObject = nullptr;
    std::shared_ptr<eng::VolumeProfile> profile;
    std::vector<std::string> events;
    eng::EventToken startedToken{}, endedToken{};
};

// Runs the whole story once and notes when each phase is first seen. Times are real seconds: those
// of the old days are story seconds divided by 3, so 27 s become 9 s.
TEST_F(SimpleStoryTest, PhasesRunAtTheirTimesAtTimeScaleThreeThenOne) {
    BuildWithStory();
    // Real seconds at which each phase starts, and the waits before it (each wait may end a frame late).
    struct Phase {
        const char* name;
        std::function<bool()> reached;
        float seconds;
        int waits;
    };
    const std::vector<Phase> phases = {
        {"first present-day object goes", [&] { return !story->dirtyWorldObjects[0]->activeSelf(); },
         13.0f / 3.0f, 2},
        {"boat wakes on the old-day path", [&] { return story->oldDayPlayerPath->enabled(); }, 15.0f / 3.0f,
         4},
        {"zzz shown", [&] { return bubbles->zzz->activeSelf(); }, 17.0f / 3.0f, 6},
        {"fade picture", [&] { return story->fadeImage->activeSelf(); }, 27.0f / 3.0f, 7},
        {"the present at time scale 1", [&] { return eng::Time::timeScale() == 1.0f; }, 14.0f, 8},
        {"enemy", [&] { return story->currentDayEnemy->activeSelf(); }, 21.0f, 9},
        {"first spill, need 33", [&] { return levels->neededOil[0] == 33; }, 24.0f, 10},
        {"second spill, need 43", [&] { return story->currentDayOilSpills[1]->activeSelf(); }, 26.3f, 13},
        {"third spill, need 53", [&] { return levels->neededOil[0] == 53; }, 29.1f, 16},
        {"need 60 and the exclamation", [&] { return bubbles->exclamation->activeSelf(); }, 29.7f, 18},
        {"gate back", [&] { return levels->barriers[0]->activeSelf(); }, 29.9f, 20},
        {"start of play under black", [&] { return story->recyclingCenter->activeSelf(); }, 34.9f + 2.0f, 21},
        {"ended", [&] { return events.size() == 2; }, 34.9f + 4.0f, 21},
    };
    // Negative means not seen yet. A phase that is never reached keeps -1 and fails the time check
    // at the end.
    std::vector<float> seen(phases.size(), -1.0f);
    // Set beforehand so that the 3 expected below can only come from the story.
    eng::Time::SetTimeScale(1.0f);
    Frames(1);  // Start: the story begins
    ASSERT_EQ(events, std::vector<std::string>{"started"});
    EXPECT_EQ(eng::Time::timeScale(), 3.0f);
    EXPECT_TRUE(levels->storyIsPlaying);
    EXPECT_FALSE(boat->canDrive());
    // Also guards the phase table: were the gate still up here, "gate back" would count as reached
    // in the first frame.
    EXPECT_FALSE(levels->barriers[0]->activeSelf());
    EXPECT_EQ(levels->neededOil[0], 15);
    EXPECT_EQ(levels->neededOil[1], 63);
    EXPECT_TRUE(story->dirtyWorldObjects[0]->transform()->parent()->gameObject()->activeSelf());
    // 2100 frames are 42 s, some 3 s more than the expected end at 38.9 s, so a story that hangs
    // still ends the loop.
    for (int frame = 1; frame < 2100 && storyObject->activeSelf(); ++frame) {
        Frames(1);
        // Just the first sighting counts, because several of these states are undone later; the
        // enemy and the exclamation, for instance, are gone again when play starts.
        for (std::size_t p = 0; p < phases.size(); ++p)
            if (seen[p] < 0.0f && phases[p].reached()) seen[p] = 0.02f * static_cast<float>(frame);
        // One event means started but not ended, and the busy flag may not drop anywhere in
        // between.
        if (events.size() == 1) {
            EXPECT_TRUE(SimpleStory::IsBusyDoingSimpleStory());
        }
    }
    // Lateness adds up over the waits, so the tolerance grows with them: 7 waits allow 0.168 s for
    // the fade picture, 21 waits allow 0.462 s for the end.
    for (std::size_t p = 0; p < phases.size(); ++p)
        EXPECT_NEAR(seen[p], phases[p].seconds, 0.021f * static_cast<float>(phases[p].waits) + 0.021f)
            << phases[p].name;
    EXPECT_EQ(events, (std::vector<std::string>{"started", "ended"}));
    EXPECT_FALSE(storyObject->activeSelf());
    EXPECT_FALSE(SimpleStory::IsBusyDoingSimpleStory());
}

TEST_F(SimpleStoryTest, LeavesTheStartOfPlayBehind) {
    BuildWithStory();
    // Some oil in the boat and in the station, so the zeros expected afterwards show a real reset.
    boat->testOilCollected[0] = 12.0f;
    UpgradeStation::oil = 7.0f;
    Frames(1);
    // The limit of 2200 frames is 44 s, longer than the story takes. The assertion after it
    // separates a story that never ended from wrong values at its end.
    RunUntil([&] { return !storyObject->activeSelf(); }, 2200);
    ASSERT_FALSE(storyObject->activeSelf());
    EXPECT_EQ(levels->neededOil[0], 150);
    EXPECT_EQ(levels->neededOil[1], 436);
    EXPECT_EQ(boat->testOilCollected[0], 0.0f);
    EXPECT_EQ(boat->testOilCollected[1], 0.0f);
    // The boat keeps its own copy of the need, which must follow the first area's new value of
    // 150.
    EXPECT_EQ(boat->currentNeeded, 150.0f);
    EXPECT_EQ(UpgradeStation::oil, 0.0f);
    EXPECT_EQ(UpgradeStation::maxOil, 20.0f);
    EXPECT_TRUE(boat->canDrive());
    EXPECT_FALSE(levels->storyIsPlaying);
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
    // The boat stands free at the start, facing north, the camera jumps to it.
    EXPECT_EQ(boatObject->transform()->parent(), nullptr);
    // The place is `startPosition` from the setup, and its yaw of 0 makes the forward direction
    // plus z.
    EXPECT_NEAR((boatObject->transform()->position() - eng::Vector3(0.0f, 0.0f, -4.0f)).magnitude(), 0.0f,
                1e-4f);
    EXPECT_NEAR(boatObject->transform()->forward().z, 1.0f, 1e-4f);
    EXPECT_TRUE(rig->gameObject()->activeSelf());
    // The rig jumped to the boat (no glide from the old-day shot).
    EXPECT_NEAR((mountObject->transform()->position() - eng::Vector3(0.4f, 10.0f, -20.5f)).magnitude(), 0.0f,
                1e-3f);
    // The collector is back to its size, the enemy and the spills gone, the hints and catchers back.
    EXPECT_NEAR(story->playerBoatCollector->transform()->localScale().z, 1.0f, 1e-5f);
    EXPECT_FALSE(story->currentDayEnemy->activeSelf());
    for (const auto& spill : story->currentDayOilSpills) EXPECT_FALSE(spill->activeSelf());
    EXPECT_TRUE(story->movementHint->activeSelf());
    EXPECT_TRUE(story->plasticHint->activeSelf());
    EXPECT_TRUE(story->playerBoatCatcher1->activeSelf());
    EXPECT_FALSE(bubbles->zzz->activeSelf());
    EXPECT_FALSE(bubbles->exclamation->activeSelf());
    EXPECT_FALSE(story->oldDayDock->activeSelf());
    EXPECT_TRUE(story->currentDayDock->activeSelf());
    for (const auto& c : story->cleanWorldObjects) EXPECT_TRUE(c->activeSelf());
    for (const auto& d : story->dirtyWorldObjects) EXPECT_FALSE(d->activeSelf());
}

// The fades step the colour by 0.01 a step over 100 steps, the vignette's and the grading's colour filter;
// the old days are grey. A profile without a Vignette or colour adjustments only takes the time.
TEST_F(SimpleStoryTest, TheFadesStepTheVignetteColourAndSkipAMissingOne) {
    for (bool withVignette : {true, false}) {
        SCOPED_TRACE(withVignette);
        // The second pass needs a new world, and the fixed step is set again after the reset as in
        // the base setup.
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        // Cleared after the reset, so the wait for two events counts this pass alone; the
        // listeners stay attached throughout.
        events.clear();
        BuildWithStory(withVignette);
        // The first frame starts the story, so its opening look is in place after two.
        Frames(2);
        // Get gives null for a component the profile lacks, and the branches below rely on that in
        // the second pass.
        auto* vignette = profile->Get<vantrel::Vignette>();
        auto* adjustments = profile->Get<vantrel::ColorAdjustments>();
        if (vignette) {
            EXPECT_TRUE(vignette->active);
            // The old days: the whole picture grey.
            ASSERT_NE(adjustments, nullptr);
            EXPECT_TRUE(adjustments->saturation.overrideState);
            EXPECT_EQ(adjustments->saturation.value(), -100.0f);
            // No fade has begun yet, so the filter must not tint the picture.
            EXPECT_FALSE(adjustments->colorFilter.overrideState);
        }
        // The recycling center was created active and is hidden while the story plays. Its return
        // marks the moment between the fade to black and the fade back.
        RunUntil([&] { return story->recyclingCenter->activeSelf(); }, 2200);
        // Black at the bottom of the fade-out, in colour again.
        EXPECT_NEAR(story->r, 0.0f, 1e-4f);
        if (vignette) {
            EXPECT_NEAR(vignette->color.value().r, 0.0f, 1e-4f);
            EXPECT_TRUE(adjustments->colorFilter.overrideState);
            EXPECT_NEAR(adjustments->colorFilter.value().r, 0.0f, 1e-4f);
            EXPECT_FALSE(adjustments->saturation.overrideState);
        }
        const int fadeIn = RunUntil([&] { return events.size() == 2; }, 400);
        // One step of 0.01 per frame makes 100 frames, or 2 s. The pass without a vignette must
        // take just as long, or play would start early there.
        EXPECT_NEAR(fadeIn, 100, 1);
        EXPECT_NEAR(story->r, 1.0f, 1e-4f);
        EXPECT_NEAR(story->g, 1.0f, 1e-4f);
        if (vignette) {
            EXPECT_NEAR(vignette->color.value().b, 1.0f, 1e-4f);
            EXPECT_FALSE(vignette->active);
            // White again: the story's volume leaves the world's grade as it is.
            EXPECT_FALSE(adjustments->colorFilter.overrideState);
        }
    }
}

TEST_F(SimpleStoryTest, ASavedGameOrTheSkipSettingPlaysNoStory) {
    struct Case {
        bool saved;
        const char* skip;
        bool plays;
    };
    // The skip setting accepts "true" and "1" but not "no"; an empty text here means that the
    // setting is not made at all. A saved game needs no setting to suppress the story.
    const Case cases[] = {{false, "", true},
                          {true, "", false},
                          {false, "true", false},
                          {false, "1", false},
                          {false, "no", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << " '" << c.skip << "'");
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::Settings::Clear();
        events.clear();
        eng::Time::SetTimeScale(1.0f);
        BuildWithStory();
        // Has to be stored before the first frame, when the story decides whether to play.
        if (c.saved) store->values["xPosition"] = 1;
        if (*c.skip) eng::Settings::Set(SimpleStory::kSkipSetting, c.skip);
        Frames(2);
        EXPECT_EQ(SimpleStory::IsBusyDoingSimpleStory(), c.plays);
        EXPECT_EQ(levels->storyIsPlaying, c.plays);
        EXPECT_EQ(eng::Time::timeScale(), c.plays ? 3.0f : 1.0f);
        EXPECT_EQ(events.empty(), !c.plays);
        // The boat can be driven just when no story plays, so the two values must differ in each
        // case.
        EXPECT_TRUE(boat->canDrive() != c.plays);
        // Skipped by the setting: the boat is let go and the story object goes.
        if (*c.skip && !c.plays) {
            EXPECT_FALSE(storyObject->activeSelf());
            // The scene put the boat under the story parent, so a missing parent shows that it was
            // released.
            EXPECT_EQ(boatObject->transform()->parent(), nullptr);
        }
    }
}

TEST_F(SimpleStoryTest, DisablingTheStoryClearsTheBusyFlagAndTheFastClock) {
    BuildWithStory();
    Frames(1);
    ASSERT_TRUE(SimpleStory::IsBusyDoingSimpleStory());
    ASSERT_EQ(eng::Time::timeScale(), 3.0f);
    // Stops the story halfway. No frame follows, so disabling the object must itself put the flag
    // and the clock right; nothing else would end time scale 3.
    storyObject->SetActive(false);
    EXPECT_FALSE(SimpleStory::IsBusyDoingSimpleStory());
    // The fast clock of the old days ends with the story.
    EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
