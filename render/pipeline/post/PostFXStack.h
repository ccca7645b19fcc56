#pragma once
// The post-effect stack of a camera renderer: the material of "Vantrel/Post FX Stack" and the draws through
// its numbered passes (each one procedural full-screen triangle), plus what the current camera renders with.
// The camera renderer sets camera, camera data and settings before every recording.

#include "engine/gfx/graph/RenderGraphTypes.h"
#include "render/pipeline/post/ColorLUTPass.h"

#include <memory>

namespace eng {
class Camera;
class CommandBuffer;
class Material;
class Shader;
}  // namespace eng

namespace vantrel {

class RenderSettings;
class VantrelAdditionalCameraData;
class Vignette;

class PostFXStack {
public:
    enum class Pass {
        Copy = 0,
        BloomHorizontal = 1,
        BloomVertical = 2,
        BloomAdd = 3,
        BloomAddFinal = 4,
        BloomPrefilter = 5,
        BloomPrefilterFireflies = 6,
        BloomScatter = 7,
        BloomScatterFinal = 8,
        ColorGradingNone = 9,
        ColorGradingReinhard = 10,
        ColorGradingNeutral = 11,
        ColorGradingACES = 12,
        ColorGradingGranTurismo = 13,
        ApplyColorGrading = 14,
        FinalRescale = 15,
        Vignette = 16,
    };

    // Property ids of the stack's globals.
    struct ShaderConstants {
        int PostFXSource, PostFXSource2, FinalSrcBlend, FinalDstBlend;
        int VignetteColor, VignetteStrength, VignetteStart, VignetteCenterTexture, VignetteCenterTextureSize,
            VignetteCurve, VignetteSharpness, VignetteDitherSteps, VignetteShape, VignetteExpandCenter,
            VignetteAspectRatioMinimum, VignetteAspectRatioMaximum, VignetteNoiseAmplitude1,
            VignetteNoiseFrequencyAndSpeed1, VignetteNoiseAmplitude2, VignetteNoiseFrequencyAndSpeed2;
        static const ShaderConstants& Get();
    };

    // Without a shader there is no material, and every draw logs one error and draws nothing.
    explicit PostFXStack(std::shared_ptr<eng::Shader> shader);

    eng::Camera* camera = nullptr;
    VantrelAdditionalCameraData* additionalCameraData = nullptr;
    const RenderSettings* settings = nullptr;
    const std::shared_ptr<eng::Material>& material() const { return _material; }
    // The colour LUTs of the cameras this stack renders.
    ColorLUTPass::Cache colorLUTs;

    // Binds the target (load, store) and draws the pass.
    void Draw(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& to, Pass pass) const;
    // "_PostFXSource" = from, then as above.
    void Draw(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from,
              const eng::RenderTargetIdentifier& to, Pass pass) const;
    // The final draw into the camera target over the camera's pixel rectangle, with the settings' blend.
    void DrawFinal(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& from, Pass pass) const;
    // True when the final draw replaces every pixel of the camera target: the camera covers the whole
    // target and the blend is one, zero. What the target held before then does not matter.
    bool FinalDrawCoversTarget() const;
    // Draws the vignette over the target's content; nothing when its strength is not above 0.
    void DrawVignette(eng::CommandBuffer& buffer, const eng::RenderTargetIdentifier& to,
                      const Vignette& vignette) const;

private:
    bool CanDraw() const;
    std::shared_ptr<eng::Material> _material;
};

}  // namespace vantrel
