#pragma once
// ShellMeshRenderer: draws its object's mesh as a stack of shells every frame (moss, fur, grass). Each shell
// draws every submesh with its own copy of the submesh's shell material, numbered by "_ShellIndex" of
// "_ShellCount", so the shell shader can push copy i out along the normals and thin it out. Materials of
// other shaders are drawn as they are, once per shell. The renderable list owns the copies: a rebuild or a
// disable frees the previous ones.

#include "engine/core/Behaviour.h"
#include "engine/gfx/scene/Renderer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {
class Material;
class MeshFilter;
}  // namespace eng

namespace vantrel {

class ShellMeshRenderer : public eng::Behaviour {
    ENG_COMPONENT(ShellMeshRenderer)
public:
    static constexpr const char* ShellShaderName = "Vantrel/Shell";
    static int ShellCountId();
    static int ShellIndexId();

    struct Renderable {
        std::shared_ptr<eng::Material> material;
        int subMeshIndex = 0;
        eng::ShadowCastingMode shadowCastingMode = eng::ShadowCastingMode::On;
    };

    ShellMeshRenderer() = default;
    // A copy takes the settings; its renderables are built when it is enabled.
    ShellMeshRenderer(const ShellMeshRenderer& other);

    bool useOtherMaterialsForBase = false;
    std::vector<std::shared_ptr<eng::Material>> baseMaterials;
    // One per submesh; no list at all builds nothing.
    std::optional<std::vector<std::shared_ptr<eng::Material>>> materials;
    int shellCount = 16;
    eng::ShadowCastingMode castShadows = eng::ShadowCastingMode::On;
    uint32_t renderingLayerMask = 1u;

    void RebuildRenderables();
    // Queues this frame's draws.
    void Render();
    const std::vector<Renderable>& renderables() const { return _renderables; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& v) override;

private:
    eng::MeshFilter* _filter = nullptr;
    std::vector<Renderable> _renderables;
};

}  // namespace vantrel
