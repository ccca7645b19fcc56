// skimmer-mesh: file names from mesh names stay plain names inside the folder, inputs outside the folder are
// refused, hostile mesh files fail with a clear message and change nothing, and the three commands write
// their results.

#include "tools/mesh/MeshTool.h"

#include "TestFolder.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The folder must already exist. The stream closes on return, so the tool finds the complete file.
void Write(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// Five vertices: a unit square on the ground and one point above its first corner. The first two
// triangles fill the square, and 0,4,1 stands upright on one edge. The name goes into the JSON
// unescaped, so it must hold no quote or backslash.
std::string Quad(const std::string& name) {
    return R"({"name": ")" + name + R"(", "positions": [0,0,0, 0,0,1, 1,0,1, 1,0,0, 0,1,0],
      "normals": [0,1,0, 0,1,0, 0,1,0, 0,1,0, 0,1,0], "tangents": [1,0,0,1, 1,0,0,1, 1,0,0,1, 1,0,0,1, 1,0,0,1],
      "uv0": [0,0, 0,1, 1,1, 1,0, 0,0], "indices": [0,1,2, 0,2,3, 0,4,1]})";
}

// Silences the log for the run and turns it on again afterwards. A null out or err drops that
// text.
int RunTool(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
    std::ostringstream o, e;
    eng::Log::SetQuiet(true);
    const int code = meshtool::Run(args, o, e);
    eng::Log::SetQuiet(false);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return code;
}

// Separators and special characters become underscores and leading dots go, so "../../etc/passwd"
// ends as "_.._etc_passwd"; the dots left in the middle are harmless without a separator. A name
// with nothing left, such as "..", becomes "mesh", and long names are cut at 100 characters.
TEST(MeshToolTest, FileNamesFromMeshNamesArePlainNames) {
    struct Case {
        std::string name, file;
    } cases[] = {{"Leaves (Detail)", "Leaves (Detail)"},
                 {"../../etc/passwd", "_.._etc_passwd"},
                 {"/abs/path", "_abs_path"},
                 {"..", "mesh"},
                 {"", "mesh"},
                 {"a\\b:c*?", "a_b_c__"},
                 {std::string(300, 'x'), std::string(100, 'x')}};
    for (const Case& c : cases) EXPECT_EQ(meshtool::SanitizeFileName(c.name), c.file) << c.name;
}

// The outside file really exists, so a refusal cannot be put down to a missing file.
TEST(MeshToolTest, InputsMustLieInsideTheFolder) {
    const fs::path dir = testsupport::OwnTestFolder();
    fs::create_directories(dir / "sub");
    Write(dir / "sub" / "in.json", "{}");
    fs::create_directories(dir.parent_path() / "outside");
    Write(dir.parent_path() / "outside" / "x.json", "{}");
    // The link's own path lies inside the folder but its target does not, so comparing path text
    // would not be enough. Creating it throws if the name is taken, so the folder must start
    // without it.
    fs::create_symlink(dir.parent_path() / "outside" / "x.json", dir / "link.json");
    struct Case {
        std::string name;
        // An absolute name replaces the folder when the two are joined, while "" and "." lead to
        // the folder itself, not to a file in it.
        bool inside;
    } cases[] = {{"sub/in.json", true},
                 {"../outside/x.json", false},
                 {"sub/../../outside/x.json", false},
                 {"/etc/passwd", false},
                 {"link.json", false},
                 {"", false},
                 {".", false}};
    for (const Case& c : cases)
        EXPECT_EQ(meshtool::InsideFolder(dir, c.name).has_value(), c.inside) << c.name;
}

