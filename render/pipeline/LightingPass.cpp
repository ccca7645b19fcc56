/*
 * Turns culled lights into fixed-size shader arrays in two stages. Record runs Setup at once,
 * which restarts the counts, fills the arrays slot by slot and reserves shadows; Render later
 * uploads the result and then lets the shadows draw. The arrays are static, while the counts,
 * flags and command buffer belong to one pass, so a pass must render before another Setup refills
 * the arrays.
 */
#include "render/pipeline/LightingPass.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Light.h"
#include "render/pipeline/Extensions.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/VantrelAdditionalLightData.h"

#include <cmath>
#include <string>

namespace vantrel {

// Setup does not clear these, so entries at or beyond the current count may still hold an earlier
// camera's lights. The uploaded counts mark what is valid.
std::array<eng::Vector4, LightingPass::MaxDirLightCount> LightingPass::_DirLightColors{},
    LightingPass::_DirLightDirectionsAndMasks{}, LightingPass::_DirLightShadowData{},
    LightingPass::_DirLightPixelArtData{};
std::array<eng::Matrix4x4, LightingPass::MaxDirLightCount> LightingPass::_DirLightMatrices{};
std::array<eng::Vector4, LightingPass::MaxOtherLightCount> LightingPass::_OtherLightColors{},
    LightingPass::_OtherLightPositions{}, LightingPass::_OtherLightDirectionsAndMasks{},
    LightingPass::_OtherLightSpotAngles{}, LightingPass::_OtherLightShadowData{},
    LightingPass::_OtherLightPixelArtData{}, LightingPass::_OtherLightQuantizationData{};

namespace {

// The ids are looked up by name once, when Get first builds its static instance, and reused by
// later renders.
struct Ids {
    int dirCount = eng::Shader::PropertyToID("_DirectionalLightCount");
    int dirColors = eng::Shader::PropertyToID("_DirectionalLightColors");
    int dirDirections = eng::Shader::PropertyToID("_DirectionalLightDirectionsAndMasks");
    int dirShadowData = eng::Shader::PropertyToID("_DirectionalLightShadowData");
    int dirMatrices = eng::Shader::PropertyToID("_DirectionalLightMatrices");
    int dirPixelArt = eng::Shader::PropertyToID("_DirectionalLightPixelArtData");
    int otherCount = eng::Shader::PropertyToID("_OtherLightCount");
    int otherColors = eng::Shader::PropertyToID("_OtherLightColors");
    int otherPositions = eng::Shader::PropertyToID("_OtherLightPositions");
    int otherDirections = eng::Shader::PropertyToID("_OtherLightDirectionsAndMasks");
    int otherSpotAngles = eng::Shader::PropertyToID("_OtherLightSpotAngles");
    int otherShadowData = eng::Shader::PropertyToID("_OtherLightShadowData");
    int otherPixelArt = eng::Shader::PropertyToID("_OtherLightPixelArtData");
    int otherQuantization = eng::Shader::PropertyToID("_OtherLightQuantizationData");
    // 1 while the camera masks lights by rendering layer; the lit shaders ignore the mask words otherwise.
    int maskLights = eng::Shader::PropertyToID("_VantrelMaskLights");
    static const Ids& Get() {
        static const Ids ids;
        return ids;
    }
};

eng::Vector4 ColorOf(const eng::VisibleLight& light) {
    return {light.finalColor.r, light.finalColor.g, light.finalColor.b, light.finalColor.a};
}

// Picks the word stored in w of a light's direction vector: the light's own layers while masking,
// otherwise a fixed word for its kind. The bits are reinterpreted rather than converted, because a
// float cannot hold every 32-bit integer exactly.
float MaskWord(const eng::Light& light, bool maskLights, bool directional) {
    const uint32_t word = maskLights    ? light.renderingLayerMask
                          : directional ? LightingPass::UnmaskedDirectionalWord
                                        : LightingPass::UnmaskedOtherWord;
    return Extensions::ReinterpretAsFloat(word);
}

}  // namespace

const eng::ProfilingSampler& LightingPass::Sampler() {
    static const eng::ProfilingSampler sampler("Lighting");
    return sampler;
}

ShadowTextures LightingPass::Record(eng::RenderGraph& renderGraph, const eng::CullingResults& cullingResults,
                                    const RenderSettings& settings) {
    auto builder = renderGraph.AddRenderPass<LightingPass>(Sampler().name, &Sampler());
    LightingPass& pass = builder.Data();
    // Runs before the atlases are requested below, so the same Shadows object already holds this
    // camera's reservations.
    pass.Setup(cullingResults, settings);
    builder.SetRenderFunc(&LightingPass::Render);
    // The uploads go to global shader state, which is not declared as an output of the pass, so
    // culling by use could drop them.
    builder.AllowPassCulling(false);
    return pass._shadows.GetRenderTextures(renderGraph, builder);
}

// The shadows are set up before the lights, because each light reserves its shadows while its slot
// is being filled.
void LightingPass::Setup(const eng::CullingResults& cullingResults, const RenderSettings& settings) {
    _cullingResults = cullingResults;
    _settings = &settings;
    _useLightsPerObject = settings.useLightsPerObject;
    _maskLights = settings.maskLights;
    _shadows.Setup(cullingResults, settings.shadowSettings.get(), settings.renderShadows);
    SetupLights(settings.renderingLayerMask, settings.maskLights);
}

// Walks the visible lights in culling order and gives each accepted one the next free slot; lights
// past the capacity are dropped without a message. Spot and point lights share one range and
// directional lights have their own. For a spot, a directional and a point light, the spot takes
// other slot 0, the directional light directional slot 0 and the point light other slot 1, so the
// index map reads 0, -1, 1.
void LightingPass::SetupLights(int renderingLayerMask, bool maskLights) {
    // 1. The index map, with lights per object.
    std::vector<int> indexMap;
    if (_useLightsPerObject) indexMap = _cullingResults.GetLightIndexMap();
    // 2. Every visible light, in order.
    _dirLightCount = 0;
    _otherLightCount = 0;
    const std::vector<eng::VisibleLight>& lights = _cullingResults.visibleLights();
    const uint32_t cameraMask = static_cast<uint32_t>(renderingLayerMask);
    for (int i = 0; i < static_cast<int>(lights.size()); ++i) {
        const eng::VisibleLight& visible = lights[static_cast<std::size_t>(i)];
        // Stays -1 for a null light, one outside the camera's layers, one past the capacity and a
        // directional one.
        int slot = -1;
        eng::Light* light = visible.light;
        // One shared layer is enough: a camera mask of 0b0110 accepts a light on 0b0010 and
        // rejects one on 0b1001. The test applies even when maskLights is false, as that flag only
        // changes the uploaded word.
        if (light != nullptr && (light->renderingLayerMask & cameraMask) != 0) {
            switch (visible.lightType) {
                case eng::LightType::Spot:
                    if (_otherLightCount < MaxOtherLightCount) {
                        slot = _otherLightCount++;
                        SetupSpotLight(slot, i, visible, *light, maskLights);
                    }
                    break;
                case eng::LightType::Point:
                    if (_otherLightCount < MaxOtherLightCount) {
                        slot = _otherLightCount++;
                        SetupPointLight(slot, i, visible, *light, maskLights);
                    }
                    break;
                case eng::LightType::Directional:
                    if (_dirLightCount < MaxDirLightCount) {
                        // The slot variable is left at -1, because the index map refers only to
                        // the point and spot arrays.
                        SetupDirectionalLight(_dirLightCount++, i, visible, *light, maskLights);
                    }
                    break;
                default:
                    // An unsupported light takes no slot but still reaches the map write below,
                    // which marks it -1.
                    eng::Log::Error("Lights of type " + std::string(eng::LightTypeName(visible.lightType)) +
                                    " are not supported.");
                    break;
            }
        }
        // The map is indexed by the light's place in the visible list, not by its slot. The size
        // check covers a map shorter than that list.
        if (_useLightsPerObject && i < static_cast<int>(indexMap.size()))
            indexMap[static_cast<std::size_t>(i)] = slot;
    }
    // 3. Entries beyond the visible lights name no slot; the map goes back to the culling results.
    if (_useLightsPerObject) {
        for (std::size_t i = lights.size(); i < indexMap.size(); ++i) indexMap[i] = -1;
        // Copied before the move below, which leaves the local vector in an unspecified state.
        _lastIndexMap = indexMap;
        _cullingResults.SetLightIndexMap(std::move(indexMap));
    } else {
        _lastIndexMap.clear();
    }
}

// Here index is the slot in the arrays, while visibleIndex is the light's place in the culling
// results, which the shadow reservation takes. The two differ as soon as a light is skipped or
// another kind comes first.
void LightingPass::SetupDirectionalLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight,
                                         eng::Light& light, bool maskLights) {
    const std::size_t i = static_cast<std::size_t>(index);
    _DirLightColors[i] = ColorOf(visibleLight);
    // Column 2 is the light's forward axis. Negated below, it points from a lit surface back
    // towards the light.
    const eng::Vector4 forward = visibleLight.localToWorldMatrix.GetColumn(2);
    _DirLightDirectionsAndMasks[i] = {-forward.x, -forward.y, -forward.z, MaskWord(light, maskLights, true)};
    _DirLightShadowData[i] = _shadows.ReserveDirectionalShadows(light, visibleIndex);
    // The inverse takes world positions into the light's own space.
    _DirLightMatrices[i] = visibleLight.localToWorldMatrix.inverse();
    if (auto* data = light.gameObject()->GetComponent<VantrelAdditionalLightData>()) {
        _DirLightPixelArtData[i] = {data->ignoreClouds ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
    } else {
        // A light without the component counts as ignoring clouds, the same 1 in x that the flag
        // gives.
        _DirLightPixelArtData[i] = {1.0f, 0.0f, 3.0f, 0.0f};
    }
}

// The slot may have held a spot light in an earlier frame, so every array is written here, even
// where a point light has nothing to say.
void LightingPass::SetupPointLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight,
                                   eng::Light& light, bool maskLights) {
    const std::size_t i = static_cast<std::size_t>(index);
    _OtherLightColors[i] = ColorOf(visibleLight);
    const eng::Vector4 position = visibleLight.localToWorldMatrix.GetColumn(3);
    _OtherLightPositions[i] = {position.x, position.y, position.z, visibleLight.range};
    // A point light has no single direction, so only the mask word in w carries data.
    _OtherLightDirectionsAndMasks[i] = {0.0f, 0.0f, 0.0f, MaskWord(light, maskLights, false)};
    // Scale 0 and offset 1 make the linear cone term d * x + y equal 1 for any direction, so the
    // spot falloff has no effect on a point light.
    _OtherLightSpotAngles[i] = {0.0f, 1.0f, 0.0f, 0.0f};
    _OtherLightShadowData[i] = _shadows.ReserveOtherShadows(light, visibleIndex, true);
    GetOtherPixelArtLightData(index, light);
}

