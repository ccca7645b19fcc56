/*
 * Checks how time reaches the audio system, through the player loop once installed or through
 * direct Update calls, and that the output device makes no difference to play state. A source with
 * a clip of known length serves as the clock: whether it still plays tells how much audio time has
 * passed.
 */
#include "engine/audio/Audio.h"

#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

using audiotest::AudioTest;
using eng::Audio;

class AudioSystemTest : public AudioTest {};

TEST_F(AudioSystemTest, InstalledUpdateAdvancesByTheFrameTime) {
    Audio::Install(false);
    eng::PlayerLoop::SetFixedFrameTime(0.05);
    auto* go = eng::GameObject::Create("Speaker");
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clip = Constant(0.5f, 0.1f);
    src->playOnAwake = false;
    src->Play();
    eng::Time::SetTimeScale(0.0f);  // playback follows the frame clock, not the time scale
    // Nine frames of 0.05 s make 0.45 s of the 0.5 s clip; the two after them reach 0.55 s.
    for (int i = 0; i < 9; ++i) eng::PlayerLoop::RunFrame();
    EXPECT_TRUE(src->isPlaying());
    eng::PlayerLoop::RunFrame();
    eng::PlayerLoop::RunFrame();
    EXPECT_FALSE(src->isPlaying());
    eng::Time::SetTimeScale(1.0f);
}

TEST_F(AudioSystemTest, DeviceIsOptionalAndStateIsTheSameWithIt) {
    Audio::Install(true);  // with SDL_AUDIODRIVER=dummy this opens the dummy device; elsewhere it may fail
    // Read before Uninstall, after which deviceOpen is false whether or not the device had opened.
    const bool open = Audio::deviceOpen();
    auto* go = eng::GameObject::Create("Speaker");
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clip = Tone(0.2f);
    src->playOnAwake = false;
    src->Play();
    // 0.18 s of the 0.2 s clip; two more steps make 0.22 s.
    for (int i = 0; i < 9; ++i) Audio::Update(0.02f);
    EXPECT_TRUE(src->isPlaying());
    for (int i = 0; i < 2; ++i) Audio::Update(0.02f);
    EXPECT_FALSE(src->isPlaying());
    Audio::Uninstall();
    EXPECT_FALSE(Audio::deviceOpen());
    if (!open) {
        EXPECT_EQ(problems.size(), 1u);  // one warning, then silence
    }
}

TEST_F(AudioSystemTest, BadFrameTimesAdvanceNothing) {
    auto* go = eng::GameObject::Create("Speaker");
    auto* src = go->AddComponent<eng::AudioSource>();
    src->clip = Tone(1.0f);
    src->playOnAwake = false;
    src->Play();
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f}) Audio::Update(dt);
    EXPECT_EQ(src->time(), 0.0f);
}

}  // namespace
