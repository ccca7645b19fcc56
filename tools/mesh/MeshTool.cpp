/*
 * Turns mesh JSON files in one folder into new files: points scattered over a surface, or meshes
 * with baked data. Run parses the command line, checks the options and dispatches to one of three
 * commands. An input path goes through InsideFolder, ReadMesh and MeshFromJson, then the vantrel
 * classes do the geometry. The result is turned back into JSON and reaches disk through WriteFile,
 * under a name derived from the mesh's own name. Helpers report bad data by throwing, and Run
 * turns the exception into exit code 1, while mistakes on the command line give 2.
 */
#include "tools/mesh/MeshTool.h"

#include "engine/math/Random.h"
#include "render/meshes/VegetationBaking.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace meshtool {

namespace fs = std::filesystem;
using vantrel::BakedMesh;
using vantrel::VertexAttribute;

namespace {

// Largest input ReadMesh accepts, 67,108,864 bytes. A file of exactly this size still passes,
// because the test is "greater than".
constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;

// One table serves both directions, so reading and writing a layout can't drift apart. The keys
// are the spelling used in the files, so changing one makes existing files with that layout name
// unreadable.
const std::map<std::string, VertexAttribute>& AttributeNames() {
    static const std::map<std::string, VertexAttribute> names = {
        {"Position", VertexAttribute::Position},   {"Normal", VertexAttribute::Normal},
        {"Tangent", VertexAttribute::Tangent},     {"TexCoord0", VertexAttribute::TexCoord0},
        {"TexCoord1", VertexAttribute::TexCoord1}, {"TexCoord2", VertexAttribute::TexCoord2}};
    return names;
}

// Searches the table by value. An attribute without an entry comes out as "?", which MeshFromJson
// would refuse when reading the file back.
std::string AttributeName(VertexAttribute a) {
    for (const auto& [name, value] : AttributeNames())
        if (value == a) return name;
    return "?";
}

// A missing key gives an empty vector, meaning the mesh lacks that channel; a present but
// malformed one throws. The length check lets MeshFromJson step through whole elements without
// bounds checks: 7 numbers at dimension 3 leave a remainder of 1 and are refused.
std::vector<float> Floats(const nlohmann::json& j, const char* key, int dimension) {
    std::vector<float> out;
    if (!j.contains(key)) return out;
    const nlohmann::json& a = j.at(key);
    if (!a.is_array()) throw std::invalid_argument(std::string(key) + ": not an array");
    if (a.size() % static_cast<std::size_t>(dimension) != 0)
        throw std::invalid_argument(std::string(key) + ": length is not a multiple of " +
                                    std::to_string(dimension));
    out.reserve(a.size());
    for (const auto& v : a) {
        if (!v.is_number()) throw std::invalid_argument(std::string(key) + ": not a number");
        out.push_back(v.get<float>());
    }
    return out;
}

// Writes one channel as a flat array, with `element` appending all the numbers of item i. An empty
// channel gets no key at all, which Floats reads back as empty.
template <class F>
void Json(nlohmann::ordered_json& j, const char* key, std::size_t count, F element) {
    if (count == 0) return;
    nlohmann::ordered_json a = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < count; ++i) element(a, i);
    j[key] = std::move(a);
}

BakedMesh ReadMesh(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw std::runtime_error("'" + path.string() + "' is not a regular file");
    // If the size can't be read, file_size returns the largest uintmax_t value, so that failure is
    // also refused here.
    if (fs::file_size(path, ec) > kMaxFileBytes)
        throw std::runtime_error("'" + path.string() + "' is too large");
    std::ifstream in(path);
    // With exceptions switched off, a syntax error yields a discarded value, so the message below
    // can name the file.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) throw std::runtime_error("'" + path.string() + "' is not JSON");
    return MeshFromJson(j);
}

