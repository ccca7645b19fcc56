/*
 * Carries out one grid command per call and returns the process exit code, with results on out and
 * messages on err. Run picks a handler by the first argument, and each handler checks its own
 * arguments before it touches a file. build and paint-default save grid assets, and count-oil
 * loads one and counts on a component in a temporary scene. count-objects needs no scene: it
 * parses a state dump and leaves the counting to CountWasteInStateDump, which reports through its
 * parameters and can be called without the command line.
 */
#include "tools/grid/GridTool.h"

#include "content/OilGridWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/platform/AtomicFile.h"
#include "gameplay/WorldGrid.h"
#include "gameplay/WorldGridData.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <stdexcept>

namespace gridtool {
namespace {

// kUsage means the command line could not be used, kFailed that it was understood but the work
// failed; the tests rely on the difference.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText = R"(usage: grid <command> ...
  build --rect X Y W H --cell-size S --out FILE.json [--name NAME]
        a new grid asset (FILE.json + FILE.png) with every texel cleared
  paint-default [--out FILE.json]
        the default world's grid (default: content/grids/OilGrid.json)
  count-oil FILE.json
        oily texels per area of a grid asset
  count-objects STATE.json
        waste objects per area of a scene, from a skimmer --dump-state file
)";

// The whole text must be one finite number. from_chars stops at the first character that does not
// fit, so "1x" is caught by ptr != end, and it accepts "inf" and "nan", which isfinite turns away.
// As out may already be written in those cases, callers must ignore it on false.
bool ParseFloat(const std::string& text, float& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The position in the list is the area id; an empty list prints just the label and colon.
void PrintList(std::ostream& out, const char* label, const std::vector<int>& counts) {
    out << label << ":";
    for (int c : counts) out << ' ' << c;
    out << '\n';
}

// Options may come in any order, and a repeated one overrides the earlier value.
int Build(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string name = "Grid";
    std::string outPath;
    float rect[4] = {0, 0, 0, 0};
    float cellSize = 0.0f;
    // Separate flags are needed because zero is a value the user may type, so it cannot stand for
    // "not given".
    bool haveRect = false;
    bool haveCell = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Four more arguments must follow. With too few left, the option falls through to the last
        // branch and is reported as unexpected.
        if (a == "--rect" && i + 4 < args.size()) {
            for (int k = 0; k < 4; ++k) {
                if (!ParseFloat(args[i + 1 + static_cast<std::size_t>(k)], rect[k])) {
                    err << "grid build: --rect needs four numbers\n";
                    return kUsage;
                }
            }
            // Skips the four numbers; the loop's own step then moves past the last one.
            i += 4;
            haveRect = true;
        } else if (a == "--cell-size" && i + 1 < args.size()) {
            if (!ParseFloat(args[++i], cellSize)) {
                err << "grid build: --cell-size needs a number\n";
                return kUsage;
            }
            haveCell = true;
        } else if (a == "--out" && i + 1 < args.size()) {
            outPath = args[++i];
        } else if (a == "--name" && i + 1 < args.size()) {
            name = args[++i];
        } else {
            err << "grid build: unexpected '" << a << "'\n" << kUsageText;
            return kUsage;
        }
    }
    if (!haveRect || !haveCell || outPath.empty()) {
        err << "grid build: --rect, --cell-size and --out are needed\n" << kUsageText;
        return kUsage;
    }
    std::shared_ptr<WorldGridData> data;
    // Create throws for values that parse but make no grid, such as a cell size of 0, so this is
    // kFailed and not kUsage.
    try {
        data = WorldGridData::Create(name, eng::Rect(rect[0], rect[1], rect[2], rect[3]), cellSize);
    } catch (const std::invalid_argument& e) {
        err << "grid build: " << e.what() << '\n';
        return kFailed;
    }
    std::string error;
    if (!data->SaveFiles(outPath, &error)) {
        err << "grid build: " << error << '\n';
        return kFailed;
    }
    // Prints the grid's own values, not the arguments, since the rectangle may have grown to whole
    // cells: "0.3 -0.2 10 5" with cell size 1 is reported as 11 x 6 cells at (0, -1).
    out << fmt::format("{}: {} x {} cells of {}, rect ({}, {}, {}, {})\n", outPath, data->cellDimensions.x,
                       data->cellDimensions.y, data->cellSize, data->rect.x, data->rect.y, data->rect.width,
                       data->rect.height);
    return kOk;
}

int PaintDefault(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::filesystem::path outPath = content::DefaultOilGridPath();
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) {
            outPath = args[++i];
        } else {
            err << "grid paint-default: unexpected '" << args[i] << "'\n" << kUsageText;
            return kUsage;
        }
    }
    std::error_code ec;
    // A bare file name has no parent to create. The error_code form does not throw; if the folder
    // cannot be made, the save below fails and reports it.
    if (outPath.has_parent_path()) std::filesystem::create_directories(outPath.parent_path(), ec);
    std::string error;
    if (!content::PaintDefaultOilGrid()->SaveFiles(outPath, &error)) {
        err << "grid paint-default: " << error << '\n';
        return kFailed;
    }
    out << outPath.string() << '\n';
    return kOk;
}

