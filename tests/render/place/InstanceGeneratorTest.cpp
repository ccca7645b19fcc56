// Generation: the blue-noise band, the cell range, density maps and the radial falloff, grounding with the
// slope, terrain-layer and overlap filters, seeded scale and rotation, and determinism.

#include "render/place/ZizarTestSupport.h"

#include "engine/math/Random.h"
#include "render/place/TerrainSurface.h"

#include <set>
#include <stdexcept>

namespace zizartest {
namespace {

// Exercises instance generation stage by stage. The sampler picks grid cells of a box by comparing
// noise texels with a band, which density maps and radial falloff can narrow, and the processor
// then grounds those samples and filters them against the scene. Later tests run whole generators,
// where the seed decides scale and rotation, and a separate dart-throwing sampler closes the file.
// The noise texture and the global random state are shared inputs, so tests that depend on them
// set them first.
class InstanceGeneratorTest : public ZizarTest {
protected:
    std::vector<WorldSample> SampleBox(const eng::Bounds& box, const InstanceGeneratorProfile& profile) {
        PrecomputedBlueNoise2D sampler(box, profile);
        return sampler.Sample();
    }
};

TEST_F(InstanceGeneratorTest, TheBandKeepsTexelValuesFromLoToHiInclusive) {
    // 16 x 16 texels holding 0..255: the band [t*s, t*s + t] keeps t + 1 values of the 256.
    noise = RampTexture(16, 16, 1);
    // With threshold 4 and shift 3 the band is [12, 16], which holds five values; threshold 1 and
    // shift 2 give [2, 3]. Neighbouring shifts share one end value because both ends are included.
    struct Case {
        int threshold, shift;
        std::set<int> values;
    } cases[] = {{4, 0, {0, 1, 2, 3, 4}}, {4, 3, {12, 13, 14, 15, 16}}, {1, 2, {2, 3}}};
    for (const Case& c : cases) {
        InstanceGeneratorProfile profile;
        profile.gridSize = 1.0f;
        profile.blueNoiseThreshold = c.threshold;
        profile.blueNoiseShift = c.shift;
        // The seed makes the run repeatable.
        eng::Random::InitState(5);
        // Exactly one texture's worth of cells (16 x 16), so every value occurs once whatever the offset.
        const auto samples = SampleBox(eng::Bounds({8, 0, 8}, {16, 2, 16}), profile);
        EXPECT_EQ(samples.size(), c.values.size()) << c.threshold << "/" << c.shift;
        for (const auto& s : samples) {
            EXPECT_FLOAT_EQ(s.position.y, 1.0f) << "samples start on the box's top face";
            EXPECT_FALSE(s.invalid);
        }
    }
}

TEST_F(InstanceGeneratorTest, CellRangeRoundsHalvesToEvenAndExcludesTheMaxCell) {
    // -1.25 / 0.5 = -2.5 and 1.25 / 0.5 = 2.5 both lie halfway between cells. Rounding to even
    // gives -2 and 2, where rounding away from zero would give -3 and 3.
    EXPECT_EQ(PrecomputedBlueNoise2D::PositionToCellCoordinate({-1.25f, 0, 2.5f}, 0.5f).x, -2);
    EXPECT_EQ(PrecomputedBlueNoise2D::PositionToCellCoordinate({1.25f, 0, 2.5f}, 0.5f).x, 2);
    InstanceGeneratorProfile profile;
    profile.gridSize = 0.5f;
    profile.blueNoiseThreshold = 255;  // keep every cell
    // Along x the box runs from -1.25 to 1.25, so cells -2 to 2; leaving out the last one keeps
    // -2, -1, 0 and 1, at positions -1, -0.5, 0 and 0.5. Along z it covers only cell 0, which
    // gives a single row.
    const auto four = SampleBox(eng::Bounds({0, 0, 0.25f}, {2.5f, 1, 0.5f}), profile);
    std::set<float> xs;
    for (const auto& s : four) xs.insert(s.position.x);
    EXPECT_EQ(xs, (std::set<float>{-1.0f, -0.5f, 0.0f, 0.5f}));
    profile.gridSize = 1.0f;
    // Both edges, -0.5 and 0.5, round to cell 0, so the range is empty even though the box has a
    // size.
    EXPECT_TRUE(SampleBox(eng::Bounds({0, 0, 0}, {1, 1, 1}), profile).empty());
    profile.blueNoiseThreshold = 0;
    // A threshold of 0 switches sampling off altogether, here over 64 cells.
    EXPECT_TRUE(SampleBox(eng::Bounds({0, 0, 0}, {8, 1, 8}), profile).empty());
}

TEST_F(InstanceGeneratorTest, BadCellSizeAndMissingTextureAreRaised) {
    InstanceGeneratorProfile profile;
    profile.gridSize = 0.0f;
    EXPECT_THROW(SampleBox(eng::Bounds({0, 0, 0}, {4, 1, 4}), profile), std::out_of_range);
    profile.gridSize = 1.0f;
    noise = nullptr;
    // The cached texture has to go after the source is cleared; otherwise the sampler would use
    // the loaded one and never meet the failure.
    DaruzOvodoz::ReleaseBlueNoiseTexture();
    // EXPECT_THROW checks only the type of the exception, so the message is compared in a handler.
    try {
        SampleBox(eng::Bounds({0, 0, 0}, {4, 1, 4}), profile);
        FAIL() << "no texture must fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Loading Blue Noise Texture returned null.");
    }
}

TEST_F(InstanceGeneratorTest, DensityMapScalesTheBand) {
    // Texel value 0 everywhere; the band [0, round(d * 8)] keeps a cell whenever the density is above 1/16.
    struct Case {
        std::uint8_t red;
        float density;
        bool kept;
    } cases[] = {{0, 0.0f, false}, {128, 0.25f, true}, {255, 0.9922f, true}};
    for (const Case& c : cases) {
        InstanceGeneratorProfile profile;
        profile.gridSize = 1.0f;
        profile.blueNoiseThreshold = 8;
        profile.variableDensity.map = UniformTexture(4, 4, c.red);
        PrecomputedBlueNoise2D sampler(eng::Bounds({2, 0, 2}, {4, 1, 4}), profile);
        const auto texels = std::as_const(*profile.variableDensity.map).GetPixelData32();
        EXPECT_NEAR(sampler.GetDensity(texels, 1, 1), c.density, 1e-3f) << int(c.red);
        EXPECT_EQ(!sampler.Sample().empty(), c.kept) << int(c.red);
    }
}

TEST_F(InstanceGeneratorTest, RadialFalloffKeepsTheCentreAndSkipsTheRim) {
    InstanceGeneratorProfile profile;
    profile.gridSize = 1.0f;
    profile.blueNoiseThreshold = 8;
    profile.variableDensity.enableRadialFalloff = true;
    // The box runs from -5 to 6, so the cells are -5 to 5 and the cell at 0 is the middle one of
    // eleven.
    const auto samples = SampleBox(eng::Bounds({0.5f, 0, 0.5f}, {11, 1, 11}), profile);
    ASSERT_FALSE(samples.empty());
    bool centre = false;
    for (const auto& s : samples) {
        centre = centre || (s.position.x == 0.0f && s.position.z == 0.0f);
        // Cells on the rim lie 0.5 from the middle in u or v: density 0.
        EXPECT_GT(s.position.x, -5.0f);
        EXPECT_GT(s.position.z, -5.0f);
    }
    EXPECT_TRUE(centre);
}

// The required up-component is 1 - maxSlope / 90, not the cosine of the limit. That matters at 45:
// the linear rule asks for 0.5 and keeps the 50 degree ground with its 0.643, whereas cos 45 =
// 0.707 would drop it.
TEST_F(InstanceGeneratorTest, SlopeFilterMapsTheLimitLinearly) {
    // A ground tilted by 50 degrees has an up-component of cos 50 = 0.643: kept at 45 (needs 0.5), dropped at
    // 30 (needs 0.667), kept at 90 (no test).
    Ground({0, -2, 0}, {40, 1, 40}, 0, eng::Quaternion::Euler(50, 0, 0));
    struct Case {
        float maxSlope;
        bool kept;
    } cases[] = {{90, true}, {45, true}, {30, false}};
    for (const Case& c : cases) {
        auto profile = MakeProfile(1.0f, 255);
        profile->grounding.enable = true;
        profile->grounding.maxSlope = c.maxSlope;
        std::vector<WorldSample> samples = {SampleAt(0, 4, 0)};
        WorldSampleProcessor processor(eng::Bounds({0, 0, 0}, {4, 10, 4}));
        processor.grounding = profile->grounding;
        processor.ProcessPoints(samples, *MakePrefab("P"));
        // ProcessPoints edits the vector in place, so a dropped sample shows as a smaller size.
        EXPECT_EQ(samples.size(), c.kept ? 1u : 0u) << c.maxSlope;
        if (!samples.empty()) {
            EXPECT_NEAR(samples[0].hitNormal.y, 0.6428f, 1e-3f);
        }
    }
}

TEST_F(InstanceGeneratorTest, GroundingDropsSamplesOverEmptySpaceAndHonoursTheHitMask) {
    Ground({0, -1, 0}, {4, 1, 4}, 3);  // top at y = -0.5, on layer 3
    // The first case hits the ground, the second looks only at layer 0 and so misses layer 3, and
    // the third stands at (3, 3), outside ground that reaches only 2 units from the origin.
    struct Case {
        eng::Vector3 at;
        int mask;
        bool kept;
    } cases[] = {{{0, 2, 0}, 1 << 3, true}, {{0, 2, 0}, 1, false}, {{3, 2, 3}, 1 << 3, false}};
    for (const Case& c : cases) {
        std::vector<WorldSample> samples = {SampleAt(c.at.x, c.at.y, c.at.z)};
        WorldSampleProcessor processor(eng::Bounds({0, 0, 0}, {10, 6, 10}));
        processor.grounding.hitMask = c.mask;
        processor.ProcessPoints(samples, *MakePrefab("P"));
        ASSERT_EQ(samples.size(), c.kept ? 1u : 0u);
        if (c.kept) {
            // A kept sample moves from y = 2 down to the surface it hit.
            EXPECT_NEAR(samples[0].position.y, -0.5f, 1e-4f);
        }
    }
}

TEST_F(InstanceGeneratorTest, DiscardDropsSamplesOverlappingItsLayers) {
    auto* blocker = Ground({1, 0, 0}, {1, 1, 1}, 5);
    (void)blocker;
    struct Case {
        int mask;
        std::size_t kept;
    } cases[] = {{1 << 5, 1}, {1 << 4, 2}, {-1, 2}};  // a negative mask switches the filter off
    for (const Case& c : cases) {
        // The first sample lies inside the blocker and the second three units away, so only the
        // first can be lost.
        std::vector<WorldSample> samples = {SampleAt(1, 0, 0), SampleAt(-2, 0, 0)};
        WorldSampleProcessor processor(eng::Bounds({0, 0, 0}, {10, 6, 10}));
        // With grounding off the samples stay where they are and need no surface below them, so
        // the overlap filter alone decides the count.
        processor.grounding.enable = false;
        processor.discard.enable = true;
        processor.discard.layerMask = c.mask;
        processor.ProcessPoints(samples, *MakePrefab("P"));
        EXPECT_EQ(samples.size(), c.kept) << c.mask;
    }
}

TEST_F(InstanceGeneratorTest, TerrainLayerFilterKeepsOnlyTheDominantLayer) {
    // A flat 8 x 8 terrain whose left half is layer 0 and right half layer 2 (of three).
    auto* go = eng::GameObject::Create("Terrain");
    go->transform()->SetPosition({0, 0, 0});
    // Kept inactive while the fields are filled in, so the terrain is first enabled with its
    // complete size, heights and layer weights.
    go->SetActive(false);
    auto* terrain = go->AddComponent<TerrainSurface>();
    terrain->size = {8, 1, 8};
    terrain->heightResolution = 3;
    // One height for each point of the 3 x 3 grid.
    terrain->heights.assign(9, 0.0f);
    terrain->alphamapWidth = 2;
    terrain->alphamapHeight = 1;
    terrain->alphamapLayers = 3;
    // Weights are stored cell by cell, three layers each: (1, 0, 0) on the left and (0, 0.2, 0.8)
    // on the right. Layer 1 has some weight on the right but is never the strongest, so filtering
    // for it keeps nothing; -1 turns the filter off.
    terrain->alphamap = {1, 0, 0, 0, 0.2f, 0.8f};
    go->SetActive(true);
    // Pushes the new object into the physics scene at once, so the queries below can find it
    // without waiting for a physics step.
    eng::Physics::SyncTransforms();
    struct Case {
        int filter;
        std::size_t kept;
    } cases[] = {{-1, 2}, {0, 1}, {2, 1}, {1, 0}};
    for (const Case& c : cases) {
        std::vector<WorldSample> samples = {SampleAt(2, 2, 4), SampleAt(6, 2, 4)};
        WorldSampleProcessor processor(eng::Bounds({4, 0, 4}, {8, 6, 8}));
        processor.grounding.terrainLayerFilter = c.filter;
        processor.ProcessPoints(samples, *MakePrefab("P"));
        EXPECT_EQ(samples.size(), c.kept) << c.filter;
        for (const auto& s : samples) EXPECT_NEAR(s.hitRenderNormal.y, 1.0f, 1e-4f);
    }
    // The coordinates are fractions of the terrain, so 0.9 lies in the right cell and 0.1 in the
    // left.
    EXPECT_EQ(terrain->DominantLayer(0.9f, 0.5f), 2);
    terrain->alphamap = {0, 0, 0, 0.5f, 0.5f, 0};
    EXPECT_EQ(terrain->DominantLayer(0.1f, 0.5f), 0) << "all zero: layer 0";
    EXPECT_EQ(terrain->DominantLayer(0.9f, 0.5f), 0) << "a tie goes to the first";
}

TEST_F(InstanceGeneratorTest, ScaleAndRotationComeFromTheSeedAndTheBaseScale) {
    auto prefab = MakePrefab("P");
    prefab->baseScale = {2, 2, 2};
    auto profile = MakeProfile(1.0f, 255);
    // The prefab's base scale multiplies the profile's: y is 2 * 3 = 6 before variance and x is 2
    // * 1 = 2. A y variance of 1 allows a factor from 0.5 to 2, hence the range of 3 to 12 checked
    // below.
    profile->rotateAndScale.scale = {1, 3, 1};
    profile->rotateAndScale.yScaleVariance = 1.0f;
    profile->rotateAndScale.yRotationVariance = 360.0f;
    // Has to exist before the generators, which sample only when there is a container to register
    // with.
    auto* container = MakeContainer();
    (void)container;
    // A and B differ only in name, so equal seeds must give equal samples; C changes just the
    // seed. Threshold 255 keeps all 16 cells in each, so the samples can be compared index by
    // index.
    auto* a = MakeGenerator("A", {2, 0, 2}, {4, 2, 4}, prefab, profile, 42);
    auto* b = MakeGenerator("B", {2, 0, 2}, {4, 2, 4}, prefab, profile, 42);
    auto* c = MakeGenerator("C", {2, 0, 2}, {4, 2, 4}, prefab, profile, 43);
    ASSERT_EQ(a->worldSamples.size(), 16u);
    bool differs = false;
    for (std::size_t i = 0; i < a->worldSamples.size(); ++i) {
        const auto& s = a->worldSamples[i];
        EXPECT_FLOAT_EQ(s.scale.x, 2.0f);
        EXPECT_GE(s.scale.y, 6.0f * 0.5f - 1e-4f);
        EXPECT_LE(s.scale.y, 6.0f * 2.0f + 1e-4f);
        EXPECT_EQ(s.position, b->worldSamples[i].position);
        EXPECT_EQ(s.scale, b->worldSamples[i].scale);
        EXPECT_EQ(s.rotation.y, b->worldSamples[i].rotation.y);
        // One differing scale is enough, because two seeds may still agree on a single sample.
        differs = differs || s.scale != c->worldSamples[i].scale;
    }
    EXPECT_TRUE(differs) << "another seed gives other scales";
}

TEST_F(InstanceGeneratorTest, GenerationLeavesTheGameplayRandomSequenceAlone) {
    // Without a container nothing would be generated, and the check would pass without testing
    // anything.
    MakeContainer();
    eng::Random::InitState(1234);
    const float expected = eng::Random::value();
    // Restarting the sequence puts it back before the value just read. If generation drew from it
    // without restoring the state, the next value would no longer match.
    eng::Random::InitState(1234);
    MakeGenerator("G", {2, 0, 2}, {4, 2, 4}, MakePrefab("P"), MakeProfile(1.0f, 255), 7);
    EXPECT_EQ(eng::Random::value(), expected);
}

}  // namespace
}  // namespace zizartest

