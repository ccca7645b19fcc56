/*
 * Translates between a texel's green byte and an area index, decoding through a table built on
 * first use and encoding through a fixed list.
 */
#include "gameplay/OilGridTexel.h"

#include "engine/math/Mathf.h"

#include <array>

namespace {

// The decode of every green value, worked out once with the exact rule.
std::array<int, 256> BuildAreaTable() {
    std::array<int, 256> table{};
    for (int g = 0; g < 256; ++g) {
        const float linear = eng::Mathf::GammaToLinearSpace(static_cast<float>(g) / 255.0f);
        // Green 12 is about 0.0037 linear; times 256 that is 0.94, which rounds to 1 and gives
        // area 0.
        table[static_cast<std::size_t>(g)] = eng::Mathf::RoundToInt(linear * 256.0f) - 1;
    }
    return table;
}

}  // namespace

int OilGridTexel::DecodeArea(std::uint8_t green) {
    static const std::array<int, 256> table = BuildAreaTable();
    return table[green];
}

std::uint8_t OilGridTexel::EncodeArea(int area) {
    static constexpr std::uint8_t kCodes[kAreaCount] = {12, 22, 28, 33, 38, 43, 46, 50};
    if (area < 0 || area >= kAreaCount) return 0;
    return kCodes[area];
}
