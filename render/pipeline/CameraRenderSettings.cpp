/*
 * Hands each of the struct's fields to the caller's visitor, under a string equal to the member's
 * name.
 */
#include "render/pipeline/CameraRenderSettings.h"

#include "engine/core/Reflection.h"
#include "render/pipeline/ShadowSettings.h"

namespace vantrel {

void CameraRenderSettings::Fields(eng::FieldVisitor& v) {
    v.Field("useSceneDebugDrawMode", useSceneDebugDrawMode);
    // Passed as a raw pointer, so ownership stays with the shared_ptr; it is null when no override
    // is set.
    v.Asset("shadowSettingsOverride", shadowSettingsOverride.get());
    v.Field("renderingLayerMask", renderingLayerMask);
    v.Field("maskLights", maskLights);
    v.Field("renderLinePrePass", renderLinePrePass);
    v.Field("renderOpaquePrePass", renderOpaquePrePass);
    v.Field("renderDecals", renderDecals);
    v.Field("renderWaterPrePass", renderWaterPrePass);
    v.Field("sourceBlend", sourceBlend);
    v.Field("destinationBlend", destinationBlend);
}

}  // namespace vantrel
