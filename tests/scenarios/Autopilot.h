#pragma once
// A small autopilot that plays the default world through the skimmer binary's live-input seam
// (--control-in / --control-out): every frame it reads the game's state (the boat, the level manager, the
// gates, the barrels, the economy statics) and answers with keyboard events only, which it also writes down
// with their frames, so a session it played can be replayed as an input script.
//
// It knows the map the way a player would: where the oil of each area lies (from the authored oil grid, the
// cells the game has cleaned from the save manager's list), where each area's delivery dock, gate, barrels
// and the harbour's stations stand (mirrored from content/WorldLayout.h, which the scenario tests do not
// link), and steers with the boat's keys.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace autopilot {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kAreas = 8;

// ---- The map, as content/WorldLayout.h lays it out ----
struct Point {
    double x = 0.0;
    double z = 0.0;
};
inline double Distance(Point a, Point b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
constexpr double kAreaDepth = 32.0;
constexpr double kSeaMinZ = -16.0;
inline double AreaSouth(int area) {
    return kSeaMinZ + kAreaDepth * area;
}
// The delivery docks, index = area (area 0's is the harbour berth).
inline const std::array<Point, kAreas> kDocks = {{
    {0.0, -12.0},
    {-28.0, 32.0},
    {1.0, 64.0},
    {-27.0, 96.0},
    {-9.0, 128.0},
    {-26.0, 160.0},
    {-20.0, 192.0},
    {-42.0, 226.0},
}};
// Barrel i (animal i) floats at (-40 or +40, area centre -6 or +6); the autopilot frees the west one.
inline Point WestBarrel(int area) {
    return {-40.0, AreaSouth(area) + 16.0 - 6.0};
}
inline int WestBarrelIndex(int area) {
    return 2 * area;
}
// The harbour's upgrade stations.
inline const std::map<std::string, Point> kStations = {
    {"Speed", {-2.5, 3.0}}, {"Tank", {12.0, -6.0}}, {"Collector", {12.0, 2.0}}};
// The gate share a delivery needs to open an area's gate.
inline double GateShare(int area) {
    return area == 0 ? 0.8 : 0.9;
}
inline const std::array<int, kAreas> kNeededOil = {150, 436, 717, 1065, 1516, 2107, 2635, 6243};

// ---- The authored oil grid: every oily cell with its area ----
struct Cell {
    int x = 0;
    int y = 0;
    bool operator<(const Cell& o) const { return x != o.x ? x < o.x : y < o.y; }
};

struct OilMap {
    double rectX = 0.0, rectZ = 0.0, cellSize = 1.0;
    std::array<std::vector<Cell>, kAreas> cells;

    Point Centre(Cell c) const { return {rectX + cellSize * (c.x + 0.5), rectZ + cellSize * (c.y + 0.5)}; }

    // Reads content/grids/OilGrid.json and its PNG; a texel (tx, ty) holds cell (w-1-tx, h-1-ty).
    static OilMap Load(const fs::path& jsonPath) {
        OilMap map;
        const Json meta = Json::parse(scenario::ReadFile(jsonPath));
        map.rectX = meta["rect"][0].get<double>();
        map.rectZ = meta["rect"][1].get<double>();
        map.cellSize = meta["cellSize"].get<double>();
        eng::Image32 image;
        std::string error;
        if (!eng::ReadPng(jsonPath.parent_path() / meta["texture"].get<std::string>(), image, &error)) {
            ADD_FAILURE() << error;
            return map;
        }
        const int w = image.width, h = image.height;
        for (int ty = 0; ty < h; ++ty) {
            for (int tx = 0; tx < w; ++tx) {
                const eng::Color32 t = image.texels[static_cast<size_t>(tx + ty * w)];
                if (t.r < 128) continue;
                const double c = t.g / 255.0;
                const double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
                const int area = static_cast<int>(std::nearbyint(linear * 256.0)) - 1;
                if (area >= 0 && area < kAreas)
                    map.cells[static_cast<size_t>(area)].push_back({w - 1 - tx, h - 1 - ty});
            }
        }
        return map;
    }
};

// ---- What the autopilot reads of one state line ----
struct View {
    int frame = 0;
    Point boat;
    double yaw = 0.0;  // degrees; forward is (sin yaw, cos yaw)
    bool canDrive = true;
    std::array<double, kAreas> progress{};
    int currentLevel = -1;  // -1 when the level manager was not asked for (Session::Query)
    double coins = 0.0, oil = 0.0, maxOil = 0.0, maxSpeed = 0.0;
    int speedLevel = -1, tankLevel = -1, collectorLevel = -1;
    std::array<bool, kAreas> gateActive{};
    std::array<bool, 16> barrelActive{};
};

inline const Json* Object(const Json& state, const std::string& path) {
    for (const Json& o : state["objects"]) {
        if (o["path"] == path) return &o;
    }
    return nullptr;
}
inline const Json* Fields(const Json& object, const std::string& type) {
    for (const Json& c : object["components"]) {
        if (c["type"] == type) return &c["fields"];
    }
    return nullptr;
}

// The objects every state line carries with their components, and those it only glances at (active flag
// and transform).
inline std::vector<std::string> StandardWatch() {
    return {"Boat"};
}
inline std::vector<std::string> StandardGlance() {
    std::vector<std::string> glance;
    for (int i = 1; i <= kAreas; ++i) glance.push_back("LevelManager/Barrier" + std::to_string(i));
    for (int i = 1; i <= 16; ++i) glance.push_back("LevelManager/Barrel" + std::to_string(i));
    return glance;
}
// What the boat steers around: the harbour's rocks, the rocks off each coast and each area's island
// (content/CoastWorld.cpp), as centre and radius.
struct Obstacle {
    Point at;
    double radius;
};
inline std::vector<Obstacle> Obstacles() {
    std::vector<Obstacle> list = {{{-8.0, -9.5}, 0.72},
                                  {{-14.0, -6.0}, 0.72},
                                  {{-7.5, 9.0}, 0.72},
                                  {{18.0, -12.0}, 0.72},
                                  {{9.0, 12.0}, 0.72}};
    for (int area = 0; area < kAreas; ++area) {
        const double centre = AreaSouth(area) + 16.0;
        list.push_back({{55.0, centre - 11.0}, 0.96});
        list.push_back({{53.0, centre + 4.0}, 0.64});
        list.push_back({{-52.0 + 4.0 * (area % 2), centre + 9.0}, 4.5});
    }
    return list;
}

inline View Read(const Json& state) {
    View v;
    v.frame = state["frame"].get<int>();
    const Json& economy = state["statics"]["UpgradeStation"];
    v.coins = economy["coins"].get<double>();
    v.oil = economy["oil"].get<double>();
    v.maxOil = economy["maxOil"].get<double>();
    v.maxSpeed = economy["maxSpeed"].get<double>();
    v.speedLevel = economy["speedLevel"].get<int>();
    v.tankLevel = economy["tankLevel"].get<int>();
    v.collectorLevel = economy["collectorLevel"].get<int>();
    if (const Json* boat = Object(state, "Boat")) {
        v.boat = {(*boat)["position"][0].get<double>(), (*boat)["position"][2].get<double>()};
        v.yaw = (*boat)["euler"][1].get<double>();
        const Json& f = *Fields(*boat, "BoatScript");
        v.canDrive = f["p_canDrive"].get<bool>();
        for (int i = 0; i < kAreas; ++i)
            v.progress[static_cast<size_t>(i)] = f["testOilCollected"][i].get<double>();
    }
    if (const Json* levels = Object(state, "LevelManager"))
        v.currentLevel = (*Fields(*levels, "LevelManager"))["currentLevel"].get<int>();
    for (int i = 0; i < kAreas; ++i) {
        const Json* gate = Object(state, "LevelManager/Barrier" + std::to_string(i + 1));
        v.gateActive[static_cast<size_t>(i)] = gate && (*gate)["active"].get<bool>();
    }
    for (int i = 0; i < 16; ++i) {
        const Json* barrel = Object(state, "LevelManager/Barrel" + std::to_string(i + 1));
        v.barrelActive[static_cast<size_t>(i)] = barrel && (*barrel)["active"].get<bool>();
    }
    return v;
}

// ---- One run of the program, played over the control seam ----
class Session {
public:
    // Starts skimmer with the standard arguments plus `extra`, its files in `dir` (created).
    Session(const fs::path& dir, const std::string& dataDir, double frameTime, int seed)
        : dir_(dir), frameTime_(frameTime) {
        fs::create_directories(dir);
        const fs::path in = dir / "control-in", out = dir / "control-out";
        fs::remove(in);
        fs::remove(out);
        if (mkfifo(in.c_str(), 0600) != 0 || mkfifo(out.c_str(), 0600) != 0) {
            ADD_FAILURE() << "cannot make the control FIFOs in " << dir;
            return;
        }
        std::vector<std::string> argv = {SKIMMER_BINARY,  "--scene",
                                         "SampleScene",   "--no-gpu",
                                         "--fixed-dt",    std::to_string(frameTime),
                                         "--seed",        std::to_string(seed),
                                         "--data-dir",    dataDir,
                                         "--log",         (dir / "run.log").string(),
                                         "--control-in",  in.string(),
                                         "--control-out", out.string(),
                                         "--set",         "story.skip=true"};
        const int spawned = scenario::SpawnSkimmer(std::move(argv), scenario::Environment({}),
                                                   dir / "stdout.txt", dir / "stderr.txt", &pid_);
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << SKIMMER_BINARY;
            pid_ = 0;
            return;
        }
        // The game opens its input first, then its output; open them in the same order.
        toGame_ = std::fopen(in.c_str(), "wb");
        fromGame_ = std::fopen(out.c_str(), "rb");
        ReadState();
        // Input sent in the scene's first frame comes before the game's actions exist.
        Step(2);
    }
    ~Session() {
        if (pid_ != 0) Quit();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool ok() const { return ok_; }
    const Json& state() const { return state_; }
    const View& view() const { return view_; }
    double frameTime() const { return frameTime_; }
    // Every key event sent, as input-script lines with their frames.
    const std::vector<Json>& recorded() const { return recorded_; }

    // Holds exactly these keys from this frame on (the others are released).
    void Hold(const std::set<std::string>& keys) {
        for (const std::string& k : held_) {
            if (!keys.count(k)) Event(k, false);
        }
        for (const std::string& k : keys) {
            if (!held_.count(k)) Event(k, true);
        }
        held_ = keys;
    }
    // Presses and releases a key (down now, up `frames` later).
    void Tap(const std::string& key) {
        Event(key, true);
        Step(3);
        Event(key, false);
        Step();
    }
    // Asks for extra objects in the next state only.
    void WatchOnce(const std::string& path) { extraWatch_.push_back(path); }
    // The area the boat is in (asks the level manager; one frame).
    int Area() {
        WatchOnce("LevelManager");
        Step();
        return view_.currentLevel;
    }

    // Sends this frame's events and lets `frames` frames run; then reads the next state.
    void Step(int frames = 1) {
        if (!ok_) return;
        Json command = {{"frames", frames}};
        command["events"] = pending_;
        pending_ = Json::array();
        std::vector<std::string> watch = StandardWatch();
        watch.insert(watch.end(), extraWatch_.begin(), extraWatch_.end());
        extraWatch_.clear();
        command["watch"] = watch;
        if (!glanceSent_) command["glance"] = StandardGlance();
        glanceSent_ = true;
        Send(command);
        ReadState();
    }
    // Steps until `done` holds or `seconds` of game time have passed; false on time-out.
    bool StepUntil(const std::function<bool(const View&)>& done, double seconds) {
        const int frames = static_cast<int>(seconds / frameTime_);
        for (int i = 0; i < frames && ok_; ++i) {
            if (done(view_)) return true;
            Step();
        }
        return ok_ && done(view_);
    }
    void Wait(double seconds) {
        Hold({});
        Step(std::max(1, static_cast<int>(seconds / frameTime_)));
    }

    // Ends the run; the program's exit code.
    int Quit() {
        if (pid_ == 0) return exitCode_;
        if (ok_) Send({{"quit", true}});
        if (toGame_) std::fclose(toGame_);
        toGame_ = nullptr;
        // Read whatever is left so the game never blocks on a full pipe.
        if (fromGame_) {
            while (std::fgetc(fromGame_) != EOF) {
            }
            std::fclose(fromGame_);
            fromGame_ = nullptr;
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = 0;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ok_ = false;
        return exitCode_;
    }
    std::string Log() const { return scenario::ReadFile(dir_ / "run.log"); }

private:
    void Event(const std::string& key, bool down) {
        const Json e = {{"key", key}, {"down", down}};
        pending_.push_back(e);
        Json line = {{"frame", view_.frame}, {"key", key}, {"down", down}};
        recorded_.push_back(std::move(line));
    }
    void Send(const Json& command) {
        if (!toGame_) return;
        const std::string text = command.dump() + "\n";
        if (std::fwrite(text.data(), 1, text.size(), toGame_) != text.size() || std::fflush(toGame_) != 0) {
            ok_ = false;
            ADD_FAILURE() << "the game stopped listening at frame " << view_.frame;
        }
    }
    void ReadState() {
        std::string line;
        int c = 0;
        while (fromGame_ && (c = std::fgetc(fromGame_)) != EOF && c != '\n')
            line.push_back(static_cast<char>(c));
        if (line.empty()) {
            ok_ = false;
            ADD_FAILURE() << "the game ended early; its log:\n" << scenario::ReadFile(dir_ / "stderr.txt");
            return;
        }
        state_ = Json::parse(line);
        view_ = Read(state_);
    }

    fs::path dir_;
    double frameTime_;
    pid_t pid_ = 0;
    std::FILE* toGame_ = nullptr;
    std::FILE* fromGame_ = nullptr;
    bool ok_ = true;
    int exitCode_ = -1;
    Json state_;
    View view_;
    Json pending_ = Json::array();
    std::set<std::string> held_;
    std::vector<std::string> extraWatch_;
    std::vector<Json> recorded_;
    bool glanceSent_ = false;
};

// ---- Driving ----
// With AUTOPILOT_TRACE set, the pilot says what it does on stderr.
inline void Trace(const View& v, const std::string& what) {
    static const bool on = std::getenv("AUTOPILOT_TRACE") != nullptr;
    if (on)
        std::fprintf(stderr, "[%6d] (%7.2f, %7.2f) oil %.1f/%.1f coins %.1f: %s\n", v.frame, v.boat.x,
                     v.boat.z, v.oil, v.maxOil, v.coins, what.c_str());
}

inline double WrapDegrees(double a) {
    while (a > 180.0) a -= 360.0;
    while (a <= -180.0) a += 360.0;
    return a;
}

class Pilot {
public:
    Pilot(Session& session, const OilMap& oil) : s_(session), oil_(oil) {}

    // Steers to `target` until the boat is within `radius`; false when it does not get there in `seconds`
    // (it backs off and tries again when it stops making headway).
    bool DriveTo(Point target, double radius, double seconds = 90.0,
                 const std::function<bool(const View&)>& abort = {}, int detours = 3) {
        // Round an obstacle on the way by a point beside it, on the side the straight line passes.
        if (detours > 0) {
            const Point from = s_.view().boat;
            for (const Obstacle& o : Obstacles()) {
                const double dx = target.x - from.x, dz = target.z - from.z;
                const double length2 = dx * dx + dz * dz;
                if (length2 < 1e-6) break;
                const double t =
                    std::clamp(((o.at.x - from.x) * dx + (o.at.z - from.z) * dz) / length2, 0.0, 1.0);
                const Point closest = {from.x + t * dx, from.z + t * dz};
                const double clearance = o.radius + 2.0;
                const double miss = Distance(closest, o.at);
                if (t <= 0.0 || t >= 1.0 || miss >= clearance || Distance(target, o.at) < clearance) continue;
                double nx = closest.x - o.at.x, nz = closest.z - o.at.z;
                if (miss < 1e-3) {
                    nx = -dz;
                    nz = dx;
                }
                const double n = std::hypot(nx, nz);
                const Point beside = {o.at.x + nx / n * (o.radius + 3.0), o.at.z + nz / n * (o.radius + 3.0)};
                if (!DriveTo(beside, 1.5, seconds, abort, detours - 1)) return false;
                break;
            }
        }
        const int frames = static_cast<int>(seconds / s_.frameTime());
        double best = 1e9;
        double lastYaw = s_.view().yaw;
        int lastFrame = s_.view().frame;
        const int start = s_.view().frame;
        int betterAt = start;
        while (s_.view().frame - start < frames && s_.ok()) {
            const int i = s_.view().frame - start;
            const View& v = s_.view();
            const double d = Distance(v.boat, target);
            if (i == 0)
                Trace(v, "drive to (" + std::to_string(target.x) + ", " + std::to_string(target.z) + ")");
            if (d < radius) return true;
            if (abort && abort(v)) return false;
            if (d < best - 0.25 || !v.canDrive) {
                best = std::min(best, d);
                betterAt = v.frame;
            } else if (v.frame - betterAt > static_cast<int>(5.0 / s_.frameTime())) {
                Trace(v, "stuck");
                Unstick();
                best = 1e9;
                betterAt = s_.view().frame;
                lastYaw = s_.view().yaw;
                lastFrame = s_.view().frame;
                continue;
            }
            if (!v.canDrive) {
                s_.Hold({});
                s_.Step();
                lastYaw = s_.view().yaw;
                lastFrame = s_.view().frame;
                continue;
            }
            const int elapsed = std::max(1, v.frame - lastFrame);
            const double rate =
                WrapDegrees(v.yaw - lastYaw) / (elapsed * s_.frameTime());  // degrees per second
            lastYaw = v.yaw;
            lastFrame = v.frame;
            const double desired = std::atan2(target.x - v.boat.x, target.z - v.boat.z) * 180.0 / M_PI;
            const double error = WrapDegrees(desired - v.yaw);
            // A released turn coasts on for about half a second's worth of its rate.
            const double left = error - rate * 0.48;
            std::set<std::string> keys;
            if (left > 3.0) keys.insert("d");
            if (left < -3.0) keys.insert("a");
            const bool close = d < 4.0;
            if (std::abs(error) < (close ? 12.0 : 25.0)) keys.insert("w");
            s_.Hold(keys);
            // Far away on a straight course, a decision every other frame is enough.
            s_.Step(d > 8.0 && std::abs(error) < 10.0 && std::abs(rate) < 20.0 ? 3 : 1);
        }
        s_.Hold({});
        Trace(s_.view(), "gave up driving");
        return false;
    }

    // Lets the boat come to rest.
    void Settle(double seconds = 1.0) { s_.Wait(seconds); }

    // The cells of `area` the game has not cleaned yet.
    std::vector<Cell> RemainingCells(int area) {
        s_.WatchOnce("SaveManager");
        s_.Step();
        std::set<Cell> cleaned;
        if (const Json* save = Object(s_.state(), "SaveManager")) {
            for (const Json& c : (*Fields(*save, "SaveManager"))["collectedOilGridCells"])
                cleaned.insert({c[0].get<int>(), c[1].get<int>()});
        }
        std::vector<Cell> left;
        for (const Cell& c : oil_.cells[static_cast<size_t>(area)]) {
            if (!cleaned.count(c)) left.push_back(c);
        }
        return left;
    }

    // Sells the tank at the area's dock, waiting out a gate's camera shot and its save when the sale opens
    // the gate. True when this sale opened the gate of `area`.
    bool Deliver(int area) {
        const bool wasClosed = s_.view().gateActive[static_cast<size_t>(area)];
        const Point dock = kDocks[static_cast<size_t>(area)];
        // Into the zone from outside, so the entry is a new one.
        if (Distance(s_.view().boat, dock) < 4.0) DriveTo({dock.x + 5.0, dock.z + 5.0}, 1.5);
        // A gate's camera shot takes the boat from the player at the zone's edge: it stays where it stopped.
        const auto shot = [](const View& v) { return !v.canDrive; };
        DriveTo(dock, 1.2, 60.0, shot);
        Settle(0.5);
        s_.StepUntil([](const View& v) { return v.oil <= 0.0 && v.canDrive; }, 20.0);
        ++deliveries;
        Trace(s_.view(), "delivered in area " + std::to_string(area));
        paidRounding += 2.0 * s_.view().maxOil / 20.0;
        const bool opened = wasClosed && !s_.view().gateActive[static_cast<size_t>(area)];
        if (opened) s_.Wait(3.0);  // the save comes 2 s after the shot gives control back
        return opened;
    }

    // Cleans `area` until its progress reaches `goal` or a sale opens its gate, delivering whenever the tank
    // is full. True when the goal was reached or the gate opened.
    bool Clean(int area, double goal) {
        return Clean(area,
                     [area, goal](const View& v) { return v.progress[static_cast<size_t>(area)] >= goal; });
    }
    // The same until `reached` holds.
    bool Clean(int area, const std::function<bool(const View&)>& reached) {
        const auto progress = [&] { return reached(s_.view()) ? 1.0 : 0.0; };
        const double goal = 1.0;
        const auto full = [](const View& v) { return v.oil >= v.maxOil; };
        const auto stop = [&reached](const View& v) { return v.oil >= v.maxOil || reached(v); };
        int sweeps = 0;
        for (int round = 0; round < 80 && sweeps < 6 && s_.ok(); ++round) {
            if (progress() >= goal) return true;
            const std::vector<Cell> left = RemainingCells(area);
            if (left.empty()) break;
            const bool wide = area > 0;  // the side catchers sweep from area 1 on
            const double spacing = sweeps == 0 ? (wide ? 2.8 : 1.8) : 1.2;
            Trace(s_.view(), "sweep " + std::to_string(sweeps) + " over " + std::to_string(left.size()) +
                                 " cells, progress " + std::to_string(progress()));
            bool interrupted = false;
            for (const auto& row : Rows(area, left, spacing)) {
                if (progress() >= goal) return true;
                if (!full(s_.view())) {
                    DriveTo(row.first, 1.0, 60.0, stop);
                    if (!stop(s_.view())) DriveTo(row.second, 1.0, 60.0, stop);
                }
                if (full(s_.view())) {
                    if (Deliver(area)) return true;
                    interrupted = true;
                    break;
                }
            }
            if (!interrupted) ++sweeps;
        }
        return progress() >= goal;
    }

    int deliveries = 0;
    // The most the sales may have paid above the oil they sold: the payout rounds up to whole ticks of a
    // twentieth of the tank, and float rounding can add one tick.
    double paidRounding = 0.0;

    // Frees the animal in the barrel at `at`; true when barrel `index` is gone.
    bool FreeAnimal(int index, Point at) {
        DriveTo(at, 1.0);
        s_.StepUntil(
            [index](const View& v) { return !v.barrelActive[static_cast<size_t>(index)] && v.canDrive; },
            5.0);
        return !s_.view().barrelActive[static_cast<size_t>(index)];
    }

    // Whether the whole coins pay for the next upgrade of `kind`.
    bool CanAfford(const std::string& kind) const {
        const Json& economy = s_.state()["statics"]["UpgradeStation"];
        const char* price = kind == "Speed"  ? "speedUpgradeCost"
                            : kind == "Tank" ? "tankUpgradeCost"
                                             : "collectorUpgradeCost";
        return std::floor(economy["coins"].get<double>()) >= std::floor(economy[price].get<double>());
    }

    // Buys the named upgrade once at its station; true when its level went up.
    bool Buy(const std::string& kind) {
        const Point at = kStations.at(kind);
        DriveTo(at, 1.0);
        Settle(0.6);
        const auto level = [&kind](const View& v) {
            return kind == "Speed" ? v.speedLevel : kind == "Tank" ? v.tankLevel : v.collectorLevel;
        };
        const int before = level(s_.view());
        s_.Tap("e");
        s_.Step(5);
        return level(s_.view()) == before + 1;
    }

    // Sails from wherever the boat is to `target` along the channel's middle, through open gates.
    bool SailTo(Point target) {
        const View& v = s_.view();
        const int from =
            std::clamp(static_cast<int>(std::floor((v.boat.z - kSeaMinZ) / kAreaDepth)), 0, kAreas - 1);
        const int to =
            std::clamp(static_cast<int>(std::floor((target.z - kSeaMinZ) / kAreaDepth)), 0, kAreas - 1);
        const int step = to >= from ? 1 : -1;
        for (int a = from; a != to; a += step) {
            const double line = AreaSouth(step > 0 ? a + 1 : a);
            if (!DriveTo({0.0, line - 6.0 * step}, 2.0)) return false;
            if (!DriveTo({0.0, line + 6.0 * step}, 2.0)) return false;
        }
        return DriveTo(target, 1.5);
    }

private:
    // Rows over the cells along the patch's longer side, `spacing` apart, in a serpentine order; each from
    // its start to its end point for the boat's middle (the collector leads it by 2.45 units). The points
    // stay inside the area's band, clear of its gates.
    std::vector<std::pair<Point, Point>> Rows(int area, const std::vector<Cell>& cells,
                                              double spacing) const {
        double minX = 1e9, maxX = -1e9, minZ = 1e9, maxZ = -1e9;
        for (const Cell& c : cells) {
            const Point p = oil_.Centre(c);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z);
            maxZ = std::max(maxZ, p.z);
        }
        const bool alongX = maxX - minX >= maxZ - minZ;
        // u runs along the rows, w across them.
        const auto u = [alongX](Point p) { return alongX ? p.x : p.z; };
        const auto w = [alongX](Point p) { return alongX ? p.z : p.x; };
        const double minW = alongX ? minZ : minX;
        std::map<int, std::pair<double, double>> bands;
        for (const Cell& c : cells) {
            const Point p = oil_.Centre(c);
            const int band = static_cast<int>((w(p) - minW + 0.5 * oil_.cellSize) / spacing);
            auto it = bands.find(band);
            if (it == bands.end()) {
                bands[band] = {u(p), u(p)};
            } else {
                it->second.first = std::min(it->second.first, u(p));
                it->second.second = std::max(it->second.second, u(p));
            }
        }
        const double south = AreaSouth(area) + 3.5, north = AreaSouth(area) + kAreaDepth - 3.5;
        const auto point = [&](double along, double across) {
            Point p = alongX ? Point{along, across} : Point{across, along};
            p.x = std::clamp(p.x, -58.0, 56.0);
            p.z = std::clamp(p.z, south, north);
            return p;
        };
        std::vector<std::pair<Point, Point>> rows;
        bool up = true;
        for (const auto& [band, span] : bands) {
            const double across = minW + spacing * (band + 0.5) - 0.5 * oil_.cellSize;
            if (up) {
                rows.push_back({point(span.first - 3.5, across), point(span.second - 1.8, across)});
            } else {
                rows.push_back({point(span.second + 3.5, across), point(span.first + 1.8, across)});
            }
            up = !up;
        }
        return rows;
    }

    void Unstick() {
        s_.Hold({"s", "a"});
        s_.Step(static_cast<int>(1.2 / s_.frameTime()));
        s_.Hold({});
        s_.Step(static_cast<int>(0.3 / s_.frameTime()));
    }

    Session& s_;
    const OilMap& oil_;
};

}  // namespace autopilot
