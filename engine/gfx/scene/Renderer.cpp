/*
 * Implements what renderers share: a registry in enabling order, world bounds for culling, and
 * visibility counted in render frames. OnEnable and OnDisable maintain the registry together with
 * each entry's own index in it. MeshRenderer takes its geometry from a MeshFilter, and its local
 * bounds feed the world box computed by the base class.
 */
#include "engine/gfx/scene/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Mesh.h"

#include <cmath>

namespace eng {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> renderers;
    return renderers;
}
uint64_t& FrameCounter() {
    // Starts at 1 so that 0 in visibleFrame_ can mean not seen yet.
    static uint64_t frame = 1;
    return frame;
}
}  // namespace

uint64_t RenderFrameClock::current() {
    return FrameCounter();
}
void RenderFrameClock::Advance() {
    ++FrameCounter();
}

// The registry index and last visible frame are left out, so a copy starts unregistered and
// unseen. Materials are shared with the source.
Renderer::Renderer(const Renderer& other)
    : Behaviour(other),
      sharedMaterials(other.sharedMaterials),
      shadowCastingMode(other.shadowCastingMode),
      receiveShadows(other.receiveShadows),
      renderingLayerMask(other.renderingLayerMask),
      sortingOrder(other.sortingOrder),
      propertyBlock_(other.propertyBlock_),
      worldBoundsOverride_(other.worldBoundsOverride_),
      hasWorldBoundsOverride_(other.hasWorldBoundsOverride_) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        // Only slot 0 is replaced; materials for further submeshes stay.
        sharedMaterials[0] = std::move(material);
    }
}

Matrix4x4 Renderer::localToWorldMatrix() const {
    return transform()->localToWorldMatrix();
}

Bounds Renderer::bounds() const {
    // Returns before localBounds(), so an override also avoids any mesh rebuild that call would
    // trigger.
    if (hasWorldBoundsOverride_) return worldBoundsOverride_;
    const Bounds local = localBounds();
    const Matrix4x4 m = localToWorldMatrix();
    const Vector3 center = m.MultiplyPoint3x4(local.center);
    // The box's world extents: |M| applied to the local extents.
    Vector3 extents;
    for (int row = 0; row < 3; ++row) {
        float e = 0.0f;
        for (int col = 0; col < 3; ++col) {
            const float localExtent =
                col == 0 ? local.extents.x : (col == 1 ? local.extents.y : local.extents.z);
            // Absolute values stop negative matrix entries from cancelling extents. Extents (2, 1,
            // 1) turned 45 degrees about z give x = 0.707 * 2 + 0.707 * 1, about 2.12.
            e += std::fabs(m(row, col)) * localExtent;
        }
        extents[row] = e;
    }
    Bounds b;
    b.center = center;
    b.extents = extents;
    return b;
}

bool Renderer::isVisible() const {
    const uint64_t now = RenderFrameClock::current();
    // A renderer marked in frame 7 is visible in frames 7 and 8 but not in 9. Without the test for
    // 0, an unseen renderer would count as visible in frame 1.
    return visibleFrame_ != 0 && visibleFrame_ + 1 >= now;
}

const std::vector<Renderer*>& Renderer::registered() {
    return Registry();
}

void Renderer::OnEnable() {
    auto& renderers = Registry();
    // Enabling twice adds no second entry; the initial index of -1 is the largest size_t and fails
    // the range test.
    if (registryIndex_ < renderers.size() && renderers[registryIndex_] == this) return;
    registryIndex_ = renderers.size();
    renderers.push_back(this);
}

void Renderer::OnDisable() {
    auto& renderers = Registry();
    if (registryIndex_ >= renderers.size() || renderers[registryIndex_] != this) return;
    // Keeps the order of the others: culling walks them in the order they were enabled.
    renderers.erase(renderers.begin() + static_cast<std::ptrdiff_t>(registryIndex_));
    // Entries behind the gap moved down by one, so their stored indices must follow or their own
    // OnDisable would miss them.
    for (std::size_t i = registryIndex_; i < renderers.size(); ++i) renderers[i]->registryIndex_ = i;
    registryIndex_ = static_cast<std::size_t>(-1);
}

void Renderer::Fields(FieldVisitor& visitor) {
    visitor.Field("shadowCastingMode", shadowCastingMode);
    visitor.Field("receiveShadows", receiveShadows);
    visitor.Field("renderingLayerMask", renderingLayerMask);
    visitor.Field("sortingOrder", sortingOrder);
}

void MeshFilter::Fields(FieldVisitor& visitor) {
    visitor.Asset("sharedMesh", sharedMesh.get());
}

Bounds MeshRenderer::localBounds() const {
    const Mesh* mesh = drawMesh();
    return mesh ? mesh->bounds() : Bounds();
}

Mesh* MeshRenderer::drawMesh() const {
    // The filter is looked up on each call, so a swapped mesh takes effect at once. No filter or
    // no mesh yields null, and localBounds then returns a default box.
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->sharedMesh.get() : nullptr;
}

}  // namespace eng
