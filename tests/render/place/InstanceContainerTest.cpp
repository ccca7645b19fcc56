// The instance store: chunk keys at chunk borders, the instance matrices and GPU records, registration and
// re-registration, shared prefab arrays, chunk heights, validation of destroyed generators, prefab edits and
// the singleton's lifetime.

#include "render/place/ZizarTestSupport.h"

#include "engine/core/Object.h"
#include "engine/math/Mathf.h"

#include <cstring>

namespace zizartest {
namespace {

// Drives the instance store through its whole cycle: generators register world samples, the
// samples are grouped by chunk, and the build turns them into GPU records per prefab. Registration
// only marks chunks as dirty, so tests call BuildChunks before they look at records. Many checks
// read the container's internal maps directly, because the chunk, coordinate and generator tables
// have to stay in step. Samples are mostly handed in by the tests, which makes every expected
// chunk and count predictable.
class InstanceContainerTest : public ZizarTest {
protected:
    // A generator that samples nothing by itself (threshold 0), so tests hand it their own samples.
    InstanceGenerator* Quiet(const std::string& name, std::shared_ptr<InstancePrefab> prefab) {
        return MakeGenerator(name, {0, 0, 0}, {5, 5, 5}, std::move(prefab), MakeProfile(1.0f, 0));
    }
};

// Chunks are 16 units wide and the key is floor(coordinate / 16). For x = -0.01 that gives -1,
// where truncation would give 0 and merge the chunks on both sides of the origin; -16.01 gives -2,
// and exactly 16 already belongs to chunk 1. The key's y comes from the world z, and the height of
// 123 has no influence.
TEST_F(InstanceContainerTest, ChunkKeysFloorTowardMinusInfinityAtTheBorders) {
    struct Case {
        float x, z;
        int cx, cy;
    } cases[] = {{-0.01f, 0.0f, -1, 0},    {16.0f, 0.0f, 1, 0},     {15.99f, 15.99f, 0, 0},
                 {-16.0f, -16.0f, -1, -1}, {-16.01f, 32.0f, -2, 2}, {0.0f, -0.5f, 0, -1},
                 {-0.0f, 0.0f, 0, 0}};
    for (const Case& c : cases) {
        const ChunkKey key = InstanceContainer::GetChunkCoordinate({c.x, 123.0f, c.z});
        EXPECT_EQ(key.x, c.cx) << c.x;
        EXPECT_EQ(key.y, c.cy) << c.z;
    }
    // The diagonal of a 16 x 16 square: 16 * sqrt(2) = 22.627417.
    EXPECT_FLOAT_EQ(InstanceContainer::chunkDiagonal, 22.627417f);
}

// The general inverse serves as the reference for the quicker path. The cases add rotation and
// then uneven scale, because a shortcut that merely transposes the rotation would pass the
// unscaled ones and fail the rest.
TEST_F(InstanceContainerTest, FastInverseMatchesTheGeneralInverse) {
    struct Case {
        eng::Vector3 p;
        eng::Vector3 euler;
        eng::Vector3 s;
    } cases[] = {{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}},
                 {{3, -2, 7}, {10, 45, -30}, {1, 1, 1}},
                 {{-5, 1, 2}, {0, 90, 0}, {2, 0.5f, 3}},
                 {{100, 0, -40}, {33, -71, 12}, {0.1f, 4, 0.7f}}};
    for (const Case& c : cases) {
        const eng::Matrix4x4 m = Instance::GetLocalToWorldMatrix(c.p, eng::Quaternion::Euler(c.euler), c.s);
        const eng::Matrix4x4 fast = Instance::GetWorldToLocalMatrix(m);
        const eng::Matrix4x4 general = m.inverse();
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(fast.m[i], general.m[i], 1e-4f) << i;
    }
    // Has to be checked before the flat matrix is tried, since that one is meant to add a warning.
    EXPECT_TRUE(warnings.empty());
    // A singular 3x3 part falls back to the general inverse with the warning.
    const eng::Matrix4x4 flat =
        Instance::GetLocalToWorldMatrix({1, 2, 3}, eng::Quaternion::identity(), {1, 0, 1});
    // A y scale of 0 makes the determinant 0. The result is ignored; the call is made for its
    // warning.
    Instance::GetWorldToLocalMatrix(flat);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Could not invert a transformation matrix the fast way. Is the matrix valid?");
}

TEST_F(InstanceContainerTest, GpuRecordsHoldBothMatricesAndTheSpriteNormal) {
    WorldSample s = SampleAt(4, 5, 6);
    s.scale = {2, 2, 2};
    // Built while the render normal is still zero. The sample is changed only afterwards, so the
    // two instances cover both the fallback and a given normal.
    const Instance plain(s);
    EXPECT_EQ(plain.spriteNormal, eng::Vector3::up()) << "a zero render normal gives world up";
    s.hitRenderNormal = {0, 0, 1};
    const Instance tilted(s);
    const IndirectBufferData::Transform t(tilted);
    const IndirectBufferData::Sprite sp(tilted);
    // Two 4 x 4 float matrices take 2 * 16 * 4 = 128 bytes, and a three-float normal plus a height
    // takes 16. Shaders read these records by their layout, so the sizes must not drift.
    EXPECT_EQ(IndirectBufferData::Transform::Size(), 128);
    EXPECT_EQ(IndirectBufferData::Sprite::Size(), 16);
    // Column order: the translation at floats 12..14.
    EXPECT_FLOAT_EQ(t.localToWorldMatrix[12], 4.0f);
    EXPECT_FLOAT_EQ(t.localToWorldMatrix[13], 5.0f);
    EXPECT_FLOAT_EQ(t.localToWorldMatrix[14], 6.0f);
    EXPECT_FLOAT_EQ(t.localToWorldMatrix[0], 2.0f);
    // Inverting a scale of 2 gives 0.5, and the translation becomes -4 * 0.5 = -2.
    EXPECT_FLOAT_EQ(t.worldToLocalMatrix[0], 0.5f);
    EXPECT_FLOAT_EQ(t.worldToLocalMatrix[12], -2.0f);
    EXPECT_FLOAT_EQ(sp.normal[2], 1.0f);
    EXPECT_FLOAT_EQ(sp.height, 1.0f);
}

TEST_F(InstanceContainerTest, SamplesAreBinnedByChunkAndBuiltInSampleOrder) {
    auto* container = MakeContainer();
    auto prefab = MakePrefab("Grass");
    auto* g = Quiet("G", prefab);
    // The keys are (0,0), (-1,0), (0,0) and (1,0), so four samples fill three chunks and the home
    // chunk gets two of them.
    const std::vector<WorldSample> samples = {SampleAt(1, 0, 1), SampleAt(-0.01f, 0, 1), SampleAt(2, 0, 3),
                                              SampleAt(16, 0, 0)};
    container->RegisterGenerator(*g, samples);
    EXPECT_EQ(container->chunks.size(), 3u);
    // Registering creates the chunks and queues them, and BuildChunks fills them and empties the
    // queue.
    EXPECT_EQ(container->_chunksToBuild.size(), 3u);
    container->BuildChunks();
    EXPECT_TRUE(container->_chunksToBuild.empty());
    const Chunk& home = container->chunks.at({0, 0});
    const auto* records = home.TransformsOf(prefab.get());
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(records->size(), 2u);
    // The x translations 1 and 2 appear in the order the samples were handed in, although a sample
    // of another chunk lay between them.
    EXPECT_FLOAT_EQ((*records)[0].localToWorldMatrix[12], 1.0f);
    EXPECT_FLOAT_EQ((*records)[1].localToWorldMatrix[12], 2.0f);
    EXPECT_EQ(home.SpritesOf(prefab.get())->size(), 2u);
    ASSERT_EQ(container->registeredPrefabs.size(), 1u);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(), "Instance Container: Built 3 chunks.");
}

