#pragma once
// Real-time shadows of one camera frame: which lights get shadow maps, and the drawing of those maps into two
// atlases (directional lights with up to four cascades each; point and spot lights in up to 15 tiles, six per
// point light and one per spot light), plus the shadow globals the lit shaders read.
//
// Reservations happen while the lighting pass records; drawing happens when it executes. With shadows off
// for the camera (or no shadow settings at all) nothing is reserved: every light gets (0, 0, 0, -1), the
// cascade count is 0 and both atlases are the graph's default shadow map, so nothing is allocated or drawn.

#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/scene/Culling.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "render/pipeline/ShadowSettings.h"
#include "render/pipeline/ShadowTextures.h"

#include <array>
#include <string_view>

namespace eng {
class Light;
class RenderGraph;
struct RenderGraphContext;
template <class T>
class RenderGraphBuilder;
}  // namespace eng

namespace vantrel {

class Shadows {
public:
    static constexpr int maxShadowedDirectionalLightCount = 4;
    static constexpr int maxShadowedOtherLightCount = 16;
    static constexpr int maxCascades = 4;
    // Tiles of the other atlas that are ever used (the last stays free).
    static constexpr int maxOtherTilesInUse = 15;

    struct ShadowedDirectionalLight {
        int visibleLightIndex = 0;
        float slopeScaleBias = 0.0f;
        float nearPlaneOffset = 0.0f;
    };
    struct ShadowedOtherLight {
        int visibleLightIndex = 0;
        float slopeScaleBias = 0.0f;
        float normalBias = 0.0f;
        bool isPoint = false;
    };

    // Shadows of a camera without any shadow settings: off, with the smallest atlases.
    static const ShadowSettings& DisabledSettings();
    // A copy of the settings whose fields are in range: maxDistance at least 0.001, distanceFade and
    // cascadeFade within 0.001..1, cascadeCount 1..4, the atlas sizes and filters among their values.
    static ShadowSettings Sanitized(const ShadowSettings& settings);

    // Starts a camera's reservations. Null settings stand for DisabledSettings(); shadows are reserved only
    // when `enabled` and the settings' own switch are both on.
    void Setup(const eng::CullingResults& cullingResults, const ShadowSettings* settings, bool enabled);
    // (strength, first tile, normal bias, shadow-mask channel); (0, 0, 0, -1) for no shadows; negative
    // strength for baked shadows only (no room left or no casters).
    eng::Vector4 ReserveDirectionalShadows(const eng::Light& light, int visibleLightIndex);
    // (strength, first tile, 1 for a point light else 0, shadow-mask channel), as above.
    eng::Vector4 ReserveOtherShadows(const eng::Light& light, int visibleLightIndex, bool isPoint);

    // The atlases: made (and declared written by the pass) only for a kind of light that has shadows.
    template <class T>
    ShadowTextures GetRenderTextures(eng::RenderGraph& renderGraph, eng::RenderGraphBuilder<T>& builder);
    // Draws the reserved shadow maps and uploads the shadow globals.
    void Render(eng::RenderGraphContext& context);

    // Atlas helpers, public for tests.
    // Tiles per side for n tiles: 1, 2 (up to 4) or 4.
    static int SplitFor(int tileCount);
    // The tile's offset in tiles (i mod split, i div split).
    static eng::Vector2 TileOffset(int index, int split);
    // World → atlas texture space of one tile: clip space [-1, 1] mapped to the tile's part of [0, 1].
    static eng::Matrix4x4 ConvertToAtlasMatrix(eng::Matrix4x4 m, eng::Vector2 offset, float scale);
    // Cascade i's culling sphere shrunk by its filter size, and its cascade data.
    void SetCascadeData(int index, const eng::Vector4& cullingSphere, float tileSize);
    // The other atlas tile rectangle (offset, scale, half-texel border) with the tile's bias.
    void SetOtherTileData(int index, eng::Vector2 offset, float scale, float bias);
    // The globals' "_ShadowDistanceFade" for these settings.
    static eng::Vector4 DistanceFade(const ShadowSettings& settings);