// Differs from a point light in its real direction and in the cone falloff, which is reduced to a
// scale and an offset.
void LightingPass::SetupSpotLight(int index, int visibleIndex, const eng::VisibleLight& visibleLight,
                                  eng::Light& light, bool maskLights) {
    const std::size_t i = static_cast<std::size_t>(index);
    _OtherLightColors[i] = ColorOf(visibleLight);
    const eng::Vector4 position = visibleLight.localToWorldMatrix.GetColumn(3);
    _OtherLightPositions[i] = {position.x, position.y, position.z, visibleLight.range};
    const eng::Vector4 forward = visibleLight.localToWorldMatrix.GetColumn(2);
    _OtherLightDirectionsAndMasks[i] = {-forward.x, -forward.y, -forward.z,
                                        MaskWord(light, maskLights, false)};
    // Half angles in radians: the falloff runs from the outer cone (0) to the inner cone (1).
    const float innerCos = std::cos(light.innerSpotAngle * 0.008726646f);
    // The factor is pi / 360, which halves the full angle and converts degrees to radians in one
    // step: 60 degrees becomes about 0.5236, whose cosine is about 0.866.
    const float outerCos = std::cos(visibleLight.spotAngle * 0.008726646f);
    // The floor avoids a division by zero when both cones coincide, and keeps the scale positive,
    // at most 1000, if the inner cone is the wider one.
    const float angleRangeInv = 1.0f / std::max(innerCos - outerCos, 0.001f);
    // Here d * x + y equals (d - outerCos) / (innerCos - outerCos). With cosines 0.9 and 0.7 the
    // pair is (5, -3.5), which gives 0 at d = 0.7, 0.5 at 0.8 and 1 at 0.9. Values outside the
    // cones are not clamped here.
    _OtherLightSpotAngles[i] = {angleRangeInv, -outerCos * angleRangeInv, 0.0f, 0.0f};
    _OtherLightShadowData[i] = _shadows.ReserveOtherShadows(light, visibleIndex, false);
    GetOtherPixelArtLightData(index, light);
}

