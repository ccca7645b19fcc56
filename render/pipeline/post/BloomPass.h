#pragma once
// Bloom: the bright parts of a camera's picture, extracted at half size, blurred down a pyramid of ever
// smaller textures (a horizontal and a vertical texture per level) and combined back up, then added to (or
// scattered over) the picture. Skipped, with nothing recorded, when the override cannot show anything.

#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/GraphicsFormat.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/math/VectorInt.h"

#include <array>
#include <vector>

namespace eng {
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

class Bloom;
struct CameraRendererTextures;
class PostFXStack;

class BloomPass {
public:
    static constexpr int MaxBloomPyramidLevels = 16;
    static constexpr int BloomDownscaleLimit = 1;

    static const eng::ProfilingSampler& Sampler();

    struct ShaderConstants {
        int BloomIntensity, BloomThreshold, BloomBicubicUpsampling, BloomSamplerBlackBorder, BloomDither,
            BloomQuantization, BloomQuantizationCurve;
        static const ShaderConstants& Get();
    };

    // The sizes a bloom of `base` (the picture's size) would use: the prefilter, then each pyramid level.
    // Empty when bloom is skipped for these settings and that size.
    struct Plan {
        bool skip = true;
        eng::Vector2Int prefilter;
        std::vector<eng::Vector2Int> levels;
    };
    static Plan PlanPyramid(const Bloom& bloom, eng::Vector2Int base);

    // Whether a bloom is drawn for these settings (false: Record records nothing).
    static bool WillDraw(const PostFXStack& stack);
    // The picture to finish: the bloom result, or the colour buffer itself when bloom is skipped. Given a
    // colour LUT (already recorded), the last bloom draw also grades the picture through it, into a result
    // of `gradedFormat`, so the grading needs no draw and no render target of its own.
    static eng::TextureHandle Record(eng::RenderGraph& renderGraph, PostFXStack& stack,
                                     const CameraRendererTextures& textures,
                                     eng::TextureHandle colorLut = eng::TextureHandle(),
                                     eng::GraphicsFormat gradedFormat = eng::GraphicsFormat::R8G8B8A8_SRGB);
    void Render(eng::RenderGraphContext& context);

    // The prefilter (entry 0) and up to 16 levels of two textures each.
    std::array<eng::TextureHandle, 2 * MaxBloomPyramidLevels + 1> _pyramid{};
    eng::TextureHandle _colorSource;
    eng::TextureHandle _bloomResult;
    PostFXStack* _stack = nullptr;
    int _stepCount = 0;
    bool _grade = false;
};

}  // namespace vantrel
