// Whole-program runs of the skimmer binary: the state dump of a short run, a headless screenshot, the command
// line's errors, the no-display message and a clean end on SIGTERM.

#include "engine/gfx/ImageFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The environment of the test, minus the variables in `drop`, plus SDL's dummy audio driver.
std::vector<std::string> Environment(const std::vector<std::string>& drop) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string key = entry.substr(0, entry.find('='));
        bool dropped = key == "SDL_AUDIODRIVER";
        for (const auto& d : drop) dropped = dropped || key == d;
        if (!dropped) env.push_back(entry);
    }
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    return env;
}

std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

class SkimmerRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(SKIMMER_TEST_TMP) / "scenarios" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }

    // Runs skimmer with the arguments, stdout and stderr going to files; waits for it to end.
    RunResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& dropEnv = {}) {
        std::vector<std::string> argv = {SKIMMER_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto env = Environment(dropEnv);
        const fs::path outPath = dir_ / "stdout.txt", errPath = dir_ / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        auto args = CStrings(argv);
        auto envp = CStrings(env);
        const int spawned = posix_spawn(&pid, SKIMMER_BINARY, &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        RunResult result;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << SKIMMER_BINARY << ": " << std::strerror(spawned);
            return result;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        result.out = ReadFile(outPath);
        result.err = ReadFile(errPath);
        return result;
    }

    std::string Data() const { return (dir_ / "data").string(); }
    fs::path dir_;
};

TEST_F(SkimmerRunTest, FiveFramesWithoutGpuDumpTheState) {
    const fs::path dump = dir_ / "state.json";
    const fs::path log = dir_ / "run.log";
    const RunResult run = Run({"--no-gpu", "--frames", "5", "--fixed-dt", "0.02", "--seed", "7", "--data-dir",
                               Data(), "--dump-state", dump.string(), "--log", log.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_TRUE(fs::exists(dump));
    const auto state = nlohmann::json::parse(ReadFile(dump));
    EXPECT_EQ(state["frame"], 5);
    EXPECT_NEAR(state["time"].get<double>(), 0.1, 1e-6);
    EXPECT_EQ(state["scene"], "SampleScene");
    ASSERT_TRUE(state["statics"].is_object());
    ASSERT_TRUE(state["objects"].is_array());
    bool camera = false;
    for (const auto& object : state["objects"]) {
        for (const char* key :
             {"path", "name", "tag", "active", "position", "euler", "scale", "components"}) {
            EXPECT_TRUE(object.contains(key)) << key;
        }
        EXPECT_EQ(object["position"].size(), 3u);
        if (object["name"] == "Main Camera") {
            camera = true;
            EXPECT_EQ(object["tag"], "MainCamera");
        }
    }
    EXPECT_TRUE(camera);
    EXPECT_NE(ReadFile(log).find("Skimmer starting 'SampleScene'"), std::string::npos);
}

TEST_F(SkimmerRunTest, HeadlessScreenshotOfAFrame) {
    const fs::path shot = dir_ / "shot.png";
    const RunResult run = Run({"--headless", "--size", "320x180", "--frames", "3", "--fixed-dt", "0.02",
                               "--data-dir", Data(), "--screenshot", "1:" + shot.string()});
    if (run.exitCode != 0 && run.err.find("cannot open the headless display") != std::string::npos) {
        GTEST_SKIP() << "no EGL device here: " << run.err;
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    eng::Image32 image;
    std::string error;
    ASSERT_TRUE(eng::ReadPng(shot, image, &error)) << error;
    EXPECT_EQ(image.width, 320);
    EXPECT_EQ(image.height, 180);
    for (const auto& texel : image.texels) ASSERT_EQ(texel.a, 255);
}

struct BadCommandLine {
    std::vector<std::string> arguments;
    const char* message;
};

TEST_F(SkimmerRunTest, BadCommandLinesAreRefusedWithAMessage) {
    const BadCommandLine cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames", "-3"}, "--frames needs"},
        {{"--frames", "5x"}, "--frames needs"},
        {{"--fixed-dt", "0"}, "--fixed-dt needs"},
        {{"--size", "100"}, "--size needs"},
        {{"--screenshot", "abc"}, "--screenshot needs"},
        {{"--headless", "--no-gpu"}, "exclude each other"},
        {{"--no-gpu", "--scene", "Atlantis"}, "no scene named 'Atlantis'"},
        {{"--no-gpu", "--screenshot", "1:x.png"}, "--screenshot needs a GPU"},
    };
    for (const BadCommandLine& c : cases) {
        SCOPED_TRACE(c.message);
        const RunResult run = Run(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST_F(SkimmerRunTest, WithoutADisplayItSuggestsHeadless) {
    const RunResult run = Run({"--frames", "1", "--data-dir", Data()}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.err.find("--headless"), std::string::npos) << run.err;
}

TEST_F(SkimmerRunTest, SigtermEndsTheLoopCleanly) {
    const fs::path dump = dir_ / "state.json";
    std::vector<std::string> argv = {SKIMMER_BINARY, "--no-gpu", "--fixed-dt",   "0.02",
                                     "--data-dir",   Data(),     "--dump-state", dump.string()};
    auto env = Environment({});
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    auto args = CStrings(argv);
    auto envp = CStrings(env);
    ASSERT_EQ(posix_spawn(&pid, SKIMMER_BINARY, &actions, nullptr, args.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    // The start-up line comes after the signal handlers are in place.
    std::string err;
    char buffer[256];
    while (err.find("Skimmer starting") == std::string::npos) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        err.append(buffer, static_cast<size_t>(n));
    }
    ASSERT_NE(err.find("Skimmer starting"), std::string::npos) << err;
    kill(pid, SIGTERM);
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(fs::exists(dump));
    EXPECT_GT(nlohmann::json::parse(ReadFile(dump))["frame"].get<int>(), 0);
}

}  // namespace
