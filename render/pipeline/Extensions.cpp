/*
 * Packs colours, turns flat indices into texel and UV coordinates and reinterprets bits, all
 * without state.
 */
#include "render/pipeline/Extensions.h"

#include "engine/math/Mathf.h"

#include <bit>

namespace vantrel {

namespace {
uint32_t Channel(float value) {
    // Clamping first keeps the product within 0..255, so no channel spills into its neighbour's
    // bits when As32 shifts it.
    return static_cast<uint32_t>(eng::Mathf::Clamp01(value) * 255.0f);
}
}  // namespace

uint32_t Extensions::As32(const eng::Color& color) {
    return Channel(color.r) | (Channel(color.g) << 8) | (Channel(color.b) << 16) | (Channel(color.a) << 24);
}

eng::Vector2Int Extensions::ToTextureCoordinate(int index, int width) {
    if (width <= 0) return {0, 0};
    // With width 4, index 6 gives (2, 1).
    return {index % width, index / width};
}

eng::Vector2 Extensions::ToUV(int index, const eng::Vector2Int& resolution) {
    if (resolution.x <= 0 || resolution.y <= 0) return {0.0f, 0.0f};
    const eng::Vector2Int texel = ToTextureCoordinate(index, resolution.x);
    // This is the texel's corner, not its centre: index 6 at 4 × 2 gives (0.5, 0.5).
    return {static_cast<float>(texel.x) / static_cast<float>(resolution.x),
            static_cast<float>(texel.y) / static_cast<float>(resolution.y)};
}

int Extensions::AsArrayLength(const eng::Vector2Int& resolution) {
    return resolution.x * resolution.y;
}

float Extensions::ReinterpretAsFloat(int32_t bits) {
    return std::bit_cast<float>(bits);
}
float Extensions::ReinterpretAsFloat(uint32_t bits) {
    return std::bit_cast<float>(bits);
}

}  // namespace vantrel
