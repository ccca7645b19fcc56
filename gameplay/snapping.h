#pragma once
// Keeps a low-resolution pixel camera on a pixel grid aligned with that camera, and shifts the picture that
// shows its render by the sub-pixel remainder, so the view moves smoothly although the camera moves in whole
// render pixels. The picture is 240 render pixels high.

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace eng {
class Camera;
class RectTransform;
class Transform;
}  // namespace eng

class snapping : public eng::Behaviour {
    ENG_COMPONENT(snapping)
public:
    // Render pixels across the pixel camera's picture height.
    static constexpr float kPictureHeightPixels = 240.0f;

    snapping() = default;
    snapping(const snapping& other) = default;

    // The low-resolution orthographic camera.
    eng::Ref<eng::Camera> pixelCamera;
    // The point to follow.
    eng::Ref<eng::Transform> mount;
    // World units per render pixel, computed at start.
    float unitsPerPixel = 0.0f;
    // The picture showing the pixel camera's render.
    eng::Ref<eng::RectTransform> rawImage;

    void Start() override;
    // After every per-frame update: snap this object, then offset the picture.
    void LateUpdate() override;
    void Fields(eng::FieldVisitor& visitor) override;

    eng::Vector3 SnapPosition(const eng::Vector3& position) const;
    // The offset in render pixels between `from` and `to`, measured in the camera's grid space.
    eng::Vector2 GetPixelOffset(const eng::Vector3& from, const eng::Vector3& to) const;
    eng::Vector3 WorldToGridSpace(const eng::Vector3& position) const;
    // Each axis to the nearest multiple of unitsPerPixel (halves to even); a step of 0 leaves the value.
    eng::Vector3 SnapPositionInGridSpace(const eng::Vector3& position) const;
    eng::Vector3 GridToWorldSpace(const eng::Vector3& position) const;
};
