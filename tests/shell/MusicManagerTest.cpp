#include "shell/MusicManager.h"

#include "common/EventRecords.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/EventBus.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "shell/CustomSaveSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRate = 100;  // the test clips' sample rate: cheap to hold, exact in time

// A silent clip of `seconds` (the player only cares about lengths, names and whether they play).
std::shared_ptr<MusicSettings> Settings(const std::string& name, float seconds, float volume = 0.8f,
                                        bool loop = false) {
    auto s = std::make_shared<MusicSettings>();
    s->Clip = eng::AudioClip::Create(name, static_cast<int>(seconds * kRate), 1, kRate);
    s->Volume = volume;
    s->Loop = loop;
    s->name = name;
    return s;
}

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.02);
        eng::EventBus::ClearAllSubscribers();
        eng::InstallAnimation();
        eng::Audio::Install(false);
        eng::Log::SetQuiet(true);
        logToken_ = eng::Log::AddListener([this](eng::LogLevel, std::string_view m) { log.emplace_back(m); });
        MusicManager::_instance = nullptr;

        catalogue = std::make_shared<SoundsStaticData>();
        universal = Settings("Universal", 40.0f);
        catalogue->UniversalTracks = {universal};
        for (int i = 0; i < 8; ++i) {
            LocationTrackTuple t;
            t.LocationIndex = i;
            t.Clips = {Settings("Area" + std::to_string(i + 1), 60.0f)};
            catalogue->LocationTracks.push_back(t);
        }
        catalogue->StartCutscene = Settings("Story", 20.0f);
        catalogue->BossCutscene = Settings("Boss", 30.0f, 1.0f, true);
        catalogue->CreditsSong = Settings("Credits", 30.0f, 1.0f, true);
        mixer = eng::AudioMixer::CreateDefault();
    }
    void TearDown() override {
        eng::PlayerLoop::ResetForTests();
        eng::PlayerLoop::SetFixedFrameTime(0.0);
        eng::EventBus::ClearAllSubscribers();
        eng::Tweens::Clear();
        MusicManager::_instance = nullptr;
        eng::Log::RemoveListener(logToken_);
        eng::Log::SetQuiet(false);
    }

    // The player on its own object, as the scene places it; it wakes at once and starts on the next frame.
    MusicManager* Make(const std::string& name = "Music") {
        auto* go = eng::GameObject::Create(name);
        auto* source = go->AddComponent<eng::AudioSource>();
        source->playOnAwake = false;
        auto* m = go->AddComponent<MusicManager>();
        m->SoundsStaticData = catalogue;
        m->MusicMixer = mixer;
        m->audioSource = source;
        // The catalogue was given after the wake: take the universal tracks as the wake would have.
        if (m->_availableMusic.empty() && MusicManager::_instance.get() == m)
            m->_availableMusic = catalogue->UniversalTracks;
        return m;
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) eng::PlayerLoop::RunFrame();
    }
    static void Seconds(float s) { Frames(static_cast<int>(std::lround(s / 0.02f))); }
    static std::string Playing(const MusicManager& m) {
        const eng::AudioSource* s = m.audioSource.get();
        return s && s->isPlaying() && s->clip ? s->clip->name() : std::string("(silence)");
    }
    static float Volume(const MusicManager& m) { return m.audioSource->volume(); }
    float MusicDb() const {
        float v = 0.0f;
        EXPECT_TRUE(mixer->GetFloat("MusicVolume", v));
        return v;
    }
    bool Logged(const std::string& part) const {
        for (const auto& l : log) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }

    std::shared_ptr<SoundsStaticData> catalogue;
    std::shared_ptr<MusicSettings> universal;
    std::shared_ptr<eng::AudioMixer> mixer;
    std::vector<std::string> log;

private:
    int logToken_ = 0;
};

