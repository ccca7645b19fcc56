/*
 * Measures how far a world point lies from a volume's shapes, and keeps the volume registered with
 * VolumeManager while it is enabled. The manager calls SqrDistanceToShapes when it works out the
 * blend factor of a local volume. Distances stay squared here; the manager takes the root only
 * when a fade needs it.
 */
#include "engine/gfx/volume/Volume.h"

#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/gfx/volume/VolumeManager.h"
#include "engine/math/Mathf.h"

#include <cmath>

namespace eng {

float Volume::SqrDistanceToShapes(const Vector3& point) const {
    const Transform* t = transform();
    // Without shapes this infinity is returned, and BlendFactor's distance test then gives 0.
    float best = Mathf::Infinity;
    for (const Shape& shape : shapes) {
        float d = Mathf::Infinity;
        if (shape.kind == Shape::Kind::Box) {
            const Vector3 local = t->InverseTransformPoint(point);
            const Vector3 half = shape.size * 0.5f;
            // The absolute values keep lo below hi when a size is negative, as the clamp needs.
            const Vector3 lo =
                shape.center - Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
            const Vector3 hi =
                shape.center + Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
            const Vector3 clamped{Mathf::Clamp(local.x, lo.x, hi.x), Mathf::Clamp(local.y, lo.y, hi.y),
                                  Mathf::Clamp(local.z, lo.z, hi.z)};
            // Inside is exactly 0: the round trip through the world matrix would leave a rounding residue.
            const bool inside = clamped.x == local.x && clamped.y == local.y && clamped.z == local.z;
            d = inside ? 0.0f : (t->TransformPoint(clamped) - point).sqrMagnitude();
        } else {
            const Vector3 scale = t->lossyScale();
            const float maxScale = Mathf::Max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
            // With radius 0.5 and world scale (1, 2, 1) the world radius is 1; a point 3 units
            // from the centre is 2 outside, giving 4.
            const float outside = Mathf::Max(
                0.0f, (t->TransformPoint(shape.center) - point).magnitude() - shape.radius * maxScale);
            d = outside * outside;
        }
        best = Mathf::Min(best, d);
    }
    return best;
}

void Volume::OnEnable() {
    VolumeManager::instance().Register(this);
}
void Volume::OnDisable() {
    VolumeManager::instance().Unregister(this);
}

void Volume::Fields(FieldVisitor& visitor) {
    visitor.Field("isGlobal", isGlobal);
    visitor.Field("blendDistance", blendDistance);
    visitor.Field("weight", weight);
    visitor.Field("priority", priority);
    visitor.Asset("sharedProfile", sharedProfile.get());
}

}  // namespace eng
