#pragma once
// Picking and shuffling: a uniformly drawn element of a sequence (the engine's global random generator), and
// an in-place Fisher-Yates shuffle that draws from the operating system's cryptographic source.

#include "engine/math/Random.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <utility>

struct ArrayExtensions {
    // A source of uniformly random bytes.
    using ByteSource = std::function<std::uint8_t()>;

    // One byte from getrandom(2); bytes are fetched in small batches. Throws std::runtime_error when the
    // system has no such source.
    static std::uint8_t CryptoByte();

    // A uniformly drawn element (index from Random::Range(0, count)). Throws std::out_of_range for an empty
    // sequence.
    template <class Sequence>
    static auto& GetRandom(Sequence& sequence) {
        const auto count = static_cast<int>(std::size(sequence));
        if (count <= 0) throw std::out_of_range("GetRandom: the sequence is empty");
        auto it = std::begin(sequence);
        std::advance(it, eng::Random::Range(0, count));
        return *it;
    }

    // Fisher-Yates from the end: while n > 1, draw a uniform k in [0, n) by rejection sampling, shrink n and
    // swap the elements at k and n. A k comes from one byte b, accepted when b < n * floor(255 / n), as
    // b mod n; lists longer than 255 draw four bytes at a time the same way, since one byte cannot cover
    // them.
    template <class List>
    static void Shuffle(List& list, const ByteSource& bytes = &CryptoByte) {
        std::size_t n = std::size(list);
        while (n > 1) {
            const std::size_t k = UniformIndex(n, bytes);
            --n;
            using std::swap;
            swap(list[k], list[n]);
        }
    }

    // A uniform index in [0, n) from the byte source, by the rejection rule above (n >= 1).
    static std::size_t UniformIndex(std::size_t n, const ByteSource& bytes);
};