TEST_F(MusicManagerTest, StartsOnTheFirstAreasTrackAndCrossFadesToANewArea) {
    MusicManager* m = Make();
    Frames(1);
    EXPECT_EQ(Playing(*m), "Area1");
    EXPECT_FLOAT_EQ(Volume(*m), 0.8f);

    // The boat reaches area index 2: the playing track fades out over 15 s, linearly, then area 3's starts.
    VisitedLevelEvent::Trigger(2);
    struct Point {
        float at;  // seconds after the visit
        const char* clip;
        float volume;
    };
    const Point points[] = {{3.0f, "Area1", 0.8f * 0.8f}, {7.5f, "Area1", 0.4f}, {12.0f, "Area1", 0.16f}};
    float elapsed = 0.0f;
    for (const Point& p : points) {
        Seconds(p.at - elapsed);
        elapsed = p.at;
        EXPECT_EQ(Playing(*m), p.clip) << p.at;
        EXPECT_NEAR(Volume(*m), p.volume, 0.01f) << p.at;
        EXPECT_TRUE(m->_changeTween.IsActive());
    }
    Seconds(15.04f - elapsed);
    EXPECT_EQ(Playing(*m), "Area3");
    EXPECT_FLOAT_EQ(Volume(*m), 0.8f);
    EXPECT_FALSE(m->_changeTween.IsActive());
    EXPECT_EQ(m->_visitedLocation, (std::vector<int>{0, 2}));
    ASSERT_EQ(m->_availableMusic.size(), 2u);
    EXPECT_EQ(m->_availableMusic[1]->name, "Area3");

    // A second visit changes nothing; area index 0 counts as visited from the start.
    VisitedLevelEvent::Trigger(2);
    VisitedLevelEvent::Trigger(0);
    Frames(1);
    EXPECT_FALSE(m->_changeTween.IsActive());
    EXPECT_EQ(m->_availableMusic.size(), 2u);
}

TEST_F(MusicManagerTest, AnAreaBeyondTheCatalogueIsLoggedAndIgnored) {
    MusicManager* m = Make();
    Frames(1);
    for (int area : {8, 12, -1}) VisitedLevelEvent::Trigger(area);
    EXPECT_TRUE(Logged("Level is higher than possible music index for location"));
    EXPECT_EQ(m->_visitedLocation, (std::vector<int>{0}));
    EXPECT_FALSE(m->_changeTween.IsActive());
}

TEST_F(MusicManagerTest, TheQueueWaitsUntilTheTrackHasPlayedForTheFadeDelay) {
    MusicManager* m = Make();
    m->UseQueue = true;
    Frames(1);
    Seconds(10.0f);
    VisitedLevelEvent::Trigger(3);
    ASSERT_EQ(m->_musicQueue.size(), 1u);
    // 30 s after the track began (20 s from here) the queued track takes over with the 15 s fade.
    Seconds(19.9f);
    EXPECT_FALSE(m->_changeTween.IsActive());
    EXPECT_EQ(m->_musicQueue.size(), 1u);
    Seconds(0.2f);
    EXPECT_TRUE(m->_changeTween.IsActive());
    EXPECT_TRUE(m->_musicQueue.empty());
    Seconds(15.0f);
    EXPECT_EQ(Playing(*m), "Area4");
    EXPECT_LT(m->_timerSong, 0.5f) << "the new track's clock started again";

    // A track that ends hands over to the queue at once, whatever its play time.
    VisitedLevelEvent::Trigger(5);
    m->audioSource->Stop();
    Frames(1);
    EXPECT_TRUE(m->_musicQueue.empty());
    Frames(1);
    EXPECT_EQ(Playing(*m), "Area6");
}

TEST_F(MusicManagerTest, VolumeRequestsHonourTheLockUnlessForced) {
    MusicManager* m = Make();
    Frames(1);
    LockVolumeEvent::Trigger(true);
    ChangeMusicVolumeEvent::Trigger(-20.0f, 1.0f, false);
    Seconds(1.1f);
    EXPECT_FLOAT_EQ(MusicDb(), 0.0f) << "a locked volume moved";
    EXPECT_FALSE(m->_changeVolumeTween.IsActive());

    ChangeMusicVolumeEvent::Trigger(-20.0f, 1.0f, true);
    Seconds(0.5f);
    EXPECT_NEAR(MusicDb(), -10.0f, 0.3f) << "linear in dB";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(MusicDb(), -20.0f);

    LockVolumeEvent::Trigger(false);
    ChangeMusicVolumeEvent::Trigger(0.0f, 2.0f);
    Seconds(2.1f);
    EXPECT_FLOAT_EQ(MusicDb(), 0.0f);
    // A request for the value the mixer holds starts nothing.
    ChangeMusicVolumeEvent::Trigger(0.0f, 1.0f);
    EXPECT_FALSE(m->_changeVolumeTween.IsActive());
}

