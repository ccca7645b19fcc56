// The whole game, played: a fresh game driven by the autopilot (tests/scenarios/Autopilot.h) through all
// eight areas to the last gate, the game seeing only key events. In each area it frees an animal, cleans
// the oil and sells it at the area's dock until the gate opens, and on the way it buys upgrades at the
// harbour. After every gate (whose camera shot ends in a save) the program is ended and started again from
// its save, and the restarted game must hold exactly what was saved: area, coins, cleaned cells, upgrades
// with the collector's parts, animals, quests, per-area progress, open gates and the boat's pose.
//
// Left out: land oil (it must be washed into the sea by the water cannon), fires and snow (water cannon),
// metal (magnet), and the quests (their items are brought to the quest givers with the magnet); the autopilot
// does not use the tools yet. The quests are still checked across every reload (none done stays none done).
// Of the sixteen animals it frees the eight in the west barrels.
//
// Run time: about six minutes in the dev build (AddressSanitizer), no GPU, 0.05 s frames, on an 8-core
// machine shared with other builds (load average about 15).

#include "Autopilot.h"
#include "ScenarioSupport.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace {

using namespace autopilot;

constexpr double kFrameTime = 0.05;
constexpr int kSeed = 7;

// What must survive a reload, read from a running game.
struct Snapshot {
    int currentLevel = 0;
    double coins = 0.0, maxOil = 0.0, maxSpeed = 0.0;
    int speedLevel = -1, tankLevel = -1, collectorLevel = -1;
    double speedCost = 0.0, tankCost = 0.0, collectorCost = 0.0;
    std::array<double, kAreas> progress{};
    std::array<bool, kAreas> gateActive{};
    std::array<bool, 16> barrelActive{};
    Point boat;
    double yaw = 0.0;
    std::vector<std::pair<int, int>> cells;
    int wastePieces = 0;
    std::vector<int> animals, quests;
    double collectorLength = 0.0;
    Point leftCatcher, rightCatcher;
};

Snapshot Take(Session& s) {
    for (const char* path : {"SaveManager", "LevelManager", "Boat/Collector", "Boat/Catchers/LeftCatcher",
                             "Boat/Catchers/RightCatcher"})
        s.WatchOnce(path);
    s.Hold({});
    s.Step();
    const Json& state = s.state();
    const View& v = s.view();
    Snapshot snap;
    snap.currentLevel = v.currentLevel;
    snap.coins = v.coins;
    snap.maxOil = v.maxOil;
    snap.maxSpeed = v.maxSpeed;
    snap.speedLevel = v.speedLevel;
    snap.tankLevel = v.tankLevel;
    snap.collectorLevel = v.collectorLevel;
    const Json& economy = state["statics"]["UpgradeStation"];
    snap.speedCost = economy["speedUpgradeCost"].get<double>();
    snap.tankCost = economy["tankUpgradeCost"].get<double>();
    snap.collectorCost = economy["collectorUpgradeCost"].get<double>();
    snap.progress = v.progress;
    snap.gateActive = v.gateActive;
    snap.barrelActive = v.barrelActive;
    snap.boat = v.boat;
    snap.yaw = v.yaw;
    const Json* save = Object(state, "SaveManager");
    EXPECT_NE(save, nullptr);
    if (save) {
        const Json& f = *Fields(*save, "SaveManager");
        for (const Json& c : f["collectedOilGridCells"])
            snap.cells.emplace_back(c[0].get<int>(), c[1].get<int>());
        for (int i = 1; i <= kAreas; ++i)
            snap.wastePieces +=
                static_cast<int>(f["collectedWasteArrayPositionsLvl" + std::to_string(i)].size());
        snap.animals = f["animalsCollected"].get<std::vector<int>>();
        snap.quests = f["questsCompleted"].get<std::vector<int>>();
    }
    if (const Json* collector = Object(state, "Boat/Collector"))
        snap.collectorLength = (*collector)["scale"][2].get<double>();
    const auto at = [&](const char* path) {
        const Json* o = Object(state, path);
        return o ? Point{(*o)["position"][0].get<double>(), (*o)["position"][2].get<double>()} : Point{};
    };
    snap.leftCatcher = at("Boat/Catchers/LeftCatcher");
    snap.rightCatcher = at("Boat/Catchers/RightCatcher");
    return snap;
}

