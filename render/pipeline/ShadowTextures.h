#pragma once
// The two shadow atlases of one camera frame, handed from the lighting pass to the geometry passes. Until a
// camera draws real-time shadows both hold the graph's default shadow texture (a 1 × 1 far depth).

#include "engine/gfx/graph/RenderGraphTypes.h"

namespace vantrel {

struct ShadowTextures {
    ShadowTextures() = default;
    ShadowTextures(eng::TextureHandle directionalAtlas_, eng::TextureHandle otherAtlas_)
        : directionalAtlas(directionalAtlas_), otherAtlas(otherAtlas_) {}

    eng::TextureHandle directionalAtlas;
    eng::TextureHandle otherAtlas;
};

}  // namespace vantrel
