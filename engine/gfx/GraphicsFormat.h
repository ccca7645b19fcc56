#pragma once
// Texel formats, filtering and addressing of GPU textures. A format names the texels' layout and colour
// space; an sRGB format stores colour sRGB-encoded and reads back linear in shaders.

#include <cstddef>
#include <string_view>

namespace eng {

enum class GraphicsFormat {
    None,
    R8G8B8A8_SRGB,        // 8-bit RGBA, sRGB-encoded colour, linear alpha (GL_SRGB8_ALPHA8)
    R8G8B8A8_UNorm,       // 8-bit RGBA, linear (GL_RGBA8)
    R16G16B16A16_SFloat,  // half-float RGBA, HDR colour (GL_RGBA16F)
    R32G32B32A32_SFloat,  // float RGBA (GL_RGBA32F)
    R32_SFloat,           // one float channel (GL_R32F)
    D32_SFloat,           // depth (GL_DEPTH_COMPONENT32F)
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// Bytes of one texel; 0 for None.
std::size_t BytesPerTexel(GraphicsFormat format);
// True for formats whose colour channels are sRGB-encoded.
bool IsSRGB(GraphicsFormat format);
// True for the 8-bit RGBA formats, whose texels a Color32 holds exactly.
bool IsColor32Format(GraphicsFormat format);
// "RGBA8_SRGB", "RGBA8", "RGBA16F", "RGBA32F", "R32F", "D32F", "None": the names the frame report prints.
std::string_view FormatName(GraphicsFormat format);

}  // namespace eng