TEST_F(MusicManagerTest, SilenceReachesTheMixerAsItsFloor) {
    MusicManager* m = Make();
    Frames(1);
    const float inf = std::numeric_limits<float>::infinity();
    ChangeMusicVolumeEvent::Trigger(-inf, 1.0f);
    EXPECT_FLOAT_EQ(m->volumeTweenTarget(), eng::AudioMixer::kMinDecibels);
    Seconds(0.5f);
    EXPECT_NEAR(MusicDb(), -40.0f, 1.0f) << "the tween runs between finite ends";
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(MusicDb(), -80.0f);
    // Another silence request is the value the mixer holds.
    ChangeMusicVolumeEvent::Trigger(-inf, 1.0f);
    EXPECT_FALSE(m->_changeVolumeTween.IsActive());
    ChangeMusicVolumeEvent::Trigger(std::numeric_limits<float>::quiet_NaN(), 1.0f);
    EXPECT_FALSE(m->_changeVolumeTween.IsActive());
}

TEST_F(MusicManagerTest, ARequestRepeatedEveryFrameDoesNotRestartItsTween) {
    // The menus ask for -20 dB every frame while they are open; the fade still takes its one second.
    Make();
    Frames(1);
    for (int i = 0; i < 25; ++i) {
        ChangeMusicVolumeEvent::Trigger(-20.0f, 1.0f);
        Frames(1);
    }
    EXPECT_NEAR(MusicDb(), -10.0f, 0.5f);
    for (int i = 0; i < 30; ++i) {
        ChangeMusicVolumeEvent::Trigger(-20.0f, 1.0f);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(MusicDb(), -20.0f);
}

TEST_F(MusicManagerTest, StoryBossAndCreditsHaveTheirOwnTracks) {
    MusicManager* m = Make();
    Frames(1);
    // The story's track replaces the playing one at once and holds against area changes.
    StartCutsceneEvent::Trigger();
    Frames(1);
    EXPECT_EQ(Playing(*m), "Story");
    VisitedLevelEvent::Trigger(1);
    Seconds(16.0f);
    EXPECT_EQ(Playing(*m), "Story");
    EXPECT_FALSE(m->_changeTween.IsActive());

    // Once the story's track has ended, the boss takes over over one second, and area 8 counts as visited.
    Seconds(5.0f);
    m->UseQueue = true;
    m->_musicQueue.push_back(catalogue->LocationTracks[4].Clips[0]);
    StartBossEvent::Trigger();
    EXPECT_TRUE(m->_musicQueue.empty());
    EXPECT_EQ(m->_visitedLocation.back(), 7);
    Seconds(1.1f);
    EXPECT_EQ(Playing(*m), "Boss");
    EXPECT_FLOAT_EQ(Volume(*m), 1.0f);
    EXPECT_TRUE(m->audioSource->loop);

    EndBossEvent::Trigger();
    Seconds(0.5f);
    EXPECT_EQ(Playing(*m), "Boss");
    EXPECT_NEAR(Volume(*m), 0.5f, 0.03f);
    Seconds(0.6f);
    EXPECT_EQ(Playing(*m), "Credits");
}

TEST_F(MusicManagerTest, AnInterruptedChangeWhoseClipAlreadyPlaysLeavesNoHangingChange) {
    MusicManager* m = Make();
    Frames(1);
    VisitedLevelEvent::Trigger(4);  // fading out towards area 5's track
    Seconds(5.0f);
    ASSERT_TRUE(m->_changeTween.IsActive());
    // A request for the clip that plays interrupts the fade: the volume is back, and nothing waits.
    m->ChangeTrack(catalogue->LocationTracks[0].Clips[0], 2.0f);
    EXPECT_FALSE(m->_changeTween.IsActive());
    Frames(1);
    EXPECT_FLOAT_EQ(Volume(*m), 0.8f);
    EXPECT_EQ(Playing(*m), "Area1");
    // When it ends the rotation moves on instead of hanging in silence.
    m->audioSource->Stop();
    Frames(1);
    EXPECT_NE(Playing(*m), "(silence)");
}

TEST_F(MusicManagerTest, TheRotationAdvancesSafelyWhateverItsLength) {
    struct Case {
        const char* name;
        std::vector<std::string> rotation;
        int index;
        const char* justPlayed;
        const char* next;  // "(silence)" for none
    };
    const Case cases[] = {
        {"empty rotation plays nothing", {}, 0, nullptr, "(silence)"},
        {"one track plays again", {"A"}, 0, "A", "A"},
        {"the next one", {"A", "B", "C"}, 0, "A", "B"},
        {"wraps round", {"A", "B", "C"}, 2, "C", "A"},
        {"skips the track just played, past the end", {"B", "A"}, 0, "A", "B"},
        {"an index left past a shrunk rotation", {"A", "B"}, 5, nullptr, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        catalogue->UniversalTracks.clear();
        catalogue->LocationTracks[0].Clips.clear();
        MusicManager* m = Make();
        Frames(1);
        ASSERT_EQ(Playing(*m), "(silence)");
        std::vector<std::shared_ptr<MusicSettings>> rotation;
        for (const auto& n : c.rotation) rotation.push_back(Settings(n, 10.0f));
        m->_availableMusic = rotation;
        m->currentTrackIndex = c.index;
        m->_justPlayed = nullptr;
        for (const auto& r : rotation) {
            if (c.justPlayed && r->name == c.justPlayed) m->_justPlayed = r;
        }
        Frames(2);
        EXPECT_EQ(Playing(*m), c.next);
    }
}

TEST_F(MusicManagerTest, ASecondPlayerGivesWayAndTheFirstSurvivesSceneLoads) {
    MusicManager* first = Make("Music");
    MusicManager* second = Make("Music (2)");
    eng::Ref<eng::GameObject> secondObject = second->gameObject();
    EXPECT_EQ(MusicManager::_instance.get(), first);
    Frames(1);
    EXPECT_FALSE(secondObject) << "the later copy destroys its own object";
    EXPECT_EQ(eng::EventBus::ListenerCount<VisitedLevelEvent>(), 1u);
    EXPECT_EQ(first->gameObject()->scene(), &eng::SceneManager::GetPersistentScene());
    // Disabled, it hears nothing; enabled again, it hears the eight records again.
    first->SetEnabled(false);
    EXPECT_EQ(eng::EventBus::ListenerCount<ChangeMusicVolumeEvent>(), 0u);
    first->SetEnabled(true);
    EXPECT_EQ(eng::EventBus::ListenerCount<ChangeMusicVolumeEvent>(), 1u);
}

TEST_F(MusicManagerTest, ALoadedSaveAddsTheReachedAreasAndANewGameStartsOver) {
    const fs::path folder = fs::path(SKIMMER_TEST_TMP) / "MusicManagerTest";
    fs::remove_all(folder);
    fs::create_directories(folder);
    eng::Paths::SetPersistentDataPath(folder);
    auto* storeObject = eng::GameObject::Create("SaveManager");
    auto* store = storeObject->AddComponent<CustomSaveSystem>();
    store->data.Set("currentLevel", "int:3");

    MusicManager* m = Make();
    Frames(1);
    LoadedSaveEvent::Trigger(store);
    std::vector<std::string> names;
    for (const auto& s : m->_availableMusic) names.push_back(s->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Universal", "Area1", "Area2", "Area3"}));

    m->UseQueue = true;
    VisitedLevelEvent::Trigger(6);
    ChangeMusicVolumeEvent::Trigger(-30.0f, 5.0f);
    ResetGameEvent::Trigger();
    EXPECT_TRUE(m->_visitedLocation.empty());
    EXPECT_TRUE(m->_musicQueue.empty());
    EXPECT_FALSE(m->_changeVolumeTween.IsActive());
    ASSERT_EQ(m->_availableMusic.size(), 1u);
    EXPECT_EQ(m->_availableMusic[0], universal);
    EXPECT_EQ(m->currentTrackIndex, 0);
    EXPECT_EQ(Playing(*m), "Area1");
    // With the visited list empty, area index 0 is new again.
    VisitedLevelEvent::Trigger(0);
    EXPECT_EQ(m->_musicQueue.size(), 1u);
    LoadedSaveEvent::Trigger(nullptr);  // no store: the default area 0 adds nothing
    EXPECT_EQ(m->_availableMusic.size(), 2u);
}

TEST_F(MusicManagerTest, StopTrackFadesOutAndStopsAndTheRotationMovesOn) {
    MusicManager* m = Make();
    Frames(1);
    m->StopTrack(1.0f);
    Seconds(0.5f);
    EXPECT_NEAR(Volume(*m), 0.4f, 0.03f);
    Seconds(0.6f);
    // Stopped, the rotation moves on to its next track.
    EXPECT_EQ(Playing(*m), "Universal");
    EXPECT_FLOAT_EQ(Volume(*m), 0.8f);
}

}  // namespace
