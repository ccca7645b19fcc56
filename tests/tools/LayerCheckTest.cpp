// scripts/check-layers, which CI runs: it passes the repository itself, and fails a tree with an include that
// runs up the layers, naming the file and line.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

// The -1 stays when the script could not be started or was ended by a signal, and matches none of
// the codes the tests expect.
struct CheckRun {
    int exitCode = -1;
    std::string output;
};

// The quotes keep a path with spaces one shell word, and 2>&1 brings error messages into the same
// pipe, since popen captures standard output alone.
CheckRun CheckLayers(const fs::path& root) {
    const std::string command =
        std::string("'") + SKIMMER_SOURCE_DIR + "/scripts/check-layers' '" + root.string() + "' 2>&1";
    CheckRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe)) run.output += buffer.data();
    // pclose returns a wait status, not the exit code; on Linux an exit with 1 arrives as 256,
    // hence the macros.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// An ofstream creates no folders, so the parents come first. The temporary stream closes at the
// end of its statement, and the script then reads the whole text.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

class LayerCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name gives each test its own tree, and removing it first clears what
        // an aborted run left.
        root = fs::path(SKIMMER_TEST_TMP) / "LayerCheckTest" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(root);
        // A tree whose every include is allowed.
        Write(root / "engine/core/Log.h",
              "#pragma once\n#include <string>\n#include \"engine/math/Vector2.h\"\n");
        Write(root / "engine/ui/Canvas.cpp",
              "#include \"engine/gfx/Mesh.h\"\n#include \"engine/text/Font.h\"\n");
        Write(root / "common/Event.h", "#include \"engine/core/Log.h\"\n#include <fmt/format.h>\n");
        Write(root / "render/pipeline/Pass.cpp",
              "#include \"common/Event.h\"\n#include \"render/place/A.h\"\n");
        Write(root / "gameplay/Boat.cpp", "#include \"render/pipeline/Pass.h\"\n#include \"input/Keys.h\"\n");
        Write(root / "shell/Save.cpp", "#include \"gameplay/Boat.h\"\n");
        Write(root / "content/World.cpp", "#include \"shell/Save.h\"\n");
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

TEST_F(LayerCheckTest, TheRepositoryHasNoUpwardInclude) {
    const CheckRun run = CheckLayers(SKIMMER_SOURCE_DIR);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

// This baseline matters to the next test: a failure there can then be put down to the one file it
// adds.
TEST_F(LayerCheckTest, ATreeOfDownwardIncludesPasses) {
    const CheckRun run = CheckLayers(root);
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST_F(LayerCheckTest, EachUpwardIncludeFailsWithItsFileAndLine) {
    struct Case {
        const char* file;
        const char* include;
    };
    // Some cases reverse an include the tree from SetUp allows: core may include math, but math
    // may not include core. Others vary the spelling: angle brackets, blanks around the #, and a
    // relative path that climbs out of engine/core.
    const Case cases[] = {
        {"engine/core/Extra.h", "#include \"common/Event.h\""},
        {"engine/math/Extra.h", "#include \"engine/core/Log.h\""},
        {"engine/physics/Extra.cpp", "#include \"engine/gfx/Mesh.h\""},
        {"engine/gfx/Extra.cpp", "#include \"engine/ui/Canvas.h\""},
        {"engine/gfx/Device.cpp", "#include <gameplay/Boat.h>"},
        {"common/Extra.h", "#include \"render/pipeline/Pass.h\""},
        {"render/pipeline/Extra.cpp", "#include \"gameplay/Boat.h\""},
        {"render/place/Extra.h", "#include \"shell/Save.h\""},
        {"render/meshes/Extra.h", "#include \"content/World.h\""},
        {"render/pipeline/Extra2.cpp", "#include \"input/Keys.h\""},
        {"render/pipeline/Extra3.cpp", "#include \"services/Net.h\""},
        {"gameplay/Extra.cpp", "  #  include \"shell/Save.h\""},
        {"shell/Extra.cpp", "#include \"content/World.h\""},
        {"input/Extra.cpp", "#include \"app/Main.h\""},
        {"engine/core/Climb.h", "#include \"../../gameplay/Boat.h\""},
    };
    for (const Case& c : cases) {
        const fs::path file = root / c.file;
        Write(file, std::string("// first line\n") + c.include + "\n");
        const CheckRun run = CheckLayers(root);
        EXPECT_EQ(run.exitCode, 1) << c.file << ": " << run.output;
        EXPECT_NE(run.output.find(std::string(c.file) + ":2:"), std::string::npos) << run.output;
        // Without this removal the next case would also fail on the previous file.
        fs::remove(file);
    }
    EXPECT_EQ(CheckLayers(root).exitCode, 0);
}

// Code 2 keeps "nothing to check" apart from 1, an upward include, and from 0, so a mistyped root
// cannot pass.
TEST_F(LayerCheckTest, AFolderWithNoSourcesIsAnError) {
    EXPECT_EQ(CheckLayers(root / "missing").exitCode, 2);
    fs::create_directories(root / "empty");
    EXPECT_EQ(CheckLayers(root / "empty").exitCode, 2);
}

}  // namespace
