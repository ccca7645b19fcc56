#pragma once
// Draws queued for the current frame only, beside the culled renderers: components that draw a mesh several
// times (a stack of shells) or many instances at once queue their draws during the frame's updates, every
// camera's renderer lists take the queued draws whose pass tags, queue, layer and rendering layer match and
// whose bounds the camera sees, and the queue is emptied at the end of the frame.
//
//   TransientDraws::Add(draw);   // in Update or LateUpdate, every frame the thing should be seen
//
// A draw may be bound to one camera: only that camera's lists take it, and the pipeline drops the camera's
// bound draws just before raising begin-camera-rendering for it, so the handlers of that event queue afresh
// for each camera (a system that streams per camera draws this way).

#include "engine/gfx/PropertySheet.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Camera;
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
    // buffer's indirect record number `argumentsRecord` instead.
    int instanceCount = 0;
    std::shared_ptr<GraphicsBuffer> arguments;
    int argumentsRecord = 0;
    // The only camera that sees the draw; null for every camera.
    const Camera* camera = nullptr;
    // Names the draw in the frame report's list of indirect draws (the mesh's name when empty).
    std::string label;
};

// An indirect draw the GPU ran for the camera being rendered, as the frame report lists it.
struct ExecutedIndirectDraw {
    std::string tag;
    std::string label;
    std::string material;
    int record = 0;
    uint32_t instances = 0;
};

class TransientDraws {
public:
    // Refused (nothing queued, a logged error) without mesh or material, or with an indirect record outside
    // its arguments buffer.
    static void Add(TransientDraw draw);
    static const std::vector<TransientDraw>& current();
    // Empties the queue (end of frame; tests).
    static void Clear();
    // Drops the draws bound to this camera, and the executed list (the camera about to render starts it).
    static void ClearCamera(const Camera* camera);
    // The queued draws this camera's shadow casters would take (bound to it or to none, shadows not Off).
    static std::vector<const TransientDraw*> ShadowCasters(const Camera* camera);
    // Draws queued since start (tests count what a component queues per frame).
    static uint64_t addedCount();
    // The indirect draws issued since the current camera began (read by the frame report).
    static std::vector<ExecutedIndirectDraw>& executed();
};

}  // namespace eng