// The price of the upgrades bought up to `level` (-1: none): 20, 40, 80, ...
double PaidFor(int level) {
    return 20.0 * (std::pow(2.0, level + 1) - 1.0);
}

void ExpectRestored(const Snapshot& saved, const Snapshot& loaded, double paidRounding, int area) {
    SCOPED_TRACE("the reload after the gate of area " + std::to_string(area));
    EXPECT_EQ(loaded.currentLevel, saved.currentLevel);
    EXPECT_EQ(loaded.cells, saved.cells);
    EXPECT_EQ(loaded.wastePieces, saved.wastePieces);
    EXPECT_EQ(loaded.animals, saved.animals);
    EXPECT_EQ(loaded.quests, saved.quests);
    EXPECT_EQ(loaded.speedLevel, saved.speedLevel);
    EXPECT_EQ(loaded.tankLevel, saved.tankLevel);
    EXPECT_EQ(loaded.collectorLevel, saved.collectorLevel);
    EXPECT_DOUBLE_EQ(loaded.speedCost, saved.speedCost);
    EXPECT_DOUBLE_EQ(loaded.tankCost, saved.tankCost);
    EXPECT_DOUBLE_EQ(loaded.collectorCost, saved.collectorCost);
    EXPECT_NEAR(loaded.maxOil, saved.maxOil, 1e-3 * saved.maxOil);
    EXPECT_NEAR(loaded.maxSpeed, saved.maxSpeed, 1e-4);
    EXPECT_NEAR(loaded.collectorLength, saved.collectorLength, 1e-5);
    EXPECT_NEAR(Distance(loaded.leftCatcher, saved.leftCatcher), 0.0, 1e-2);
    EXPECT_NEAR(Distance(loaded.rightCatcher, saved.rightCatcher), 0.0, 1e-2);
    for (int i = 0; i < kAreas; ++i) {
        const size_t a = static_cast<size_t>(i);
        EXPECT_NEAR(loaded.progress[a], saved.progress[a], 1e-2) << "area " << i;
        EXPECT_EQ(loaded.gateActive[a], saved.gateActive[a]) << "gate " << i;
    }
    EXPECT_EQ(loaded.barrelActive, saved.barrelActive);
    EXPECT_NEAR(Distance(loaded.boat, saved.boat), 0.0, 0.05);
    EXPECT_NEAR(WrapDegrees(loaded.yaw - saved.yaw), 0.0, 0.5);
    // Coins are rebuilt from what was collected: a quarter per cleaned cell and per waste piece, minus the
    // bought upgrades (no quests are done). The sales paid that and their rounding up to whole ticks.
    const double rebuilt =
        0.25 * static_cast<double>(saved.cells.size() + static_cast<size_t>(saved.wastePieces)) -
        PaidFor(saved.speedLevel) - PaidFor(saved.tankLevel) - PaidFor(saved.collectorLevel);
    EXPECT_NEAR(loaded.coins, rebuilt, 1e-2);
    EXPECT_GE(saved.coins, loaded.coins - 1e-2);
    EXPECT_LE(saved.coins - loaded.coins, paidRounding);
}

class PlaythroughTest : public scenario::ScenarioTest {
protected:
    static OilMap Oil() {
        const OilMap oil = OilMap::Load(fs::path(SKIMMER_SOURCE_DIR) / "content" / "grids" / "OilGrid.json");
        // The first area's oil is the harbour lane's slick up the channel's middle.
        for (const Cell& c : oil.cells[0]) EXPECT_LT(std::abs(oil.Centre(c).x), 2.0);
        return oil;
    }