    // State of the current camera's reservations (read by tests and the lighting pass).
    const ShadowSettings& settings() const { return settings_; }
    bool enabled() const { return enabled_; }
    int shadowedDirLightCount() const { return shadowedDirLightCount_; }
    int shadowedOtherLightCount() const { return shadowedOtherLightCount_; }
    bool useShadowMask() const { return useShadowMask_; }
    const std::array<ShadowedDirectionalLight, maxShadowedDirectionalLightCount>& shadowedDirectionalLights()
        const {
        return shadowedDirectionalLights_;
    }
    const std::array<ShadowedOtherLight, maxShadowedOtherLightCount>& shadowedOtherLights() const {
        return shadowedOtherLights_;
    }

    // Shared by every camera; shaders read them up to the counts.
    static std::array<eng::Matrix4x4, maxShadowedDirectionalLightCount * maxCascades> dirShadowMatrices;
    static std::array<eng::Matrix4x4, maxShadowedOtherLightCount> otherShadowMatrices;
    static std::array<eng::Vector4, maxCascades> cascadeCullingSpheres;
    static std::array<eng::Vector4, maxCascades> cascadeData;
    static std::array<eng::Vector4, maxShadowedOtherLightCount> otherShadowTiles;
    // Directional size, its inverse, other size, its inverse; kept for a kind not drawn this frame.
    static eng::Vector4 atlasSizes;

    static constexpr std::array<std::string_view, 3> directionalFilterKeywords{
        "_DIRECTIONAL_PCF3", "_DIRECTIONAL_PCF5", "_DIRECTIONAL_PCF7"};
    static constexpr std::array<std::string_view, 3> otherFilterKeywords{"_OTHER_PCF3", "_OTHER_PCF5",
                                                                         "_OTHER_PCF7"};
    static constexpr std::array<std::string_view, 2> shadowMaskKeywords{"_SHADOW_MASK_ALWAYS",
                                                                        "_SHADOW_MASK_DISTANCE"};

private:
    void RenderDirectionalShadows(eng::RenderGraphContext& context);
    void RenderOtherShadows(eng::RenderGraphContext& context);
    void RenderSpotShadows(eng::RenderGraphContext& context, int index, int split, int tileSize);
    void RenderPointShadows(eng::RenderGraphContext& context, int index, int split, int tileSize);
    eng::Vector2 SetTileViewport(int index, int split, float tileSize);
    void SetKeywords(const std::string_view* keywords, int count, int enabledIndex);
    void ExecuteBuffer(eng::RenderGraphContext& context);
    // Makes `atlas` the depth-only target, clears it, sets the pancaking flag and opens the profiling sample
    // `sample`.
    void BeginAtlas(eng::RenderGraphContext& context, const eng::TextureHandle& atlas, float pancaking,
                    const char* sample);
    int ShadowMaskChannel(const eng::Light& light);

    eng::CommandBuffer buffer_{"Shadows"};
    eng::CullingResults cullingResults_;
    ShadowSettings settings_;
    std::array<ShadowedDirectionalLight, maxShadowedDirectionalLightCount> shadowedDirectionalLights_{};
    std::array<ShadowedOtherLight, maxShadowedOtherLightCount> shadowedOtherLights_{};
    eng::TextureHandle directionalAtlas_;
    eng::TextureHandle otherAtlas_;
    int shadowedDirLightCount_ = 0;
    int shadowedOtherLightCount_ = 0;
    bool useShadowMask_ = false;
    bool enabled_ = false;

    eng::TextureHandle MakeAtlas(eng::RenderGraph& renderGraph, bool needed, ShadowSettings::TextureSize size,
                                 const char* name);
};

}  // namespace vantrel

#include "engine/gfx/graph/RenderGraph.h"

namespace vantrel {

template <class T>
ShadowTextures Shadows::GetRenderTextures(eng::RenderGraph& renderGraph,
                                          eng::RenderGraphBuilder<T>& builder) {
    directionalAtlas_ = MakeAtlas(renderGraph, shadowedDirLightCount_ > 0, settings_.directional.atlasSize,
                                  "Directional Shadow Atlas");
    otherAtlas_ =
        MakeAtlas(renderGraph, shadowedOtherLightCount_ > 0, settings_.other.atlasSize, "Other Shadow Atlas");
    if (shadowedDirLightCount_ > 0) {
        builder.WriteTexture(directionalAtlas_);
    } else {
        builder.ReadTexture(directionalAtlas_);
    }
    if (shadowedOtherLightCount_ > 0) {
        builder.WriteTexture(otherAtlas_);
    } else {
        builder.ReadTexture(otherAtlas_);
    }
    return ShadowTextures(directionalAtlas_, otherAtlas_);
}

}  // namespace vantrel
