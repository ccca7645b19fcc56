// The instancer component: what InitializeBuffers uploads (records, argument record, block bindings), when
// it generates nothing, that its buffers go back on release and disable, and that each frame queues exactly
// one instanced draw of the right kind. No device: the buffers keep their CPU copies.

#include "render/meshes/PixelArtMeshInstancer.h"

#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/gfx/GraphicsBuffer.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/TransientDraws.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using vantrel::PixelArtMeshInstancer;

// Two quads that share the edge between vertices 2 and 3, one per submesh. The second submesh is
// there to show that the instancer's draws and arguments stick to submesh 0.
std::shared_ptr<eng::Mesh> TwoSubmeshQuad() {
    auto mesh = std::make_shared<eng::Mesh>("Quad");
    const eng::Vector3 v[] = {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}};
    mesh->SetVertices(v);
    const int first[] = {0, 1, 2, 0, 2, 3};
    const int second[] = {3, 2, 5, 3, 5, 4};
    // Submesh 1 is filled before submesh 0, so the argument test compares with submesh 0's
    // descriptor instead of assuming where its indices start.
    mesh->SetTriangles(second, 1);
    mesh->SetTriangles(first, 0);
    return mesh;
}

class InstancerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::PlayerLoop::ResetForTests();
        eng::Physics::ResetForTests();
        eng::TransientDraws::Clear();
        // The count is global to the process, so tests compare against this starting value and not
        // against zero. It is read before the instancer exists.
        liveBefore = eng::GraphicsBuffer::LiveCount();
        go = eng::GameObject::Create("Props");
        instancer = go->AddComponent<PixelArtMeshInstancer>();
        instancer->mesh = TwoSubmeshQuad();
        instancer->material = std::make_shared<eng::Material>(eng::Shader::Find("Vantrel/Mesh Instanced"));
    }
    void TearDown() override {
        eng::TransientDraws::Clear();
        eng::PlayerLoop::ResetForTests();
    }

    int liveBefore = 0;
    eng::GameObject* go = nullptr;
    PixelArtMeshInstancer* instancer = nullptr;
};

// Eight instances give 8 * 128 = 1024 bytes of transforms and 8 * 16 = 128 bytes of sprite data.
TEST_F(InstancerTest, UploadsRecordsArgumentsAndBindsThemByName) {
    instancer->generator = PixelArtMeshInstancer::Generator::EvenlyFillBounds;
    instancer->density = 2.0f;
    instancer->InitializeBuffers();
    ASSERT_EQ(instancer->currentPopulation, 8);
    // Fatal, because the lines below dereference all three buffers.
    ASSERT_TRUE(instancer->transformBuffer && instancer->spriteBuffer && instancer->argsBuffer);
    EXPECT_EQ(instancer->transformBuffer->sizeBytes(), 8u * 128u);
    EXPECT_EQ(instancer->spriteBuffer->sizeBytes(), 8u * 16u);
    EXPECT_EQ(instancer->argsBuffer->target(), eng::GraphicsBuffer::Target::IndirectArguments);
    // The five words follow the GPU's layout for an indexed indirect draw: index count, instance
    // count, first index, base vertex, first instance. Their order can't change without breaking
    // the draw.
    uint32_t args[5];
    ASSERT_EQ(instancer->argsBuffer->data().size(), sizeof(args));
    std::memcpy(args, instancer->argsBuffer->data().data(), sizeof(args));
    const eng::SubMeshDescriptor& sub = instancer->mesh->GetSubMesh(0);
    EXPECT_EQ(args[0], static_cast<uint32_t>(sub.indexCount));
    EXPECT_EQ(args[1], 8u);
    EXPECT_EQ(args[2], static_cast<uint32_t>(sub.indexStart));
    EXPECT_EQ(args[3], static_cast<uint32_t>(sub.baseVertex));
    EXPECT_EQ(args[4], 0u);
    // The records uploaded are the generation's, byte for byte.
    EXPECT_EQ(std::memcmp(instancer->transformBuffer->data().data(),
                          instancer->properties->transformData.data(), 8 * 128),
              0);
    // Compares pointers: the block must hold the very buffer the component owns, not another one
    // with equal contents.
    const auto* bound = instancer->block->FindBuffer(eng::Shader::PropertyToID("_TransformBuffer"));
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->get(), instancer->transformBuffer.get());
    EXPECT_NE(instancer->block->FindBuffer(eng::Shader::PropertyToID("_SpriteBuffer")), nullptr);
}

TEST_F(InstancerTest, NothingIsMadeWithoutMeshMaterialOrInstances) {
    struct Case {
        bool mesh, material;
        PixelArtMeshInstancer::Generator generator;
    };
    const Case cases[] = {
        {false, true, PixelArtMeshInstancer::Generator::RandomlyFillBounds},
        {true, false, PixelArtMeshInstancer::Generator::RandomlyFillBounds},
        // The default hit mask is "nothing": the raycast generators place nothing.
        {true, true, PixelArtMeshInstancer::Generator::TopDownRaycast},
        {true, true, PixelArtMeshInstancer::Generator::SphereRaycast},
    };
    // Kept aside because the cases set the instancer's own pointers to null and later ones need
    // them back.
    const auto mesh = instancer->mesh;
    const auto material = instancer->material;
    for (const Case& c : cases) {
        instancer->ReleaseBuffers();
        // A marker value: where mesh and material are present but nothing is placed,
        // InitializeBuffers has to overwrite it with 0. The cases without a mesh or material leave
        // the count unchecked.
        instancer->currentPopulation = 99;
        instancer->mesh = c.mesh ? mesh : nullptr;
        instancer->material = c.material ? material : nullptr;
        instancer->generator = c.generator;
        instancer->InitializeBuffers();
        EXPECT_FALSE(instancer->argsBuffer);
        EXPECT_FALSE(instancer->transformBuffer);
        if (c.mesh && c.material) {
            EXPECT_EQ(instancer->currentPopulation, 0);
        }
        eng::TransientDraws::Clear();
        // With no buffers made, the frame's update must queue nothing.
        instancer->LateUpdate();
        EXPECT_TRUE(eng::TransientDraws::current().empty());
    }
}

