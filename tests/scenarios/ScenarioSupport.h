#pragma once
// Shared helpers of the whole-program scenarios: a temporary folder per test, running the skimmer binary with
// arguments (stdout and stderr to files), writing an input script and reading the state dump.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace scenario {

namespace fs = std::filesystem;

struct RunResult {
    int exitCode = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test's environment minus the variables in `drop`, with SDL's dummy audio driver.
inline std::vector<std::string> Environment(const std::vector<std::string>& drop) {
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

// The arguments with "--scene SampleScene" in front unless they name a scene: the scenarios play the game
// scene itself, not the splash the program opens on by default.
inline std::vector<std::string> WithGameScene(const std::vector<std::string>& arguments) {
    for (const auto& a : arguments)
        if (a == "--scene") return arguments;
    std::vector<std::string> all = {"--scene", "SampleScene"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// The arguments with "--set story.skip=true" in front unless they set story.skip themselves: a fresh data
// folder is a new game, which opens with the opening story, and the scenarios mean to drive from the first
// frame on. The story's own scenario sets story.skip=false.
inline std::vector<std::string> WithStorySkipped(const std::vector<std::string>& arguments) {
    for (const auto& a : arguments)
        if (a.rfind("story.skip=", 0) == 0) return arguments;
    std::vector<std::string> all = {"--set", "story.skip=true"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}

// NUL-terminated argument or environment arrays for posix_spawn; valid while `strings` lives.
inline std::vector<char*> CStrings(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts the skimmer binary with `argv` (the binary first) and `env`, its stdout and stderr written to
// `outPath` and `errPath`: posix_spawn's result, 0 when `*pid` runs.
inline int SpawnSkimmer(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& outPath,
                        const fs::path& errPath, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    auto args = CStrings(argv);
    auto envp = CStrings(env);
    const int spawned = posix_spawn(pid, SKIMMER_BINARY, &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(SKIMMER_TEST_TMP) / "scenarios" /
               (std::string(info->test_suite_name()) + "." + info->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }

    // Runs skimmer with the arguments (in the game scene unless they name a scene, see WithGameScene) and
    // waits for it to end; `dropEnv` names variables to take out of the environment, `addEnv` holds
    // NAME=VALUE entries to add.
    RunResult Run(const std::vector<std::string>& arguments, const std::vector<std::string>& dropEnv = {},
                  const std::vector<std::string>& addEnv = {}) {
        return RunAsGiven(WithGameScene(arguments), dropEnv, addEnv);
    }
    // Runs skimmer with these arguments (and the story skipped unless they say, see WithStorySkipped).
    RunResult RunAsGiven(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& dropEnv = {},
                         const std::vector<std::string>& addEnv = {}) {
        std::vector<std::string> argv = {SKIMMER_BINARY};
        const std::vector<std::string> given = WithStorySkipped(arguments);
        argv.insert(argv.end(), given.begin(), given.end());
        auto env = Environment(dropEnv);
        env.insert(env.end(), addEnv.begin(), addEnv.end());
        const fs::path outPath = dir_ / "stdout.txt", errPath = dir_ / "stderr.txt";
        pid_t pid = 0;
        const int spawned = SpawnSkimmer(std::move(argv), std::move(env), outPath, errPath, &pid);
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

    // A skimmer still running, for the tests that signal it while it runs: its process and the read end of
    // a pipe carrying its stderr (the test closes it). `pid` is 0, and the test has failed, when it did not
    // start.
    struct Running {
        pid_t pid = 0;
        int errFd = -1;
    };
    // Starts skimmer with these arguments (the story skipped unless they say) and returns without waiting.
    Running Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv = {SKIMMER_BINARY};
        const std::vector<std::string> given = WithStorySkipped(arguments);
        argv.insert(argv.end(), given.begin(), given.end());
        auto env = Environment({});
        Running running;
        int pipeFds[2];
        if (pipe(pipeFds) != 0) {
            ADD_FAILURE() << "cannot make a pipe: " << std::strerror(errno);
            return running;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        auto args = CStrings(argv);
        auto envp = CStrings(env);
        const int spawned =
            posix_spawn(&running.pid, SKIMMER_BINARY, &actions, nullptr, args.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << SKIMMER_BINARY << ": " << std::strerror(spawned);
            close(pipeFds[0]);
            running.pid = 0;
            return running;
        }
        running.errFd = pipeFds[0];
        return running;
    }

    // Writes an input script (one JSON object per line) into the test folder and returns its path.
    std::string WriteScript(const std::vector<std::string>& lines) const {
        const fs::path path = dir_ / "input.jsonl";
        std::ofstream out(path);
        for (const auto& line : lines) out << line << '\n';
        return path.string();
    }

    // The standard run: no GPU, 0.02 s frames, this test's data folder, the script, a state dump at exit.
    nlohmann::json RunAndDump(int frames, const std::string& script, RunResult* run = nullptr) {
        const fs::path dump = dir_ / "state.json";
        RunResult result = Run({"--no-gpu", "--frames", std::to_string(frames), "--fixed-dt", "0.02",
                                "--seed", "7", "--data-dir", Data(), "--input-script", script, "--dump-state",
                                dump.string(), "--log", (dir_ / "run.log").string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        if (run) *run = result;
        if (!fs::exists(dump)) return {};
        return nlohmann::json::parse(ReadFile(dump));
    }

    // The dumped object at `path`, or null.
    static const nlohmann::json* FindObject(const nlohmann::json& state, const std::string& path) {
        if (!state.contains("objects")) return nullptr;
        for (const auto& object : state["objects"]) {
            if (object.value("path", "") == path) return &object;
        }
        return nullptr;
    }
    // The fields of the first component of `type` on a dumped object, or null.
    static const nlohmann::json* FindFields(const nlohmann::json& object, const std::string& type) {
        for (const auto& component : object["components"]) {
            if (component.value("type", "") == type) return &component["fields"];
        }
        return nullptr;
    }

    // The save game in this test's data folder as key -> typed value text ("int:0", "float:2.5", ...); empty
    // when there is none.
    std::map<std::string, std::string> ReadSaveGame() const {
        std::map<std::string, std::string> table;
        const fs::path file = fs::path(Data()) / "saveData99.json";
        if (!fs::exists(file)) return table;
        const nlohmann::json save = nlohmann::json::parse(ReadFile(file));
        for (size_t i = 0; i < save["keys"].size() && i < save["values"].size(); ++i)
            table[save["keys"][i].get<std::string>()] = save["values"][i].get<std::string>();
        return table;
    }

    // A script shipped in content/scripts/.
    static std::string ShippedScript(const std::string& name) {
        return (fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / name).string();
    }

    std::string Data() const { return (dir_ / "data").string(); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

}  // namespace scenario
