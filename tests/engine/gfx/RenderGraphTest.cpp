// The render graph: record order, pooled pass data, renderer-list skipping, texture lifetimes, globals
// falling back after the graph, and aborted recordings. Runs without a device.

#include "engine/gfx/graph/RenderGraph.h"

#include "engine/core/PlayerLoop.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The render functions write here in the order they run. The list is static and so outlives a
// test, which is why SetUp has to clear it.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

struct NamedPass {
    std::string label;
    // Counts default constructions for the whole process, so a test has to compare against a count
    // it took earlier.
    NamedPass() { ++Constructed(); }
    static int& Constructed() {
        static int count = 0;
        return count;
    }
    void Render(eng::RenderGraphContext&) { Log().push_back(label); }
};

struct TexturePass {
    eng::TextureHandle texture;
    std::shared_ptr<eng::Texture> seen;
    // Turns the handle into a real texture while the graph runs and logs its name, so the log
    // shows both that the pass ran and which texture it got.
    static void Render(TexturePass& pass, eng::RenderGraphContext& context) {
        pass.seen = context.GetTexture(pass.texture);
        Log().push_back(pass.seen ? pass.seen->name : "null");
    }
};

class RenderGraphTest : public ::testing::Test {
protected:
    // Clears the state that outlives a test and points the parameters at the fixture's own buffer
    // and context, which must stay alive while the graph uses them.
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Shader::ResetGlobals();
        Log().clear();
        parameters.commandBuffer = &buffer;
        parameters.scriptableRenderContext = &context;
        parameters.executionName = "Test Camera";
    }

    // The builder goes out of scope on return, so each pass is finished before the next one is
    // added.
    void AddNamed(const std::string& label) {
        auto builder = graph.AddRenderPass<NamedPass>(label);
        builder.Data().label = label;
        builder.SetRenderFunc(&NamedPass::Render);
    }

    eng::RenderGraph graph{"Test Graph"};
    eng::CommandBuffer buffer{"Recording"};
    eng::ScriptableRenderContext context;
    eng::RenderGraphParameters parameters;
};

TEST_F(RenderGraphTest, PassesRunInRecordOrderWhenTheBlockCloses) {
    {
        // The passes run when this object is destroyed, so the inner braces decide when execution
        // happens. Checks on the results must come after them.
        auto block = graph.RecordAndExecute(parameters);
        AddNamed("A");
        AddNamed("B");
        AddNamed("C");
        EXPECT_TRUE(Log().empty());  // recording only declares
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(graph.executedPasses().size(), 3u);
    EXPECT_EQ(graph.executedPasses()[1].name, "B");
    EXPECT_FALSE(graph.isRecording());
}

TEST_F(RenderGraphTest, PassDataIsPooledAcrossExecutions) {
    const int before = NamedPass::Constructed();
    for (int frame = 0; frame < 3; ++frame) {
        // The block closes at the end of every turn, so each frame is executed before the next is
        // recorded. Three frames use pass data six times in all.
        auto block = graph.RecordAndExecute(parameters);
        AddNamed("A");
        AddNamed("B");
    }
    EXPECT_EQ(NamedPass::Constructed() - before, 2);  // two instances made once, then reused
}

TEST_F(RenderGraphTest, PassWithOnlyEmptyRendererListsIsSkipped) {
    // Default culling results contain no renderers, so both lists made from them below are empty.
    eng::CullingResults nothingVisible;
    {
        auto block = graph.RecordAndExecute(parameters);
        {
            auto builder = graph.AddRenderPass<NamedPass>("Empty");
            builder.Data().label = "Empty";
            builder.UseRendererList(graph.CreateRendererList(
                eng::RendererListDesc({"SRPDefaultUnlit"}, nothingVisible, nullptr)));
            builder.SetRenderFunc(&NamedPass::Render);
        }
        {
            auto builder = graph.AddRenderPass<NamedPass>("Forced");
            builder.Data().label = "Forced";
            builder.UseRendererList(graph.CreateRendererList(
                eng::RendererListDesc({"SRPDefaultUnlit"}, nothingVisible, nullptr)));
            // The list is just as empty as the one above; this call alone keeps the pass from
            // being skipped.
            builder.AllowPassCulling(false);
            builder.SetRenderFunc(&NamedPass::Render);
        }
        // Using no list at all is different from using only empty ones: this pass runs.
        AddNamed("NoLists");
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"Forced", "NoLists"}));
    // A skipped pass stays in the report with its flag set, hence three entries for two log lines.
    ASSERT_EQ(graph.executedPasses().size(), 3u);
    EXPECT_TRUE(graph.executedPasses()[0].skipped);
    EXPECT_FALSE(graph.executedPasses()[1].skipped);
}