TEST_F(InstanceContainerTest, TwoGeneratorsOfOnePrefabShareOneArrayFirstGeneratorFirst) {
    auto* container = MakeContainer();
    auto prefab = MakePrefab("Grass", 2.0f);
    auto* first = Quiet("First", prefab);
    auto* second = Quiet("Second", prefab);
    // All three samples fall into chunk (0,0). The generators share the prefab, so the chunk holds
    // one array with the first generator's two records ahead of the second's one.
    container->RegisterGenerator(*first, std::vector<WorldSample>{SampleAt(1, 0, 1), SampleAt(2, 0, 1)});
    container->RegisterGenerator(*second, std::vector<WorldSample>{SampleAt(3, 10, 1)});
    container->BuildChunks();
    const Chunk& chunk = container->chunks.at({0, 0});
    const auto& t = *chunk.TransformsOf(prefab.get());
    ASSERT_EQ(t.size(), 3u);
    EXPECT_FLOAT_EQ(t[0].localToWorldMatrix[12], 1.0f);
    EXPECT_FLOAT_EQ(t[2].localToWorldMatrix[12], 3.0f);
    EXPECT_EQ(chunk.SpritesOf(prefab.get())->size(), 3u);
    // Heights 0 and 10, widened by the mesh height (2): -2 .. 12.
    EXPECT_FLOAT_EQ(chunk.bounds.min().y, -2.0f);
    EXPECT_FLOAT_EQ(chunk.bounds.max().y, 12.0f);
    // Horizontally the bounds cover the whole chunk, 0 to 16, wherever the instances stand in it;
    // only the height follows the samples.
    EXPECT_FLOAT_EQ(chunk.bounds.center.x, 8.0f);
    EXPECT_FLOAT_EQ(chunk.bounds.extents.x, 8.0f);
}

