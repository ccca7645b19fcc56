// Whole-program runs of the music, ambience and weather: the mixer trace over a scripted area change shows
// the music's cross-fade, the weather follows the weather volumes where the boat is, and the footbridge over
// the harbour lane dithers out while it hides the boat.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MusicAndAmbienceTest : public scenario::ScenarioTest {
protected:
    // Starts from the save shipped beside the script (NAME.save.json).
    void UseShippedSave(const std::string& name) {
        fs::copy_file(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / (name + ".save.json"),
                      fs::path(Data()) / "saveData99.json", fs::copy_options::overwrite_existing);
    }
    static std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
        std::vector<nlohmann::json> lines;
        std::istringstream in(scenario::ReadFile(path));
        for (std::string line; std::getline(in, line);) {
            if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
        }
        return lines;
    }
    // The playing source on the object at `path` in one trace line, or null.
    static const nlohmann::json* Source(const nlohmann::json& line, const std::string& path) {
        for (const auto& s : line["sources"]) {
            if (s["path"] == path) return &s;
        }
        return nullptr;
    }
    static const nlohmann::json& Fields(const nlohmann::json& state, const std::string& path,
                                        const std::string& type) {
        const nlohmann::json* object = FindObject(state, path);
        EXPECT_NE(object, nullptr) << path;
        static const nlohmann::json none = nlohmann::json::object();
        if (!object) return none;
        const nlohmann::json* fields = FindFields(*object, type);
        EXPECT_NE(fields, nullptr) << path << " " << type;
        return fields ? *fields : none;
    }
};

// area-music.jsonl: from the berth with the first gate open, up the lane under the footbridge, through the
// gate into area 2. Crossing its marker fades the first area's track out over 15 s, linearly, and then
// starts area 2's; the bird song stays, the mixer stays at the saved volume.
TEST_F(MusicAndAmbienceTest, TheMixerTraceShowsTheCrossFadeOfAnAreaChange) {
    UseShippedSave("area-music");
    const fs::path trace = Dir() / "trace.jsonl";
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--no-gpu", "--frames", "1300", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
             "--input-script", ShippedScript("area-music.jsonl"), "--audio-trace", trace.string(),
             "--dump-state", dump.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<nlohmann::json> lines = ReadTrace(trace);
    ASSERT_EQ(lines.size(), 1300u);

    // Every frame the one music source plays, the mixer holds the saved volume and the birds sing on.
    int fadeStart = -1, switchFrame = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json& line = lines[i];
        SCOPED_TRACE(line.dump().substr(0, 200));
        EXPECT_EQ(line["mixer"]["MusicVolume"].get<double>(), 0.0);
        const nlohmann::json* music = Source(line, "MusicManager");
        ASSERT_NE(music, nullptr) << "the music stopped at frame " << i;
        const nlohmann::json* birds = Source(line, "Ambience");
        ASSERT_NE(birds, nullptr);
        EXPECT_NEAR((*birds)["volume"].get<double>(), 0.35, 1e-4);
        const double volume = (*music)["volume"].get<double>();
        if (fadeStart < 0 && volume < 0.8 - 1e-3) fadeStart = static_cast<int>(i);
        if (switchFrame < 0 && (*music)["clip"] == "Area2Theme") switchFrame = static_cast<int>(i);
        if (fadeStart < 0) {
            EXPECT_EQ((*music)["clip"], "Area1Theme");
            EXPECT_NEAR(volume, 0.8, 1e-6);
        }
    }
    ASSERT_GT(fadeStart, 100) << "the boat reached area 2 too early, or never (no fade)";
    ASSERT_GT(switchFrame, fadeStart) << "area 2's track never started";

    // The fade: 15 s (750 frames of 0.02 s), at a steady 0.8 / 15 per second.
    EXPECT_NEAR(switchFrame - fadeStart, 750, 2);
    const auto volumeAt = [&](int frame) {
        return (*Source(lines[static_cast<std::size_t>(frame)], "MusicManager"))["volume"].get<double>();
    };
    for (int k : {0, 150, 375, 600, 740}) {
        const int frame = fadeStart + k;
        EXPECT_NEAR(volumeAt(frame), 0.8 * (1.0 - (k + 1) * 0.02 / 15.0), 0.004) << "frame " << frame;
        EXPECT_EQ((*Source(lines[static_cast<std::size_t>(frame)], "MusicManager"))["clip"], "Area1Theme");
    }
    // Then the new track at its own volume, from its start.
    const nlohmann::json& after = *Source(lines[static_cast<std::size_t>(switchFrame)], "MusicManager");
    EXPECT_NEAR(after["volume"].get<double>(), 0.8, 1e-6);
    EXPECT_LT(after["time"].get<double>(), 0.05);
    EXPECT_EQ((*Source(lines.back(), "MusicManager"))["clip"], "Area2Theme");

    // The player took area 2 into its rotation and the area counts as visited.
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json& music = Fields(state, "MusicManager", "MusicManager");
    EXPECT_EQ(music["_visitedLocation"], nlohmann::json::parse("[0, 1]"));
    EXPECT_EQ(music["_availableMusic"], nlohmann::json::parse(R"(["OpenWaterTheme", "Area2Theme"])"));
    EXPECT_FALSE(music["_changeTween"].get<bool>());
    EXPECT_EQ(Fields(state, "LevelManager", "LevelManager")["currentLevel"], 1);
}

