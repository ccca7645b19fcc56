/*
 * Builds a list of materials to draw, shell by shell, and queues one transient draw per entry each
 * frame. RebuildRenderables does the costly part, copying materials, and runs on enable; Render
 * only reads the list, together with the current mesh, transform and layer. Changes to the
 * materials, the shell count or the shadow mode therefore need another RebuildRenderables, while a
 * moved object or a swapped mesh is picked up by the next frame.
 */
#include "render/meshes/ShellMeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/Shader.h"
#include "engine/gfx/scene/Mesh.h"
#include "engine/gfx/scene/TransientDraws.h"

#include <cmath>

namespace vantrel {

int ShellMeshRenderer::ShellCountId() {
    static const int id = eng::Shader::PropertyToID("_ShellCount");
    return id;
}

int ShellMeshRenderer::ShellIndexId() {
    static const int id = eng::Shader::PropertyToID("_ShellIndex");
    return id;
}

// The cached mesh filter is left out as well, since it belongs to the source's object; Render
// looks up the copy's own.
ShellMeshRenderer::ShellMeshRenderer(const ShellMeshRenderer& o)
    : eng::Behaviour(o),
      useOtherMaterialsForBase(o.useOtherMaterialsForBase),
      baseMaterials(o.baseMaterials),
      materials(o.materials),
      shellCount(o.shellCount),
      castShadows(o.castShadows),
      renderingLayerMask(o.renderingLayerMask) {}

void ShellMeshRenderer::RebuildRenderables() {
    // 1. The old copies go with the old list.
    _renderables.clear();
    // 2. Shell by shell, every submesh.
    for (int i = 0; i < shellCount; ++i) {
        const std::vector<std::shared_ptr<eng::Material>>* list =
            (i == 0 && useOtherMaterialsForBase) ? &baseMaterials : (materials ? &*materials : nullptr);
        // Shells above the first cast no shadow when they use the shell shader, so in a
        // shadows-only setup just shell 0 has anything to add.
        if (i > 0 && castShadows == eng::ShadowCastingMode::ShadowsOnly) break;
        // Without a material list the loop ends here, at shell 0 or, if the base has its own
        // materials, at shell 1 after the base is built.
        if (!list) break;
        for (std::size_t j = 0; j < list->size(); ++j) {
            const std::shared_ptr<eng::Material>& source = (*list)[j];
            // An empty slot is skipped, but the later ones keep their submesh number because it
            // comes from j.
            if (!source) continue;
            Renderable renderable;
            renderable.subMeshIndex = static_cast<int>(j);
            if (source->shader() && source->shader()->name() == ShellShaderName) {
                // The index differs per shell, so a shared material could not hold it. One shell
                // material with 16 shells gives 16 copies, numbered 0 to 15, and the source
                // material stays unchanged.
                auto copy = std::make_shared<eng::Material>(*source);
                copy->SetFloat(ShellCountId(), static_cast<float>(shellCount));
                copy->SetFloat(ShellIndexId(), static_cast<float>(i));
                renderable.material = std::move(copy);
                renderable.shadowCastingMode = i == 0 ? castShadows : eng::ShadowCastingMode::Off;
            } else {
                renderable.material = source;
                renderable.shadowCastingMode = castShadows;
            }
            _renderables.push_back(std::move(renderable));
        }
    }
}

void ShellMeshRenderer::Render() {
    // 1. The mesh.
    if (!_filter) _filter = gameObject()->GetComponent<eng::MeshFilter>();
    if (!_filter || !_filter->sharedMesh) return;
    const std::shared_ptr<eng::Mesh>& mesh = _filter->sharedMesh;
    // 2. What every draw shares.
    const eng::Matrix4x4 localToWorld = transform()->localToWorldMatrix();
    eng::Bounds world = mesh->bounds();
    {
        // The local box carried to world space (corners enclosed).
        const eng::Vector3 c = localToWorld.MultiplyPoint3x4(world.center);
        // Each world extent is the sum of the local extents weighted by the absolute values of the
        // matrix row. Extents (2, 1, 1) turned 90 degrees about z become (1, 2, 1); with the
        // margin below they are (2, 3, 2), passed on doubled as the size (4, 6, 4).
        eng::Vector3 e;
        for (int row = 0; row < 3; ++row) {
            float sum = 0.0f;
            for (int col = 0; col < 3; ++col) {
                const float ext = col == 0 ? world.extents.x : (col == 1 ? world.extents.y : world.extents.z);
                sum += std::abs(localToWorld(row, col)) * ext;
            }
            (row == 0 ? e.x : (row == 1 ? e.y : e.z)) = sum;
        }
        // Shells stand out from the surface: a margin of one unit keeps them from being culled early.
        world = eng::Bounds(c, (e + eng::Vector3(1.0f, 1.0f, 1.0f)) * 2.0f);
    }
    // 3. Each renderable whose submesh exists.
    for (const Renderable& renderable : _renderables) {
        // The list is built without looking at the mesh, so it may name more submeshes than the
        // current mesh has.
        if (renderable.subMeshIndex >= mesh->subMeshCount()) continue;
        eng::TransientDraw draw;
        draw.mesh = mesh;
        draw.submesh = renderable.subMeshIndex;
        draw.material = renderable.material;
        draw.localToWorld = localToWorld;
        draw.worldBounds = world;
        draw.layer = gameObject()->layer();
        draw.renderingLayerMask = renderingLayerMask;
        draw.shadowCasting = renderable.shadowCastingMode;
        draw.receiveShadows = false;
        eng::TransientDraws::Add(std::move(draw));
    }
}

void ShellMeshRenderer::OnEnable() {
    RebuildRenderables();
}

void ShellMeshRenderer::OnDisable() {
    _renderables.clear();
}

void ShellMeshRenderer::LateUpdate() {
    Render();
}

void ShellMeshRenderer::Fields(eng::FieldVisitor& v) {
    v.Field("useOtherMaterialsForBase", useOtherMaterialsForBase);
    v.Field("shellCount", shellCount);
    v.Field("castShadows", castShadows);
    int mask = static_cast<int>(renderingLayerMask);
    v.Field("renderingLayerMask", mask);
    int count = static_cast<int>(_renderables.size());
    v.Field("renderableCount", count);
}

}  // namespace vantrel
