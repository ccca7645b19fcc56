// Kills the real program (SIGKILL) at every step of every file write it makes while it plays
// open-gate-and-save.jsonl from the save beside it: the start-up's write, then the save the gate's camera
// shot makes. After each kill the next run must come back with exactly the old save's progress or the new
// one's, never a new game and never a mix of the two.

#include "ScenarioSupport.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 540;      // the gate's save happens near frame 500
constexpr int kParallelRuns = 5;  // runs at a time
constexpr int kMinimumKillPoints = 50;

enum class Ended { Killed, Exited, Other };

class SaveKillTest : public scenario::ScenarioTest {
protected:
    static std::string ShippedSave() {
        return (fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "open-gate-and-save.save.json")
            .string();
    }

    // A fresh data folder holding the shipped save.
    fs::path FreshData(const std::string& name) const {
        const fs::path data = Dir() / name;
        fs::remove_all(data);
        fs::create_directories(data);
        fs::copy_file(ShippedSave(), data / "saveData99.json");
        return data;
    }

    // Starts skimmer with the arguments, stdout and stderr into `data`'s folder, and `killAt` (0: none).
    pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& logs, long long killAt) {
        std::vector<std::string> argv = {SKIMMER_BINARY};
        const std::vector<std::string> inGame =
            scenario::WithStorySkipped(scenario::WithGameScene(arguments));
        argv.insert(argv.end(), inGame.begin(), inGame.end());
        std::vector<std::string> env = scenario::Environment({"SKIMMER_KILL_AT_FILE_STEP"});
        if (killAt > 0) env.push_back("SKIMMER_KILL_AT_FILE_STEP=" + std::to_string(killAt));
        pid_t pid = 0;
        const int spawned = scenario::SpawnSkimmer(std::move(argv), std::move(env), logs / "stdout.txt",
                                                   logs / "stderr.txt", &pid);
        EXPECT_EQ(spawned, 0) << std::strerror(spawned);
        return spawned == 0 ? pid : -1;
    }
    static Ended Wait(pid_t pid) {
        if (pid <= 0) return Ended::Other;
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Ended::Killed;
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Ended::Exited;
        return Ended::Other;
    }

    // The play run: the script from the shipped save, for long enough to reach the gate's save.
    std::vector<std::string> PlayArguments(const fs::path& data) const {
        return {"--no-gpu",
                "--frames",
                std::to_string(kFrames),
                "--fixed-dt",
                "0.02",
                "--seed",
                "7",
                "--data-dir",
                data.string(),
                "--input-script",
                ShippedScript("open-gate-and-save.jsonl")};
    }

    // Starts the game again on `data` for its first frame (the load) and returns the progress it rebuilt; the
    // restarts after the kills below run the same way.
    nlohmann::json RestartProgress(const fs::path& data) {
        const fs::path dump = data / "restart-state.json";
        const pid_t pid = Spawn({"--no-gpu", "--frames", "1", "--fixed-dt", "0.02", "--seed", "7",
                                 "--data-dir", data.string(), "--dump-state", dump.string()},
                                data, 0);
        EXPECT_EQ(Wait(pid), Ended::Exited) << scenario::ReadFile(data / "stderr.txt");
        if (!fs::exists(dump)) return {};
        return Progress(nlohmann::json::parse(scenario::ReadFile(dump)));
    }

    // What the player would call their progress: area, coins, cleaned cells, upgrades and the boat's place.
    static nlohmann::json Progress(const nlohmann::json& state) {
        nlohmann::json progress;
        if (const nlohmann::json* levels = FindObject(state, "LevelManager"))
            progress["currentLevel"] = (*FindFields(*levels, "LevelManager"))["currentLevel"];
        if (const nlohmann::json* manager = FindObject(state, "SaveManager")) {
            const nlohmann::json& fields = *FindFields(*manager, "SaveManager");
            for (const char* list :
                 {"collectedOilGridCells", "collectedWasteArrayPositionsLvl1", "animalsCollected",
                  "questsCompleted", "specialWasteCollected", "hintTriggersCollected"})
                progress[list] = fields[list];
        }
        const nlohmann::json& economy = state["statics"]["UpgradeStation"];
        for (const char* name : {"coins", "speedLevel", "tankLevel", "collectorLevel", "maxSpeed", "maxOil"})
            progress[name] = economy[name];
        if (const nlohmann::json* boat = FindObject(state, "Boat")) {
            progress["x"] = (*boat)["position"][0];
            progress["z"] = (*boat)["position"][2];
            progress["testOilCollected"] = (*FindFields(*boat, "BoatScript"))["testOilCollected"];
        }
        return progress;
    }
};

