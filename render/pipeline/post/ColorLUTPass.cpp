#include "render/pipeline/post/ColorLUTPass.h"

#include "engine/gfx/ColorUtils.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/post/PostFXStack.h"
#include "render/pipeline/volumes/ColorGrading.h"

#include <cmath>

namespace vantrel {

const eng::ProfilingSampler& ColorLUTPass::Sampler() {
    static const eng::ProfilingSampler sampler("Color LUT");
    return sampler;
}

const ColorLUTPass::ShaderConstants& ColorLUTPass::ShaderConstants::Get() {
    using eng::Shader;
    static const ShaderConstants ids{Shader::PropertyToID("_ColorAdjustments"),
                                     Shader::PropertyToID("_ColorFilter"),
                                     Shader::PropertyToID("_WhiteBalance"),
                                     Shader::PropertyToID("_SplitToningShadows"),
                                     Shader::PropertyToID("_SplitToningHighlights"),
                                     Shader::PropertyToID("_ChannelMixerRed"),
                                     Shader::PropertyToID("_ChannelMixerGreen"),
                                     Shader::PropertyToID("_ChannelMixerBlue"),
                                     Shader::PropertyToID("_SMHShadows"),
                                     Shader::PropertyToID("_SMHMidtones"),
                                     Shader::PropertyToID("_SMHHighlights"),
                                     Shader::PropertyToID("_SMHRange"),
                                     Shader::PropertyToID("_ColorGradingLUT"),
                                     Shader::PropertyToID("_ColorGradingLUTParameters"),
                                     Shader::PropertyToID("_ColorGradingLUTInLogC")};
    return ids;
}

eng::Vector4 ColorLUTPass::WriteParameters(int res) {
    const float r = static_cast<float>(res);
    return {r, 0.5f / (r * r), 0.5f / r, r / (r - 1.0f)};
}

eng::Vector4 ColorLUTPass::ApplyParameters(int res) {
    const float r = static_cast<float>(res);
    return {1.0f / (r * r), 1.0f / r, r - 1.0f, 0.0f};
}

int ColorLUTPass::PassFor(TonemappingMode mode) {
    using P = PostFXStack::Pass;
    switch (mode) {
        case TonemappingMode::Neutral:
            return static_cast<int>(P::ColorGradingNeutral);
        case TonemappingMode::ACES:
            return static_cast<int>(P::ColorGradingACES);
        case TonemappingMode::Reinhard:
            return static_cast<int>(P::ColorGradingReinhard);
        case TonemappingMode::GranTurismo:
            return static_cast<int>(P::ColorGradingGranTurismo);
        case TonemappingMode::None:
            break;
    }
    return static_cast<int>(P::ColorGradingNone);
}

eng::TextureHandle ColorLUTPass::Record(eng::RenderGraph& renderGraph, PostFXStack& stack) {
    const int res = static_cast<int>(stack.settings->colorLUTResolution);
    auto builder = renderGraph.AddRenderPass<ColorLUTPass>(Sampler().name, &Sampler());
    ColorLUTPass& pass = builder.Data();
    pass._stack = &stack;
    pass._resolution = res;
    eng::TextureDesc desc(res * res, res);
    desc.colorFormat = _ColorFormat;
    desc.filterMode = eng::FilterMode::Bilinear;
    desc.wrapMode = eng::TextureWrapMode::Clamp;
    desc.name = "Color LUT";
    pass._colorLut = builder.WriteTexture(renderGraph.CreateTexture(desc));
    builder.SetRenderFunc(&ColorLUTPass::Render);
    return pass._colorLut;
}

void ColorLUTPass::ConfigureColorAdjustments(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const ColorAdjustments& c = stack.GetComponent<ColorAdjustments>();
    const ShaderConstants& ids = ShaderConstants::Get();
    buffer.SetGlobalVector(ids.ColorAdjustments,
                           {std::pow(2.0f, c.postExposure.value()), c.contrast.value() * 0.01f + 1.0f,
                            c.hueShift.value() * (1.0f / 360.0f), c.saturation.value() * 0.01f + 1.0f});
    const eng::Color filter = c.colorFilter.value();
    // A vector, so that the value arrives as converted here (globals set as colours are linearised again).
    buffer.SetGlobalVector(
        ids.ColorFilter, {eng::Mathf::GammaToLinearSpace(filter.r), eng::Mathf::GammaToLinearSpace(filter.g),
                          eng::Mathf::GammaToLinearSpace(filter.b), filter.a});
}

void ColorLUTPass::ConfigureWhiteBalance(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const WhiteBalance& w = stack.GetComponent<WhiteBalance>();
    const eng::Vector3 lms = eng::ColorUtils::ColorBalanceToLMSCoeffs(w.temperature.value(), w.tint.value());
    buffer.SetGlobalVector(ShaderConstants::Get().WhiteBalance, {lms.x, lms.y, lms.z, 0.0f});
}

void ColorLUTPass::ConfigureSplitToning(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const SplitToning& s = stack.GetComponent<SplitToning>();
    const ShaderConstants& ids = ShaderConstants::Get();
    const eng::Color shadows = s.shadows.value();
    const eng::Color highlights = s.highlights.value();
    // Both tints stay in gamma space: the shader blends them there.
    buffer.SetGlobalVector(ids.SplitToningShadows,
                           {shadows.r, shadows.g, shadows.b, s.balance.value() * 0.01f});
    buffer.SetGlobalVector(ids.SplitToningHighlights,
                           {highlights.r, highlights.g, highlights.b, highlights.a});
}

void ColorLUTPass::ConfigureChannelMixer(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const ChannelMixer& m = stack.GetComponent<ChannelMixer>();
    const ShaderConstants& ids = ShaderConstants::Get();
    buffer.SetGlobalVector(ids.ChannelMixerRed,
                           {m.redOutRedIn.value() / 100.0f, m.redOutGreenIn.value() / 100.0f,
                            m.redOutBlueIn.value() / 100.0f, 0.0f});
    buffer.SetGlobalVector(ids.ChannelMixerGreen,
                           {m.greenOutRedIn.value() / 100.0f, m.greenOutGreenIn.value() / 100.0f,
                            m.greenOutBlueIn.value() / 100.0f, 0.0f});
    buffer.SetGlobalVector(ids.ChannelMixerBlue,
                           {m.blueOutRedIn.value() / 100.0f, m.blueOutGreenIn.value() / 100.0f,
                            m.blueOutBlueIn.value() / 100.0f, 0.0f});
}

void ColorLUTPass::ConfigureShadowsMidtonesHighlights(eng::CommandBuffer& buffer,
                                                      const eng::VolumeStack& stack) {
    const ShadowsMidtonesHighlights& smh = stack.GetComponent<ShadowsMidtonesHighlights>();
    const ShaderConstants& ids = ShaderConstants::Get();
    eng::Vector4 shadows, midtones, highlights;
    eng::ColorUtils::PrepareShadowsMidtonesHighlights(smh.shadows.value(), smh.midtones.value(),
                                                      smh.highlights.value(), shadows, midtones, highlights);
    buffer.SetGlobalVector(ids.SMHShadows, shadows);
    buffer.SetGlobalVector(ids.SMHMidtones, midtones);
    buffer.SetGlobalVector(ids.SMHHighlights, highlights);
    buffer.SetGlobalVector(ids.SMHRange, {smh.shadowsStart.value(), smh.shadowsEnd.value(),
                                          smh.highlightsStart.value(), smh.highlightsEnd.value()});
}

void ColorLUTPass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const eng::VolumeStack& stack = eng::VolumeManager::instance().stack();
    const ShaderConstants& ids = ShaderConstants::Get();
    // 1. The overrides.
    ConfigureColorAdjustments(cmd, stack);
    ConfigureWhiteBalance(cmd, stack);
    ConfigureSplitToning(cmd, stack);
    ConfigureChannelMixer(cmd, stack);
    ConfigureShadowsMidtonesHighlights(cmd, stack);
    // 2. The strip's layout for the writer.
    cmd.SetGlobalVector(ids.ColorGradingLUTParameters, WriteParameters(_resolution));
    // 3. The writer for the tonemapping mode; HDR pictures are looked up in LogC.
    const TonemappingMode mode = stack.GetComponent<Tonemapping>().mode.value();
    const bool logC = _stack->settings->allowHDR && mode != TonemappingMode::None;
    cmd.SetGlobalFloat(ids.ColorGradingLUTInLogC, logC ? 1.0f : 0.0f);
    // 4. Write it.
    _stack->Draw(cmd, _colorLut, static_cast<PostFXStack::Pass>(PassFor(mode)));
    // 5. The layout for the apply pass, and the LUT itself.
    cmd.SetGlobalVector(ids.ColorGradingLUTParameters, ApplyParameters(_resolution));
    cmd.SetGlobalTexture(ids.ColorGradingLUT, _colorLut);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
