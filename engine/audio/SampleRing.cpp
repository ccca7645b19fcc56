/*
 * Moves samples through a fixed buffer using running totals that are reduced modulo the capacity
 * only when indexing. With capacity 8, head 10 and tail 6, four samples wait, four more fit, and
 * the next goes to slot 2.
 */
#include "engine/audio/SampleRing.h"

#include <algorithm>

namespace eng {

size_t SampleRing::Write(const float* data, size_t count) {
    const size_t cap = buffer_.size();
    if (cap == 0) return 0;
    const size_t head = head_.load(std::memory_order_relaxed);
    const size_t tail = tail_.load(std::memory_order_acquire);
    const size_t n = std::min(count, cap - (head - tail));
    for (size_t i = 0; i < n; ++i) buffer_[(head + i) % cap] = data[i];
    // Release publishes the samples before the new total; the acquire load in Read pairs with it.
    head_.store(head + n, std::memory_order_release);
    return n;
}

size_t SampleRing::Read(float* data, size_t count) {
    const size_t cap = buffer_.size();
    if (cap == 0) return 0;
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const size_t head = head_.load(std::memory_order_acquire);
    const size_t n = std::min(count, head - tail);
    for (size_t i = 0; i < n; ++i) data[i] = buffer_[(tail + i) % cap];
    tail_.store(tail + n, std::memory_order_release);
    return n;
}

void SampleRing::Clear() {
    tail_.store(head_.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace eng
