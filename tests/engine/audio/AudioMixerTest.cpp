/*
 * Checks the mixer's volume arithmetic and its group tree. Parameters set by name hold decibels,
 * which are clamped when stored, turned into a linear gain, and multiplied with the gains of the
 * parent groups up to the master. Each test that needs a mixer makes its own default one, so no
 * setting carries over.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using eng::AudioMixer;

TEST(AudioMixerTest, DecibelsAreClamped) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float in, stored;
    };
    // The stored range is -80 to 20 dB. NaN goes to the floor, so a bad value gives silence rather
    // than noise.
    const Case cases[] = {
        {0.0f, 0.0f},   {-20.0f, -20.0f}, {-80.0f, -80.0f}, {-100.0f, -80.0f},
        {-inf, -80.0f}, {nan, -80.0f},    {25.0f, 20.0f},   {inf, 20.0f},
    };
    auto mixer = AudioMixer::CreateDefault();
    for (const Case& c : cases) {
        for (const char* name : {"MusicVolume", "SFXVolume"}) {
            ASSERT_TRUE(mixer->SetFloat(name, c.in));
            // A value no case expects, so a GetFloat that wrote nothing would show.
            float out = 123.0f;
            ASSERT_TRUE(mixer->GetFloat(name, out));
            EXPECT_EQ(out, c.stored) << name << " " << c.in;
        }
    }
}

TEST(AudioMixerTest, GainIsTenToTheDecibelsOverTwentyAndSilentAtTheFloor) {
    struct Case {
        float db, gain;
    };
    // -20 dB is 10^(-20 / 20) = 0.1. The formula would give 1e-4 at -80 dB, but the floor counts
    // as full silence, while -79.9 dB still has a small gain.
    const Case cases[] = {{0.0f, 1.0f},         {-20.0f, 0.1f}, {-6.0f, 0.50118723f}, {20.0f, 10.0f},
                          {-79.9f, 1.0116e-4f}, {-80.0f, 0.0f}, {-1000.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixer::DecibelsToGain(c.db), c.gain, c.gain * 1e-4f + 1e-9f) << c.db;
}

TEST(AudioMixerTest, UnknownParametersAreRefused) {
    auto mixer = AudioMixer::CreateDefault();
    float value = 7.0f;
    EXPECT_FALSE(mixer->SetFloat("NoSuch", -10.0f));
    EXPECT_FALSE(mixer->GetFloat("NoSuch", value));
    // A refused read must leave the caller's variable as it was.
    EXPECT_EQ(value, 7.0f);
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", value));
    EXPECT_EQ(value, 0.0f);  // exposed parameters start at 0 dB
}

TEST(AudioMixerTest, GroupGainMultipliesUpTheTree) {
    auto mixer = AudioMixer::CreateDefault();
    auto music = mixer->FindGroup("Music");
    ASSERT_TRUE(music);
    EXPECT_EQ(music->parent(), mixer->master());
    mixer->SetFloat("MusicVolume", -20.0f);
    mixer->master()->SetVolumeDecibels(-6.0f);
    EXPECT_NEAR(music->EffectiveGain(), 0.1f * 0.50118723f, 1e-6f);
    // SFX has no cut of its own, so only the master's -6 dB reaches it.
    EXPECT_NEAR(mixer->FindGroup("SFX")->EffectiveGain(), 0.50118723f, 1e-6f);
    mixer->master()->SetVolumeDecibels(-80.0f);
    EXPECT_EQ(music->EffectiveGain(), 0.0f);
    // Clearing puts the parameter back to its starting 0 dB.
    mixer->ClearFloat("MusicVolume");
    float v = 1.0f;
    mixer->GetFloat("MusicVolume", v);
    EXPECT_EQ(v, 0.0f);
}

TEST(AudioMixerTest, GroupsAreFoundByNameAndNotDuplicated) {
    auto mixer = AudioMixer::CreateDefault();
    auto again = mixer->AddGroup("Music");
    EXPECT_EQ(again, mixer->FindGroup("Music"));
    auto ui = mixer->AddGroup("UI SFX", mixer->FindGroup("SFX"));
    EXPECT_EQ(ui->parent(), mixer->FindGroup("SFX"));
    // Matching works on part of the name, so both "SFX" and "UI SFX" are found.
    EXPECT_EQ(mixer->FindMatchingGroups("SFX").size(), 2u);
    EXPECT_EQ(mixer->FindMatchingGroups("").size(), 4u);
    EXPECT_EQ(mixer->FindGroup("Missing"), nullptr);
}

}  // namespace
