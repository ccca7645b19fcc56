/*
 * Plans, records and draws a blur pyramid over the camera's picture. PlanPyramid alone decides the
 * sizes and whether anything is drawn; WillDraw and Record both go through it, so their answers
 * agree for the same settings. Record turns the plan into textures and stores them in the pass
 * data, and Render walks them down and back up by index. Render reads the volume settings again
 * when it runs, so the volume stack must still hold the values evaluated for the recorded camera.
 */
#include "render/pipeline/post/BloomPass.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/post/PostFXStack.h"
#include "render/pipeline/volumes/Bloom.h"

namespace vantrel {

namespace {
// The last bloom draw grades the picture through the colour LUT as well.
constexpr const char* kGradeKeyword = "_BLOOM_COLOR_GRADING";
}  // namespace

const eng::ProfilingSampler& BloomPass::Sampler() {
    static const eng::ProfilingSampler sampler("Bloom");
    return sampler;
}

// The initialisers are matched to the struct's members by position, so a new ID has to be inserted
// at the same place in both lists.
const BloomPass::ShaderConstants& BloomPass::ShaderConstants::Get() {
    using eng::Shader;
    static const ShaderConstants ids{Shader::PropertyToID("_BloomIntensity"),
                                     Shader::PropertyToID("_BloomThreshold"),
                                     Shader::PropertyToID("_BloomBicubicUpsampling"),
                                     Shader::PropertyToID("_BloomSamplerBlackBorder"),
                                     Shader::PropertyToID("_BloomDither"),
                                     Shader::PropertyToID("_BloomQuantization"),
                                     Shader::PropertyToID("_BloomQuantizationCurve")};
    return ids;
}

BloomPass::Plan BloomPass::PlanPyramid(const Bloom& bloom, eng::Vector2Int base) {
    Plan plan;
    const int iterations = bloom.maxIterations.value();
    // Four texels is the smallest side whose quarter is still one texel. A plan that is not
    // skipped therefore has at least one level with or without half resolution, and Render can
    // count on a vertical texture at index 2.
    if (iterations <= 0 || base.x < 4 || base.y < 4 || bloom.intensity.value() <= 0.0f) return plan;
    plan.skip = false;
    plan.prefilter = {base.x / 2, base.y / 2};
    eng::Vector2Int level = bloom.halfResolution.value() ? eng::Vector2Int(base.x / 4, base.y / 4)
                                                         : eng::Vector2Int(base.x / 2, base.y / 2);
    const int limit = eng::Mathf::Min(iterations, MaxBloomPyramidLevels);
    // The halving rounds down and stops before a side reaches zero. A 1920x1080 base at full
    // resolution starts at 960x540, then 480x270, 240x135, 120x67 and so on down to 1x1, which is
    // 10 levels if the iteration limit allows them; a limit of 4 ends at 120x67.
    while (level.x >= BloomDownscaleLimit && level.y >= BloomDownscaleLimit &&
           static_cast<int>(plan.levels.size()) < limit) {
        plan.levels.push_back(level);
        level = {level.x / 2, level.y / 2};
    }
    return plan;
}

namespace {

// The size the pyramid starts from.
eng::Vector2Int PyramidBase(const PostFXStack& stack, const Bloom& bloom) {
    eng::Vector2Int base = stack.settings->cameraBufferSize;
    // The camera's pixel size replaces the buffer size for the pyramid only; the result is still
    // created at cameraBufferSize.
    if (bloom.ignoreRenderScale.value() && stack.camera)
        base = {stack.camera->pixelWidth(), stack.camera->pixelHeight()};
    return base;
}

}  // namespace

bool BloomPass::WillDraw(const PostFXStack& stack) {
    const Bloom& bloom = eng::VolumeManager::instance().stack().GetComponent<Bloom>();
    return !PlanPyramid(bloom, PyramidBase(stack, bloom)).skip;
}

eng::TextureHandle BloomPass::Record(eng::RenderGraph& renderGraph, PostFXStack& stack,
                                     const CameraRendererTextures& textures, eng::TextureHandle colorLut,
                                     eng::GraphicsFormat gradedFormat) {
    const RenderSettings& settings = *stack.settings;
    const Bloom& bloom = eng::VolumeManager::instance().stack().GetComponent<Bloom>();
    // 1. The size the pyramid starts from.
    const eng::Vector2Int base = PyramidBase(stack, bloom);
    // 2. Nothing to show: the colour buffer goes on as it is.
    const Plan plan = PlanPyramid(bloom, base);
    if (plan.skip) return textures.colorBuffer;
    // 3. The pass.
    auto builder = renderGraph.AddRenderPass<BloomPass>(Sampler().name, &Sampler());
    BloomPass& pass = builder.Data();
    // Only the pointer is stored, so the stack must outlive the execution of the graph.
    pass._stack = &stack;
    pass._colorSource = builder.ReadTexture(textures.colorBuffer);
    // 4. The prefilter.
    const eng::GraphicsFormat format =
        settings.allowHDR ? eng::GraphicsFormat::R16G16B16A16_SFloat : eng::GraphicsFormat::R8G8B8A8_SRGB;
    auto describe = [format](eng::Vector2Int size, const char* name) {
        eng::TextureDesc desc(size.x, size.y);
        desc.colorFormat = format;
        desc.filterMode = eng::FilterMode::Bilinear;
        desc.wrapMode = eng::TextureWrapMode::Clamp;
        desc.name = name;
        return desc;
    };
    // Empties every slot first, so the entries beyond the levels in use hold no handle, whatever
    // the pass data held before.
    pass._pyramid.fill(eng::TextureHandle());
    pass._pyramid[0] = builder.CreateTransientTexture(describe(plan.prefilter, "Bloom Prefilter"));
    // 5. The levels.
    for (std::size_t i = 0; i < plan.levels.size(); ++i) {
        // Level i owns slots 2i+1 (horizontal) and 2i+2 (vertical), which leaves slot 2i as its
        // input: the prefilter for level 0, and the previous level's vertical texture after that.
        pass._pyramid[2 * i + 1] =
            builder.CreateTransientTexture(describe(plan.levels[i], "Bloom Pyramid H"));
        pass._pyramid[2 * i + 2] =
            builder.CreateTransientTexture(describe(plan.levels[i], "Bloom Pyramid V"));
    }
    pass._stepCount = static_cast<int>(plan.levels.size());
    // 6. The result, at the camera buffer size; graded, it is stored as the grading's result would be.
    pass._grade = colorLut.IsValid();
    // Declaring the read places this pass after the one that writes the LUT, whose layout and
    // texture globals the graded draw needs.
    if (pass._grade) builder.ReadTexture(colorLut);
    eng::TextureDesc result = describe(settings.cameraBufferSize, "Bloom Result");
    result.filterMode = eng::FilterMode::Point;
    if (pass._grade) result.colorFormat = gradedFormat;
    pass._bloomResult = builder.WriteTexture(renderGraph.CreateTexture(result));
    builder.SetRenderFunc(&BloomPass::Render);
    return pass._bloomResult;
}

void BloomPass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const Bloom& bloom = eng::VolumeManager::instance().stack().GetComponent<Bloom>();
    const ShaderConstants& ids = ShaderConstants::Get();
    const PostFXStack::ShaderConstants& stackIds = PostFXStack::ShaderConstants::Get();
    using P = PostFXStack::Pass;
    // 1. Threshold (with its soft knee) and the look of the blur.
    const float t = eng::Mathf::GammaToLinearSpace(bloom.threshold.value());
    const float k = bloom.thresholdKnee.value();
    // Precomputes the knee curve's constants, so the shader does not derive them per pixel. With t
    // = 1 and k = 0.5 the vector is (1, -0.5, 1, about 0.5). The small addend keeps the division
    // finite when the threshold or the knee is zero.
    cmd.SetGlobalVector(ids.BloomThreshold, {t, t * k - t, 2.0f * t * k, 0.25f / (t * k + 0.00001f)});
    cmd.SetGlobalFloat(ids.BloomSamplerBlackBorder, bloom.samplerBlackBorder.value() ? 1.0f : 0.0f);
    cmd.SetGlobalFloat(ids.BloomQuantization, static_cast<float>(bloom.quantization.value()));
    cmd.SetGlobalFloat(ids.BloomQuantizationCurve, bloom.quantizationCurve.value());
    cmd.SetGlobalFloat(ids.BloomDither, bloom.dither.value());
    // 2. Prefilter.
    _stack->Draw(cmd, _colorSource, _pyramid[0],
                 bloom.fadeFireflies.value() ? P::BloomPrefilterFireflies : P::BloomPrefilter);
    // 3. Down the pyramid.
    for (int i = 0; i < _stepCount; ++i) {
        // The blur is split in two draws per level: the horizontal one also goes down to the
        // level's size, and the vertical one stays at that size.
        _stack->Draw(cmd, _pyramid[static_cast<std::size_t>(2 * i)],
                     _pyramid[static_cast<std::size_t>(2 * i + 1)], P::BloomHorizontal);
        _stack->Draw(cmd, _pyramid[static_cast<std::size_t>(2 * i + 1)],
                     _pyramid[static_cast<std::size_t>(2 * i + 2)], P::BloomVertical);
    }
    // 4. Upsampling filter.
    cmd.SetGlobalFloat(ids.BloomBicubicUpsampling, bloom.highQualityFiltering.value() ? 1.0f : 0.0f);
    // 5. Mode.
    P combinePass = P::BloomAdd;
    P finalPass = P::BloomAdd;
    float finalIntensity = bloom.intensity.value();
    if (bloom.mode.value() == BloomMode::Scattering) {
        cmd.SetGlobalFloat(ids.BloomIntensity, bloom.scatter.value());
        combinePass = P::BloomScatter;
        finalPass = P::BloomScatterFinal;
        // Scattering caps the strength at 1, while the additive mode uses the intensity as it is
        // set.
        finalIntensity = eng::Mathf::Min(finalIntensity, 1.0f);
    } else {
        cmd.SetGlobalFloat(ids.BloomIntensity, 1.0f);
    }
    // 6. Up the pyramid: each level's vertical result combined into the level above.
    const int n = _stepCount;
    // The way up starts from the smallest level's vertical texture. With a single level there is
    // nothing to combine, and slot 2 goes straight to the final draw.
    int source = 2 * n;
    if (n >= 2) {
        // Results go into the horizontal textures, whose contents were used up on the way down,
        // while the vertical ones still supply each level's own blur. With n = 3, slot 6 is
        // combined with 4 into 3, then 3 with 2 into 1, and slot 1 is the source of the final
        // draw.
        int target = 2 * n - 3;
        for (int i = 0; i < n - 1; ++i) {
            cmd.SetGlobalTexture(stackIds.PostFXSource2, _pyramid[static_cast<std::size_t>(target + 1)]);
            _stack->Draw(cmd, _pyramid[static_cast<std::size_t>(source)],
                         _pyramid[static_cast<std::size_t>(target)], combinePass);
            source = target;
            target -= 2;
        }
    }
    // 7. Onto the picture.
    cmd.SetGlobalFloat(ids.BloomIntensity, finalIntensity);
    // Replaces the pyramid texture left here by the loop: the final draw combines the blur with
    // the untouched picture. The intensity global was likewise holding the value for the combine
    // draws until now.
    cmd.SetGlobalTexture(stackIds.PostFXSource2, _colorSource);
    if (_grade) cmd.EnableShaderKeyword(kGradeKeyword);
    _stack->Draw(cmd, _pyramid[static_cast<std::size_t>(source)], _bloomResult, finalPass);
    // The keyword is global state, so it is switched off again before it can affect later draws.
    if (_grade) cmd.DisableShaderKeyword(kGradeKeyword);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