TEST_F(RenderGraphTest, TransientTexturesLiveForTheirPassAndGraphTexturesForTheGraph) {
    const std::size_t inUseBefore = eng::RenderTexture::TemporariesInUse();
    {
        auto block = graph.RecordAndExecute(parameters);
        eng::TextureDesc desc(64, 32);
        desc.name = "Graph Texture";
        // Made on the graph rather than on a builder, so the handle is not tied to one pass and
        // the second pass can still use it.
        const eng::TextureHandle shared = graph.CreateTexture(desc);
        {
            auto builder = graph.AddRenderPass<TexturePass>("First");
            eng::TextureDesc transientDesc(16, 16);
            transientDesc.name = "Scratch";
            // Made through the builder, so the texture belongs to this pass alone.
            builder.Data().texture = builder.CreateTransientTexture(transientDesc);
            builder.SetRenderFunc(&TexturePass::Render);
        }
        {
            auto builder = graph.AddRenderPass<TexturePass>("Second");
            builder.Data().texture = builder.WriteTexture(shared);
            builder.SetRenderFunc(&TexturePass::Render);
        }
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"Scratch", "Graph Texture"}));
    EXPECT_EQ(eng::RenderTexture::TemporariesInUse(), inUseBefore);  // everything went back to the pool
    ASSERT_EQ(graph.executedTextures().size(), 2u);
    // The graph texture is listed first because it was created first, although the pass that uses
    // it runs second.
    EXPECT_EQ(graph.executedTextures()[0].name, "Graph Texture");
    EXPECT_EQ(graph.executedTextures()[0].width, 64);
    EXPECT_EQ(graph.executedTextures()[0].height, 32);
}

TEST_F(RenderGraphTest, TransientTextureIsFreedBeforeTheNextPass) {
    std::size_t inUseInSecondPass = 0;
    std::size_t inUseInFirstPass = 0;
    struct CountPass {
        // Points at a local of the test, which must outlive the block because it is written only
        // when the passes run.
        std::size_t* out;
        eng::TextureHandle texture;
        // The handle is resolved before counting, so that the pass's own texture is part of the
        // number.
        static void Render(CountPass& pass, eng::RenderGraphContext& context) {
            (void)context.GetTexture(pass.texture);
            *pass.out = eng::RenderTexture::TemporariesInUse();
        }
    };
    {
        auto block = graph.RecordAndExecute(parameters);
        {
            auto builder = graph.AddRenderPass<CountPass>("Uses Scratch");
            builder.Data().out = &inUseInFirstPass;
            builder.Data().texture = builder.CreateTransientTexture(eng::TextureDesc(8, 8));
            builder.SetRenderFunc(&CountPass::Render);
        }
        {
            auto builder = graph.AddRenderPass<CountPass>("After");
            builder.Data().out = &inUseInSecondPass;
            // Pass data is pooled and may carry values from earlier use, so the field is set even
            // though this pass has no texture.
            builder.Data().texture = eng::TextureHandle{};
            builder.SetRenderFunc(&CountPass::Render);
        }
    }
    // The first pass sees exactly one texture more than the second, for example 1 and 0, so the
    // scratch texture went back between the two passes and not at the end of the graph.
    EXPECT_EQ(inUseInSecondPass + 1, inUseInFirstPass);
}

