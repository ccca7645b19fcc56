/*
 * Checks the scalar helpers of Mathf, above all at the points where a simple version would go
 * wrong: ties, NaN, overflow, wrap-around and steps of zero length. Tables of input and expected
 * output cover the pure functions. The SmoothDamp tests instead run a loop, because the function
 * keeps its state in a velocity that the caller passes by reference and must hand back unchanged
 * on the next call.
 */
#include "engine/math/Mathf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using eng::Mathf;

namespace {

TEST(MathfTest, RoundingSendsHalvesToEven) {
    struct Case {
        float in;
        int out;
    };
    // Values just beside a tie, such as 2.4999 and 2.5001, go to the nearest integer as usual;
    // only exact halves look for the even one.
    const Case cases[] = {{2.5f, 2},  {3.5f, 4},    {-2.5f, -2},  {-3.5f, -4}, {0.5f, 0},       {1.5f, 2},
                          {-0.5f, 0}, {2.4999f, 2}, {2.5001f, 3}, {-1.5f, -2}, {1023.5f, 1024}, {0.0f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
        // For -0.5 the float result may be negative zero, which still compares equal to 0.
        EXPECT_EQ(Mathf::Round(c.in), static_cast<float>(c.out)) << c.in;
    }
}

TEST(MathfTest, IntegerConversionsSaturateInsteadOfOverflowing) {
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
    EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.0001f), 2);
    // Casting a float that does not fit into int is undefined behaviour in C++, so the limits and
    // NaN have to be handled before the cast.
    EXPECT_EQ(Mathf::RoundToInt(1e20f), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::FloorToInt(-1e20f), std::numeric_limits<int>::min());
    EXPECT_EQ(Mathf::CeilToInt(Mathf::Infinity), std::numeric_limits<int>::max());
    EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MathfTest, SignOfZeroIsPositive) {
    EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
    EXPECT_EQ(Mathf::Sign(-3.0f), -1.0f);
}

TEST(MathfTest, Approximately) {
    struct Case {
        float a, b;
        bool equal;
    };
    // The tolerance grows with the values: 0.5 apart counts as equal at 1e6, while 0.00001 apart
    // does not at 1. Next to zero a few of the smallest float steps are allowed: 1e-44 is about 7
    // of them, 1e-40 more than 70000.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true}, {1.0f, 1.00001f, false},   {1000.0f, 1000.0005f, true},
        {0.0f, 0.0f, true},         {0.0f, 1e-44f, true},      {0.0f, 1e-40f, false},
        {-1.0f, 1.0f, false},       {1e6f, 1e6f + 0.5f, true},
    };
    for (const Case& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " " << c.b;
    EXPECT_EQ(Mathf::Epsilon, std::numeric_limits<float>::denorm_min());
}

TEST(MathfTest, SrgbCurveMatchesThePiecewiseFormula) {
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(0.5f), 0.21404114f);
    EXPECT_FLOAT_EQ(Mathf::LinearToGammaSpace(0.21404114f), 0.5f);
    EXPECT_EQ(Mathf::GammaToLinearSpace(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(1.0f), 1.0f);
    // The linear toe below the knee.
    EXPECT_FLOAT_EQ(Mathf::GammaToLinearSpace(0.04f), 0.04f / 12.92f);
    EXPECT_FLOAT_EQ(Mathf::LinearToGammaSpace(0.003f), 0.003f * 12.92f);
    for (int i = 0; i <= 255; ++i) {
        const float g = i / 255.0f;
        // Covers all 256 byte levels, so both the linear part and the power part are crossed.
        EXPECT_NEAR(Mathf::LinearToGammaSpace(Mathf::GammaToLinearSpace(g)), g, 1e-6f) << i;
    }
}

