#pragma once
// Environment override "Environment/Wind": direction, strength and noise of the wind that moves foliage,
// sprites, fog noise and clouds.

#include "engine/gfx/volume/VolumeComponent.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace vantrel {

class VantrelAdditionalCameraData;

class Wind : public eng::VolumeComponentT<Wind> {
public:
    Wind() {
        RegisterParameters(
            {&directionAngle, &speed, &magnitude, &spriteMagnitudeMultiplier, &texture, &scale, &framerate});
    }
    std::string_view MenuPath() const override { return "Environment/Wind"; }

    eng::FloatParameter directionAngle{90.0f};  // degrees; 0 blows along +Z, 90 along +X
    eng::MinFloatParameter speed{1.0f, 0.0f};
    eng::MinFloatParameter magnitude{1.0f, 0.0f};
    eng::ClampedFloatParameter spriteMagnitudeMultiplier{1.0f, 0.0f, 3.0f};
    eng::TextureParameter texture{nullptr};
    eng::MinFloatParameter scale{10.0f, 0.001f};  // world units per noise tile
    eng::ClampedIntParameter framerate{20, 0, 60};

    // The unit wind direction on the ground plane as (x, z): (sin a, cos a) of directionAngle.
    static eng::Vector2 GetDirectionVector(const Wind& wind);

    // The wind force at a world position for gameplay: the noise texture's red channel (bilinear) at the
    // position's x, z plus the camera's wind offset, over `scale`, times `magnitude`, along the direction.
    // Reads the camera data's own volume stack, evaluating it first when the camera data holds none (the
    // stack is handed back to the pool by every render). Zero without camera data or without a wind texture.
    static eng::Vector3 Sample(VantrelAdditionalCameraData* cameraData, const eng::Vector3& worldPosition);
};

}  // namespace vantrel