    // Buys what the coins pay for at the harbour: a first collector and speed upgrade, then tank upgrades,
    // then speed again.
    static void Shop(Session& s, Pilot& pilot) {
        if (s.view().collectorLevel < 0 && pilot.CanAfford("Collector")) {
            EXPECT_TRUE(pilot.Buy("Collector"));
        }
        if (s.view().speedLevel < 0 && pilot.CanAfford("Speed")) {
            EXPECT_TRUE(pilot.Buy("Speed"));
        }
        for (int i = 0; i < 6 && pilot.CanAfford("Tank"); ++i) EXPECT_TRUE(pilot.Buy("Tank"));
        for (int i = 0; i < 3 && pilot.CanAfford("Speed"); ++i) EXPECT_TRUE(pilot.Buy("Speed"));
    }

    // Plays one area from the boat's arrival in it to its gate's save: frees the animal of the west barrel,
    // cleans and sells until the gate opens. In the first area the first full tank buys the tank upgrade.
    static void PlayArea(Session& s, Pilot& pilot, int area) {
        SCOPED_TRACE("area " + std::to_string(area));
        ASSERT_EQ(s.Area(), area);
        EXPECT_TRUE(pilot.FreeAnimal(WestBarrelIndex(area), WestBarrel(area)));
        const double threshold = GateShare(area) * kNeededOil[static_cast<size_t>(area)];
        if (area == 0) {
            // A first tank of just over 19 oil sells for 20 coins (the sale pays whole twentieths of the
            // tank) and leaves the area well short of its gate.
            ASSERT_TRUE(pilot.Clean(0, [](const View& v) { return v.oil > 19.05 || v.coins >= 20.0; }));
            EXPECT_FALSE(pilot.Deliver(0));
            EXPECT_TRUE(pilot.Buy("Tank"));
        }
        ASSERT_TRUE(pilot.Clean(area, threshold + 2.0))
            << "progress " << s.view().progress[static_cast<size_t>(area)];
        if (s.view().gateActive[static_cast<size_t>(area)]) {
            ASSERT_TRUE(pilot.Deliver(area));
        }
        ASSERT_FALSE(s.view().gateActive[static_cast<size_t>(area)]);
    }

    // Sails from the last area's dock into `area`, past its south marker.
    static void Enter(Session& s, Pilot& pilot, int area) {
        ASSERT_TRUE(pilot.SailTo({0.0, AreaSouth(area) + 7.0}));
        EXPECT_EQ(s.Area(), area);
    }
};

TEST_F(PlaythroughTest, PlaysAllEightAreasAndEveryReloadRestoresWhatWasSaved) {
    const OilMap oil = Oil();
    std::optional<Snapshot> saved;
    double paidRounding = 0.0;
    for (int area = 0; area < kAreas; ++area) {
        SCOPED_TRACE("run " + std::to_string(area + 1));
        Session s(Dir() / ("run" + std::to_string(area + 1)), Data(), kFrameTime, kSeed);
        ASSERT_TRUE(s.ok());
        Pilot pilot(s, oil);
        if (saved) ExpectRestored(*saved, Take(s), paidRounding, area - 1);
        if (area == 2 || area == 4) {
            ASSERT_TRUE(pilot.SailTo(kStations.at("Tank")));
            Shop(s, pilot);
        }
        if (area > 0) Enter(s, pilot, area);
        if (area == kAreas - 1) {
            // The last area: its animal, a sale at its dock, and up to the last gate, which the end boss
            // opens (the boss is not in the game yet).
            EXPECT_TRUE(pilot.FreeAnimal(WestBarrelIndex(area), WestBarrel(area)));
            ASSERT_TRUE(pilot.DriveTo({0.0, AreaSouth(area) + kAreaDepth - 5.0}, 2.0));
            EXPECT_EQ(s.Area(), area);
            EXPECT_TRUE(s.view().gateActive[static_cast<size_t>(area)]);
            for (int gate = 0; gate < area; ++gate)
                EXPECT_FALSE(s.view().gateActive[static_cast<size_t>(gate)]);
            EXPECT_EQ(s.Quit(), 0);
            break;
        }
        PlayArea(s, pilot, area);
        if (HasFatalFailure()) return;
        paidRounding += pilot.paidRounding;
        saved = Take(s);
        const auto file = ReadSaveGame();
        ASSERT_EQ(file.count("xPosition"), 1u);
        EXPECT_EQ(file.at("currentLevel"), "int:" + std::to_string(area));
        EXPECT_EQ(saved->currentLevel, area);
        EXPECT_EQ(s.Quit(), 0) << s.Log();
    }
    // Animals: one per area, freed and kept.
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->animals, (std::vector<int>{0, 2, 4, 6, 8, 10, 12}));
    EXPECT_GE(saved->tankLevel, 2);
    EXPECT_GE(saved->speedLevel, 0);
    EXPECT_EQ(saved->collectorLevel, 0);
}

