#pragma once
// The shader keywords the pipeline switches. The three pre-pass keywords are global: a pre-pass switches its
// keyword on when it ran for the camera, and each camera's setup switches all three off first.

#include <memory>

namespace eng {
class Shader;
}

namespace vantrel {

struct ShaderKeywords {
    static constexpr const char* OpaqueTexture = "_OPAQUE_TEXTURE";
    static constexpr const char* LineTexture = "_LINE_TEXTURE";
    static constexpr const char* DecalTexture = "_DECAL_TEXTURE";
    // Global, switched by the post FX pass with each camera's upscale: on exactly while the upscale
    // smoothness is above zero, so the final rescale compiles its four-tap blend only where it is used.
    static constexpr const char* PixelArtUpscaleSmooth = "_PIXEL_ART_UPSCALE_SMOOTH";
    // Global, switched by the post FX pass with each camera: on while the camera has camera data (the
    // pixel-art upscale runs), off for a plain stretch. The final rescale picks its variant by it instead of
    // branching on "_PixelArtUpscaleEnable" for every screen pixel.
    static constexpr const char* PixelArtUpscale = "_PIXEL_ART_UPSCALE";

    // Local to the shader "Vantrel/Lit"; switched per material by authors, never by code.
    struct Lit {
        static constexpr const char* ObjectOriginLighting = "_OBJECT_ORIGIN_LIGHTING";
        // The "Vantrel/Lit" shader (looked up by name once; null when no such shader exists).
        static const std::shared_ptr<eng::Shader>& shader();
    };
};

}  // namespace vantrel
