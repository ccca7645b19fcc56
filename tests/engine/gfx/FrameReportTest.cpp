// The frame report: per-camera entries captured from render-graph executions, global values by kind, and
// writing the file.

#include "engine/gfx/pipeline/FrameReport.h"

#include "engine/core/Log.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A pass with nothing to do: the report needs a pass to name, not any drawing.
struct EmptyPass {
    static void Render(EmptyPass&, eng::RenderGraphContext&) {}
};

class FrameReportTest : public ::testing::Test {
protected:
    // Globals are cleared first because the report captures them, and leftovers from another test
    // would show up among its keywords and values.
    void SetUp() override {
        eng::Shader::ResetGlobals();
        folder = testsupport::OwnTestFolder();
        path = (folder / "frame-report-test.json").string();
        eng::FrameReport::Enable(path);
    }
    // Undoes the static state. The log is made audible here rather than in the test that silences
    // it, so this also happens when that test ends early.
    void TearDown() override {
        eng::FrameReport::Disable();
        eng::Log::SetQuiet(false);
    }
    // Records and runs a one-pass graph under the given camera name. Nothing calls execute: the
    // graph runs when block goes out of scope. Locals are destroyed in reverse order, so builder
    // finishes first, then block runs while graph, buffer and context still exist. Keep block
    // declared after them and before builder.
    void RunGraph(const std::string& cameraName) {
        eng::RenderGraph graph("Graph");
        eng::CommandBuffer buffer;
        eng::ScriptableRenderContext context;
        eng::RenderGraphParameters p;
        p.commandBuffer = &buffer;
        p.scriptableRenderContext = &context;
        p.executionName = cameraName;
        auto block = graph.RecordAndExecute(p);
        eng::TextureDesc desc(322, 182);
        desc.name = "Color Buffer";
        desc.colorFormat = eng::GraphicsFormat::R16G16B16A16_SFloat;
        // The handle is not needed; creating the texture is enough for it to appear in the entry's
        // texture list.
        graph.CreateTexture(desc);
        auto builder = graph.AddRenderPass<EmptyPass>("Setup");
        builder.SetRenderFunc(&EmptyPass::Render);
    }
    std::filesystem::path folder;
    std::string path;
};

TEST_F(FrameReportTest, EachGraphExecutionIsOneCameraOfTheFrame) {
    eng::FrameReport::BeginFrame(7);
    eng::Shader::EnableKeyword("_OPAQUE_TEXTURE");
    eng::Shader::SetGlobalVector(eng::Shader::PropertyToID("_CameraBufferSize"), {0.5f, 0.25f, 2.0f, 4.0f});
    eng::Shader::SetGlobalMatrix(eng::Shader::PropertyToID("_TestMatrix"),
                                 eng::Matrix4x4::Translate({1, 2, 3}));
    eng::Shader::SetGlobalInt(eng::Shader::PropertyToID("_TestInt"), 3);
    auto texture = std::make_shared<eng::Texture2D>(1, 1);
    texture->name = "Noise";
    eng::Shader::SetGlobalTexture(eng::Shader::PropertyToID("_TestTexture"), texture);
    // The globals were set before this call, as an entry holds the values found when its graph
    // executes.
    RunGraph("Main Camera");
    RunGraph("Second Camera");
    eng::FrameReport::EndFrame();
    const auto& report = eng::FrameReport::last();
    EXPECT_EQ(report["frame"], 7);
    // Stops here on a wrong count, because the checks below index both cameras.
    ASSERT_EQ(report["cameras"].size(), 2u);
    const auto& first = report["cameras"][0];
    EXPECT_EQ(first["name"], "Main Camera");
    EXPECT_EQ(first["passes"][0]["name"], "Setup");
    EXPECT_EQ(first["textures"][0]["format"], "RGBA16F");
    EXPECT_EQ(first["textures"][0]["width"], 322);
    EXPECT_EQ(first["keywords"][0], "_OPAQUE_TEXTURE");
    EXPECT_EQ(first["globals"]["_CameraBufferSize"][3], 4.0f);
    EXPECT_EQ(first["globals"]["_TestMatrix"].size(), 16u);
    // Column 3, row 1 lies at 3 * 4 + 1 = 13.
    EXPECT_EQ(first["globals"]["_TestMatrix"][13], 2.0f);  // column-major: translation y
    EXPECT_EQ(first["globals"]["_TestInt"], 3);
    EXPECT_EQ(first["globals"]["_TestTexture"], "Noise");
    EXPECT_EQ(report["cameras"][1]["name"], "Second Camera");
}

TEST_F(FrameReportTest, WritesTheLastCompletedFrame) {
    eng::FrameReport::BeginFrame(1);
    RunGraph("Main Camera");
    eng::FrameReport::EndFrame();
    eng::FrameReport::BeginFrame(2);  // in progress: not the one written
    ASSERT_TRUE(eng::FrameReport::Write());
    std::ifstream in(path);
    const nlohmann::json written = nlohmann::json::parse(in);
    EXPECT_EQ(written["frame"], 1);
    EXPECT_EQ(written["cameras"][0]["name"], "Main Camera");
}

TEST_F(FrameReportTest, AnUnwritablePathIsAnError) {
    eng::Log::SetQuiet(true);
    // Replaces the path that SetUp enabled. The parent folder does not exist, and Write is
    // expected to fail rather than create it.
    eng::FrameReport::Enable((folder / "no-such-folder" / "report.json").string());
    eng::FrameReport::BeginFrame(1);
    // Completes a frame, so that a missing report cannot be the reason why Write returns false.
    eng::FrameReport::EndFrame();
    EXPECT_FALSE(eng::FrameReport::Write());
}

}  // namespace
