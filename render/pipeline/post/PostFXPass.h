#pragma once
// The final post-effect pass of a camera: (with post-processing) grading and the vignette at the low render
// resolution, then the rescale of the picture into the full-resolution camera target, shifted by the camera's
// sub-pixel offset.

#include "engine/gfx/GraphicsFormat.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"

namespace eng {
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

struct CameraRendererTextures;
class PostFXStack;

class PostFXPass {
public:
    static const eng::ProfilingSampler& _GroupSampler();
    static const eng::ProfilingSampler& _FinalSampler();
    static constexpr eng::GraphicsFormat _ColorFormat = eng::GraphicsFormat::R8G8B8A8_SRGB;

    struct ShaderConstants {
        int PixelArtUpscaleData, PixelArtUpscaleSmoothness, PixelArtUpscaleEnable, PixelArtUpscaleResolutions;
        static const ShaderConstants& Get();
    };

    static void Record(eng::RenderGraph& renderGraph, PostFXStack& stack,
                       const CameraRendererTextures& textures);
    void Render(eng::RenderGraphContext& context);

    PostFXStack* _stack = nullptr;
    eng::TextureHandle _colorSource;
    eng::TextureHandle _colorGradingResult;
    // The bloom's last draw graded the picture (no grading draw of its own).
    bool _graded = false;
};

}  // namespace vantrel
