#pragma once
// skimmer-mesh: the vegetation mesh tools on the command line. Every mesh file it reads or writes lies inside
// the folder given with --dir: input names are taken relative to it and may not leave it (no absolute paths,
// no "..", no symbolic links out), and output names come from the mesh names, sanitised to plain file names.
//
//   skimmer-mesh sample-points --dir D --mesh IN [--radius R] [--quality Q] [--seed S] [--max-slope DEG]
//   skimmer-mesh bake-root-distances --dir D --mesh IN [--root X,Y,Z]
//   skimmer-mesh bake-detail-mesh --dir D --source IN --detail IN [--seed S] [--radius R] [--quality Q]
//                [--scale X,Y,Z] [--max-slope DEG] [--distance MIN,MAX] [--root-distance] [--mesh-normals]
//
// Mesh files are JSON: {"name", "layout": [["Position",3],…], "positions": [x,y,z,…], "normals", "tangents",
// "uv0", "uv1", "uv2", "indices"} with flat number arrays.

#include "render/meshes/BakedMesh.h"
#include "render/meshes/SurfacePoints.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace meshtool {

// Exit codes: 0 done, 1 failed (bad file, bad mesh), 2 bad command line.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// A file name made from a mesh name: letters, digits, space, '-', '_', '(', ')' and '.' kept, everything else
// (separators included) replaced by '_'; leading dots dropped; at most 100 characters; "mesh" when empty.
std::string SanitizeFileName(const std::string& name);
// The path of `name` inside `dir`, or nothing when it would lie outside (absolute, "..", a link out).
std::optional<std::filesystem::path> InsideFolder(const std::filesystem::path& dir, const std::string& name);

// Throws std::invalid_argument with a clear message for malformed data.
vantrel::BakedMesh MeshFromJson(const nlohmann::json& j);
nlohmann::ordered_json MeshToJson(const vantrel::BakedMesh& mesh);

}  // namespace meshtool
