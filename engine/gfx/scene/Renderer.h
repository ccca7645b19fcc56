#pragma once
// Renderers: components that put geometry into the scene for culling and renderer lists. Renderer is the base
// (materials, bounds, shadow casting, rendering layers, visibility); MeshRenderer draws its MeshFilter's
// mesh, submesh i with material i. Enabled renderers on active objects register themselves.

#include "engine/core/Behaviour.h"
#include "engine/gfx/PropertySheet.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class Material;
class Mesh;

enum class ShadowCastingMode { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Behaviour {
public:
    // Shared materials, one per submesh (extra ones draw the last submesh again; missing ones skip).
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Bit set over the rendering layers this renderer is on; renderer lists test it against their mask.
    uint32_t renderingLayerMask = 1u;
    // Sorting among renderers of the same queue (lower first).
    int sortingOrder = 0;

    std::shared_ptr<Material> sharedMaterial() const {
        return sharedMaterials.empty() ? nullptr : sharedMaterials[0];
    }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // Per-renderer values that override the materials' for this renderer's draws (copied when set; an empty
    // block removes them).
    void SetPropertyBlock(const PropertySheet& block) { propertyBlock_ = block; }
    void ClearPropertyBlock() { propertyBlock_.Clear(); }
    void GetPropertyBlock(PropertySheet& block) const { block = propertyBlock_; }
    const PropertySheet& propertyBlock() const { return propertyBlock_; }
    bool HasPropertyBlock() const { return !propertyBlock_.empty(); }

    // The geometry's bounds in local space, and in world space (the local box transformed, enclosed again,
    // unless a world box was set to stand in for it).
    virtual Bounds localBounds() const = 0;
    Bounds bounds() const;
    // A world box for culling in place of the geometry's own (geometry a shader moves), and back to
    // automatic.
    void SetWorldBounds(const Bounds& world) {
        worldBoundsOverride_ = world;
        hasWorldBoundsOverride_ = true;
    }
    void ResetBounds() { hasWorldBoundsOverride_ = false; }
    bool HasWorldBoundsOverride() const { return hasWorldBoundsOverride_; }
    Matrix4x4 localToWorldMatrix() const;

    // The mesh that submesh draws come from (null: nothing to draw).
    virtual Mesh* drawMesh() const = 0;

    // Seen by any camera in the latest rendered frame (or the current one, once culled in it).
    bool isVisible() const;
    void MarkVisible(uint64_t renderFrame) { visibleFrame_ = renderFrame; }

    // Enabled renderers on active objects, in the order they were enabled.
    static const std::vector<Renderer*>& registered();

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& visitor) override;

protected:
    Renderer() = default;
    Renderer(const Renderer& other);

private:
    PropertySheet propertyBlock_;
    Bounds worldBoundsOverride_;
    bool hasWorldBoundsOverride_ = false;
    uint64_t visibleFrame_ = 0;
    std::size_t registryIndex_ = static_cast<std::size_t>(-1);
};

// Holds the mesh a MeshRenderer draws.
class MeshFilter : public Component {
    ENG_COMPONENT(MeshFilter)

    std::shared_ptr<Mesh> sharedMesh;
    void Fields(FieldVisitor& visitor) override;
};

class MeshRenderer : public Renderer {
    ENG_COMPONENT(MeshRenderer)

    Bounds localBounds() const override;
    Mesh* drawMesh() const override;
};

// The render-frame clock that renderer visibility counts in: advanced once per pipeline frame.
class RenderFrameClock {
public:
    static uint64_t current();
    static void Advance();
};

}  // namespace eng
