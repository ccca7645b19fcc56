/*
 * Checks a fixed-size ring of floats whose Write and Read return how many samples they moved,
 * which may be fewer than asked for. The first test follows the contents by hand on one thread;
 * the second runs a writer and a reader at the same time.
 */
#include "engine/audio/SampleRing.h"

#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

namespace {

TEST(SampleRingTest, WritesWhatFitsAndReadsInOrderAcrossTheWrap) {
    eng::SampleRing ring(8);
    std::vector<float> in(6);
    std::iota(in.begin(), in.end(), 1.0f);
    EXPECT_EQ(ring.Write(in.data(), 6), 6u);
    EXPECT_EQ(ring.Write(in.data(), 6), 2u);  // full: the rest is dropped
    std::vector<float> out(5);
    EXPECT_EQ(ring.Read(out.data(), 5), 5u);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ring.Write(in.data(), 3), 3u);  // wraps round
    std::vector<float> rest(10);
    // The 6 left from the first write, 1 and 2 from the second, then the three new samples: six in
    // all, though ten were asked for.
    EXPECT_EQ(ring.Read(rest.data(), 10), 6u);
    EXPECT_EQ(std::vector<float>(rest.begin(), rest.begin() + 6), (std::vector<float>{6, 1, 2, 1, 2, 3}));
    EXPECT_EQ(ring.Read(rest.data(), 10), 0u);
}

TEST(SampleRingTest, OneProducerOneConsumerKeepOrder) {
    eng::SampleRing ring(64);
    constexpr int kCount = 20000;
    std::vector<float> received;
    received.reserve(kCount);
    std::thread consumer([&] {
        float buf[16];
        while (static_cast<int>(received.size()) < kCount) {
            const size_t n = ring.Read(buf, 16);
            received.insert(received.end(), buf, buf + n);
            if (n == 0) std::this_thread::yield();
        }
    });
    for (int i = 0; i < kCount;) {
        const float v = static_cast<float>(i);
        // The counter moves on only after a successful write, so a full ring delays a value but
        // does not lose it.
        if (ring.Write(&v, 1) == 1) {
            ++i;
        } else {
            std::this_thread::yield();
        }
    }
    // The consumer thread fills received without a lock, so it may be read here only after the
    // join.
    consumer.join();
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[static_cast<size_t>(i)], static_cast<float>(i));
}

}  // namespace
