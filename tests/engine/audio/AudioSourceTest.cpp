/*
 * Plays generated clips through audio sources with no output device open and checks play state,
 * position and mixed samples. MakeSource builds a source with playOnAwake off, so the test body
 * decides when playback begins, and Frames then moves the audio clock forward through
 * Audio::Update. The two mix tests install a capture callback that copies mixed blocks into a
 * local vector. That vector dies with the test body, so the fixture's clearing of the capture in
 * TearDown is needed before another test updates the audio.
 */
#include "engine/audio/AudioSource.h"

#include "AudioTestSupport.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"

#include <limits>
#include <numeric>

namespace {

using audiotest::AudioTest;
using eng::Audio;
using eng::AudioSource;

class AudioSourceTest : public AudioTest {
protected:
    // Passing a null clip is allowed and gives a source with nothing to play. The caller gets a
    // plain pointer and must not delete it.
    AudioSource* MakeSource(std::shared_ptr<eng::AudioClip> clip, bool loop = false) {
        auto* go = eng::GameObject::Create("Speaker");
        auto* src = go->AddComponent<AudioSource>();
        src->playOnAwake = false;
        src->clip = std::move(clip);
        src->loop = loop;
        return src;
    }
    // Advances n * dt seconds of audio by calling Audio::Update directly, so Frames(10) is 0.2 s.
    // It does not go through the player loop.
    static void Frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) Audio::Update(dt);
    }
};

TEST_F(AudioSourceTest, PlaybackEndsAfterTheClipLengthWithoutADevice) {
    ASSERT_FALSE(Audio::deviceOpen());
    struct Case {
        float pitch;
        int framesStillPlaying;  // 0.02 s frames for a 1 s clip
    };
    // A 1 s clip lasts 1 / |pitch| seconds: pitch 2 needs 0.5 s or 25 frames, so it must still
    // play after 24, and pitch 0.5 needs 100 frames. A pitch of -1 takes as long as +1.
    const Case cases[] = {{1.0f, 49}, {2.0f, 24}, {0.5f, 99}, {-1.0f, 49}};
    for (const Case& c : cases) {
        auto* src = MakeSource(Tone(1.0f));
        src->SetPitch(c.pitch);
        src->Play();
        EXPECT_TRUE(src->isPlaying());
        Frames(c.framesStillPlaying);
        EXPECT_TRUE(src->isPlaying()) << c.pitch;
        // Two frames go one past the end, so rounding in the summed steps cannot decide the
        // result: at pitch 1, 51 frames make 1.02 s.
        Frames(2);
        EXPECT_FALSE(src->isPlaying()) << c.pitch;
        EXPECT_EQ(src->time(), 0.0f);
    }
}

TEST_F(AudioSourceTest, TimeFollowsPlaybackAndSeeks) {
    auto* src = MakeSource(Tone(1.0f));
    src->Play();
    Frames(10);
    EXPECT_NEAR(src->time(), 0.2f, 1e-5f);
    // Tone makes 1000 samples per second, so 0.2 s is sample 200, give or take one for rounding.
    EXPECT_NEAR(src->timeSamples(), 200, 1);
    // Seeking works while the source plays: 0.9 s plus four frames is 0.98 s, and two more would
    // reach 1.02 s, past the end.
    src->SetTime(0.9f);
    Frames(4);
    EXPECT_NEAR(src->time(), 0.98f, 1e-5f);
    Frames(2);
    EXPECT_FALSE(src->isPlaying());
    src->SetTime(std::numeric_limits<float>::quiet_NaN());  // ignored
}

TEST_F(AudioSourceTest, LoopKeepsPlayingAndWraps) {
    auto* src = MakeSource(Tone(0.5f), true);
    src->Play();
    Frames(130);  // 2.6 s
    EXPECT_TRUE(src->isPlaying());
    // 2.6 s is five full passes of the 0.5 s clip plus 0.1 s.
    EXPECT_NEAR(src->time(), 0.1f, 1e-4f);
    // Clearing loop lets the current pass finish. 0.4 s or 20 frames remain, so the 21st frame is
    // past the end.
    src->loop = false;
    Frames(21);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndPitchAreClamped) {
    auto* src = MakeSource(Tone(1.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, volume;
    };
    // Volume is held to 0..1 and NaN becomes 0. The second loop reuses the struct for pitch, which
    // is held to -3..3 and where NaN becomes the normal speed of 1.
    for (const Case& c : {Case{0.3f, 0.3f}, Case{-1.0f, 0.0f}, Case{1.5f, 1.0f}, Case{nan, 0.0f}}) {
        src->SetVolume(c.in);
        EXPECT_EQ(src->volume(), c.volume) << c.in;
    }
    for (const Case& c : {Case{0.5f, 0.5f}, Case{-5.0f, -3.0f}, Case{9.0f, 3.0f}, Case{nan, 1.0f}}) {
        src->SetPitch(c.in);
        EXPECT_EQ(src->pitch(), c.volume) << c.in;
    }
}

TEST_F(AudioSourceTest, PlayOneShotPlaysOverTheClipAndEndsOnItsOwn) {
    auto* src = MakeSource(Tone(2.0f));
    src->PlayOneShot(Tone(0.1f), 0.5f);
    EXPECT_TRUE(src->isPlaying());  // the one-shot alone counts
    EXPECT_EQ(src->time(), 0.0f);
    // The one-shot lasts 0.1 s or five frames; the sixth goes past its end. Its progress does not
    // show in time(), which belongs to the clip.
    Frames(6);
    EXPECT_FALSE(src->isPlaying());
    src->Play();
    src->PlayOneShot(Tone(0.1f));
    src->PlayOneShot(nullptr);  // warned, ignored
    EXPECT_EQ(problems.size(), 1u);
    // 0.2 s outlasts the one-shot but not the 2 s clip, so the source still counts as playing.
    Frames(10);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePosition) {
    auto* src = MakeSource(Tone(1.0f));
    src->Play();
    Frames(5);
    src->Pause();
    EXPECT_FALSE(src->isPlaying());
    // 2 s is longer than the whole clip, so a position that kept moving during the pause would
    // have reached the end.
    Frames(100);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.1f, 1e-5f);
}

