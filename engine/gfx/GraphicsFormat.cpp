/*
 * Maps a texel format to its size, its colour traits and its report name, keeping no state. A new
 * enumerator has to be added to both switches, and to the two predicates where it applies; one
 * left out counts as 0 bytes and is named "None".
 */
#include "engine/gfx/GraphicsFormat.h"

namespace eng {

std::size_t BytesPerTexel(GraphicsFormat format) {
    switch (format) {
        case GraphicsFormat::R8G8B8A8_SRGB:
        case GraphicsFormat::R8G8B8A8_UNorm:
        case GraphicsFormat::R32_SFloat:
        case GraphicsFormat::D32_SFloat:
            return 4;
        // Four channels of 2 bytes, so 10 x 10 texels take 800 bytes.
        case GraphicsFormat::R16G16B16A16_SFloat:
            return 8;
        case GraphicsFormat::R32G32B32A32_SFloat:
            return 16;
        case GraphicsFormat::None:
            break;
    }
    return 0;
}

bool IsSRGB(GraphicsFormat format) {
    return format == GraphicsFormat::R8G8B8A8_SRGB;
}

bool IsColor32Format(GraphicsFormat format) {
    return format == GraphicsFormat::R8G8B8A8_SRGB || format == GraphicsFormat::R8G8B8A8_UNorm;
}

std::string_view FormatName(GraphicsFormat format) {
    switch (format) {
        case GraphicsFormat::R8G8B8A8_SRGB:
            return "RGBA8_SRGB";
        case GraphicsFormat::R8G8B8A8_UNorm:
            return "RGBA8";
        case GraphicsFormat::R16G16B16A16_SFloat:
            return "RGBA16F";
        case GraphicsFormat::R32G32B32A32_SFloat:
            return "RGBA32F";
        case GraphicsFormat::R32_SFloat:
            return "R32F";
        case GraphicsFormat::D32_SFloat:
            return "D32F";
        // Leaves the switch for the shared return, which also serves values outside the
        // enumeration.
        case GraphicsFormat::None:
            break;
    }
    return "None";
}

}  // namespace eng
