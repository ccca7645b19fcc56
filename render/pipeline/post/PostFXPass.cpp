#include "render/pipeline/post/PostFXPass.h"

#include "engine/gfx/Shader.h"
#include "engine/gfx/graph/RenderGraph.h"
#include "engine/gfx/pipeline/ScriptableRenderContext.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/CameraRendererTextures.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/ShaderKeywords.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"
#include "render/pipeline/post/BloomPass.h"
#include "render/pipeline/post/ColorLUTPass.h"
#include "render/pipeline/post/PostFXStack.h"
#include "render/pipeline/volumes/Vignette.h"

#include <cmath>

namespace vantrel {

const eng::ProfilingSampler& PostFXPass::_GroupSampler() {
    static const eng::ProfilingSampler sampler("Post FX");
    return sampler;
}

const eng::ProfilingSampler& PostFXPass::_FinalSampler() {
    static const eng::ProfilingSampler sampler("Final Post FX");
    return sampler;
}

const PostFXPass::ShaderConstants& PostFXPass::ShaderConstants::Get() {
    static const ShaderConstants ids{eng::Shader::PropertyToID("_PixelArtUpscaleData"),
                                     eng::Shader::PropertyToID("_PixelArtUpscaleSmoothness"),
                                     eng::Shader::PropertyToID("_PixelArtUpscaleEnable"),
                                     eng::Shader::PropertyToID("_PixelArtUpscaleResolutions")};
    return ids;
}

void PostFXPass::Record(eng::RenderGraph& renderGraph, PostFXStack& stack,
                        const CameraRendererTextures& textures) {
    eng::RenderGraphProfilingScope scope(renderGraph, _GroupSampler());
    const RenderSettings& settings = *stack.settings;
    // 1. The picture to finish: with post-processing the colour LUT of the frame and the bloomed picture (or
    // the colour buffer when bloom is skipped). The last bloom draw grades the picture itself, saving the
    // grading's own draw and render target, unless a vignette must be drawn between bloom and grading. It
    // grades only a half-float bloom, whose stored values it can reproduce exactly.
    eng::TextureHandle colorSource = textures.colorBuffer;
    eng::TextureHandle colorLut;
    bool graded = false;
    if (settings.doPostProcessing) {
        colorLut = ColorLUTPass::Record(renderGraph, stack);
        const Vignette& vignette = eng::VolumeManager::instance().stack().GetComponent<Vignette>();
        const bool vignetteFirst = vignette.isVisible() && vignette.renderingTime.value() ==
                                                               VignetteRenderingTime::BeforeColorGrading;
        graded = settings.allowHDR && !vignetteFirst && BloomPass::WillDraw(stack);
        colorSource = BloomPass::Record(renderGraph, stack, textures,
                                        graded ? colorLut : eng::TextureHandle(), _ColorFormat);
    }
    // 2. The pass.
    auto builder = renderGraph.AddRenderPass<PostFXPass>(_FinalSampler().name, &_FinalSampler());
    PostFXPass& pass = builder.Data();
    pass._stack = &stack;
    pass._colorSource = builder.ReadTexture(colorSource);
    pass._colorGradingResult = eng::TextureHandle();
    pass._graded = graded;
    // 3. The LUT and the grading result, at the low resolution.
    if (settings.doPostProcessing && !graded) {
        builder.ReadTexture(colorLut);
        eng::TextureDesc desc(settings.cameraBufferSize.x, settings.cameraBufferSize.y);
        desc.colorFormat = _ColorFormat;
        desc.name = "Color Grading Result";
        pass._colorGradingResult = builder.CreateTransientTexture(desc);
    }
    // 4. The render function.
    builder.SetRenderFunc(&PostFXPass::Render);
}

void PostFXPass::Render(eng::RenderGraphContext& context) {
    eng::CommandBuffer& cmd = context.cmd;
    const PostFXStack& stack = *_stack;
    const RenderSettings& settings = *stack.settings;
    const PostFXStack::ShaderConstants& ids = PostFXStack::ShaderConstants::Get();
    const ShaderConstants& upscale = ShaderConstants::Get();
    // 1. Intermediate draws replace their target.
    cmd.SetGlobalFloat(ids.FinalSrcBlend, 1.0f);
    cmd.SetGlobalFloat(ids.FinalDstBlend, 0.0f);
    // 2. The vignette evaluated for this camera.
    const Vignette& vignette = eng::VolumeManager::instance().stack().GetComponent<Vignette>();
    // 3. The upscale of the pixel-art picture.
    if (VantrelAdditionalCameraData* data = stack.additionalCameraData) {
        eng::Vector2 offset = data->pixelOffset();
        if (vignette.isVisible() && vignette.forceDisableSubpixelPanning.value())
            offset = eng::Vector2::zero();
        cmd.SetGlobalFloat(upscale.PixelArtUpscaleEnable, 1.0f);
        cmd.EnableShaderKeyword(ShaderKeywords::PixelArtUpscale);
        const float scale = data->pixelRatio() * data->imageZoom;
        const float smoothness = std::fabs(scale - 1.0f) < 0.01f ? 0.0f : settings.upscaleSmoothness;
        cmd.SetGlobalFloat(upscale.PixelArtUpscaleSmoothness, smoothness);
        cmd.SetKeyword(ShaderKeywords::PixelArtUpscaleSmooth, smoothness > 0.0f);
        const float blend = data->pixelSnapBlendT;
        cmd.SetGlobalVector(upscale.PixelArtUpscaleData,
                            {offset.x * blend, offset.y * blend, 1.0f / data->imageZoom, data->pixelRatio()});
        const eng::Vector2Int visible = data->visibleResolution();
        const float width = stack.camera ? static_cast<float>(stack.camera->pixelWidth()) : 0.0f;
        const float height = stack.camera ? static_cast<float>(stack.camera->pixelHeight()) : 0.0f;
        cmd.SetGlobalVector(upscale.PixelArtUpscaleResolutions,
                            {static_cast<float>(visible.x), static_cast<float>(visible.y), width, height});
    } else {
        cmd.SetGlobalFloat(upscale.PixelArtUpscaleEnable, 0.0f);
        cmd.DisableShaderKeyword(ShaderKeywords::PixelArtUpscale);
        cmd.DisableShaderKeyword(ShaderKeywords::PixelArtUpscaleSmooth);
    }
    // 4. Grading and vignette at the render resolution.
    eng::RenderTargetIdentifier finalSource = _colorSource;
    if (settings.doPostProcessing && _graded) {
        // Bloomed and graded already: only a vignette after the grading is left to draw.
        stack.DrawVignette(cmd, _colorSource, vignette);
    } else if (settings.doPostProcessing) {
        const bool before = vignette.renderingTime.value() == VignetteRenderingTime::BeforeColorGrading;
        if (before) stack.DrawVignette(cmd, _colorSource, vignette);
        stack.Draw(cmd, _colorSource, _colorGradingResult, PostFXStack::Pass::ApplyColorGrading);
        if (!before) stack.DrawVignette(cmd, _colorGradingResult, vignette);
        finalSource = _colorGradingResult;
    }
    // 5. Into the camera target.
    stack.DrawFinal(cmd, finalSource, PostFXStack::Pass::FinalRescale);
    context.renderContext.ExecuteCommandBuffer(cmd);
    cmd.Clear();
}

}  // namespace vantrel