TEST(MathfTest, AreaIndexDecodesFromGreenChannel) {
    // Areas are painted as linear (a + 1) / 256 and stored as 8-bit sRGB; decoding must give the index back.
    for (int area = 0; area < 16; ++area) {
        const float linear = (area + 1) / 256.0f;
        const int stored = Mathf::RoundToInt(Mathf::LinearToGammaSpace(linear) * 255.0f);
        // Area 0 is 1/256 in linear light and is stored as 13. That decodes to about 1.03 / 256,
        // which rounds to 1 and gives 0 after the subtraction. The rounding absorbs the error of
        // the 8-bit step.
        const int decoded = Mathf::RoundToInt(Mathf::GammaToLinearSpace(stored / 255.0f) * 256.0f) - 1;
        EXPECT_EQ(decoded, area);
    }
}

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    float velocity = 0.0f;
    float x = 0.0f;
    float previous = x;
    // 500 steps of 0.02 s are 10 s, over thirty times the smoothing time, so x has settled by the
    // end.
    for (int i = 0; i < 500; ++i) {
        x = Mathf::SmoothDamp(x, 10.0f, velocity, 0.3f, Mathf::Infinity, 0.02f);
        ASSERT_LE(x, 10.0f) << "step " << i;
        ASSERT_GE(x, previous) << "step " << i;
        previous = x;
    }
    EXPECT_NEAR(x, 10.0f, 1e-3f);

    // A large step would overshoot with the raw spring; it must land on the target instead.
    velocity = 50.0f;
    EXPECT_EQ(Mathf::SmoothDamp(9.9f, 10.0f, velocity, 0.01f, Mathf::Infinity, 1.0f), 10.0f);
    // The velocity is cleared along with the landing; otherwise the next call would carry x past
    // the target.
    EXPECT_EQ(velocity, 0.0f);
}

TEST(MathfTest, SmoothDampRespectsMaxSpeed) {
    float velocity = 0.0f;
    float x = 0.0f;
    for (int i = 0; i < 10; ++i) {
        const float next = Mathf::SmoothDamp(x, 1000.0f, velocity, 0.5f, 2.0f, 0.1f);
        // At most 2 units per second for 0.1 s, so 0.2 per step, plus a little room for rounding.
        EXPECT_LE(next - x, 2.0f * 0.1f + 1e-4f);
        x = next;
    }
}

// With no time passing, a velocity found as distance over time would be 0 / 0, and the NaN would
// spoil every later call that uses it.
TEST(MathfTest, SmoothDampZeroStepOnTargetKeepsFiniteVelocity) {
    float velocity = 0.0f;
    EXPECT_EQ(Mathf::SmoothDamp(3.0f, 3.0f, velocity, 0.2f, Mathf::Infinity, 0.0f), 3.0f);
    EXPECT_TRUE(std::isfinite(velocity));
}

TEST(MathfTest, SmoothDampAngleTakesTheShortWay) {
    float velocity = 0.0f;
    float a = 350.0f;
    for (int i = 0; i < 300; ++i)
        a = Mathf::SmoothDampAngle(a, 10.0f, velocity, 0.2f, Mathf::Infinity, 0.02f);
    // The angle is not wrapped and ends near 370, so it is compared through DeltaAngle and not
    // with 10 directly.
    EXPECT_NEAR(Mathf::DeltaAngle(a, 10.0f), 0.0f, 1e-2f);
    EXPECT_GT(a, 350.0f);  // went up through 360, not down through 180
}