// Serves both point and spot lights. Without the component both attenuation powers are 1 and
// quantization is 0 and not fixed.
void LightingPass::GetOtherPixelArtLightData(int index, eng::Light& light) {
    const std::size_t i = static_cast<std::size_t>(index);
    if (auto* data = light.gameObject()->GetComponent<VantrelAdditionalLightData>()) {
        _OtherLightQuantizationData[i] = {static_cast<float>(data->preQuantizationAttenuationPower),
                                          static_cast<float>(data->postQuantizationAttenuationPower),
                                          static_cast<float>(data->quantization),
                                          data->fixedQuantization ? 1.0f : 0.0f};
    } else {
        _OtherLightQuantizationData[i] = {1.0f, 1.0f, 0.0f, 0.0f};
    }
    _OtherLightPixelArtData[i] = {0.0f, 0.0f, 0.0f, 0.0f};
}

// Runs when the graph executes and reads only what Setup left behind. The light globals are
// submitted before the shadows draw.
void LightingPass::Render(eng::RenderGraphContext& context) {
    const Ids& ids = Ids::Get();
    // Written in both states, since a global keyword outlives the camera that set it.
    _buffer.SetKeyword(LightsPerObjectKeyword, _useLightsPerObject);
    _buffer.SetGlobalFloat(ids.maskLights, _maskLights ? 1.0f : 0.0f);
    // The count goes up even when it is 0, so shaders stop reading an earlier camera's lights; the
    // arrays themselves can then be skipped.
    _buffer.SetGlobalInt(ids.dirCount, _dirLightCount);
    if (_dirLightCount > 0) {
        _buffer.SetGlobalVectorArray(ids.dirColors, _DirLightColors);
        _buffer.SetGlobalVectorArray(ids.dirDirections, _DirLightDirectionsAndMasks);
        _buffer.SetGlobalVectorArray(ids.dirShadowData, _DirLightShadowData);
        _buffer.SetGlobalMatrixArray(ids.dirMatrices, _DirLightMatrices);
        _buffer.SetGlobalVectorArray(ids.dirPixelArt, _DirLightPixelArtData);
    }
    _buffer.SetGlobalInt(ids.otherCount, _otherLightCount);
    if (_otherLightCount > 0) {
        _buffer.SetGlobalVectorArray(ids.otherColors, _OtherLightColors);
        _buffer.SetGlobalVectorArray(ids.otherPositions, _OtherLightPositions);
        _buffer.SetGlobalVectorArray(ids.otherDirections, _OtherLightDirectionsAndMasks);
        _buffer.SetGlobalVectorArray(ids.otherSpotAngles, _OtherLightSpotAngles);
        _buffer.SetGlobalVectorArray(ids.otherShadowData, _OtherLightShadowData);
        _buffer.SetGlobalVectorArray(ids.otherPixelArt, _OtherLightPixelArtData);
        _buffer.SetGlobalVectorArray(ids.otherQuantization, _OtherLightQuantizationData);
    }
    context.renderContext.ExecuteCommandBuffer(_buffer);
    _buffer.Clear();
    _shadows.Render(context);
}

}  // namespace vantrel