int CountOil(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << kUsageText;
        return kUsage;
    }
    std::string error;
    std::shared_ptr<WorldGridData> data = WorldGridData::Load(args[1], &error);
    if (!data) {
        err << "grid count-oil: " << error << '\n';
        return kFailed;
    }
    // The count runs on a grid component, as the inspector's button does; its warnings go to the log.
    WorldGrid* grid = eng::GameObject::Create("Grid Tool")->AddComponent<WorldGrid>();
    // The component counts the grid it is given, so data must be set before CountOil().
    grid->data = data;
    grid->CountOil();
    PrintList(out, "oilCountPerArea", grid->oilCountPerArea);
    // grid is a raw pointer into the engine's scene, so its counts are printed before the
    // shutdown.
    eng::PlayerLoop::Shutdown();
    return kOk;
}

int CountObjects(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() != 2) {
        err << kUsageText;
        return kUsage;
    }
    std::string text;
    std::string error;
    if (!eng::AtomicFile::Read(args[1], text, &error)) {
        err << "grid count-objects: " << error << '\n';
        return kFailed;
    }
    // The false turns exceptions off: bad text gives a discarded value, which is tested next.
    const auto dump = nlohmann::ordered_json::parse(text, nullptr, false);
    if (dump.is_discarded()) {
        err << "grid count-objects: " << args[1] << " is not JSON\n";
        return kFailed;
    }
    WasteCounts counts;
    if (!CountWasteInStateDump(dump, counts, &error)) {
        err << "grid count-objects: " << error << '\n';
        return kFailed;
    }
    // Warnings leave the exit code at 0 and go to err, so out holds the three lists alone.
    for (const std::string& w : counts.warnings) err << w << '\n';
    PrintList(out, "objectWaterOilPerArea", counts.objectWaterOilPerArea);
    PrintList(out, "bottlesPerArea", counts.bottlesPerArea);
    PrintList(out, "landOilPerArea", counts.landOilPerArea);
    return kOk;
}

// Grows the list with zeros up to the index, so index 2 on an empty list gives 0 0 1. The index
// must not be negative, and the caller has to cap it because it sets the list's size.
void AddAt(std::vector<int>& list, int index) {
    if (static_cast<int>(list.size()) <= index) list.resize(static_cast<std::size_t>(index) + 1, 0);
    ++list[static_cast<std::size_t>(index)];
}

}  // namespace

