// Command buffers: strict replay order of property and keyword changes, pooling, profiling scopes.

#include "engine/gfx/graph/CommandBuffer.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

class CommandBufferTest : public ::testing::Test {
protected:
    // Shader globals are static and outlive a test. Without the reset, a value left by another
    // test could break the check that a float still reads 0 while recording.
    void SetUp() override { eng::Shader::ResetGlobals(); }
    eng::ScriptableRenderContext context;
};

TEST_F(CommandBufferTest, ReplaysInRecordedOrder) {
    const int id = eng::Shader::PropertyToID("_TestOrder");
    eng::CommandBuffer buffer("Order");
    // The same float and the same keyword are each changed twice, so the end state shows the
    // order: 2 and disabled if replayed as recorded, 1 or enabled if not.
    buffer.SetGlobalFloat(id, 1.0f);
    buffer.EnableShaderKeyword("_TEST_A");
    buffer.SetGlobalFloat(id, 2.0f);
    buffer.DisableShaderKeyword("_TEST_A");
    buffer.SetKeyword("_TEST_B", true);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(id), 0.0f);  // nothing happens while recording
    context.ExecuteCommandBuffer(buffer);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(id), 2.0f);
    EXPECT_FALSE(eng::Shader::IsKeywordEnabled("_TEST_A"));
    EXPECT_TRUE(eng::Shader::IsKeywordEnabled("_TEST_B"));
    EXPECT_EQ(buffer.commandCount(), 5u);  // executing keeps the commands
    buffer.Clear();
    EXPECT_EQ(buffer.commandCount(), 0u);
}

TEST_F(CommandBufferTest, EveryKindOfGlobalReachesTheStore) {
    eng::CommandBuffer buffer;
    const int f = eng::Shader::PropertyToID("_TestFloat");
    const int i = eng::Shader::PropertyToID("_TestInt");
    const int v = eng::Shader::PropertyToID("_TestVector");
    const int m = eng::Shader::PropertyToID("_TestMatrix");
    const int a = eng::Shader::PropertyToID("_TestArray");
    const int t = eng::Shader::PropertyToID("_TestTexture");
    const eng::Vector4 values[] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    buffer.SetGlobalFloat(f, 0.5f);
    buffer.SetGlobalInt(i, 7);
    buffer.SetGlobalVector(v, {1, 2, 3, 4});
    // The translation sits in the last column, so element (1, 3), row 1 and column 3, reads back
    // the y value 2.
    buffer.SetGlobalMatrix(m, eng::Matrix4x4::Translate({1, 2, 3}));
    buffer.SetGlobalVectorArray(a, values);
    buffer.SetGlobalTexture(t, eng::RenderTargetIdentifier());
    context.ExecuteCommandBuffer(buffer);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalFloat(f), 0.5f);
    EXPECT_EQ(eng::Shader::GetGlobalInt(i), 7);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalVector(v).w, 4.0f);
    EXPECT_FLOAT_EQ(eng::Shader::GetGlobalMatrix(m)(1, 3), 2.0f);
    ASSERT_EQ(eng::Shader::GetGlobalVectorArray(a).size(), 2u);
    EXPECT_NE(eng::Shader::GetGlobalTexture(t), nullptr);  // a null texture reads as the black default
}

TEST_F(CommandBufferTest, PoolHandsOutClearedNamedBuffers) {
    // The pool is shared by the whole process, so counts are compared with this starting value
    // rather than with 0.
    const int before = eng::CommandBufferPool::activeCount();
    eng::CommandBuffer* first = eng::CommandBufferPool::Get("First");
    // Leaves a command in the buffer on purpose: the zero count after the next Get then proves
    // that the pool cleared it.
    first->SetGlobalFloat(1, 1.0f);
    EXPECT_EQ(eng::CommandBufferPool::activeCount(), before + 1);
    eng::CommandBufferPool::Release(first);
    EXPECT_EQ(eng::CommandBufferPool::activeCount(), before);
    eng::CommandBuffer* second = eng::CommandBufferPool::Get("Second");
    // The same pointer comes back, so a caller must not keep using a buffer after releasing it: it
    // may already belong to someone else.
    EXPECT_EQ(second, first);  // reused
    EXPECT_EQ(second->name, "Second");
    EXPECT_EQ(second->commandCount(), 0u);
    eng::CommandBufferPool::Release(second);
    eng::CommandBufferPool::Release(second);  // a second release only warns
    // Still the starting value: had the double release been counted, this would be one lower.
    EXPECT_EQ(eng::CommandBufferPool::activeCount(), before);
}

TEST_F(CommandBufferTest, ProfilingScopeBracketsItsCommands) {
    eng::CommandBuffer buffer;
    {
        // The inner block matters, because the end marker is recorded when scope is destroyed.
        // Counted inside the block, there would be two commands instead of three.
        eng::ProfilingScope scope(&buffer, eng::ProfilingSampler("Region"));
        buffer.SetGlobalInt(3, 1);
    }
    // Stops the test on a wrong count, since the lines below index commands 0 and 2 directly.
    ASSERT_EQ(buffer.commandCount(), 3u);
    EXPECT_TRUE(std::holds_alternative<eng::command::BeginSample>(buffer.commands()[0]));
    EXPECT_EQ(std::get<eng::command::BeginSample>(buffer.commands()[0]).name, "Region");
    EXPECT_TRUE(std::holds_alternative<eng::command::EndSample>(buffer.commands()[2]));
}

TEST_F(CommandBufferTest, SetViewProjectionPublishesTheCameraMatrices) {
    eng::CommandBuffer buffer;
    const eng::Matrix4x4 view = eng::Matrix4x4::Translate({0, 0, -5});
    const eng::Matrix4x4 projection = eng::Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    buffer.SetViewProjectionMatrices(view, projection);
    context.ExecuteCommandBuffer(buffer);
    // The product is projection times view, so a world point goes through the view first. The
    // inverse view is published by the same command.
    EXPECT_EQ(eng::Shader::GetGlobalMatrix(eng::Shader::PropertyToID("_MatrixVP")), projection * view);
    EXPECT_EQ(eng::Shader::GetGlobalMatrix(eng::Shader::PropertyToID("_MatrixInvV")), view.inverse());
}

}  // namespace
