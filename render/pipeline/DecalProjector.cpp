/*
 * Gives decals a shader property id that is looked up once, and passes their layer mask and queue
 * offset to a field visitor.
 */
#include "render/pipeline/DecalProjector.h"

#include "engine/core/Reflection.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Renderer.h"

namespace vantrel {

int DecalProjector::BaseMapId() {
    static const int id = eng::Shader::PropertyToID("_ColorSetMask");
    return id;
}

void DecalProjector::Fields(eng::FieldVisitor& visitor) {
    visitor.Field("renderingLayerMask", renderingLayerMask);
    visitor.Field("renderQueueOffset", renderQueueOffset);
}

}  // namespace vantrel