// Each text breaks one rule, for example index 9 with three vertices, five position numbers, or
// one normal for three vertices. The command line is sound, so the code is 1, not 2.
TEST(MeshToolTest, HostileMeshFilesFailClearlyAndWriteNothing) {
    const fs::path dir = testsupport::OwnTestFolder();
    struct Case {
        std::string text, message;
    } cases[] = {{R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1,9]})", "indices: out of range"},
                 {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1]})", "not a multiple of 3"},
                 {R"({"positions": [0,0,0, 1,0], "indices": []})", "positions: length"},
                 {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "normals": [0,1,0], "indices": [0,1,2]})",
                  "normals: length does not match"},
                 {R"({"positions": [0,0,0, 1,0,0, 0,0,1], "indices": [0,1,-2]})", "indices: out of range"},
                 {R"({"positions": "nope"})", "positions: not an array"},
                 {"not json", "is not JSON"}};
    for (const Case& c : cases) {
        Write(dir / "bad.json", c.text);
        std::string err;
        EXPECT_EQ(
            RunTool({"bake-root-distances", "--dir", dir.string(), "--mesh", "bad.json"}, nullptr, &err), 1)
            << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
    // Each case overwrites bad.json, so one file must remain; a half-written result or a leftover
    // temporary file would raise the count.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u) << "only the input is there";
}

// The commands run as a chain: the root-distance result becomes the source of the detail bake, so
// its output format is tested as input too.
TEST(MeshToolTest, BakesWriteInsideTheFolderUnderTheirMeshNames) {
    const fs::path dir = testsupport::OwnTestFolder();
    Write(dir / "branch.json", Quad("../../Branch"));
    Write(dir / "card.json", Quad("Card"));
    std::string out, err;
    ASSERT_EQ(
        RunTool({"bake-root-distances", "--dir", dir.string(), "--mesh", "branch.json", "--root", "0,0,0"},
                &out, &err),
        0)
        << err;
    const fs::path rooted = dir / "_.._Branch (Root Distances).mesh.json";
    ASSERT_TRUE(fs::exists(rooted)) << out;
    // The new file name shows that outputs are named after the name stored in the mesh: the next
    // result still starts with "_.._Branch", not "rooted".
    fs::rename(rooted, dir / "rooted.json");
    ASSERT_EQ(RunTool({"bake-detail-mesh", "--dir", dir.string(), "--source", "rooted.json", "--detail",
                       "card.json", "--radius", "0.3", "--seed", "4", "--max-slope", "90", "--root-distance"},
                      &out, &err),
              0)
        << err;
    EXPECT_TRUE(fs::exists(dir / "_.._Branch (Root Distances) (Detail).mesh.json")) << out;
    ASSERT_EQ(RunTool({"sample-points", "--dir", dir.string(), "--mesh", "card.json", "--radius", "0.2"},
                      &out, &err),
              0)
        << err;
    EXPECT_TRUE(fs::exists(dir / "Card (Points).points.json"));
    // Nothing was written outside the folder.
    EXPECT_FALSE(fs::exists(dir.parent_path() / "Branch (Root Distances).mesh.json"));
}

// A mesh outside the folder counts as a usage error, code 2, unlike bad content inside a mesh
// file. "nan" has its own case because it compares false with every number, so a plain "radius <=
// 0" test would let it through.
TEST(MeshToolTest, BadCommandLinesAreRefused) {
    const fs::path dir = testsupport::OwnTestFolder();
    Write(dir / "m.json", Quad("M"));
    struct Case {
        std::vector<std::string> args;
        int code;
    } cases[] = {{{}, 2},
                 {{"bake-root-distances", "--mesh", "m.json"}, 2},
                 {{"bake-root-distances", "--dir", dir.string(), "--mesh", "../m.json"}, 2},
                 {{"sample-points", "--dir", dir.string(), "--mesh", "m.json", "--radius", "0"}, 2},
                 {{"sample-points", "--dir", dir.string(), "--mesh", "m.json", "--radius", "nan"}, 2},
                 {{"frobnicate", "--dir", dir.string()}, 2}};
    for (const Case& c : cases) EXPECT_EQ(RunTool(c.args), c.code);
}

}  // namespace
