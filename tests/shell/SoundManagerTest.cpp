/*
 * Checks how the bird sounds follow the current level, with the volume scaled by 0.99 a frame to
 * fade and by 1.01 to return. The fixture wires a level manager, an audio source and the sound
 * manager by hand; each test then sets the level, runs frames and compares the volume with the
 * matching power.
 */
#include "shell/SoundManager.h"

#include "AmbienceTestSupport.h"

#include "gameplay/LevelManager.h"

#include <cmath>

namespace {

using ambiencetest::AmbienceTest;

class SoundManagerTest : public AmbienceTest {
protected:
    void Build(float startVolume) {
        auto* levelObject = eng::GameObject::Create("LevelManager");
        levels = levelObject->AddComponent<LevelManager>();
        levels->SetEnabled(false);  // only its currentLevel matters here
        auto* go = eng::GameObject::Create("Ambience");
        birds = go->AddComponent<eng::AudioSource>();
        birds->playOnAwake = false;
        birds->SetVolume(startVolume);
        sounds = go->AddComponent<SoundManager>();
        sounds->levelManager = levels;
        sounds->birdSounds = birds;
        sounds->maxBirdSoundsVolume = 0.5f;
    }
    LevelManager* levels = nullptr;
    eng::AudioSource* birds = nullptr;
    SoundManager* sounds = nullptr;
};

TEST_F(SoundManagerTest, BirdsFadeBeyondTheFourthAreaAndComeBackBeforeIt) {
    Build(0.5f);
    levels->currentLevel = 3;
    Frames(10);
    EXPECT_FLOAT_EQ(birds->volume(), 0.5f) << "at the maximum it stays";
    levels->currentLevel = 4;
    Frames(10);
    EXPECT_NEAR(birds->volume(), 0.5f * std::pow(0.99f, 10.0f), 1e-5f);
    // Falling from 0.5 to 0.001 takes about 619 frames in all, so the fade has long stopped by
    // now.
    Frames(1000);
    EXPECT_LE(birds->volume(), 0.001f);
    // The last step began above 0.001, so it cannot land below 0.00099.
    EXPECT_GT(birds->volume(), 0.001f * 0.99f - 1e-6f) << "stops once at most 0.001";
    levels->currentLevel = 0;
    const float low = birds->volume();
    Frames(5);
    EXPECT_NEAR(birds->volume(), low * std::pow(1.01f, 5.0f), 1e-6f);
    Frames(2000);
    EXPECT_GE(birds->volume(), 0.5f);
    EXPECT_LE(birds->volume(), 0.5f * 1.01f) << "at most one step past the maximum";
}

// The rise is a multiplication, so a volume of zero stays exactly zero even at a level where the
// birds come back.
TEST_F(SoundManagerTest, ASilentSourceStaysSilent) {
    Build(0.0f);
    levels->currentLevel = 1;
    Frames(100);
    EXPECT_EQ(birds->volume(), 0.0f);
}

}  // namespace