TEST_F(SaveKillTest, AKillAtAnyStepOfASaveLeavesTheOldSaveOrTheNewOne) {
    // The old save's progress, and the new save's after an undisturbed run.
    const nlohmann::json before = RestartProgress(FreshData("before"));
    ASSERT_FALSE(before.is_null());
    ASSERT_FALSE(before["collectedOilGridCells"].empty());

    const fs::path whole = FreshData("whole");
    ASSERT_EQ(Wait(Spawn(PlayArguments(whole), whole, 0)), Ended::Exited)
        << scenario::ReadFile(whole / "stderr.txt");
    const nlohmann::json after = RestartProgress(whole);
    ASSERT_FALSE(after.is_null());
    // The run cleaned the last cells before the gate, which opened and saved.
    ASSERT_GT(after["collectedOilGridCells"].size(), before["collectedOilGridCells"].size());
    ASSERT_NE(after["coins"], before["coins"]);

    // Kill at step 1, 2, 3, ... until a run gets through every write of its own; several runs at a time,
    // each followed by its restart.
    struct Job {
        long long step;
        bool restarting;
    };
    std::map<pid_t, Job> running;
    long long next = 1;
    long long finishedAt = 0;  // the first step no run reached
    int killed = 0;
    auto data = [&](long long step) { return Dir() / ("kill-" + std::to_string(step)); };
    auto restartDump = [&](long long step) { return data(step) / "restart-state.json"; };
    auto startRestart = [&](long long step) {
        return Spawn({"--no-gpu", "--frames", "1", "--fixed-dt", "0.02", "--seed", "7", "--data-dir",
                      data(step).string(), "--dump-state", restartDump(step).string()},
                     data(step), 0);
    };
    while (true) {
        while (finishedAt == 0 && static_cast<int>(running.size()) < kParallelRuns && next < 5000) {
            const long long step = next++;
            running[Spawn(PlayArguments(FreshData("kill-" + std::to_string(step))), data(step), step)] = {
                step, false};
        }
        if (running.empty()) break;
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        ASSERT_GT(pid, 0) << std::strerror(errno);
        const auto found = running.find(pid);
        ASSERT_NE(found, running.end());
        const Job job = found->second;
        running.erase(found);
        const std::string stderrText = scenario::ReadFile(data(job.step) / "stderr.txt");
        if (!job.restarting) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                if (finishedAt == 0 || job.step < finishedAt) finishedAt = job.step;
                continue;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "kill at step " << job.step << " ended otherwise: " << stderrText;
            ++killed;
            running[startRestart(job.step)] = {job.step, true};
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "restart after the kill at step " << job.step << ": " << stderrText;
        ASSERT_TRUE(fs::exists(restartDump(job.step))) << "no state dump after the kill at step " << job.step;
        const nlohmann::json progress =
            Progress(nlohmann::json::parse(scenario::ReadFile(restartDump(job.step))));
        EXPECT_TRUE(progress == before || progress == after)
            << "kill at step " << job.step << " restarted with " << progress.dump()
            << "\nold save: " << before.dump() << "\nnew save: " << after.dump();
        fs::remove_all(data(job.step));
    }
    ASSERT_GT(finishedAt, 0) << "no run got through all its writes";
    // Every step below the first unreached one was a kill point.
    EXPECT_EQ(killed, finishedAt - 1);
    EXPECT_GE(killed, kMinimumKillPoints);
    RecordProperty("kill_points", killed);
}

}  // namespace