// weather-snow.jsonl: a save in area 7, where the weather volume says snow and the wind blows; the boat
// potters about. Snow falls at the rate of the box over the camera's view, the rain does not, the wind is
// heard, and the bird song of the clean areas has faded.
TEST_F(MusicAndAmbienceTest, SnowFallsWhereTheWeatherVolumesSay) {
    UseShippedSave("weather-snow");
    const nlohmann::json state = RunAndDump(300, ShippedScript("weather-snow.jsonl"));
    ASSERT_TRUE(state.contains("objects"));
    const auto particles = [&](const std::string& path) { return Fields(state, path, "ParticleSystem"); };
    const nlohmann::json rain = particles("Weather/Rain");
    const nlohmann::json small = particles("Weather/SnowSmall");
    const nlohmann::json big = particles("Weather/SnowBig");
    const double breadth = small["shape"]["scale"][0].get<double>();
    const double length = small["shape"]["scale"][1].get<double>();
    EXPECT_GT(breadth, 25.0);
    // The camera stands back from its mount along its view axis, so the stretch from it to the boat on the
    // ground is longer than the mount's 16.5.
    const nlohmann::json* cameraObject = FindObject(state, "CameraMount/Main Camera");
    const nlohmann::json* boatObject = FindObject(state, "Boat");
    ASSERT_NE(cameraObject, nullptr);
    ASSERT_NE(boatObject, nullptr);
    const double toBoat =
        std::hypot((*boatObject)["position"][0].get<double>() - (*cameraObject)["position"][0].get<double>(),
                   (*boatObject)["position"][2].get<double>() - (*cameraObject)["position"][2].get<double>());
    EXPECT_GT(toBoat, 16.5);
    EXPECT_NEAR(length, toBoat + 25.0, 1.0) << "camera to boat, then the depth beyond";
    // Full snow (strength 1): 2.5 and 1 per square unit; no rain.
    EXPECT_NEAR(small["emission"]["rateOverTime"].get<double>(), breadth * length * 2.5, 1.0);
    EXPECT_NEAR(big["emission"]["rateOverTime"].get<double>(), breadth * length * 1.0, 1.0);
    EXPECT_EQ(rain["emission"]["rateOverTime"].get<double>(), 0.0);
    EXPECT_GT(small["particleCount"].get<int>(), 1000) << "snow is falling";
    EXPECT_EQ(rain["particleCount"].get<int>(), 0);
    // The coast's wind (70 degrees, magnitude 1.5) drives the flakes.
    EXPECT_NEAR(small["velocityOverLifetime"]["x"].get<double>(), 1.5 * std::sin(70.0 * M_PI / 180.0), 1e-3);
    EXPECT_NEAR(small["velocityOverLifetime"]["z"].get<double>(), 1.5 * std::cos(70.0 * M_PI / 180.0), 1e-3);
    // Sounds: wind with the snow, no rain; the birds have been fading for 300 frames.
    const nlohmann::json* weather = FindObject(state, "Weather");
    ASSERT_NE(weather, nullptr);
    std::vector<std::pair<std::string, double>> sounds;
    for (const auto& c : (*weather)["components"]) {
        if (c["type"] == "AudioSource") sounds.emplace_back(c["fields"]["clip"], c["fields"]["volume"]);
    }
    EXPECT_EQ(sounds, (std::vector<std::pair<std::string, double>>{{"RainLoop", 0.0}, {"WindLoop", 0.5}}));
    const nlohmann::json& birds = Fields(state, "Ambience", "AudioSource");
    EXPECT_NEAR(birds["volume"].get<double>(), 0.35 * std::pow(0.99, 300), 1e-3);
}

// The same lane headless: once the boat has passed under the footbridge, the bridge stands between the
// camera and the boat and is drawn dithered with its fade materials; the picture shows it.
TEST_F(MusicAndAmbienceTest, TheFootbridgeFadesWhileItHidesTheBoat) {
    UseShippedSave("area-music");
    const fs::path shot = Dir() / "bridge.png";
    const fs::path dump = Dir() / "state.json";
    const scenario::RunResult run =
        Run({"--headless", "--size", "640x360", "--frames", "430", "--fixed-dt", "0.02", "--seed", "7",
             "--data-dir", Data(), "--input-script", ShippedScript("area-music.jsonl"), "--dump-state",
             dump.string(), "--screenshot", "429:" + shot.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json state = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json& fader = Fields(state, "Footbridge", "OcclusionFader");
    EXPECT_TRUE(fader["_isFading"].get<bool>());
    EXPECT_FLOAT_EQ(fader["_fadeValue"].get<float>(), 1.0f);
    EXPECT_EQ(fader["_target"], "Boat");
    EXPECT_EQ(fader["_fadeMaterials"], 4) << "one set of copies for the deck, the piers and the railing";
    const nlohmann::json* boat = FindObject(state, "Boat");
    ASSERT_NE(boat, nullptr);
    EXPECT_GT((*boat)["position"][2].get<double>(), 12.0) << "the boat is north of the bridge";

    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    std::set<unsigned> colours;
    for (const eng::Color32& texel : image.texels)
        colours.insert((unsigned{texel.r} << 16) | (unsigned{texel.g} << 8) | texel.b);
    EXPECT_GE(colours.size(), 12u) << "a picture of the world, not a cleared screen";
}

}  // namespace
