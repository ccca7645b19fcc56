#pragma once
// A single-producer, single-consumer ring of float samples: the main thread writes the mixed frames, the
// sound device's callback thread reads them. Lock-free; the only shared state is two counters.

#include <atomic>
#include <cstddef>
#include <vector>

namespace eng {

class SampleRing {
public:
    explicit SampleRing(size_t capacity) : buffer_(capacity) {}

    size_t capacity() const { return buffer_.size(); }
    // Samples written and not yet read.
    size_t size() const {
        return head_.load(std::memory_order_acquire) - tail_.load(std::memory_order_acquire);
    }

    // Producer side: writes as much as fits and returns how much that was (a full ring drops the rest).
    size_t Write(const float* data, size_t count);
    // Consumer side: reads up to count samples and returns how many there were.
    size_t Read(float* data, size_t count);
    // Producer side, with the consumer stopped: forgets everything.
    void Clear();

private:
    std::vector<float> buffer_;
    std::atomic<size_t> head_{0};  // total written
    std::atomic<size_t> tail_{0};  // total read
};

}  // namespace eng