// Writes a neighbouring .tmp file first and renames it over the target, so an existing file stays
// intact until the new text has been written. Returns false after printing the reason.
bool WriteFile(const fs::path& path, const std::string& text, std::ostream& err) {
    const fs::path tmp = path.string() + ".tmp";
    {
        // The enclosing block closes the stream before the rename, so buffered text is flushed out
        // first.
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
        if (!out) {
            err << "skimmer-mesh: cannot write '" << path.string() << "'\n";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) {
        // The message has to come before the clean-up, because remove overwrites `ec`.
        err << "skimmer-mesh: cannot write '" << path.string() << "': " << ec.message() << "\n";
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// Accepts the text only if the number uses all of it: "1.5" passes, while "1.5x" stops before the
// end and fails. The classic locale keeps the decimal point a dot whatever the global locale is.
bool ParseFloat(const std::string& text, float& out) {
    std::istringstream s(text);
    s.imbue(std::locale::classic());
    s >> out;
    return !s.fail() && s.eof() && std::isfinite(out);
}

// Reads n comma-separated numbers. For n = 3, "1,2" fails the final count, and "1,2,3,4" fails at
// the fourth part before out[3] would be written. On failure, `out` may already hold the leading
// parts, so callers must not use it.
bool ParseVector(const std::string& text, int n, float* out) {
    std::istringstream s(text);
    std::string part;
    int i = 0;
    while (std::getline(s, part, ',')) {
        if (i >= n || !ParseFloat(part, out[i])) return false;
        ++i;
    }
    return i == n;
}

// The parsed command line. Keys and flags keep their leading dashes, so lookups must include them,
// as in "--dir".
struct Options {
    std::map<std::string, std::string> values;
    std::vector<std::string> flags;
    bool Has(const std::string& k) const { return values.count(k) != 0; }
    bool Flag(const std::string& k) const { return std::find(flags.begin(), flags.end(), k) != flags.end(); }
};

}  // namespace

// Makes a mesh name usable as a file name stem. Each byte outside the allowed set becomes '_',
// then leading dots and spaces go: "../a" becomes ".._a" and then "_a". A two-byte UTF-8 letter
// therefore gives two underscores.
std::string SanitizeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == ' ' || c == '-' || c == '_' || c == '(' || c == ')' || c == '.';
        out += ok ? c : '_';
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    // Callers append their extension afterwards, so this cut can't remove it.
    if (out.size() > 100) out.resize(100);
    // Reached by an empty name or one made up of dots and spaces, such as "...".
    if (out.empty()) out = "mesh";
    return out;
}

// Resolves `name` against `dir` and returns the real path, or nullopt if it leaves the folder. The
// target need not exist, since weakly_canonical resolves the part that does; output files depend
// on this.
std::optional<fs::path> InsideFolder(const fs::path& dir, const std::string& name) {
    const fs::path rel(name);
    // Joining an absolute path to `base` would discard `base`, so such names are refused before
    // the join.
    if (name.empty() || rel.is_absolute() || rel.has_root_name()) return std::nullopt;
    // Any ".." is refused, even in "a/../b", which would end up inside the folder.
    for (const auto& part : rel)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(dir, ec);
    if (ec) return std::nullopt;
    const fs::path full = fs::weakly_canonical(base / rel, ec);
    if (ec) return std::nullopt;
    // Symbolic links are resolved: the real file must still lie in the folder.
    auto b = base.begin(), f = full.begin();
    // Compares whole path components rather than text, so "/data/mesh" does not count as lying
    // inside "/data/me".
    for (; b != base.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return std::nullopt;
    // Nothing is left after the base, so the name means the folder itself, as "." does.
    if (f == full.end()) return std::nullopt;
    return full;
}

// Builds a mesh from flat number arrays and throws std::invalid_argument when the JSON has the
// wrong shape. Channels are optional here; whether they fit together is left to Validate, once
// everything has been filled in.
BakedMesh MeshFromJson(const nlohmann::json& j) {
    if (!j.is_object()) throw std::invalid_argument("mesh: not a JSON object");
    BakedMesh m;
    if (j.contains("name")) {
        if (!j.at("name").is_string()) throw std::invalid_argument("name: not a string");
        m.name = j.at("name").get<std::string>();
    }
    // The last argument is the numbers per vertex, and must match the strides below and the
    // components MeshToJson writes. Note that uv1 has three and uv2 has one.
    const std::vector<float> p = Floats(j, "positions", 3), n = Floats(j, "normals", 3),
                             t = Floats(j, "tangents", 4), u0 = Floats(j, "uv0", 2), u1 = Floats(j, "uv1", 3),
                             u2 = Floats(j, "uv2", 1);
    for (std::size_t i = 0; i < p.size(); i += 3) m.positions.push_back({p[i], p[i + 1], p[i + 2]});
    for (std::size_t i = 0; i < n.size(); i += 3) m.normals.push_back({n[i], n[i + 1], n[i + 2]});
    for (std::size_t i = 0; i < t.size(); i += 4) m.tangents.push_back({t[i], t[i + 1], t[i + 2], t[i + 3]});
    for (std::size_t i = 0; i < u0.size(); i += 2) m.uv0.push_back({u0[i], u0[i + 1]});
    for (std::size_t i = 0; i < u1.size(); i += 3) m.uv1.push_back({u1[i], u1[i + 1], u1[i + 2]});
    m.uv2 = u2;
    if (j.contains("indices")) {
        const auto& a = j.at("indices");
        if (!a.is_array()) throw std::invalid_argument("indices: not an array");
        for (const auto& v : a) {
            if (!v.is_number_integer()) throw std::invalid_argument("indices: not an integer");
            // The range is checked in the wider type, before narrowing to int; otherwise
            // 4294967296 could turn into index 0.
            const long long i = v.get<long long>();
            if (i < 0 || i > std::numeric_limits<int>::max())
                throw std::invalid_argument("indices: out of range");
            m.indices.push_back(static_cast<int>(i));
        }
    }
    // A layout in the file keeps its own order and dimensions; without one, it is derived from the
    // channels, which must therefore be filled by now.
    if (j.contains("layout")) {
        const auto& a = j.at("layout");
        if (!a.is_array()) throw std::invalid_argument("layout: not an array");
        for (const auto& e : a) {
            if (!e.is_array() || e.size() != 2 || !e[0].is_string() || !e[1].is_number_integer())
                throw std::invalid_argument("layout: each entry is [name, dimension]");
            auto it = AttributeNames().find(e[0].get<std::string>());
            if (it == AttributeNames().end()) throw std::invalid_argument("layout: unknown attribute");
            m.layout.push_back({it->second, e[1].get<int>()});
        }
    } else {
        m.LayoutFromChannels();
    }
    m.Validate();
    // Bounds are not stored in the JSON, so they are computed on each load.
    m.RecalculateBounds();
    return m;
}

// The counterpart of MeshFromJson: same keys, same flat arrays. The ordered JSON type keeps the
// keys in the order they are added.
nlohmann::ordered_json MeshToJson(const BakedMesh& m) {
    nlohmann::ordered_json j;
    j["name"] = m.name;
    // Starting from an explicit array makes an empty layout come out as [] and not null, which
    // MeshFromJson would refuse.
    nlohmann::ordered_json layout = nlohmann::ordered_json::array();
    for (const auto& d : m.layout) layout.push_back({AttributeName(d.attribute), d.dimension});
    j["layout"] = std::move(layout);
    Json(j, "positions", m.positions.size(), [&](auto& a, std::size_t i) {
        a.push_back(m.positions[i].x), a.push_back(m.positions[i].y), a.push_back(m.positions[i].z);
    });
    Json(j, "normals", m.normals.size(), [&](auto& a, std::size_t i) {
        a.push_back(m.normals[i].x), a.push_back(m.normals[i].y), a.push_back(m.normals[i].z);
    });
    Json(j, "tangents", m.tangents.size(), [&](auto& a, std::size_t i) {
        a.push_back(m.tangents[i].x), a.push_back(m.tangents[i].y), a.push_back(m.tangents[i].z),
            a.push_back(m.tangents[i].w);
    });
    Json(j, "uv0", m.uv0.size(),
         [&](auto& a, std::size_t i) { a.push_back(m.uv0[i].x), a.push_back(m.uv0[i].y); });
    Json(j, "uv1", m.uv1.size(), [&](auto& a, std::size_t i) {
        a.push_back(m.uv1[i].x), a.push_back(m.uv1[i].y), a.push_back(m.uv1[i].z);
    });
    Json(j, "uv2", m.uv2.size(), [&](auto& a, std::size_t i) { a.push_back(m.uv2[i]); });
    j["indices"] = m.indices;
    return j;
}

// Options are parsed and checked before the command is looked at, so a bad --radius stops even a
// command that doesn't use it.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || args[0] == "help") {
        out << "skimmer-mesh sample-points | bake-root-distances | bake-detail-mesh --dir DIR ... (see "
               "MeshTool.h)\n";
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // These two flags stand alone. Any other word starting with "--" takes the next word as
        // its value, whatever that looks like, so "--root -1,0,0" works. A repeated option keeps
        // its last value.
        if (a == "--root-distance" || a == "--mesh-normals") {
            o.flags.push_back(a);
        } else if (a.rfind("--", 0) == 0 && i + 1 < args.size()) {
            o.values[a] = args[++i];
        } else {
            err << "skimmer-mesh: unexpected argument '" << a << "'\n";
            return 2;
        }
    }
    if (!o.Has("--dir")) {
        err << "skimmer-mesh: --dir is required\n";
        return 2;
    }
    const fs::path dir = o.values["--dir"];
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        err << "skimmer-mesh: '" << dir.string() << "' is not a folder\n";
        return 2;
    }
    // An absent option succeeds with its fallback; false means the option was given but is not a
    // finite number.
    auto number = [&](const char* key, float fallback, float& value) {
        value = fallback;
        return !o.Has(key) || ParseFloat(o.values[key], value);
    };
    float radius = 0, quality = 0, seedValue = 0, maxSlope = 0;
    if (!number("--radius", 0.1f, radius) || !number("--quality", 1.0f, quality) ||
        !number("--seed", 0, seedValue) || !number("--max-slope", 45.0f, maxSlope)) {
        err << "skimmer-mesh: a number option is not a finite number\n";
        return 2;
    }
    if (!(radius > 0.0f)) {
        err << "skimmer-mesh: --radius must be larger than zero\n";
        return 2;
    }
    const int seed = static_cast<int>(seedValue);
    // Prints the reason itself, so a command just returns 2 when this gives nullopt.
    auto input = [&](const char* key) -> std::optional<fs::path> {
        if (!o.Has(key)) {
            err << "skimmer-mesh: " << key << " is required\n";
            return std::nullopt;
        }
        auto path = InsideFolder(dir, o.values[key]);
        if (!path) err << "skimmer-mesh: '" << o.values[key] << "' does not lie inside the folder\n";
        return path;
    };
    // The output name comes from the mesh, not the command line: "Rock" is written to
    // "Rock.mesh.json", replacing a file of that name. The name is printed once the write has
    // succeeded.
    auto writeMesh = [&](const BakedMesh& mesh) {
        const auto path = InsideFolder(dir, SanitizeFileName(mesh.name) + ".mesh.json");
        if (!path) {
            err << "skimmer-mesh: no file name inside the folder for '" << mesh.name << "'\n";
            return false;
        }
        if (!WriteFile(*path, MeshToJson(mesh).dump() + "\n", err)) return false;
        out << path->filename().string() << "\n";
        return true;
    };
    try {
        if (command == "sample-points") {
            const auto in = input("--mesh");
            if (!in) return 2;
            const BakedMesh mesh = ReadMesh(*in);
            // The generator is shared state, so it must be seeded before the random points are
            // drawn for a seed to repeat its result.
            eng::Random::InitState(seed);
            // The identity matrix leaves the points in the mesh's own space.
            const vantrel::MeshPointVolume volume(mesh.positions, mesh.normals, mesh.indices,
                                                  eng::Matrix4x4::identity());
            std::vector<vantrel::Point> points =
                volume.RandomPointsOnSurface(vantrel::PoissonDiskSampling3D::GetPointCountForSampling(
                    volume.surfaceArea, radius, quality));
            // The slope filter runs before the spacing step, so that step works on the remaining
            // points alone.
            vantrel::Filters::SelectPointsWithNormalAlignment(points, eng::Vector3::up(), maxSlope);
            // The filter may leave nothing, in which case sampling is skipped and the file gets an
            // empty "points" array.
            if (!points.empty()) vantrel::PoissonDiskSampling3D::SamplePointsEuclidean(points, radius);
            nlohmann::ordered_json j;
            j["name"] = mesh.name + " (Points)";
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            // Each point is its own array of six numbers, position then normal, unlike the flat
            // channels of a mesh file.
            for (const auto& p : points)
                list.push_back(
                    {p.position.x, p.position.y, p.position.z, p.normal.x, p.normal.y, p.normal.z});
            j["points"] = std::move(list);
            const auto path = InsideFolder(dir, SanitizeFileName(mesh.name + " (Points)") + ".points.json");
            if (!path || !WriteFile(*path, j.dump() + "\n", err)) return 1;
            out << path->filename().string() << "\n";
            return 0;
        }
        if (command == "bake-root-distances") {
            const auto in = input("--mesh");
            if (!in) return 2;
            // Without --root, distances are measured from the origin.
            float root[3] = {0, 0, 0};
            if (o.Has("--root") && !ParseVector(o.values["--root"], 3, root)) {
                err << "skimmer-mesh: --root takes X,Y,Z\n";
                return 2;
            }
            const BakedMesh baked =
                vantrel::RootDistanceMesh::GenerateFromMeshGraph(ReadMesh(*in), {root[0], root[1], root[2]});
            return writeMesh(baked) ? 0 : 1;
        }
        if (command == "bake-detail-mesh") {
            // Both inputs are resolved before either is tested, so one run reports problems with
            // both.
            const auto source = input("--source");
            const auto detail = input("--detail");
            if (!source || !detail) return 2;
            vantrel::DetailMeshGenerator g;
            g.seed = seed;
            g.radius = radius;
            g.quality = quality;
            g.maxSlope = maxSlope;
            g.sourceMeshHasRootDistance = o.Flag("--root-distance");
            // Point normals are the default, and --mesh-normals switches them off.
            g.usePointNormals = !o.Flag("--mesh-normals");
            // Scratch space for both options below: --scale fills three slots, --distance the
            // first two. An omitted option leaves the generator's own default in place.
            float v[3];
            if (o.Has("--scale")) {
                if (!ParseVector(o.values["--scale"], 3, v)) {
                    err << "skimmer-mesh: --scale takes X,Y,Z\n";
                    return 2;
                }
                g.scale = {v[0], v[1], v[2]};
            }
            if (o.Has("--distance")) {
                if (!ParseVector(o.values["--distance"], 2, v)) {
                    err << "skimmer-mesh: --distance takes MIN,MAX\n";
                    return 2;
                }
                g.distanceFromSurface = {v[0], v[1]};
            }
            const BakedMesh baked = g.GenerateDetailMesh(ReadMesh(*source), ReadMesh(*detail));
            return writeMesh(baked) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        err << "skimmer-mesh: " << e.what() << "\n";
        return 1;
    }
    // Every recognised command returns inside the try block, so getting here means that none
    // matched.
    err << "skimmer-mesh: unknown command '" << command << "'\n";
    return 2;
}

}  // namespace meshtool