TEST_F(InstanceContainerTest, RegisteringAgainMovesTheGeneratorBetweenChunks) {
    auto* container = MakeContainer();
    auto prefab = MakePrefab("Grass");
    auto* g = Quiet("G", prefab);
    auto* other = Quiet("Other", prefab);
    container->RegisterGenerator(*g, std::vector<WorldSample>{SampleAt(1, 0, 1)});
    container->RegisterGenerator(*other, std::vector<WorldSample>{SampleAt(40, 0, 1)});
    container->BuildChunks();
    // Moved from chunk (0,0), which had no one else, to (2,0), which "Other" holds too.
    container->RegisterGenerator(*g, std::vector<WorldSample>{SampleAt(41, 0, 2)});
    // Registering again first takes the generator out of its old chunks, and a chunk left without
    // generators is erased.
    EXPECT_EQ(container->chunks.count({0, 0}), 0u);
    EXPECT_EQ(container->chunks.at({2, 0}).registeredGeneratorCount(), 2);
    // The build had emptied the queue, so chunk (2,0) is in it only because the new registration
    // changed its contents.
    EXPECT_EQ(container->_chunksToBuild.count({2, 0}), 1u);
    EXPECT_EQ(container->_coordsById.at(g->id()).size(), 1u);
    // Invariant: every registered id has its coordinate list.
    for (const auto& [id, ref] : container->_generatorById) EXPECT_EQ(container->_coordsById.count(id), 1u);
}

TEST_F(InstanceContainerTest, EmptyOrPrefablessOrDisabledGeneratorsLeaveTheStore) {
    auto* container = MakeContainer();
    auto prefab = MakePrefab("Grass");
    auto* g = Quiet("G", prefab);
    container->RegisterGenerator(*g, std::vector<WorldSample>{SampleAt(1, 0, 1)});
    ASSERT_TRUE(container->IsRegistered(g->id()));
    // An empty sample list counts as leaving the store, so both the id and the chunk it alone
    // occupied disappear.
    container->RegisterGenerator(*g, std::vector<WorldSample>{});
    EXPECT_FALSE(container->IsRegistered(g->id()));
    EXPECT_TRUE(container->chunks.empty());

    container->RegisterGenerator(*g, std::vector<WorldSample>{SampleAt(1, 0, 1)});
    g->SetEnabled(false);  // a disabled generator registers nothing and frees its chunk
    EXPECT_FALSE(container->IsRegistered(g->id()));
    EXPECT_TRUE(container->chunks.empty());
    // Handing samples straight to the container does not get round the disabled state; it is
    // checked at registration too.
    container->RegisterGenerator(*g, std::vector<WorldSample>{SampleAt(1, 0, 1)});
    EXPECT_FALSE(container->IsRegistered(g->id()));
    EXPECT_TRUE(errors.empty());
}