// Works in two passes: the first indexes the objects by path and finds the SaveManager, the second
// follows its waste arrays through that index. This way the arrays may name objects that come
// later in the dump. The counts start from empty, but after a false return they may be partly
// filled and should not be used.
bool CountWasteInStateDump(const nlohmann::ordered_json& dump, WasteCounts& counts, std::string* error) {
    counts = WasteCounts{};
    if (!dump.is_object() || !dump.contains("objects") || !dump["objects"].is_array()) {
        if (error) *error = "not a state dump (no \"objects\" list)";
        return false;
    }
    // The pointers lead into dump, which must stay unchanged during the call. If two objects share
    // a path, the later one is kept.
    std::map<std::string, const nlohmann::ordered_json*> byPath;
    const nlohmann::ordered_json* saveManager = nullptr;
    for (const auto& object : dump["objects"]) {
        if (!object.is_object()) continue;
        if (object.contains("path") && object["path"].is_string())
            byPath[object["path"].get<std::string>()] = &object;
        // Comes after the path is stored, because objects behind the SaveManager still have to be
        // indexed.
        if (saveManager || !object.contains("components") || !object["components"].is_array()) continue;
        for (const auto& component : object["components"]) {
            if (component.is_object() && component.value("type", "") == "SaveManager")
                saveManager = &component;
        }
    }
    if (!saveManager || !saveManager->contains("fields") || !(*saveManager)["fields"].is_object()) {
        if (error) *error = "the scene has no SaveManager";
        return false;
    }
    const auto& fields = (*saveManager)["fields"];
    // All eight arrays must exist, even if empty; a missing one fails the call instead of giving
    // totals that are too low. The level only picks the array, and the area comes from each
    // object's id.
    for (int level = 1; level <= 8; ++level) {
        const std::string key = fmt::format("allWasteLvl{}", level);
        if (!fields.contains(key) || !fields[key].is_array()) {
            if (error) *error = fmt::format("the SaveManager has no waste array {}", key);
            return false;
        }
        // Entries are not checked for repeats, so an object listed twice counts twice.
        for (const auto& entry : fields[key]) {
            if (!entry.is_string()) continue;  // a missing object
            const auto found = byPath.find(entry.get<std::string>());
            if (found == byPath.end()) continue;
            const nlohmann::ordered_json& object = *found->second;
            const std::string tag = object.value("tag", "");
            std::vector<int>* list = tag == "Oil"       ? &counts.objectWaterOilPerArea
                                     : tag == "landOil" ? &counts.landOilPerArea
                                     : tag == "Plastic" ? &counts.bottlesPerArea
                                                        : nullptr;
            // Other tags are dropped before the id is looked for, so they bring no warning.
            if (!list) continue;
            const nlohmann::ordered_json* id = nullptr;
            if (object.contains("components") && object["components"].is_array()) {
                for (const auto& component : object["components"]) {
                    // The order of these tests matters: operator[] on a const object needs the key
                    // to exist, so contains() must come first.
                    if (component.is_object() && component.value("type", "") == "oilID" &&
                        component.contains("fields") && component["fields"].contains("id") &&
                        component["fields"]["id"].is_number_integer()) {
                        id = &component["fields"]["id"];
                    }
                }
            }
            if (!id) {
                counts.warnings.push_back(
                    fmt::format("Tagged oil found without oil ID component. ({})", found->first));
                continue;
            }
            const int area = id->get<int>();
            // Ids 0 to 255 pass. The limit also guards AddAt, where a negative id would index
            // outside the list and a huge one would allocate a list of that length.
            if (area < 0 || area >= 256) {
                counts.warnings.push_back(fmt::format(
                    "Waste '{}' has the area id {}, which is no area; not counted.", found->first, area));
                continue;
            }
            AddAt(*list, area);
        }
    }
    return true;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // A call without arguments is an error, so the usage goes to err with code 2; help that was
    // asked for goes to out with 0.
    if (args.empty() || args[0] == "help" || args[0] == "--help") {
        (args.empty() ? err : out) << kUsageText;
        return args.empty() ? kUsage : kOk;
    }
    const std::string& command = args[0];
    if (command == "build") return Build(args, out, err);
    if (command == "paint-default") return PaintDefault(args, out, err);
    if (command == "count-oil") return CountOil(args, out, err);
    if (command == "count-objects") return CountObjects(args, out, err);
    err << "grid: unknown command '" << command << "'\n" << kUsageText;
    return kUsage;
}

}  // namespace gridtool
