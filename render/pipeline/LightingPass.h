#pragma once
// The first pass of every camera: turns the camera's visible lights into the light arrays the lit shaders
// read (at most 4 directional and 64 point or spot lights, each filtered by the camera's rendering layers),
// maps each renderer's lights to those slots, reserves the lights' real-time shadows and, when it runs,
// uploads the arrays and draws the shadow atlases. It is never culled.

#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/graph/ProfilingSampler.h"
#include "engine/gfx/scene/Culling.h"
#include "render/pipeline/ShadowTextures.h"
#include "render/pipeline/Shadows.h"

#include <array>

namespace eng {
class Light;
class RenderGraph;
struct RenderGraphContext;
}  // namespace eng

namespace vantrel {

class RenderSettings;

class LightingPass {
public:
    static constexpr int MaxDirLightCount = 4;
    static constexpr int MaxOtherLightCount = 64;
    // The mask words of lights while the camera does not mask lights.
    static constexpr uint32_t UnmaskedDirectionalWord = 0x7FFFFFFFu;
    static constexpr uint32_t UnmaskedOtherWord = 0x80000001u;

    static const eng::ProfilingSampler& Sampler();
    static constexpr const char* LightsPerObjectKeyword = "_LIGHTS_PER_OBJECT";

    // Records the pass (all reservations happen now) and returns the camera's shadow atlases.
    static ShadowTextures Record(eng::RenderGraph& renderGraph, const eng::CullingResults& cullingResults,
                                 const RenderSettings& settings);

    void Setup(const eng::CullingResults& cullingResults, const RenderSettings& settings);
    void SetupLights(int renderingLayerMask, bool maskLights);
    void SetupDirectionalLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight,
                               eng::Light& light, bool maskLights);
    void SetupPointLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight,
                         eng::Light& light, bool maskLights);
    void SetupSpotLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight, eng::Light& light,
                        bool maskLights);
    void GetOtherPixelArtLightData(int index, eng::Light& light);
    void Render(eng::RenderGraphContext& context);

    int dirLightCount() const { return _dirLightCount; }
    int otherLightCount() const { return _otherLightCount; }
    const Shadows& shadows() const { return _shadows; }
    // The per-object light index map handed back to the culling results by the last SetupLights.
    const std::vector<int>& lastLightIndexMap() const { return _lastIndexMap; }

    // Shared by every camera; shaders read them up to the counts.
    static std::array<eng::Vector4, MaxDirLightCount> _DirLightColors, _DirLightDirectionsAndMasks,
        _DirLightShadowData, _DirLightPixelArtData;
    static std::array<eng::Matrix4x4, MaxDirLightCount> _DirLightMatrices;
    static std::array<eng::Vector4, MaxOtherLightCount> _OtherLightColors, _OtherLightPositions,
        _OtherLightDirectionsAndMasks, _OtherLightSpotAngles, _OtherLightShadowData, _OtherLightPixelArtData,
        _OtherLightQuantizationData;

private:
    eng::CommandBuffer _buffer{"Lighting"};
    eng::CullingResults _cullingResults;
    const RenderSettings* _settings = nullptr;
    Shadows _shadows;
    int _dirLightCount = 0;
    int _otherLightCount = 0;
    bool _useLightsPerObject = false;
    bool _maskLights = false;
    std::vector<int> _lastIndexMap;
};

}  // namespace vantrel
