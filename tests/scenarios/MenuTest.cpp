// The menus in the running game: Escape pauses on the drawn pause menu (and saves) and resumes; a pad walks
// into the options, down its rows and back to the pause menu; the keyboard and a touch tour every screen the
// buttons reach (start menu, new-game confirmation, level select, options, language); driving into the end
// of the last area brings up the end screen. Screenshots of each screen are checked for the menu's panel.

#include "engine/gfx/ImageFile.h"
#include "ScenarioSupport.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MenuTest : public scenario::ScenarioTest {
protected:
    // The dumped fields of a component on an object, or null.
    const nlohmann::json* Fields(const nlohmann::json& state, const std::string& path,
                                 const std::string& type) {
        const nlohmann::json* o = FindObject(state, path);
        return o ? FindFields(*o, type) : nullptr;
    }
    static bool HasObject(const nlohmann::json& state, const std::string& path) {
        return FindObject(state, path) != nullptr;
    }
    // The lines of the run's log that report a menu press, in order.
    std::vector<std::string> Presses() const {
        std::vector<std::string> out;
        std::istringstream in(scenario::ReadFile(Dir() / "run.log"));
        for (std::string line; std::getline(in, line);) {
            const auto at = line.find("-- Selected button ");
            if (at != std::string::npos) out.push_back(line.substr(at));
        }
        return out;
    }
    // The share of pixels of a screen rectangle (top-left origin) close to a colour.
    static double Share(const eng::Image32& image, int x0, int y0, int x1, int y1, eng::Color32 colour,
                        int tolerance = 24) {
        int near = 0;
        int all = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const eng::Color32 t =
                    image.texels[static_cast<std::size_t>((image.height - 1 - y) * image.width + x)];
                ++all;
                if (std::abs(t.r - colour.r) < tolerance && std::abs(t.g - colour.g) < tolerance &&
                    std::abs(t.b - colour.b) < tolerance)
                    ++near;
            }
        }
        return all ? static_cast<double>(near) / all : 0.0;
    }
    static eng::Image32 Load(const fs::path& path) {
        eng::Image32 image;
        std::string error;
        EXPECT_TRUE(eng::ReadPng(path, image, &error)) << path << ": " << error;
        return image;
    }
    // The panel of a left-column screen: its dark margin inside the left frame, at 1280 x 720.
    static void ExpectPanel(const eng::Image32& image, int y0, int y1, const std::string& what) {
        ASSERT_EQ(image.width, 1280) << what;
        EXPECT_GT(Share(image, 143, y0, 156, y1, {18, 23, 33, 255}), 0.5) << what << ": no menu panel";
    }
};

constexpr eng::Color32 kGold{250, 204, 77, 255};

