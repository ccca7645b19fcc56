// Whole-program runs of the save game: a saved game in the data folder is applied at start-up and comes
// back the same after a restart, and a game saved during play (the gate's camera shot saves) restores its
// progress in the next run.

#include "ScenarioSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

class SaveRoundTripTest : public scenario::ScenarioTest {
protected:
    fs::path SaveFile() const { return fs::path(Data()) / "saveData99.json"; }

    void WriteSave(const std::map<std::string, std::string>& values) const {
        nlohmann::ordered_json file;
        file["keys"] = nlohmann::json::array();
        file["values"] = nlohmann::json::array();
        for (const auto& [k, v] : values) {
            file["keys"].push_back(k);
            file["values"].push_back(v);
        }
        std::ofstream(SaveFile(), std::ios::binary) << file.dump();
    }
    std::map<std::string, std::string> ReadSave() const {
        std::map<std::string, std::string> table;
        if (!fs::exists(SaveFile())) return table;
        const nlohmann::json file = nlohmann::json::parse(scenario::ReadFile(SaveFile()));
        for (size_t i = 0; i < file["keys"].size() && i < file["values"].size(); ++i)
            table[file["keys"][i].get<std::string>()] = file["values"][i].get<std::string>();
        return table;
    }

    // The progress a dump shows: the save manager's lists, the economy and the boat's pose and area progress.
    static nlohmann::json Progress(const nlohmann::json& state) {
        nlohmann::json progress;
        if (const nlohmann::json* manager = FindObject(state, "SaveManager")) {
            if (const nlohmann::json* fields = FindFields(*manager, "SaveManager")) {
                for (const char* list :
                     {"collectedWasteArrayPositionsLvl1", "collectedWasteArrayPositionsLvl2",
                      "collectedOilGridCells", "animalsCollected", "questsCompleted", "specialWasteCollected",
                      "hintTriggersCollected"})
                    if (fields->contains(list)) progress[list] = (*fields)[list];
            }
        }
        if (state.contains("statics") && state["statics"].contains("UpgradeStation")) {
            const nlohmann::json& economy = state["statics"]["UpgradeStation"];
            for (const char* name : {"coins", "speedLevel", "tankLevel", "collectorLevel", "maxSpeed"})
                if (economy.contains(name)) progress[name] = economy[name];
        }
        if (const nlohmann::json* boat = FindObject(state, "Boat")) {
            progress["x"] = (*boat)["position"][0];
            progress["z"] = (*boat)["position"][2];
            if (const nlohmann::json* fields = FindFields(*boat, "BoatScript"))
                progress["testOilCollected"] = (*fields)["testOilCollected"];
        }
        return progress;
    }
    static bool HasSaveStore(const nlohmann::json& state) {
        const nlohmann::json* manager = FindObject(state, "SaveManager");
        return manager && FindFields(*manager, "CustomSaveSystem") && FindFields(*manager, "SaveManager");
    }
};

TEST_F(SaveRoundTripTest, ASavedGameIsAppliedAtStartAndComesBackAfterARestart) {
    WriteSave({{"currentLevel", "int:0"},
               {"CollectedOilGridCells", "string:0;0,1;0,"},
               {"xPosition", "float:2.5"},
               {"zPosition", "float:-3"},
               {"yRotation", "float:90"},
               {"speedLevel", "int:-1"},
               {"tankLevel", "int:-1"},
               {"collectorLevel", "int:-1"},
               {"MusicVolume", "float:1"},
               {"SFXVolume", "float:1"}});
    const std::string idle = WriteScript({});
    const nlohmann::json first = RunAndDump(5, idle);
    ASSERT_TRUE(HasSaveStore(first)) << "SampleScene has no SaveManager object with its save store";
    const nlohmann::json progress = Progress(first);
    EXPECT_EQ(progress["collectedOilGridCells"], nlohmann::json::parse("[[0,0],[1,0]]"));
    EXPECT_NEAR(progress["x"].get<double>(), 2.5, 1e-3);
    EXPECT_NEAR(progress["z"].get<double>(), -3.0, 1e-3);
    // The start-up wrote its launch flag and kept the saved game.
    const auto table = ReadSave();
    EXPECT_EQ(table.at("hasLaunchedGame"), "int:1");
    EXPECT_EQ(table.at("xPosition"), "float:2.5");

    const nlohmann::json second = RunAndDump(5, idle);
    EXPECT_EQ(Progress(second), progress);
}

TEST_F(SaveRoundTripTest, ProgressSavedDuringPlayComesBackInTheNextRun) {
    // The shipped script cleans area 1, buys a speed upgrade and delivers until gate 1 opens; the camera shot
    // saves 2 s after it hands control back (about frame 2090), and the run ends before the boat sails on.
    const nlohmann::json played = RunAndDump(2200, ShippedScript("clean-area-1.jsonl"));
    ASSERT_TRUE(HasSaveStore(played));
    ASSERT_EQ(ReadSave().count("xPosition"), 1u) << "the route did not open the first gate";
    const nlohmann::json saved = Progress(played);
    ASSERT_GE(saved["collectedOilGridCells"].size(), 120u);
    ASSERT_EQ(saved["speedLevel"], 0);

    const nlohmann::json restored = RunAndDump(3, WriteScript({}));
    const nlohmann::json progress = Progress(restored);
    EXPECT_EQ(progress["collectedOilGridCells"], saved["collectedOilGridCells"]);
    EXPECT_EQ(progress["collectedWasteArrayPositionsLvl1"], saved["collectedWasteArrayPositionsLvl1"]);
    EXPECT_EQ(progress["testOilCollected"][0], saved["testOilCollected"][0]);
    // Coins are rebuilt from the cleaned cells minus the replayed upgrade's price.
    for (const char* economy : {"coins", "speedLevel", "tankLevel", "collectorLevel", "maxSpeed"})
        EXPECT_EQ(progress[economy], saved[economy]) << economy;
    // The pose was saved while the boat still drifted a little in the berth.
    EXPECT_NEAR(progress["x"].get<double>(), saved["x"].get<double>(), 0.05);
    EXPECT_NEAR(progress["z"].get<double>(), saved["z"].get<double>(), 0.05);
    // Still area 1, and its gate stays open.
    const nlohmann::json* levels = FindObject(restored, "LevelManager");
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ((*FindFields(*levels, "LevelManager"))["currentLevel"], 0);
    const nlohmann::json* gate = FindObject(restored, "LevelManager/Barrier1");
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE((*gate)["active"].get<bool>());
}

}  // namespace
