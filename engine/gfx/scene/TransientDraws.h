#pragma once
// Draws queued for the current frame only, beside the culled renderers: components that draw a mesh several
// times (a stack of shells) or many instances at once queue their draws during the frame's updates, every
// camera's renderer lists take the queued draws whose pass tags, queue, layer and rendering layer match and
// whose bounds the camera sees, and the queue is emptied at the end of the frame.
//
//   TransientDraws::Add(draw);   // in Update or LateUpdate, every frame the thing should be seen

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class GraphicsBuffer;
class Material;
class Mesh;

struct TransientDraw {
    std::shared_ptr<Mesh> mesh;
    int submesh = 0;
    std::shared_ptr<Material> material;
    Matrix4x4 localToWorld = Matrix4x4::identity();
    // World-space box that decides whether a camera sees the draw.
    Bounds worldBounds;
    // Per-draw values (a property block), over the material's.
    PropertySheet properties;
    int layer = 0;
    uint32_t renderingLayerMask = 1u;
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
    // Instanced: 0 draws once. With `arguments` the instance count (and the submesh range) come from the
    // buffer's first indirect record instead.
    int instanceCount = 0;
    std::shared_ptr<GraphicsBuffer> arguments;
};

class TransientDraws {
public:
    static void Add(TransientDraw draw);
    static const std::vector<TransientDraw>& current();
    // Empties the queue (end of frame; tests).
    static void Clear();
    // Draws queued since start (tests count what a component queues per frame).
    static uint64_t addedCount();
};

}  // namespace eng
