#include "shell/ArrayExtensions.h"

#include "engine/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

// A fixed, evenly spread byte source (xorshift), so the test sees the same bytes every run.
struct FixedBytes {
    std::uint32_t state = 2463534242u;
    int drawn = 0;
    std::uint8_t operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        ++drawn;
        return static_cast<std::uint8_t>(state >> 24);
    }
};

TEST(ArrayExtensionsTest, ShuffleIsUniformOverAllOrders) {
    // 24,000 shuffles of four elements: each of the 24 orders about 1,000 times. Chi-square with 23 degrees
    // of freedom stays under 49.7 (its 0.1 % tail) for a uniform shuffle; a biased one (say k drawn from the
    // whole list at every step instead of from the part not yet placed) lands far above.
    FixedBytes source;
    ArrayExtensions::ByteSource bytes = std::ref(source);
    std::map<std::array<int, 4>, int> counts;
    constexpr int kShuffles = 24000;
    for (int i = 0; i < kShuffles; ++i) {
        std::array<int, 4> list = {0, 1, 2, 3};
        ArrayExtensions::Shuffle(list, bytes);
        ++counts[list];
    }
    ASSERT_EQ(counts.size(), 24u) << "some order never came up";
    const double expected = kShuffles / 24.0;
    double chi = 0.0;
    for (const auto& [order, n] : counts) chi += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi, 49.7);
}

TEST(ArrayExtensionsTest, RejectionSamplingSkipsTheBytesThatWouldBias) {
    struct Case {
        std::size_t n;
        std::vector<std::uint8_t> bytes;  // what the source gives, in order
        std::size_t index;                // the index drawn
        int used;                         // bytes taken
    };
    // n = 3 accepts b < 255; n = 2 accepts b < 254; n = 7 accepts b < 252.
    const Case cases[] = {
        {3, {255, 4}, 1, 2}, {3, {254}, 2, 1}, {2, {255, 254, 7}, 1, 3}, {7, {252, 253, 251}, 251 % 7, 3},
        {1, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::size_t next = 0;
        const std::size_t index = ArrayExtensions::UniformIndex(c.n, [&] {
            EXPECT_LT(next, c.bytes.size()) << "drew more bytes than expected";
            return next < c.bytes.size() ? c.bytes[next++] : std::uint8_t{0};
        });
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(static_cast<int>(next), c.used);
    }
}

TEST(ArrayExtensionsTest, ShuffleKeepsTheElementsAndHandlesLongLists) {
    // A list longer than one byte can index still ends, as a permutation of itself.
    std::vector<int> list(1000);
    std::iota(list.begin(), list.end(), 0);
    FixedBytes source;
    ArrayExtensions::Shuffle(list, std::ref(source));
    EXPECT_FALSE(std::is_sorted(list.begin(), list.end()));
    std::vector<int> sorted = list;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(sorted[static_cast<std::size_t>(i)], i);
    // Empty and single lists take no bytes; the system source works.
    std::vector<int> empty, one = {5};
    ArrayExtensions::Shuffle(empty, []() -> std::uint8_t {
        ADD_FAILURE();
        return 0;
    });
    ArrayExtensions::Shuffle(one, []() -> std::uint8_t {
        ADD_FAILURE();
        return 0;
    });
    std::vector<int> small = {1, 2, 3, 4, 5};
    ArrayExtensions::Shuffle(small);
    std::sort(small.begin(), small.end());
    EXPECT_EQ(small, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ArrayExtensionsTest, GetRandomDrawsEveryElementAndRefusesAnEmptySequence) {
    eng::Random::InitState(42);
    std::vector<int> values = {10, 20, 30};
    std::map<int, int> seen;
    for (int i = 0; i < 300; ++i) ++seen[ArrayExtensions::GetRandom(values)];
    EXPECT_EQ(seen.size(), 3u);
    for (const auto& [v, n] : seen) EXPECT_GT(n, 60) << v;
    std::vector<int> none;
    EXPECT_THROW(ArrayExtensions::GetRandom(none), std::out_of_range);
}

}  // namespace