TEST_F(InstanceContainerTest, DestroyedGeneratorsAreDroppedWhenSomethingIsDirty) {
    auto* container = MakeContainer();
    auto prefab = MakePrefab("Grass");
    auto* keep = Quiet("Keep", prefab);
    auto* gone = Quiet("Gone", prefab);
    container->RegisterGenerator(*keep, std::vector<WorldSample>{SampleAt(1, 0, 1)});
    // The second generator shares chunk (0,0) and also owns (3,3), because 50 / 16 = 3.125. Its
    // removal must therefore shrink one chunk from two records to one and delete the other.
    container->RegisterGenerator(*gone, std::vector<WorldSample>{SampleAt(2, 0, 2), SampleAt(50, 0, 50)});
    container->BuildChunks();
    eng::Object::DestroyImmediate(gone->gameObject());
    // Disabling on destruction already unregistered it; dropping a destroyed one must not fail either.
    container->_chunksToBuild.insert({0, 0});
    container->BuildChunks();
    EXPECT_EQ(container->chunks.size(), 1u);
    EXPECT_EQ(container->chunks.at({0, 0}).TransformsOf(prefab.get())->size(), 1u);
    EXPECT_EQ(container->_generatorById.size(), 1u);
}

TEST_F(InstanceContainerTest, EditingAPrefabRebuildsExactlyTheChunksThatUseIt) {
    auto* container = MakeContainer();
    auto grass = MakePrefab("Grass");
    auto rocks = MakePrefab("Rocks");
    auto* a = Quiet("A", grass);
    auto* b = Quiet("B", rocks);
    // Grass covers chunks (0,0) and (1,0), since 20 / 16 = 1.25, while rocks sit alone in (3,3).
    container->RegisterGenerator(*a, std::vector<WorldSample>{SampleAt(1, 0, 1), SampleAt(20, 0, 1)});
    container->RegisterGenerator(*b, std::vector<WorldSample>{SampleAt(60, 0, 60)});
    // This build empties the queue, so whatever is queued after OnValidate was put there by the
    // prefab edit alone.
    container->BuildChunks();
    int raised = 0;
    // Subscribed after the first build, so the counter sees only the rebuild that follows the
    // edit.
    container->onContainerUpdated += [&] { ++raised; };
    grass->OnValidate();
    EXPECT_EQ(container->_chunksToBuild, (std::set<ChunkKey>{{0, 0}, {1, 0}}));
    container->BuildChunks();
    EXPECT_EQ(raised, 1);
    container->BuildChunks();  // nothing dirty: nothing raised
    EXPECT_EQ(raised, 1);
}

TEST_F(InstanceContainerTest, TheSingletonIsClearedOnDisableAndRegistrationStops) {
    auto* container = MakeContainer();
    EXPECT_EQ(InstanceContainer::Instance.get(), container);
    container->SetEnabled(false);
    EXPECT_EQ(InstanceContainer::Instance.get(), nullptr);
    // This generator's profile would produce samples, so an empty store shows that registration
    // found no active container, not that there was nothing to register.
    auto* g = MakeGenerator("G", {0, 0, 0}, {4, 4, 4}, MakePrefab("Grass"), MakeProfile(1.0f, 4));
    g->Register();
    EXPECT_TRUE(container->chunks.empty());
}

TEST_F(InstanceContainerTest, EnablingTheContainerGeneratesEveryGeneratorAlreadyThere) {
    // Uniform texel 0 with threshold 4 keeps every cell: a 4 x 4 box of 1-unit cells gives 16 samples.
    auto* g = MakeGenerator("G", {2, 0, 2}, {4, 4, 4}, MakePrefab("Grass"), MakeProfile(1.0f, 4));
    EXPECT_TRUE(g->worldSamples.empty()) << "no container yet: nothing sampled";
    auto* container = MakeContainer();
    EXPECT_EQ(g->worldSamples.size(), 16u);
    EXPECT_TRUE(container->IsRegistered(g->id()));
    // The blue-noise texture is held until the container's next frame releases it.
    EXPECT_TRUE(DaruzOvodoz::loaded());
    // Called by hand in place of the container's next frame.
    container->Update();
    EXPECT_FALSE(DaruzOvodoz::loaded());
    EXPECT_EQ(container->registeredPrefabs.size(), 1u);
}

}  // namespace
}  // namespace zizartest