TEST_F(MenuTest, EscapePausesOnTheDrawnPauseMenuSavesAndResumes) {
    const std::string script = ShippedScript("pause-escape.jsonl");
    const fs::path shot = Dir() / "pause.png";
    const fs::path openDump = Dir() / "open.json";
    // Stopped while the menu is open.
    scenario::RunResult run =
        Run({"--headless", "--frames", "100", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
             "--input-script", script, "--dump-state", openDump.string(), "--screenshot",
             "95:" + shot.string(), "--log", (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json open = nlohmann::json::parse(scenario::ReadFile(openDump));
    const nlohmann::json* ui = Fields(open, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ((*ui)["pause"], "MenuUIGroup/PauseMenu(Clone)");
    EXPECT_TRUE((*ui)["paused"].get<bool>());
    EXPECT_TRUE((*ui)["pauseMenuActive"].get<bool>());
    EXPECT_FALSE((*Fields(open, "Boat", "BoatScript"))["p_canDrive"].get<bool>());
    EXPECT_EQ((*FindObject(open, "HUD Canvas/Hints/MovementHint"))["scale"],
              nlohmann::json::array({0, 0, 0}));
    const double zPaused = (*FindObject(open, "Boat"))["position"][2].get<double>();
    // The pause saved the game where the boat was.
    const auto saved = ReadSaveGame();
    ASSERT_TRUE(saved.count("xPosition")) << "no save at the pause";
    EXPECT_EQ(saved.at("MusicVolume"), "float:1");

    // The picture: the pause menu's panel on the left with its gold title, the view dimmed.
    const eng::Image32 image = Load(shot);
    ExpectPanel(image, 260, 480, "pause");
    EXPECT_GT(Share(image, 300, 230, 440, 262, kGold, 40), 0.05) << "no title";

    // The whole run: Escape again resumes, the menu goes, the boat drives on.
    fs::remove_all(Data());
    fs::create_directories(Data());
    const fs::path trace = Dir() / "trace.jsonl";
    const fs::path dump = Dir() / "state.json";
    run = Run({"--no-gpu", "--frames", "320", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
               "--input-script", script, "--audio-trace", trace.string(), "--dump-state", dump.string(),
               "--log", (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json end = nlohmann::json::parse(scenario::ReadFile(dump));
    // The music: full, then down to -20 dB over the first second of the pause (asked every frame, the fade
    // still arrives), then back to full once the menu has gone.
    std::vector<double> music;
    {
        std::istringstream in(scenario::ReadFile(trace));
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                music.push_back(nlohmann::json::parse(line)["mixer"]["MusicVolume"].get<double>());
    }
    ASSERT_EQ(music.size(), 320u);
    EXPECT_DOUBLE_EQ(music[50], 0.0);
    EXPECT_LT(music[85], -5.0);
    EXPECT_GT(music[85], -20.0);
    for (int f = 115; f < 225; ++f) EXPECT_DOUBLE_EQ(music[static_cast<std::size_t>(f)], -20.0) << f;
    EXPECT_DOUBLE_EQ(music[319], 0.0);
    ui = Fields(end, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_TRUE((*ui)["pause"].is_null());
    EXPECT_FALSE((*ui)["paused"].get<bool>());
    EXPECT_FALSE((*ui)["pauseMenuActive"].get<bool>());
    EXPECT_FALSE(HasObject(end, "MenuUIGroup/PauseMenu(Clone)"));
    EXPECT_TRUE((*Fields(end, "Boat", "BoatScript"))["p_canDrive"].get<bool>());
    EXPECT_EQ((*FindObject(end, "HUD Canvas/Hints/MovementHint"))["scale"], nlohmann::json::array({1, 1, 1}));
    EXPECT_GT((*FindObject(end, "Boat"))["position"][2].get<double>(), zPaused + 0.5)
        << "the boat did not drive on";
    EXPECT_EQ(Presses(), (std::vector<std::string>{"-- Selected button 2 and menuName PauseMenu"}));
}

TEST_F(MenuTest, APadWalksIntoTheOptionsDownItsRowsAndBackToThePauseMenu) {
    const std::string script = ShippedScript("options-pad-walk.jsonl");
    const fs::path options = Dir() / "options.png";
    const fs::path pauseAgain = Dir() / "pause-again.png";
    const fs::path walkDump = Dir() / "walk.json";
    scenario::RunResult run =
        Run({"--headless", "--frames", "312", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
             "--input-script", script, "--dump-state", walkDump.string(), "--screenshot",
             "310:" + options.string(), "--log", (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Five presses down from the music slider: music, sound effects, shadows, fullscreen, upgrade, water
    // cannon.
    const nlohmann::json walk = nlohmann::json::parse(scenario::ReadFile(walkDump));
    const nlohmann::json* menu = Fields(walk, "MenuUIGroup/Options(Clone)", "ButtonMenuScript");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((*menu)["currentHoverButton"], 5);
    EXPECT_TRUE(
        (*FindObject(walk, "MenuUIGroup/Options(Clone)/Rows/Button 5/CleanBoat"))["active"].get<bool>())
        << "a pad lights the clean boat";
    const eng::Image32 image = Load(options);
    ExpectPanel(image, 40, 680, "options");
    // The key texts name the pad's buttons.
    const nlohmann::json* label =
        Fields(walk, "MenuUIGroup/Options(Clone)/Rows/Button 5/Select/Text/SprayingTextReal", "TextLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_NE((*label)["text"].get<std::string>().find("Button North"), std::string::npos)
        << (*label)["text"];

    fs::remove_all(Data());
    fs::create_directories(Data());
    const fs::path dump = Dir() / "state.json";
    run = Run({"--headless", "--frames", "640", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
               "--input-script", script, "--dump-state", dump.string(), "--screenshot",
               "430:" + pauseAgain.string(), "--log", (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Presses(), (std::vector<std::string>{"-- Selected button 0 and menuName PauseMenu",
                                                   "-- Selected button 12 and menuName Options",
                                                   "-- Selected button 2 and menuName PauseMenu"}));
    const nlohmann::json end = nlohmann::json::parse(scenario::ReadFile(dump));
    const nlohmann::json* ui = Fields(end, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_FALSE((*ui)["pauseMenuActive"].get<bool>());
    EXPECT_FALSE((*ui)["fromOptionsToPause"].get<bool>());
    EXPECT_TRUE((*Fields(end, "Boat", "BoatScript"))["p_canDrive"].get<bool>());
    ExpectPanel(Load(pauseAgain), 260, 480, "the pause menu again");
}

TEST_F(MenuTest, TheKeyboardAndATouchReachAndLeaveEveryScreenTheButtonsOpen) {
    struct Shot {
        int frame;
        const char* name;
        int y0, y1;  // rows of the panel
    };
    const std::vector<Shot> shots = {{110, "pause", 260, 480},        {200, "start", 120, 440},
                                     {340, "confirmation", 270, 460}, {610, "level-select", 130, 600},
                                     {900, "options", 40, 680},       {1130, "language", 160, 560},
                                     {1400, "options-again", 40, 680}};
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     "1760",
                                     "--fixed-dt",
                                     "0.02",
                                     "--seed",
                                     "7",
                                     "--data-dir",
                                     Data(),
                                     "--input-script",
                                     ShippedScript("menu-tour.jsonl"),
                                     "--dump-state",
                                     (Dir() / "state.json").string(),
                                     "--log",
                                     (Dir() / "run.log").string()};
    for (const Shot& s : shots) {
        args.push_back("--screenshot");
        args.push_back(std::to_string(s.frame) + ":" + (Dir() / (std::string(s.name) + ".png")).string());
    }
    const scenario::RunResult run = Run(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Presses(), (std::vector<std::string>{
                             "-- Selected button 1 and menuName PauseMenu",            // main menu
                             "-- Selected button 1 and menuName StartMenu",            // new game
                             "-- Selected button 1 and menuName NewGameConfirmation",  // no (Dismiss)
                             "-- Selected button 2 and menuName StartMenu",            // level select
                             "-- Selected button 8 and menuName SelectLevel",          // back (Dismiss)
                             "-- Selected button 3 and menuName StartMenu",            // options
                             "-- Selected button 7 and menuName Options",              // language (touch)
                             "-- Selected button 25 and menuName Language",            // back (Dismiss)
                             "-- Selected button 12 and menuName Options",             // back (Pause)
                             "-- Selected button 0 and menuName StartMenu",            // continue (Pause)
                         }));
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        ExpectPanel(Load(Dir() / (std::string(s.name) + ".png")), s.y0, s.y1, s.name);
    }
    // Back in play: no screen left, the boat free to drive.
    const nlohmann::json end = nlohmann::json::parse(scenario::ReadFile(Dir() / "state.json"));
    const nlohmann::json* ui = Fields(end, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    for (const char* field :
         {"startMenu", "newGameConfirmation", "selectLevel", "options", "pause", "language"})
        EXPECT_TRUE((*ui)[field].is_null()) << field;
    EXPECT_FALSE((*ui)["pauseMenuActive"].get<bool>());
    EXPECT_TRUE((*Fields(end, "Boat", "BoatScript"))["p_canDrive"].get<bool>());
}

// end-screen.jsonl from end-screen.save.json (the last area open, the boat just before its end): the boat
// drives into the end, the camera flies out, and the end screen comes up 6 s later, answering neither Pause
// nor Dismiss.
TEST_F(MenuTest, DrivingIntoTheEndOfTheLastAreaBringsUpTheEndScreen) {
    fs::copy_file(ShippedScript("end-screen.save.json"), fs::path(Data()) / "saveData99.json");
    const fs::path shot = Dir() / "end.png";
    const scenario::RunResult run = Run(
        {"--headless", "--frames", "620", "--fixed-dt", "0.02", "--seed", "7", "--data-dir", Data(),
         "--input-script", ShippedScript("end-screen.jsonl"), "--dump-state", (Dir() / "state.json").string(),
         "--screenshot", "610:" + shot.string(), "--log", (Dir() / "run.log").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json end = nlohmann::json::parse(scenario::ReadFile(Dir() / "state.json"));
    const nlohmann::json* ui = Fields(end, "MenuUIGroup", "UIManager");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ((*ui)["endScreen"], "MenuUIGroup/EndScreen(Clone)");
    EXPECT_TRUE((*ui)["pauseMenuActive"].get<bool>());
    EXPECT_TRUE(Presses().empty());
    const eng::Image32 image = Load(shot);
    EXPECT_GT(Share(image, 420, 180, 440, 500, {18, 23, 33, 255}), 0.5) << "no end screen panel";
}

}  // namespace