TEST(MathfTest, AngleHelpers) {
    struct Case {
        float current, target, delta;
    };
    // Results lie above -180 and up to 180, so a half turn comes out positive: 0 to 540 is first
    // reduced by 360 and gives 180.
    const Case deltas[] = {{10, 350, -20}, {350, 10, 20},  {0, 180, 180},
                           {0, 540, 180},  {-90, 90, 180}, {720, 0, 0}};
    for (const Case& c : deltas) EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-4f);
    EXPECT_NEAR(Mathf::LerpAngle(350.0f, 10.0f, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(Mathf::MoveTowardsAngle(350.0f, 10.0f, 5.0f), 355.0f, 1e-4f);
    // Only 20 degrees remain, less than the step of 30, so the target is returned as it was given:
    // 10 and not 370.
    EXPECT_EQ(Mathf::MoveTowardsAngle(350.0f, 10.0f, 30.0f), 10.0f);
}

TEST(MathfTest, RepeatAndPingPong) {
    EXPECT_NEAR(Mathf::Repeat(7.5f, 3.0f), 1.5f, 1e-6f);
    // Negative input wraps upwards into the range, unlike std::fmod, which would give -0.5.
    EXPECT_NEAR(Mathf::Repeat(-0.5f, 3.0f), 2.5f, 1e-6f);
    // The value runs up to 3 and back down over a period of 6: 4 is one past the top, so 2, and 7
    // is one into the next period, so 1.
    EXPECT_NEAR(Mathf::PingPong(4.0f, 3.0f), 2.0f, 1e-6f);
    EXPECT_NEAR(Mathf::PingPong(7.0f, 3.0f), 1.0f, 1e-6f);
}

TEST(MathfTest, Interpolation) {
    EXPECT_EQ(Mathf::Lerp(2.0f, 4.0f, 1.5f), 4.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(2.0f, 4.0f, 1.5f), 5.0f);
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    // Equal ends would divide by zero; the result is 0.
    EXPECT_EQ(Mathf::InverseLerp(2.0f, 2.0f, 3.0f), 0.0f);
    EXPECT_EQ(Mathf::SmoothStep(0.0f, 1.0f, 0.5f), 0.5f);
    EXPECT_EQ(Mathf::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_EQ(Mathf::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
}

TEST(MathfTest, MinMaxOfLists) {
    EXPECT_EQ(Mathf::Min({3.0f, -1.0f, 2.0f}), -1.0f);
    EXPECT_EQ(Mathf::Max({3, 7, 2}), 7);
    const std::vector<float> values{4.0f, 9.0f};
    EXPECT_EQ(Mathf::Max(values), 9.0f);
    // An empty list gives 0 instead of reading a first element that is not there.
    EXPECT_EQ(Mathf::Min(std::span<const float>()), 0.0f);
}

TEST(MathfTest, PowersOfTwo) {
    struct Case {
        int in;
        bool isPow;
        int next, closest;
    };
    // 5 is nearer to 4 than to 8, while 6 is equally far from both and goes up. Zero and negative
    // input give 0, and 1 << 30 is the largest power of two an int can hold.
    const Case cases[] = {{0, false, 0, 0},          {1, true, 1, 1},   {2, true, 2, 2},
                          {3, false, 4, 4},          {5, false, 8, 4},  {6, false, 8, 8},
                          {1000, false, 1024, 1024}, {-4, false, 0, 0}, {1 << 30, true, 1 << 30, 1 << 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(Mathf::IsPowerOfTwo(c.in), c.isPow) << c.in;
        EXPECT_EQ(Mathf::NextPowerOfTwo(c.in), c.next) << c.in;
        EXPECT_EQ(Mathf::ClosestPowerOfTwo(c.in), c.closest) << c.in;
    }
}

TEST(MathfTest, PerlinNoiseIsSmoothBoundedAndRepeatable) {
    // Start at the opposite ends, so that the samples pull them apart.
    float lo = 1.0f, hi = 0.0f;
    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            const float x = i * 0.37f, y = j * 0.53f;
            const float n = Mathf::PerlinNoise(x, y);
            lo = Mathf::Min(lo, n);
            hi = Mathf::Max(hi, n);
            EXPECT_EQ(n, Mathf::PerlinNoise(x, y));
            // A shift of 0.001 may change the result by no more than 0.01, which rules out jumps
            // between neighbouring cells.
            EXPECT_NEAR(n, Mathf::PerlinNoise(x + 1e-3f, y), 0.01f);
        }
    }
    EXPECT_GT(lo, -0.1f);
    EXPECT_LT(hi, 1.1f);
    EXPECT_LT(lo, 0.3f);  // it really varies
    EXPECT_GT(hi, 0.7f);
    EXPECT_EQ(Mathf::PerlinNoise(3.0f, 5.0f), 0.5f);  // zero at lattice points
    // The pattern repeats every 256 units. The tolerance is needed because adding 256 costs the
    // fraction some float precision.
    EXPECT_NEAR(Mathf::PerlinNoise(1.3f, 2.7f), Mathf::PerlinNoise(1.3f + 256.0f, 2.7f), 1e-4f);
    // These coordinates are far beyond the range of int, so finding the lattice cell must not rely
    // on a direct cast.
    EXPECT_TRUE(std::isfinite(Mathf::PerlinNoise(1e30f, -1e30f)));
}

}  // namespace
