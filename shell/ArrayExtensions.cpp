/*
 * Supplies random bytes from a refillable 64-byte batch and reduces them to unbiased indices,
 * which the header's shuffle uses for its swaps.
 */
#include "shell/ArrayExtensions.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

std::uint8_t ArrayExtensions::CryptoByte() {
    // A small batch per system call; the game shuffles rarely and the batch is never reused elsewhere.
    static std::array<std::uint8_t, 64> batch{};
    static std::size_t left = 0;
    if (left == 0) {
        std::size_t filled = 0;
        while (filled < batch.size()) {
            const ssize_t got = getrandom(batch.data() + filled, batch.size() - filled, 0);
            if (got < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(std::string("No cryptographic random source: ") +
                                         std::strerror(errno));
            }
            // getrandom may deliver fewer bytes than asked, so the loop continues behind what has
            // already arrived.
            filled += static_cast<std::size_t>(got);
        }
        left = batch.size();
    }
    // Bytes are handed out from the end; `left` reaching 0 triggers the next refill.
    return batch[--left];
}

std::size_t ArrayExtensions::UniformIndex(std::size_t n, const ByteSource& bytes) {
    if (n <= 1) return 0;
    if (n <= 255) {
        // For n = 10 the limit is 250: bytes 250-255 are redrawn, since keeping them would favour
        // the indices 0-5.
        const unsigned limit = static_cast<unsigned>(n) * (255u / static_cast<unsigned>(n));
        for (;;) {
            const unsigned b = bytes();
            if (b < limit) return b % n;
        }
    }
    const std::uint64_t range = 0xFFFFFFFFull;
    const std::uint64_t limit = static_cast<std::uint64_t>(n) * (range / n);
    for (;;) {
        std::uint64_t v = 0;
        for (int i = 0; i < 4; ++i) v = (v << 8) | bytes();
        if (v < limit) return static_cast<std::size_t>(v % n);
    }
}
