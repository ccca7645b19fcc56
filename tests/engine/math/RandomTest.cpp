/*
 * Checks the shared, seedable generator behind Random's static functions, and StatelessRandom,
 * whose results depend on its arguments alone. Tests of the shared generator seed it first, so
 * their draws are repeatable and the statistical limits cannot fail by chance from run to run.
 * They cover reproducible sequences, saving and restoring the state, how much state each call uses
 * up, and the bounds of the ranges and shapes.
 */
#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

using eng::Random;
using eng::StatelessRandom;

namespace {

// Seeding changes state shared by everything that uses Random, so the fixture saves it before each
// test and puts it back afterwards.
class RandomTest : public testing::Test {
protected:
    void SetUp() override { saved_ = Random::GetState(); }
    void TearDown() override { Random::SetState(saved_); }

private:
    Random::State saved_;
};

// Reseeds the shared generator, so the result does not depend on earlier draws but the caller's
// position in its own sequence is lost.
std::vector<float> Draws(int seed, int count) {
    Random::InitState(seed);
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(Random::value());
    return out;
}

TEST_F(RandomTest, SameSeedSameSequence) {
    EXPECT_EQ(Draws(42, 50), Draws(42, 50));
    EXPECT_NE(Draws(42, 50), Draws(43, 50));
    EXPECT_NE(Draws(0, 50), Draws(-1, 50));
}

TEST_F(RandomTest, NeighbouringSeedsStartUncorrelated) {
    // A weak seed expansion makes the first draws after seeding nearly equal to each other and to those of
    // the next seed; game code reseeds often and draws only a few values each time.
    int closePairs = 0;
    double sum = 0.0;
    for (int seed = 0; seed < 1000; ++seed) {
        Random::InitState(seed);
        const float first = Random::value();
        const float second = Random::value();
        sum += first;
        // Two independent values in 0 to 1 lie within 0.01 of each other with probability 1 - 0.99
        // * 0.99, about 0.02, hence about 20 in 1000 seeds.
        if (std::fabs(first - second) < 0.01f) ++closePairs;
    }
    EXPECT_LT(closePairs, 60);  // about 20 expected from independent draws
    EXPECT_NEAR(sum / 1000.0, 0.5, 0.05);
}

TEST_F(RandomTest, StateSaveAndRestore) {
    Random::InitState(7);
    Random::value();
    // Taken after one draw, so the replay has to resume from the middle of a sequence and not from
    // its seed.
    const Random::State mid = Random::GetState();
    const float a = Random::value();
    const int b = Random::Range(0, 1000);
    Random::SetState(mid);
    EXPECT_EQ(Random::value(), a);
    EXPECT_EQ(Random::Range(0, 1000), b);
    Random::SetState(Random::State{});  // xorshift cannot leave all-zero
    // SetState must therefore store something other than the zero state it was given.
    EXPECT_NE(Random::GetState(), Random::State{});
}

TEST_F(RandomTest, EveryCallDrawsAFixedNumberOfWords) {
    struct Case {
        const char* name;
        void (*call)();
        int words;
    };
    // Empty ranges are listed because their result needs no randomness, yet they must still use up
    // a word. Otherwise a change of bounds would shift every later draw in a seeded sequence.
    const Case cases[] = {
        {"value", [] { Random::value(); }, 1},
        {"Range(float)", [] { Random::Range(2.0f, 2.0f); }, 1},
        {"Range(int) empty", [] { Random::Range(5, 5); }, 1},
        {"Range(int)", [] { Random::Range(0, 3); }, 1},
        {"insideUnitCircle", [] { Random::insideUnitCircle(); }, 2},
        {"onUnitSphere", [] { Random::onUnitSphere(); }, 2},
        {"insideUnitSphere", [] { Random::insideUnitSphere(); }, 3},
        {"rotation", [] { Random::rotation(); }, 3},
        {"ColorHSV", [] { Random::ColorHSV(); }, 4},
    };
    for (const Case& c : cases) {
        Random::InitState(99);
        c.call();
        const Random::State after = Random::GetState();
        Random::InitState(99);
        // Steps the generator by hand from the same seed; equal states mean the call used exactly
        // that many words.
        for (int i = 0; i < c.words; ++i) Random::NextUInt();
        EXPECT_EQ(Random::GetState(), after) << c.name;
    }
}

TEST_F(RandomTest, IntRangeExcludesTheUpperBound) {
    Random::InitState(1);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // The possible values are -2, -1, 0, 1 and 2, and 2000 draws must hit them all.
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(Random::Range(4, 4), 4);
    EXPECT_EQ(Random::Range(4, 5), 4);
    // Reversed bounds: (b, a].
    for (int i = 0; i < 200; ++i) {
        const int v = Random::Range(3, 0);
        ASSERT_GT(v, 0);
        ASSERT_LE(v, 3);
    }
    // The full int span works without overflow.
    for (int i = 0; i < 200; ++i) {
        // The span is 2^32 - 1, which does not fit in a signed int.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
    }
}

TEST_F(RandomTest, FloatRangeIncludesBothEnds) {
    Random::InitState(5);
    // Starts at the opposite ends so that the draws pull both values outwards.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 5000; ++i) {
        const float v = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(v, -1.5f);
        ASSERT_LE(v, 2.5f);
        const float u = Random::value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        lo = std::min(lo, u);
        hi = std::max(hi, u);
    }
    // Draws must come within 0.01 of each end; hitting an end exactly is allowed but not required.
    EXPECT_LT(lo, 0.01f);
    EXPECT_GT(hi, 0.99f);
    EXPECT_EQ(Random::Range(0.1f, 0.1f), 0.1f);
    const float reversed = Random::Range(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

TEST_F(RandomTest, GeometricDraws) {
    Random::InitState(11);
    for (int i = 0; i < 500; ++i) {
        // The small slack absorbs float rounding for points on the rim.
        ASSERT_LE(Random::insideUnitCircle().sqrMagnitude(), 1.0f + 1e-5f);
        ASSERT_LE(Random::insideUnitSphere().sqrMagnitude(), 1.0f + 1e-5f);
        ASSERT_NEAR(Random::onUnitSphere().magnitude(), 1.0f, 1e-5f);
        const eng::Quaternion q = Random::rotation();
        ASSERT_NEAR(eng::Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
}

TEST(StatelessRandomTest, DependsOnlyOnSeedAndIndex) {
    EXPECT_EQ(StatelessRandom::Hash(1, 2), StatelessRandom::Hash(1, 2));
    // The two arguments are not interchangeable: swapping them must change the hash.
    EXPECT_NE(StatelessRandom::Hash(1, 2), StatelessRandom::Hash(2, 1));
    EXPECT_NE(StatelessRandom::Hash(1, 2), StatelessRandom::Hash(1, 3));
    double sum = 0.0;
    for (std::uint32_t i = 0; i < 10000; ++i) {
        const float v = StatelessRandom::Value01(12345, i);
        ASSERT_GE(v, 0.0f);
        // Here 1 is excluded, whereas Random::value may return it.
        ASSERT_LT(v, 1.0f);
        sum += v;
        // Varies the first argument, where Value01 above varies the second.
        ASSERT_LE(StatelessRandom::InsideUnitCircle(i, 0).sqrMagnitude(), 1.0f + 1e-5f);
    }
    EXPECT_NEAR(sum / 10000.0, 0.5, 0.02);
    const float r = StatelessRandom::Range(3, 4, 10.0f, 20.0f);
    EXPECT_GE(r, 10.0f);
    EXPECT_LE(r, 20.0f);
}

}  // namespace
