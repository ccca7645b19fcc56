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

    // Local to the shader "Vantrel/Lit"; switched per material by authors, never by code.
    struct Lit {
        static constexpr const char* ObjectOriginLighting = "_OBJECT_ORIGIN_LIGHTING";
        // The "Vantrel/Lit" shader (looked up by name once; null when no such shader exists).
        static const std::shared_ptr<eng::Shader>& shader();
    };
};

}  // namespace vantrel