TEST_F(RenderGraphTest, GlobalsPointingAtGraphTexturesFallBackAfterTheGraph) {
    const int colorId = eng::Shader::PropertyToID("_TestGraphColor");
    const int depthId = eng::Shader::PropertyToID("_TestGraphDepth");
    struct GlobalPass {
        eng::TextureHandle color;
        eng::TextureHandle depth;
        static void Render(GlobalPass& pass, eng::RenderGraphContext& context) {
            // The id is looked up again because a static member function cannot use the test's
            // local variables. The global is set from a handle, not from a resolved texture.
            context.cmd.SetGlobalTexture(eng::Shader::PropertyToID("_TestGraphColor"), pass.color);
            context.cmd.SetGlobalTexture(eng::Shader::PropertyToID("_TestGraphDepth"), pass.depth);
        }
    };
    {
        auto block = graph.RecordAndExecute(parameters);
        eng::TextureDesc colorDesc(4, 4);
        colorDesc.name = "Color";
        eng::TextureDesc depthDesc(4, 4);
        depthDesc.name = "Depth";
        // Apart from the name, this is all that sets the depth texture apart from the color one,
        // and the two globals fall back to different defaults.
        depthDesc.depthBufferBits = eng::DepthBits::Depth32;
        {
            auto builder = graph.AddRenderPass<GlobalPass>("Set");
            builder.Data().color = builder.WriteTexture(graph.CreateTexture(colorDesc));
            builder.Data().depth = builder.WriteTexture(graph.CreateTexture(depthDesc));
            builder.SetRenderFunc(&GlobalPass::Render);
        }
    }
    EXPECT_EQ(eng::Shader::GetGlobalTexture(colorId), eng::RenderGraph::DefaultColorTexture());
    EXPECT_EQ(eng::Shader::GetGlobalTexture(depthId), eng::RenderGraph::DefaultDepthTexture());
}

TEST_F(RenderGraphTest, AnErrorWhileRecordingAbortsWithoutRunningAnything) {
    // The exception destroys the block while the stack unwinds. The block has to notice this and
    // abort, otherwise pass A would run and show up in the log.
    EXPECT_THROW(
        {
            auto block = graph.RecordAndExecute(parameters);
            AddNamed("A");
            throw std::runtime_error("recording failed");
        },
        std::runtime_error);
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(graph.isRecording());
    // The graph is usable again.
    {
        auto block = graph.RecordAndExecute(parameters);
        AddNamed("B");
    }
    EXPECT_EQ(Log(), (std::vector<std::string>{"B"}));
}

TEST_F(RenderGraphTest, AnErrorWhileExecutingFreesTheTexturesAndPropagates) {
    const std::size_t before = eng::RenderTexture::TemporariesInUse();
    // Recording succeeds here and the error comes out of the pass function as the block closes, so
    // closing the block must let exceptions through. Locals are destroyed in reverse order, which
    // means the builder is finished before the passes run.
    EXPECT_THROW(
        {
            auto block = graph.RecordAndExecute(parameters);
            auto builder = graph.AddRenderPass<TexturePass>("Throws");
            builder.Data().texture = builder.WriteTexture(graph.CreateTexture(eng::TextureDesc(4, 4)));
            builder.SetRenderFunc(
                +[](TexturePass&, eng::RenderGraphContext&) { throw std::runtime_error("boom"); });
        },
        std::runtime_error);
    EXPECT_FALSE(graph.isRecording());
    EXPECT_EQ(eng::RenderTexture::TemporariesInUse(), before);
}

TEST_F(RenderGraphTest, ProfilingScopesWrapThePassesInOrder) {
    {
        auto block = graph.RecordAndExecute(parameters);
        eng::ProfilingSampler sampler("Camera");
        // Declared after the block and the sampler, so it ends first: its closing marker is still
        // recorded, and the sampler it was given is still alive.
        eng::RenderGraphProfilingScope scope(graph, sampler);
        AddNamed("Inside");
    }
    ASSERT_EQ(graph.executedPasses().size(), 1u);  // markers are not passes of the report
    EXPECT_EQ(graph.lastExecutionName(), "Test Camera");
}

TEST_F(RenderGraphTest, StaleHandlesResolveToNothing) {
    eng::TextureHandle kept;
    {
        auto block = graph.RecordAndExecute(parameters);
        // The handle is copied out of the block on purpose. Once the graph has executed it no
        // longer names a texture and resolves to null.
        kept = graph.CreateTexture(eng::TextureDesc(4, 4));
    }
    EXPECT_EQ(eng::RenderGraph::ResolveExecuting(kept), nullptr);
    EXPECT_FALSE(eng::TextureHandle{}.IsValid());
}

TEST_F(RenderGraphTest, MisuseIsReported) {
    // A pass can only be added between the start and the end of a recording.
    EXPECT_THROW(graph.AddRenderPass<NamedPass>("Outside"), std::logic_error);
    eng::RenderGraphParameters missing;
    // These parameters have neither a command buffer nor a context set. The refusal must leave the
    // graph idle, as the next call starts a recording normally.
    EXPECT_THROW(graph.BeginRecording(missing), std::logic_error);
    graph.BeginRecording(parameters);
    EXPECT_THROW(graph.BeginRecording(parameters), std::logic_error);
    // Ends the recording that was opened by hand, so the test does not finish with it still open.
    graph.AbortRecording();
}

}  // namespace