// Writes the key events of a continuous run through the first three areas (no restarts) to
// content/scripts/areas-1-3.jsonl. Run on purpose, when the world changes:
//   test_scenarios --gtest_also_run_disabled_tests --gtest_filter='*RecordAreasOneToThree*'
TEST_F(PlaythroughTest, DISABLED_RecordAreasOneToThree) {
    const OilMap oil = Oil();
    Session s(Dir() / "record", Data(), kFrameTime, kSeed);
    ASSERT_TRUE(s.ok());
    Pilot pilot(s, oil);
    PlayArea(s, pilot, 0);
    Enter(s, pilot, 1);
    PlayArea(s, pilot, 1);
    ASSERT_TRUE(pilot.SailTo(kStations.at("Tank")));
    Shop(s, pilot);
    Enter(s, pilot, 2);
    PlayArea(s, pilot, 2);
    s.Wait(1.0);
    const int lastFrame = s.view().frame;
    EXPECT_EQ(s.Quit(), 0);
    std::ofstream out(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "areas-1-3.jsonl");
    for (const Json& line : s.recorded()) out << line.dump() << '\n';
    std::printf("recorded %zu events over %d frames\n", s.recorded().size(), lastFrame);
}

// Writes content/scripts/stations.save.json (the first area cleaned, its waste collected: about 40 coins
// when loaded) and content/scripts/stations.jsonl, the keys of a visit to the three stations from there, in
// the order speed, tank, collector, resting a second and a half in each. Run on purpose, like the one above.
TEST_F(PlaythroughTest, DISABLED_RecordStationVisits) {
    const OilMap oil = Oil();
    std::string cells;
    for (const Cell& c : oil.cells[0]) cells += std::to_string(c.x) + ";" + std::to_string(c.y) + ",";
    std::string waste;
    for (int i = 0; i < 13; ++i) waste += std::to_string(i) + ",";
    const Json save = {{"keys",
                        {"currentLevel", "CollectedWasteLvl1", "CollectedOilGridCells", "xPosition",
                         "zPosition", "yRotation", "speedLevel", "tankLevel", "collectorLevel"}},
                       {"values",
                        {"int:0", "string:" + waste, "string:" + cells, "float:0", "float:-4", "float:0",
                         "int:-1", "int:-1", "int:-1"}}};
    const fs::path saveFile = fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "stations.save.json";
    std::ofstream(saveFile) << save.dump() << '\n';
    fs::copy_file(saveFile, fs::path(Data()) / "saveData99.json", fs::copy_options::overwrite_existing);

    Session s(Dir() / "record", Data(), kFrameTime, kSeed);
    ASSERT_TRUE(s.ok());
    Pilot pilot(s, oil);
    EXPECT_GT(s.view().coins, 40.0);
    for (const char* station : {"Speed", "Tank", "Collector"}) {
        ASSERT_TRUE(pilot.DriveTo(kStations.at(station), 1.0)) << station;
        s.Wait(1.5);
        std::printf("at the %s station from frame %d\n", station, s.view().frame);
    }
    EXPECT_EQ(s.Quit(), 0);
    std::ofstream out(fs::path(SKIMMER_SOURCE_DIR) / "content" / "scripts" / "stations.jsonl");
    for (const Json& line : s.recorded()) out << line.dump() << '\n';
}

}  // namespace
