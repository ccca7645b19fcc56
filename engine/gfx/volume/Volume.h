#pragma once
// A volume: a component that applies a profile's overrides, everywhere (global) or inside its shapes with a
// blend distance around them (local). Volumes on a layer in a stack's layer mask are blended in ascending
// priority, so a higher priority wins where both apply fully.
//
// Local volumes carry their own shapes (boxes and spheres in the object's local space, moving, turning and
// scaling with the transform); a local volume without shapes never applies.

#include "engine/core/Behaviour.h"
#include "engine/gfx/volume/VolumeProfile.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"

#include <memory>
#include <vector>

namespace eng {

class Volume : public Behaviour {
    ENG_COMPONENT(Volume)

    struct Shape {
        enum class Kind { Box, Sphere };
        Kind kind = Kind::Box;
        Vector3 center;                 // local space
        Vector3 size = Vector3::one();  // box edges, local units
        float radius = 0.5f;            // sphere, local units (scaled by the largest axis of the world scale)
    };

    bool isGlobal = true;
    // World units from the shapes over which a local volume fades in (0 = only inside).
    float blendDistance = 0.0f;
    // 0..1; a volume with weight 0 contributes nothing.
    float weight = 1.0f;
    // Blend order: higher priorities are blended later and win.
    float priority = 0.0f;
    // The profile asset, shared with other volumes.
    std::shared_ptr<VolumeProfile> sharedProfile;
    std::vector<Shape> shapes;

    void AddBox(const Vector3& center, const Vector3& size) {
        shapes.push_back({Shape::Kind::Box, center, size, 0});
    }
    void AddSphere(const Vector3& center, float radius) {
        shapes.push_back({Shape::Kind::Sphere, center, Vector3::one(), radius});
    }

    // The profile this volume applies (sharedProfile), or null.
    VolumeProfile* profile() const { return sharedProfile.get(); }

    // Squared world distance from point to the nearest shape (0 inside one); infinity without shapes.
    float SqrDistanceToShapes(const Vector3& point) const;

    void OnEnable() override;
    void OnDisable() override;
    void Fields(FieldVisitor& visitor) override;

    // Registration order among volumes of equal priority.
    unsigned long long registrationSequence = 0;
};

}  // namespace eng
