#pragma once
// Small conversions shared by the pipeline and the world dressing: colour packing, flat-index texel
// coordinates and bit reinterpretation for mask words stored in float shader vectors.

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/VectorInt.h"

#include <cstdint>

namespace vantrel {

struct Extensions {
    // Red in bits 0..7, green 8..15, blue 16..23, alpha 24..31; each channel clamped to 0..1, times 255 and
    // cut to an integer (0.5 gives 127).
    static uint32_t As32(const eng::Color& color);
    // (index mod width, index div width). A width of 0 or less gives (0, 0).
    static eng::Vector2Int ToTextureCoordinate(int index, int width);
    // ((index mod width) / width, (index div width) / height) as floats; (0, 0) for an empty resolution.
    static eng::Vector2 ToUV(int index, const eng::Vector2Int& resolution);
    // width × height.
    static int AsArrayLength(const eng::Vector2Int& resolution);
    // The int's 32 bits read as a float, unchanged (mask words that shaders read back with floatBitsToUint).
    static float ReinterpretAsFloat(int32_t bits);
    static float ReinterpretAsFloat(uint32_t bits);
};

}  // namespace vantrel
