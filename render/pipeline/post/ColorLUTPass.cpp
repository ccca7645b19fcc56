/*
 * Bakes the evaluated grading settings into a strip texture and leaves it ready for lookup. Record
 * picks the camera's cache entry, builds a key from the settings and imports the entry's texture.
 * Render then uploads the settings, draws the strip only if the entry does not already match the
 * key, and publishes the texture with its lookup layout. The pass holds a raw pointer into the
 * cache's vector, so it has to run before another For adds an entry, or Trim or Clear removes
 * some.
 */
#include "render/pipeline/post/ColorLUTPass.h"

#include "engine/gfx/ColorUtils.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/post/PostFXStack.h"
#include "render/pipeline/volumes/ColorGrading.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vantrel {

const eng::ProfilingSampler& ColorLUTPass::Sampler() {
    static const eng::ProfilingSampler sampler("Color LUT");
    return sampler;
}

// The IDs are matched to the struct's members by position, so both lists must keep the same order.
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

// Gives the writing shader the slice count, half a texel in each direction of the strip, and a
// factor that stretches texel centres to the full 0 to 1 range. For a resolution of 32 that is
// (32, 0.5/1024, 0.5/32, 32/31). The resolution must be above 1, or the last division is by zero.
eng::Vector4 ColorLUTPass::WriteParameters(int res) {
    const float r = static_cast<float>(res);
    return {r, 0.5f / (r * r), 0.5f / r, r / (r - 1.0f)};
}

// Gives the reading shader the size of one texel across and down the strip, and the index of the
// last slice. For a resolution of 32 that is (1/1024, 1/32, 31, 0).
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
        // None leaves the switch and shares the return below with any value outside the enum.
        case TonemappingMode::None:
            break;
    }
    return static_cast<int>(P::ColorGradingNone);
}

// Each setting has a fixed slot, so two keys can be compared as whole arrays. Whatever changes the
// texels has to be put here, or a stale LUT would be kept. A new setting also needs a larger Key
// in the header: the array index is not range checked, and the assert runs after the writes and
// only in debug builds. The present sum is 8 + 2 + 9 + 9 + 16 + 3 = 47.
ColorLUTPass::Key ColorLUTPass::MakeKey(const eng::VolumeStack& stack, int resolution, bool allowHDR) {
    Key key{};
    std::size_t n = 0;
    auto put = [&](float v) { key[n++] = v; };
    auto putColor = [&](const eng::Color& c) {
        put(c.r);
        put(c.g);
        put(c.b);
        put(c.a);
    };
    auto putVector = [&](const eng::Vector4& v) {
        put(v.x);
        put(v.y);
        put(v.z);
        put(v.w);
    };
    const ColorAdjustments& c = stack.GetComponent<ColorAdjustments>();
    put(c.postExposure.value());
    put(c.contrast.value());
    put(c.hueShift.value());
    put(c.saturation.value());
    putColor(c.colorFilter.value());
    const WhiteBalance& w = stack.GetComponent<WhiteBalance>();
    put(w.temperature.value());
    put(w.tint.value());
    const SplitToning& t = stack.GetComponent<SplitToning>();
    putColor(t.shadows.value());
    putColor(t.highlights.value());
    put(t.balance.value());
    const ChannelMixer& m = stack.GetComponent<ChannelMixer>();
    for (const eng::ClampedFloatParameter* p :
         {&m.redOutRedIn, &m.redOutGreenIn, &m.redOutBlueIn, &m.greenOutRedIn, &m.greenOutGreenIn,
          &m.greenOutBlueIn, &m.blueOutRedIn, &m.blueOutGreenIn, &m.blueOutBlueIn})
        put(p->value());
    const ShadowsMidtonesHighlights& smh = stack.GetComponent<ShadowsMidtonesHighlights>();
    putVector(smh.shadows.value());
    putVector(smh.midtones.value());
    putVector(smh.highlights.value());
    put(smh.shadowsStart.value());
    put(smh.shadowsEnd.value());
    put(smh.highlightsStart.value());
    put(smh.highlightsEnd.value());
    // The mode selects the shader pass and, together with allowHDR, whether the LUT is laid out in
    // LogC, so both belong to the key.
    put(static_cast<float>(stack.GetComponent<Tonemapping>().mode.value()));
    put(allowHDR ? 1.0f : 0.0f);
    put(static_cast<float>(resolution));
    assert(n == key.size());
    return key;
}

// Finds or adds the camera's entry and makes sure that its texture fits the resolution. The
// returned reference is good until an entry is added or removed.
ColorLUTPass::Cache::Entry& ColorLUTPass::Cache::For(const eng::Camera* camera, int resolution) {
    // Counts calls, not frames: with three cameras recorded per frame it advances by three.
    ++_frame;
    auto it = std::find_if(_entries.begin(), _entries.end(),
                           [camera](const Entry& e) { return e.camera == camera; });
    if (it == _entries.end()) {
        // Trimming has to come before the new entry is added, because that entry starts with
        // lastUse 0 and would itself count as idle once the counter has passed 120. It also means
        // that idle entries are dropped only when an unknown camera turns up.
        Trim();
        _entries.push_back(Entry{});
        it = _entries.end() - 1;
        it->camera = camera;
    }
    Entry& entry = *it;
    entry.lastUse = _frame;
    // A resolution change replaces the texture, as its size is fixed at creation. The old one is
    // released explicitly, so its GPU memory does not wait for the last shared owner, and clearing
    // written forces a draw into the new one.
    if (!entry.texture || entry.texture->width() != resolution * resolution ||
        entry.texture->height() != resolution) {
        if (entry.texture) entry.texture->Release();
        eng::RenderTextureDescriptor desc(resolution * resolution, resolution, _ColorFormat);
        entry.texture = std::make_shared<eng::RenderTexture>(desc);
        entry.texture->name = "Color LUT";
        entry.texture->filterMode = eng::FilterMode::Bilinear;
        entry.texture->wrapMode = eng::TextureWrapMode::Clamp;
        entry.written = false;
    }
    return entry;
}