TEST_F(AudioSourceTest, PlayOnAwakeDisableAndMissingClip) {
    auto* go = eng::GameObject::Create("Speaker");
    // Deactivating before AddComponent delays waking until SetActive(true), by which time the clip
    // is set and playOnAwake has something to play.
    go->SetActive(false);
    auto* src = go->AddComponent<AudioSource>();
    src->clip = Tone(1.0f);
    src->loop = true;
    src->Play();  // disabled object: refused with a warning
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(problems.size(), 1u);
    go->SetActive(true);  // playOnAwake starts it
    EXPECT_TRUE(src->isPlaying());
    // Disabling ends playback, and enabling brings it back without another Play call.
    src->SetEnabled(false);
    EXPECT_FALSE(src->isPlaying());
    src->SetEnabled(true);
    EXPECT_TRUE(src->isPlaying());

    auto* empty = MakeSource(nullptr);
    // Drops the warning from the refused Play above, so the count below covers the empty source
    // alone.
    problems.clear();
    empty->Play();
    empty->Play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(problems.size(), 1u);  // warned once per source
}

TEST_F(AudioSourceTest, MixHonoursVolumeMuteGroupsAndListener) {
    std::vector<float> mixed;
    Audio::SetCapture([&](std::span<const float> block) { mixed.assign(block.begin(), block.end()); });
    auto mixer = eng::AudioMixer::CreateDefault();
    // A looping constant clip makes every sample 0.5, so the expected mix does not depend on the
    // playback position.
    auto* src = MakeSource(Constant(1.0f, 0.5f), true);
    src->outputAudioMixerGroup = mixer->FindGroup("SFX");
    src->Play();
    struct Case {
        float volume;
        bool mute;
        float sfxDb;
        float listener;
        float expected;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The expected value is 0.5 * volume * 10^(dB / 20) * listener volume: -20 dB is a factor of
    // 0.1 and gives 0.05. Mute and a NaN group level both give silence.
    const Case cases[] = {
        {1.0f, false, 0.0f, 1.0f, 0.5f}, {0.5f, false, 0.0f, 1.0f, 0.25f},
        {1.0f, true, 0.0f, 1.0f, 0.0f},  {1.0f, false, -20.0f, 1.0f, 0.05f},
        {1.0f, false, nan, 1.0f, 0.0f},  {1.0f, false, 0.0f, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        src->SetVolume(c.volume);
        src->mute = c.mute;
        mixer->SetFloat("SFXVolume", c.sfxDb);
        eng::AudioListener::SetVolume(c.listener);
        Audio::Update(0.02f);
        ASSERT_NEAR(static_cast<double>(mixed.size()), 2.0 * 960.0, 2.0);  // 0.02 s of stereo at 48 kHz
        // Samples are interleaved, so 100 and 101 are the left and right of frame 50. The mono
        // clip reaches both equally.
        EXPECT_NEAR(mixed[100], c.expected, 1e-5f);
        EXPECT_NEAR(mixed[101], c.expected, 1e-5f);
    }
    // Two sources add up; the sum is clipped to the -1..1 range.
    eng::AudioListener::SetVolume(1.0f);
    // +20 dB is a factor of 10, so the 0.5 clip would reach 5 and has to come out as exactly 1.
    mixer->SetFloat("SFXVolume", 20.0f);
    src->SetVolume(1.0f);
    src->mute = false;
    Audio::Update(0.02f);
    EXPECT_EQ(mixed[10], 1.0f);
}

TEST_F(AudioSourceTest, MixResamplesToTheOutputRate) {
    std::vector<float> mixed;
    Audio::SetCapture(
        [&](std::span<const float> block) { mixed.insert(mixed.end(), block.begin(), block.end()); });
    // A ramp at 24 kHz: every output frame lands halfway between two clip samples or on one.
    std::vector<float> ramp(2400);
    std::iota(ramp.begin(), ramp.end(), 0.0f);
    // Scales the ramp to end just below 0.5, so clipping cannot distort it. Its 2400 samples last
    // 0.1 s.
    for (float& v : ramp) v /= 4800.0f;
    auto* src = MakeSource(eng::AudioClip::Create("ramp", ramp, 1, 24000));
    src->Play();
    Audio::Update(0.01f);
    ASSERT_EQ(mixed.size(), 2u * 480u);
    // Output frame i reads clip position i / 2: frame 3 falls between samples 1 and 2 and gives
    // 1.5 / 4800. Index 2 * i picks the left channel.
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(mixed[2 * i], (i * 0.5f) / 4800.0f, 1e-6f) << i;
    Frames(20, 0.01f);
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioSourceTest, ClonedSourceStartsSilent) {
    auto* src = MakeSource(Tone(1.0f));
    src->SetVolume(0.4f);
    src->Play();
    // Cloning carries over the volume and shares the same clip object, but not the running
    // playback.
    auto* clone = eng::Object::Instantiate(src);
    EXPECT_EQ(clone->volume(), 0.4f);
    EXPECT_EQ(clone->clip, src->clip);
    EXPECT_FALSE(clone->isPlaying());  // playOnAwake is off here
}

}  // namespace