// An indirect draw takes its instance count from the argument buffer, so the queued count is 0.
// The other two methods carry the count of 30 in the draw itself and have no argument buffer.
TEST_F(InstancerTest, OneDrawPerFrameOfTheChosenMethod) {
    instancer->population = 30;
    for (auto method :
         {PixelArtMeshInstancer::RenderMethod::Indirect, PixelArtMeshInstancer::RenderMethod::Procedural,
          PixelArtMeshInstancer::RenderMethod::MeshCombine}) {
        instancer->renderMethod = method;
        // Run again after each change of method, so the buffers belong to the method being drawn.
        instancer->RepopulateBuffers();
        eng::TransientDraws::Clear();
        instancer->LateUpdate();
        // Fatal, since the next line takes element 0. That reference points into the queue and is
        // not used after the queue is cleared again.
        ASSERT_EQ(eng::TransientDraws::current().size(), 1u);
        const eng::TransientDraw& draw = eng::TransientDraws::current()[0];
        EXPECT_EQ(draw.submesh, 0);
        if (method == PixelArtMeshInstancer::RenderMethod::Indirect) {
            EXPECT_EQ(draw.arguments, instancer->argsBuffer);
            EXPECT_EQ(draw.instanceCount, 0);
        } else {
            EXPECT_EQ(draw.arguments, nullptr);
            EXPECT_EQ(draw.instanceCount, 30);
        }
        EXPECT_TRUE(draw.worldBounds.size() == instancer->bounds);
    }
    // The buffers from the last pass still exist here, so it is the flag alone that stops the
    // draw.
    instancer->render = false;
    eng::TransientDraws::Clear();
    instancer->LateUpdate();
    EXPECT_TRUE(eng::TransientDraws::current().empty());
}

TEST_F(InstancerTest, BuffersGoBackOnReleaseDisableAndRepeatedRepopulation) {
    eng::PlayerLoop::RunFrame();   // Start generates
    eng::TransientDraws::Clear();  // the frame's queued draw ends with the frame
    ASSERT_EQ(instancer->currentPopulation, 100);
    // Three buffers: transforms, sprites and arguments.
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), liveBefore + 3);
    // If a repopulation kept its old buffers, the count would grow by three each time, 150 in all.
    for (int i = 0; i < 50; ++i) instancer->RepopulateBuffersRandomize();
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), liveBefore + 3);
    instancer->SetEnabled(false);
    EXPECT_FALSE(instancer->argsBuffer);
    EXPECT_EQ(eng::GraphicsBuffer::LiveCount(), liveBefore);
    // Enabling fills the buffers again within the call; no frame is run before the count is
    // checked.
    instancer->SetEnabled(true);
    EXPECT_EQ(instancer->currentPopulation, 100);
}

TEST_F(InstancerTest, OneSeedOnePlacementAndTheEstimateFollowsTheGenerator) {
    instancer->seed = 42;
    instancer->InitializeBuffers();
    // Has to be a copy, not a reference, because repopulating writes the same member again.
    const auto first = instancer->properties->transformData;
    instancer->RepopulateBuffers();
    EXPECT_EQ(std::memcmp(first.data(), instancer->properties->transformData.data(), first.size() * 128), 0);

    // The estimate comes from the settings, not from a placement: the raycast generators expect 4
    // and 26 here although they place nothing with the default hit mask.
    struct Case {
        PixelArtMeshInstancer::Generator generator;
        int expected;
    };
    const Case cases[] = {{PixelArtMeshInstancer::Generator::RandomlyFillBounds, 100},
                          {PixelArtMeshInstancer::Generator::EvenlyFillBounds, 8},
                          {PixelArtMeshInstancer::Generator::TopDownRaycast, 4},
                          {PixelArtMeshInstancer::Generator::SphereRaycast, 26}};
    for (const Case& c : cases) {
        instancer->generator = c.generator;
        instancer->OnValidate();
        EXPECT_EQ(instancer->estimatedPopulation, c.expected);
        EXPECT_EQ(instancer->IsRadiusUsed(), c.generator == PixelArtMeshInstancer::Generator::SphereRaycast);
        EXPECT_EQ(instancer->IsPopulationUsed(),
                  c.generator == PixelArtMeshInstancer::Generator::RandomlyFillBounds);
    }
}

}  // namespace

namespace {

// Placement uses its own seed, yet the global sequence must carry on as if it had not run. The
// sequence is played once without a placement and once with one between the first and second draw;
// both second draws must match.
TEST_F(InstancerTest, PlacingLeavesTheGamesRandomSequenceAsItWas) {
    eng::Random::InitState(99);
    eng::Random::value();
    const float expected = eng::Random::value();  // the second draw after seeding
    eng::Random::InitState(99);
    eng::Random::value();
    instancer->seed = 5;
    instancer->InitializeBuffers();
    // Makes sure instances really were placed; otherwise the comparison would pass without testing
    // anything.
    ASSERT_EQ(instancer->currentPopulation, 100);
    EXPECT_EQ(eng::Random::value(), expected);
}

}  // namespace
