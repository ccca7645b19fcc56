/*
 * Bundles the texture handles of one camera so that its passes can take them as a single argument.
 * The struct holds handles, not the textures themselves: CameraRenderer::RecordPasses receives it
 * from the setup pass and hands it on to the passes it records afterwards.
 */
#pragma once
// The render-graph textures of one camera frame, made by the setup pass. The two pre-pass depth textures hold
// the empty handle when the opaque pre-pass is off.

#include "engine/gfx/graph/RenderGraphTypes.h"

namespace vantrel {

struct CameraRendererTextures {
    CameraRendererTextures() = default;
    // The parameters all share one type, so the compiler cannot catch two swapped arguments; a
    // call has to follow the member order exactly.
    CameraRendererTextures(eng::TextureHandle colorBuffer_, eng::TextureHandle depthBuffer_,
                           eng::TextureHandle colorCopy_, eng::TextureHandle depthCopy_,
                           eng::TextureHandle prePassDepthBuffer_, eng::TextureHandle prePassDepthCopy_,
                           eng::TextureHandle normalSegmentBuffer_,
                           eng::TextureHandle renderingLayerMaskBuffer_, eng::TextureHandle decalBuffer_,
                           eng::TextureHandle lineBuffer_, eng::TextureHandle waterColorBuffer_,
                           eng::TextureHandle waterDepthBuffer_)
        : colorBuffer(colorBuffer_),
          depthBuffer(depthBuffer_),
          colorCopy(colorCopy_),
          depthCopy(depthCopy_),
          prePassDepthBuffer(prePassDepthBuffer_),
          prePassDepthCopy(prePassDepthCopy_),
          normalSegmentBuffer(normalSegmentBuffer_),
          renderingLayerMaskBuffer(renderingLayerMaskBuffer_),
          decalBuffer(decalBuffer_),
          lineBuffer(lineBuffer_),
          waterColorBuffer(waterColorBuffer_),
          waterDepthBuffer(waterDepthBuffer_) {}

    eng::TextureHandle colorBuffer;
    eng::TextureHandle depthBuffer;
    // A pass cannot reliably sample a texture it is also rendering to, so colour and depth each
    // have a separate copy to read from.
    eng::TextureHandle colorCopy;
    eng::TextureHandle depthCopy;
    // Code that runs whatever the opaque pre-pass setting is has to check this handle and the next
    // before using them.
    eng::TextureHandle prePassDepthBuffer;
    eng::TextureHandle prePassDepthCopy;
    eng::TextureHandle normalSegmentBuffer;
    eng::TextureHandle renderingLayerMaskBuffer;
    eng::TextureHandle decalBuffer;
    eng::TextureHandle lineBuffer;
    eng::TextureHandle waterColorBuffer;
    eng::TextureHandle waterDepthBuffer;
};

}  // namespace vantrel
