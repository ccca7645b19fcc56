#pragma once
// The --dump-state snapshot: every live object of the loaded scenes with its components' fields, plus the
// registered statics, as JSON:
//   {"frame": N, "time": T, "scene": "SampleScene", "statics": {"UpgradeStation": {...}},
//    "objects": [{"path": "Boat/Collector", "name": "Collector", "tag": "Untagged", "active": true,
//                 "position": [x, y, z], "euler": [x, y, z], "scale": [x, y, z],
//                 "components": [{"type": "OilGridSlurper", "enabled": true, "fields": {...}}]}]}
// position and euler are world values, scale the local scale; Transforms are not listed as components.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace eng {

class Component;

nlohmann::ordered_json BuildStateDump();
// How much of one object a filtered dump lists.
enum class DumpDetail {
    None,
    Transform,
    Full
};  // Transform: path, name, tag, active, position, euler, scale
// The same with each object listed as `detail` says for its path (the statics always).
nlohmann::ordered_json BuildStateDump(const std::function<DumpDetail(const std::string& path)>& detail);
// The fields of one component, as they appear under "fields".
nlohmann::ordered_json DumpFields(Component& component);
// Writes the dump atomically enough for tests (temporary file, then rename). False with a message on error.
bool WriteStateDump(const std::filesystem::path& path, std::string* error);

}  // namespace eng
