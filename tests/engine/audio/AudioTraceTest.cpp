// The audio trace: one JSON line per audio step with the named mixer parameters and the playing sources.

#include "engine/audio/AudioTrace.h"

#include "AudioTestSupport.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using audiotest::AudioTest;

class AudioTraceTest : public AudioTest {
protected:
    // Closes the trace before the base class resets the world. This also covers a test that an
    // ASSERT ended early with the trace still on.
    void TearDown() override {
        eng::AudioTrace::Disable();
        AudioTest::TearDown();
    }
};

TEST_F(AudioTraceTest, WritesAFrameLineWithTheMixerAndThePlayingSources) {
    const fs::path file = fs::path(SKIMMER_TEST_TMP) / "AudioTraceTest.jsonl";
    fs::create_directories(file.parent_path());
    // Hooks audio into the player loop, so that the RunFrame calls below produce audio steps to
    // trace.
    eng::Audio::Install(false);
    auto mixer = eng::AudioMixer::CreateDefault();
    mixer->SetFloat("MusicVolume", -6.0f);
    std::string error;
    ASSERT_TRUE(eng::AudioTrace::Enable(file.string(), mixer, {"MusicVolume", "NoSuchParameter"}, &error))
        << error;
    EXPECT_TRUE(eng::AudioTrace::enabled());

    auto* go = eng::GameObject::Create("Speaker");
    auto* playing = go->AddComponent<eng::AudioSource>();
    playing->playOnAwake = false;
    playing->clip = Tone(2.0f);
    playing->outputAudioMixerGroup = mixer->FindGroup("Music");
    playing->SetVolume(0.5f);
    playing->Play();
    // This source sits on the same object but is not played, so it must be missing from the trace.
    auto* idle = go->AddComponent<eng::AudioSource>();
    idle->playOnAwake = false;
    idle->clip = Tone(1.0f);
    eng::PlayerLoop::RunFrame();
    eng::PlayerLoop::RunFrame();
    // Disable comes before the file is read, so the trace is complete by then.
    ASSERT_TRUE(eng::AudioTrace::Disable());
    EXPECT_FALSE(eng::AudioTrace::enabled());

    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // Parses line by line, because the file as a whole is not one JSON document. A malformed line
    // throws and fails the test.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // One line for each of the two frames; enabling and disabling add none.
    ASSERT_EQ(lines.size(), 2u);
    const nlohmann::json& last = lines.back();
    EXPECT_EQ(last["mixer"], nlohmann::json::parse(R"({"MusicVolume": -6.0})"))
        << "unknown names are left out";
    ASSERT_EQ(last["sources"].size(), 1u) << "only sources that play";
    EXPECT_EQ(last["sources"][0]["path"], "Speaker");
    EXPECT_EQ(last["sources"][0]["clip"], "tone");
    EXPECT_DOUBLE_EQ(last["sources"][0]["volume"].get<double>(), 0.5);
    // The gain is that of the mixer group alone: 10^(-6 / 20) = 0.50119. With the source volume of
    // 0.5 included it would be about 0.25.
    EXPECT_NEAR(last["sources"][0]["gain"].get<double>(), 0.50119, 1e-4);
}

TEST_F(AudioTraceTest, AFileThatCannotBeWrittenIsRefused) {
    std::string error;
    // Enable does not create the missing folder. It returns false, names the path in the error
    // text and leaves tracing off.
    EXPECT_FALSE(eng::AudioTrace::Enable("/nonexistent-folder/trace.jsonl", nullptr, {}, &error));
    EXPECT_NE(error.find("/nonexistent-folder/trace.jsonl"), std::string::npos);
    EXPECT_FALSE(eng::AudioTrace::enabled());
}

}  // namespace
