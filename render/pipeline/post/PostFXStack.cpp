/*
 * Records the full-screen draws of the post effects into a command buffer. Inputs travel as shader
 * globals: a draw first writes its source texture and parameters under cached property ids, then
 * binds a target and issues one triangle with the pass number as the material's pass. Intermediate
 * draws and the vignette go through the two Draw overloads, while DrawFinal binds the camera
 * target itself because it picks its own blend, load action and viewport. Since globals stay set
 * between draws, the order in which a caller records them matters.
 */
#include "render/pipeline/post/PostFXStack.h"

#include "engine/core/Log.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/graph/CommandBuffer.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Mesh.h"
#include "render/pipeline/RenderSettings.h"
#include "render/pipeline/volumes/Vignette.h"

namespace vantrel {

const PostFXStack::ShaderConstants& PostFXStack::ShaderConstants::Get() {
    // The lambda runs once, on the first call, and later calls return the same ids without looking
    // the names up again.
    static const ShaderConstants ids = [] {
        using eng::Shader;
        ShaderConstants c{};
        c.PostFXSource = Shader::PropertyToID("_PostFXSource");
        c.PostFXSource2 = Shader::PropertyToID("_PostFXSource2");
        c.FinalSrcBlend = Shader::PropertyToID("_FinalSrcBlend");
        c.FinalDstBlend = Shader::PropertyToID("_FinalDstBlend");
        c.VignetteColor = Shader::PropertyToID("_VignetteColor");
        c.VignetteStrength = Shader::PropertyToID("_VignetteStrength");
        c.VignetteStart = Shader::PropertyToID("_VignetteStart");
        c.VignetteCenterTexture = Shader::PropertyToID("_VignetteCenterTexture");
        c.VignetteCenterTextureSize = Shader::PropertyToID("_VignetteCenterTextureSize");
        c.VignetteCurve = Shader::PropertyToID("_VignetteCurve");
        c.VignetteSharpness = Shader::PropertyToID("_VignetteSharpness");
        c.VignetteDitherSteps = Shader::PropertyToID("_VignetteDitherSteps");
        c.VignetteShape = Shader::PropertyToID("_VignetteShape");
        c.VignetteExpandCenter = Shader::PropertyToID("_VignetteExpandCenter");
        c.VignetteAspectRatioMinimum = Shader::PropertyToID("_VignetteAspectRatioMinimum");
        c.VignetteAspectRatioMaximum = Shader::PropertyToID("_VignetteAspectRatioMaximum");
        c.VignetteNoiseAmplitude1 = Shader::PropertyToID("_VignetteNoiseAmplitude1");
        c.VignetteNoiseFrequencyAndSpeed1 = Shader::PropertyToID("_VignetteNoiseFrequencyAndSpeed1");
        c.VignetteNoiseAmplitude2 = Shader::PropertyToID("_VignetteNoiseAmplitude2");
        c.VignetteNoiseFrequencyAndSpeed2 = Shader::PropertyToID("_VignetteNoiseFrequencyAndSpeed2");
        return c;
    }();
    return ids;
}

// A null shader leaves _material empty, the state CanDraw tests for before the material is
// dereferenced.
PostFXStack::PostFXStack(std::shared_ptr<eng::Shader> shader) {
    if (!shader) return;
    _material = std::make_shared<eng::Material>(std::move(shader));
    _material->name = "Vantrel/Post FX Stack (hidden)";
}

// Gate for each use of *_material. The error is logged per refused draw, so a stack without a
// shader reports it again every time.
bool PostFXStack::CanDraw() const {
    if (_material) return true;
    eng::Log::Error("The post FX stack has no shader; the camera's picture is not drawn.");
    return false;
}

// Leaves _PostFXSource as it was, which suits draws such as the vignette that set their own
// globals. The Pass value is cast straight to the material's pass index, so the enum numbers must
// match the order of the shader's passes.
void PostFXStack::Draw(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& to, Pass pass) const {
    if (!CanDraw()) return;
    // Load keeps what the target already holds, so a vignette can be laid over the finished
    // picture.
    buffer.SetRenderTarget(to, eng::RenderBufferLoadAction::Load, eng::RenderBufferStoreAction::Store);
    buffer.DrawProcedural(eng::Matrix4x4::identity(), *_material, static_cast<int>(pass),
                          eng::MeshTopology::Triangles, 3);
}

void PostFXStack::Draw(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
                       const eng::RenderTargetIdentifier& to, Pass pass) const {
    // The global is recorded before the draw that samples it, as commands run in recorded order.
    buffer.SetGlobalTexture(ShaderConstants::Get().PostFXSource, from);
    Draw(buffer, to, pass);
}

// Writes both blend factors itself because PostFXPass::Render sets them to 1 and 0 for its
// intermediate draws. Without settings it falls back to that same replacing pair.
void PostFXStack::DrawFinal(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
                            Pass pass) const {
    const ShaderConstants& ids = ShaderConstants::Get();
    // 1. The blend of the picture into the target.
    buffer.SetGlobalFloat(ids.FinalSrcBlend, settings ? static_cast<float>(settings->sourceBlend) : 1.0f);
    buffer.SetGlobalFloat(ids.FinalDstBlend,
                          settings ? static_cast<float>(settings->destinationBlend) : 0.0f);
    // 2. The source.
    buffer.SetGlobalTexture(ids.PostFXSource, from);
    // Checked here because this method draws with *_material directly instead of going through
    // Draw. Without a material the camera target is never bound.
    if (!CanDraw()) return;
    // 3. The camera target over the camera's pixel rectangle; its content is kept unless every pixel of it
    // is replaced anyway (then a pending clear of the screen need not be done).
    const eng::RenderBufferLoadAction load =
        FinalDrawCoversTarget() ? eng::RenderBufferLoadAction::DontCare : eng::RenderBufferLoadAction::Load;
    buffer.SetRenderTarget(eng::RenderTargetIdentifier::CameraTarget(), load,
                           eng::RenderBufferStoreAction::Store);
    if (camera) buffer.SetViewport(camera->pixelRect());
    // 4. One triangle.
    buffer.DrawProcedural(eng::Matrix4x4::identity(), *_material, static_cast<int>(pass),
                          eng::MeshTopology::Triangles, 3);
}

// Answers false when the camera or the settings are missing, so DrawFinal then loads the old
// content rather than discarding it.
bool PostFXStack::FinalDrawCoversTarget() const {
    if (!camera || !settings) return false;
    if (settings->sourceBlend != eng::BlendFactor::One ||
        settings->destinationBlend != eng::BlendFactor::Zero)
        return false;
    // For a 1920x1080 target, a rectangle from (0, 0) to (1920, 1080) covers it. One starting at x
    // = 240 fails the first test, so Load is used and the strip left of it keeps its content.
    const eng::Rect r = camera->pixelRect();
    return r.x <= 0.0f && r.y <= 0.0f && r.xMax() >= static_cast<float>(camera->targetWidth()) &&
           r.yMax() >= static_cast<float>(camera->targetHeight());
}

void PostFXStack::DrawVignette(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& to,
                               const Vignette& vignette) const {
    // Written as a negated comparison so that a NaN strength returns as well as zero and negative
    // ones. Returning here also skips all the globals below.
    if (!(vignette.strength.value() > 0.0f)) return;
    const ShaderConstants& ids = ShaderConstants::Get();
    buffer.SetGlobalColor(ids.VignetteColor, vignette.color.value());
    buffer.SetGlobalFloat(ids.VignetteStrength, vignette.strength.value());
    buffer.SetGlobalFloat(ids.VignetteStart, vignette.start.value());
    const std::shared_ptr<eng::Texture2D>& center = vignette.centerTexture.value();
    buffer.SetGlobalTexture(ids.VignetteCenterTexture,
                            eng::RenderTargetIdentifier(std::static_pointer_cast<eng::Texture>(center)));
    // The size comes from the texture itself, so it can only be sent when there is one.
    if (center) {
        buffer.SetGlobalVector(ids.VignetteCenterTextureSize, {static_cast<float>(center->width()),
                                                               static_cast<float>(center->height()), 0, 0});
    }
    buffer.SetGlobalFloat(ids.VignetteCurve, vignette.curve.value());
    buffer.SetGlobalFloat(ids.VignetteSharpness, vignette.sharpness.value());
    buffer.SetGlobalInt(ids.VignetteDitherSteps, vignette.ditherSteps.value());
    buffer.SetGlobalInt(ids.VignetteShape, static_cast<int>(vignette.shape.value()));
    buffer.SetGlobalFloat(ids.VignetteAspectRatioMinimum, vignette.aspectRatioMinimum.value());
    buffer.SetGlobalFloat(ids.VignetteAspectRatioMaximum, vignette.aspectRatioMaximum.value());
    buffer.SetGlobalFloat(ids.VignetteExpandCenter, vignette.expandCenter.value());
    buffer.SetGlobalFloat(ids.VignetteNoiseAmplitude1, vignette.noiseAmplitude1.value());
    const eng::Vector2 f1 = vignette.noiseFrequency1.value();
    const eng::Vector2 s1 = vignette.noiseSpeed1.value();
    // Frequency goes in x and y, speed in z and w: frequency (2, 3) with speed (0.5, 0) is sent as
    // (2, 3, 0.5, 0).
    buffer.SetGlobalVector(ids.VignetteNoiseFrequencyAndSpeed1, {f1.x, f1.y, s1.x, s1.y});
    buffer.SetGlobalFloat(ids.VignetteNoiseAmplitude2, vignette.noiseAmplitude2.value());
    const eng::Vector2 f2 = vignette.noiseFrequency2.value();
    const eng::Vector2 s2 = vignette.noiseSpeed2.value();
    buffer.SetGlobalVector(ids.VignetteNoiseFrequencyAndSpeed2, {f2.x, f2.y, s2.x, s2.y});
    Draw(buffer, to, Pass::Vignette);
}

}  // namespace vantrel
