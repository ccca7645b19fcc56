#pragma once
// The colour-grading look-up table of a camera frame: a res³ LUT stored as a strip of res square slices
// (res² × res texels), written by one of the post-effect shader's LUT passes from the grading overrides and
// left as the global "_ColorGradingLUT" for the final pass to apply. Each camera keeps its LUT from frame to
// frame: it is written again only when what it is made from (the evaluated grading overrides, the
// tonemapping mode, HDR, the resolution) changed, so a steady picture draws no LUT at all.

#include "engine/gfx/GraphicsFormat.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/graph/RenderGraphTypes.h"
#include "engine/math/Vector4.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace eng {
class Camera;
class CommandBuffer;
class RenderTexture;
class RenderGraph;
struct RenderGraphContext;
class VolumeStack;
}  // namespace eng

namespace vantrel {

class PostFXStack;
enum class TonemappingMode;

class ColorLUTPass {
public:
    // Everything a LUT's texels follow from; two equal keys give the same LUT.
    using Key = std::array<float, 47>;
    static Key MakeKey(const eng::VolumeStack& stack, int resolution, bool allowHDR);

    // The LUTs kept for the cameras of a camera renderer, one per camera.
    class Cache {
    public:
        struct Entry {
            const eng::Camera* camera = nullptr;
            std::shared_ptr<eng::RenderTexture> texture;
            Key key{};
            bool written = false;  // the texture holds the LUT of key
            std::uint64_t lastUse = 0;
        };
        // The camera's entry with a texture of the resolution (a new texture is unwritten).
        Entry& For(const eng::Camera* camera, int resolution);
        // Drops the entries of cameras not rendered for a while, so the cache stays small.
        void Trim();
        std::size_t size() const { return _entries.size(); }
        void Clear() { _entries.clear(); }

    private:
        std::vector<Entry> _entries;
        std::uint64_t _frame = 0;
    };

    static const eng::ProfilingSampler& Sampler();
    static constexpr eng::GraphicsFormat _ColorFormat = eng::GraphicsFormat::R16G16B16A16_SFloat;

    struct ShaderConstants {
        int ColorAdjustments, ColorFilter, WhiteBalance, SplitToningShadows, SplitToningHighlights,
            ChannelMixerRed, ChannelMixerGreen, ChannelMixerBlue, SMHShadows, SMHMidtones, SMHHighlights,
            SMHRange, ColorGradingLUT, ColorGradingLUTParameters, ColorGradingLUTInLogC;
        static const ShaderConstants& Get();
    };

    // The LUT texture of the frame.
    static eng::TextureHandle Record(eng::RenderGraph& renderGraph, PostFXStack& stack);
    void Render(eng::RenderGraphContext& context);

    // Each uploads one override of the stack evaluated for the camera.
    static void ConfigureColorAdjustments(eng::CommandBuffer& buffer, const eng::VolumeStack& stack);
    static void ConfigureWhiteBalance(eng::CommandBuffer& buffer, const eng::VolumeStack& stack);
    static void ConfigureSplitToning(eng::CommandBuffer& buffer, const eng::VolumeStack& stack);
    static void ConfigureChannelMixer(eng::CommandBuffer& buffer, const eng::VolumeStack& stack);
    static void ConfigureShadowsMidtonesHighlights(eng::CommandBuffer& buffer, const eng::VolumeStack& stack);

    // The LUT's parameters for the pass that writes it, and for the pass that applies it.
    static eng::Vector4 WriteParameters(int resolution);
    static eng::Vector4 ApplyParameters(int resolution);
    // The post-effect pass (9-13) that writes the LUT for a tonemapping mode.
    static int PassFor(TonemappingMode mode);

    PostFXStack* _stack = nullptr;
    Cache::Entry* _entry = nullptr;
    Key _key{};
    eng::TextureHandle _colorLut;
    int _resolution = 32;
};

}  // namespace vantrel
