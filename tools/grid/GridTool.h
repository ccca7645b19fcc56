#pragma once
// The oil grid's authoring tool: build an empty grid asset from a rectangle and a cell size, paint the
// default world's grid, count the oily texels per area of an asset, and count the waste objects per area of a
// scene (from its --dump-state file).

#include <iosfwd>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace gridtool {

// Runs one command (args without the program name); writes results to out and problems to err.
// Returns the process exit code: 0 done, 1 failed, 2 bad command line.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Waste objects per area of a scene dump: the save manager's eight waste arrays, each object counted by its
// tag
// ("Oil", "landOil", "Plastic") at the index of its "oilID" component's id.
struct WasteCounts {
    std::vector<int> objectWaterOilPerArea;
    std::vector<int> bottlesPerArea;
    std::vector<int> landOilPerArea;
    std::vector<std::string> warnings;
};
// False with *error set when the dump has no SaveManager with its waste arrays.
bool CountWasteInStateDump(const nlohmann::ordered_json& dump, WasteCounts& counts, std::string* error);

}  // namespace gridtool
