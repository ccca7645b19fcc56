#pragma once
// A decal placed in the world. At run time it only carries its data: the decal pre-passes draw every visible
// renderer whose shader has the decal pass tags, and the decal's cube renderer and material copy are made by
// the editor.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <memory>

namespace eng {
class Material;
class Mesh;
class MeshFilter;
class MeshRenderer;
}  // namespace eng

namespace vantrel {

class DecalProjector : public eng::Behaviour {
    ENG_COMPONENT(DecalProjector)

    // "_ColorSetMask".
    static int BaseMapId();

    std::shared_ptr<eng::Material> material;
    uint32_t renderingLayerMask = 1u;
    int renderQueueOffset = 0;
    std::shared_ptr<eng::Mesh> _primitiveCubeMesh;
    eng::Ref<eng::MeshRenderer> _renderer;
    eng::Ref<eng::MeshFilter> _filter;
    std::shared_ptr<eng::Material> _instancedMaterial;

    void Fields(eng::FieldVisitor& visitor) override;
};

}  // namespace vantrel