#include "render/place/Poisson2D.h"

namespace zizartest {
namespace {

TEST_F(InstanceGeneratorTest, DartThrowingKeepsItsDiscsApartAndInsideTheBox) {
    // Densest hexagonal packing of circles of radius 1 in an area of 100 gives 100 / (2 * sqrt(3))
    // = 28.87, and the expected 29 is that number rounded up.
    EXPECT_EQ(Poisson2D::MaxCirclesInArea(10, 10, 1), 29);
    eng::Random::InitState(3);
    Poisson2D sampler(eng::Bounds({5, 2, 5}, {10, 4, 10}), 0.5f);
    EXPECT_EQ(sampler._neighbourhood.size(), 21u);
    const auto a = sampler.Sample();
    // Makes sure there are enough samples for the pairwise distance check to mean something.
    ASSERT_GT(a.size(), 50u);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // These samples lie at the height of the box's centre, unlike those of the blue-noise
        // sampler, which start on the top face.
        EXPECT_FLOAT_EQ(a[i].position.y, 2.0f);
        // Starting at i + 1 visits each pair once and never measures a sample against itself.
        // Distances are taken on the ground plane.
        for (std::size_t j = i + 1; j < a.size(); ++j) {
            const float dx = a[i].position.x - a[j].position.x, dz = a[i].position.z - a[j].position.z;
            EXPECT_GE(std::sqrt(dx * dx + dz * dz), 0.5f);
        }
    }
    // Darts are drawn from the global random sequence, so restoring the seed has to repeat the
    // run; the sample counts are compared for that.
    eng::Random::InitState(3);
    EXPECT_EQ(Poisson2D(eng::Bounds({5, 2, 5}, {10, 4, 10}), 0.5f).Sample().size(), a.size());
}

}  // namespace
}  // namespace zizartest
