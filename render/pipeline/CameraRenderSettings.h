#pragma once
// A camera's render switches: what the pipeline may draw for it and how its final image blends into the
// target. Each camera data component holds one; RenderSettings::DefaultCameraRenderSettings stands in for
// cameras without camera data.

#include "engine/gfx/ShaderSource.h"

#include <memory>

namespace eng {
class FieldVisitor;
}

namespace vantrel {

class ShadowSettings;

struct CameraRenderSettings {
    bool useSceneDebugDrawMode = false;
    // Replaces the pipeline's default shadow settings for this camera (null: use the default).
    std::shared_ptr<ShadowSettings> shadowSettingsOverride;
    // Rendering layers drawn by this camera (-1 = all).
    int renderingLayerMask = -1;
    bool maskLights = false;
    bool renderLinePrePass = true;
    bool renderOpaquePrePass = true;
    bool renderDecals = true;
    bool renderWaterPrePass = true;
    eng::BlendFactor sourceBlend = eng::BlendFactor::One;
    eng::BlendFactor destinationBlend = eng::BlendFactor::Zero;

    void Fields(eng::FieldVisitor& visitor);
};

}  // namespace vantrel