void ColorLUTPass::Cache::Trim() {
    // A camera's entry goes when it has not been rendered for this many recordings (its pointer may be
    // taken by a new camera, which then simply finds a LUT to compare its key with).
    constexpr std::uint64_t kIdle = 120;
    // An entry last used at count 10 is kept up to count 130 and goes at 131.
    std::erase_if(_entries, [this](const Entry& e) { return e.lastUse + kIdle < _frame; });
}

eng::TextureHandle ColorLUTPass::Record(eng::RenderGraph& renderGraph, PostFXStack& stack) {
    const int res = static_cast<int>(stack.settings->colorLUTResolution);
    auto builder = renderGraph.AddRenderPass<ColorLUTPass>(Sampler().name, &Sampler());
    ColorLUTPass& pass = builder.Data();
    pass._stack = &stack;
    pass._resolution = res;
    pass._entry = &stack.colorLUTs.For(stack.camera, res);
    // The key is taken now but compared in Render, which uploads the settings afresh; both must
    // see the same evaluated stack, or the stored key would not describe the texels drawn.
    pass._key = MakeKey(eng::VolumeManager::instance().stack(), res, stack.settings->allowHDR);
    pass._colorLut = builder.WriteTexture(renderGraph.ImportTexture(pass._entry->texture, true));
    builder.SetRenderFunc(&ColorLUTPass::Render);
    return pass._colorLut;
}

void ColorLUTPass::ConfigureColorAdjustments(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const ColorAdjustments& c = stack.GetComponent<ColorAdjustments>();
    const ShaderConstants& ids = ShaderConstants::Get();
    // Turns the settings into plain factors for the shader. An exposure of 1 stop becomes 2, a
    // contrast of 20 becomes 1.2, a hue shift of 180 degrees becomes 0.5 of a turn, and a
    // saturation of -100 becomes 0. All four at zero give (1, 1, 0, 1).
    buffer.SetGlobalVector(ids.ColorAdjustments,
                           {std::pow(2.0f, c.postExposure.value()), c.contrast.value() * 0.01f + 1.0f,
                            c.hueShift.value() * (1.0f / 360.0f), c.saturation.value() * 0.01f + 1.0f});
    // Only the three colour channels are converted below; alpha is passed on unchanged.
    const eng::Color filter = c.colorFilter.value();
    // A vector, so that the value arrives as converted here (globals set as colours are linearised again).
    buffer.SetGlobalVector(
        ids.ColorFilter, {eng::Mathf::GammaToLinearSpace(filter.r), eng::Mathf::GammaToLinearSpace(filter.g),
                          eng::Mathf::GammaToLinearSpace(filter.b), filter.a});
}

void ColorLUTPass::ConfigureWhiteBalance(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const WhiteBalance& w = stack.GetComponent<WhiteBalance>();
    // The temperature and tint are reduced here to one coefficient per LMS channel, so the shader
    // has no need of the original settings.
    const eng::Vector3 lms = eng::ColorUtils::ColorBalanceToLMSCoeffs(w.temperature.value(), w.tint.value());
    buffer.SetGlobalVector(ShaderConstants::Get().WhiteBalance, {lms.x, lms.y, lms.z, 0.0f});
}

void ColorLUTPass::ConfigureSplitToning(eng::CommandBuffer& buffer, const eng::VolumeStack& stack) {
    const SplitToning& s = stack.GetComponent<SplitToning>();
    const ShaderConstants& ids = ShaderConstants::Get();
    const eng::Color shadows = s.shadows.value();
    // The balance shares the shadow vector's fourth component, scaled from percent: 50 arrives as
    // 0.5. It takes the place of the shadow colour's alpha, which is not uploaded although it is
    // part of the key.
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
    // One vector per output channel, holding the weights of the red, green and blue inputs.
    // Percentages become factors, so 100, 0, 0 arrives as (1, 0, 0) and leaves red as it was.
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
    // The three settings are converted together into the vectors the shader uses, while the range
    // limits below go up as they are set.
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
    // Without HDR, or with no tonemapping, the flag is 0. It is uploaded even when the LUT is not
    // redrawn, because the apply pass has to read the strip in the same encoding it was written
    // in.
    const bool logC = _stack->settings->allowHDR && mode != TonemappingMode::None;
    cmd.SetGlobalFloat(ids.ColorGradingLUTInLogC, logC ? 1.0f : 0.0f);
    // 4. Write it, unless the camera's LUT already holds these settings' texels.
    const bool current = _entry && _entry->written && _entry->key == _key && _entry->texture->IsCreated();
    if (!current) {
        _stack->Draw(cmd, _colorLut, static_cast<PostFXStack::Pass>(PassFor(mode)));
        // The entry is marked only if the stack has a material to draw with; otherwise the next
        // frame tries again.
        if (_entry && _stack->material()) {
            _entry->key = _key;
            _entry->written = true;
        }
    }
    // 5. The layout for the apply pass, and the LUT itself.
    cmd.SetGlobalVector(ids.ColorGradingLUTParameters, ApplyParameters(_resolution));
    cmd.SetGlobalTexture(ids.ColorGradingLUT, _colorLut);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
