/*
 * Holds the registry of snappers and moves them onto a camera's pixel grid and back.
 * SnapAllSnappers stores each live snapper's pose, then works out a snapped position and rotation
 * from the camera's rotation and pixel size; UnsnapAllSnappers writes the stored local poses back.
 * The two calls must come in pairs with the same settings and camera flags, because a second snap
 * without an unsnap would overwrite the stored poses with snapped ones.
 */
#include "render/pipeline/Snapping.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/scene/Renderer.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/PixelArtSnapSettings.h"
#include "render/pipeline/Snapper.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <cmath>
#include <vector>

namespace vantrel {

using eng::Mathf;
using eng::Matrix4x4;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

// The map is built on the first call, so registration does not depend on the initialisation order
// of globals.
std::map<int, eng::Ref<Snapper>>& Snapping::snappers() {
    static std::map<int, eng::Ref<Snapper>> map;
    return map;
}

// erase returns the next iterator, which is why the loop advances only when an entry is kept.
void Snapping::RemoveNullSnappers() {
    auto& map = snappers();
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second.alive()) {
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// Dead entries go first, so one cannot block a new snapper with the same id. emplace leaves an
// existing entry alone, which makes repeated registration harmless.
void Snapping::TryRegisterSnapper(Snapper* snapper) {
    RemoveNullSnappers();
    if (!snapper) return;
    snappers().emplace(snapper->GetInstanceID(), eng::Ref<Snapper>(snapper));
}

// Only the camera's rotation is used, not its position. The grid therefore runs through the world
// origin and stays put when the camera pans without turning.
CameraSnapInput Snapping::GetSnapInput(const eng::Camera& camera,
                                       const VantrelAdditionalCameraData& cameraData) {
    const Quaternion rotation = camera.transform()->rotation();
    CameraSnapInput input;
    input.unitsPerPixel = cameraData.unitsPerPixel();
    input.rotationMatrix = Matrix4x4::Rotate(rotation);
    input.rotationMatrixInverted = Matrix4x4::Rotate(Quaternion::Inverse(rotation));
    input.eulerAngles = rotation.eulerAngles();
    return input;
}

// The sign of the step is dropped because the pitch-scaled grid can pass a negative one. With a
// step of 0.125, 0.3 is 2.4 steps and gives 0.25, while 0.4375 is 3.5 steps and gives 0.5.
float Snapping::Snap(float value, float step) {
    if (step == 0.0f) return value;
    const float s = std::fabs(step);
    return s * Mathf::Round(value / s);
}

// The position is turned into camera axes, rounded to whole pixels on all three, depth included,
// and turned back.
Vector3 Snapping::SnapPositionCameraAligned3dGrid(const CameraSnapInput& input, const Vector3& position) {
    Vector3 v = input.rotationMatrixInverted.MultiplyPoint3x4(position);
    v.x = Snap(v.x, input.unitsPerPixel);
    v.y = Snap(v.y, input.unitsPerPixel);
    v.z = Snap(v.z, input.unitsPerPixel);
    return input.rotationMatrix.MultiplyPoint3x4(v);
}

// Only the yaw is removed, so v.y is still world height and v.z runs along the ground in the
// viewing direction. Seen from a pitched camera, height shrinks by the cosine and ground depth by
// the sine, so the steps are lengthened to match one screen pixel. At pitch 30 and 0.1 units per
// pixel, the height step is about 0.115 and the depth step 0.2.
Vector3 Snapping::SnapPositionCameraYAlignedScaled3dGrid(const CameraSnapInput& input,
                                                         const Vector3& position) {
    const float pitch = input.eulerAngles.x * Mathf::Deg2Rad;
    const float yaw = input.eulerAngles.y;
    const Vector3 v = Quaternion::Euler(0.0f, -yaw, 0.0f) * position;
    const float cosPitch = std::cos(pitch);
    const float sinPitch = std::sin(pitch);
    Vector3 snapped;
    snapped.x = Snap(v.x, input.unitsPerPixel);
    snapped.y = cosPitch != 0.0f ? Snap(v.y, input.unitsPerPixel / cosPitch) : v.y;
    // A level camera has a sine of 0, and ground depth then does not move a point on screen, so
    // the value is kept instead of being divided by zero.
    snapped.z = sinPitch != 0.0f ? Snap(v.z, input.unitsPerPixel / sinPitch) : v.z;
    return Quaternion::Euler(0.0f, yaw, 0.0f) * snapped;
}

Vector3 Snapping::GetSnappedPosition(const Snapper& snapper, const PixelArtSnapSettings& settings,
                                     const CameraSnapInput& input) {
    const Vector3 p = snapper.transform()->position();
    // In bounds-origin mode the bounds centre is brought onto the grid and the object moves with it.
    Vector3 d = Vector3::zero();
    if (settings.pixelPixelSnapPositionUsed == PixelSnapPosition::RendererBoundsOrigin) {
        // Without a renderer the offset stays zero and the object's own position is snapped. With
        // an unrotated camera, a 0.25 grid, the object at x 1.0 and its bounds centre at 1.3, the
        // centre goes to 1.25 and the object to 0.95.
        if (const eng::Renderer* renderer = snapper.render.get()) d = renderer->bounds().center - p;
    }
    const Vector3 q = p + d;
    Vector3 snapped;
    // Just above a multiple of 90 degrees one of the scaled steps gets very long, about 11 pixels
    // at pitch 5, so the plain camera-aligned grid takes over. A pitch of 92 leaves 2 and uses it;
    // 30 stays on the scaled grid.
    const float pitchRemainder = std::fabs(std::fmod(input.eulerAngles.x, 90.0f));
    if (settings.pixelSnapMode == PixelSnapMode::CameraYAlignedScaled3dGrid && pitchRemainder > 5.0f) {
        snapped = SnapPositionCameraYAlignedScaled3dGrid(input, q);
    } else {
        snapped = SnapPositionCameraAligned3dGrid(input, q);
    }
    return snapped - d;
}

Vector3 Snapping::SnapRotationEuler(const Vector3& e, const Vector3& increments) {
    Vector3 result = e;
    for (int i = 0; i < 3; ++i) {
        const float inc = increments[i];
        // An increment of zero or less leaves its axis free. With 45, an angle of 50 becomes 45
        // and 70 becomes 90.
        if (inc > 0.0f) result[i] = inc * Mathf::Round(e[i] / inc);
    }
    return result;
}

// In view space the angles are rounded relative to the camera: object yaw 100, camera yaw 30 and
// increment 45 give 70, then 90, then 120. In local space the result is a local rotation, so the
// caller must write it as one.
Quaternion Snapping::GetSnappedRotation(const Snapper& snapper, const PixelArtSnapSettings& settings,
                                        const CameraSnapInput& input) {
    const eng::Transform* t = snapper.transform();
    Vector3 e =
        settings.rotationSnapMode == RotationSnapMode::LocalSpace ? t->localEulerAngles() : t->eulerAngles();
    const bool viewSpace = settings.rotationSnapMode == RotationSnapMode::ViewSpace;
    if (viewSpace) e -= input.eulerAngles;
    e = SnapRotationEuler(e, settings.rotationSnapIncrements);
    if (viewSpace) e += input.eulerAngles;
    return Quaternion::Euler(e);
}

Vector2 Snapping::GetPixelOffset(const CameraSnapInput& input, const Vector3& from, const Vector3& to) {
    const Vector3 d = input.rotationMatrixInverted.MultiplyPoint3x4(from) -
                      input.rotationMatrixInverted.MultiplyPoint3x4(to);
    return {d.x / input.unitsPerPixel, d.y / input.unitsPerPixel};
}

namespace {
// The returned pointer is borrowed from the shared pointer that holds it. It is null when there is
// neither an override nor a default, and both loops then skip the snapper.
const PixelArtSnapSettings* SettingsOf(const Snapper& snapper,
                                       const std::shared_ptr<PixelArtSnapSettings>& fallback) {
    return snapper.snapSettingsOverride ? snapper.snapSettingsOverride.get() : fallback.get();
}
}  // namespace

void Snapping::SnapAllSnappers(const std::shared_ptr<PixelArtSnapSettings>& defaultSnapSettings,
                               const VantrelAdditionalCameraData& cameraData, const eng::Camera& camera) {
    RemoveNullSnappers();
    const CameraSnapInput input = GetSnapInput(camera, cameraData);
    const float t = Mathf::Clamp01(cameraData.pixelSnapBlendT);
    for (auto& [id, ref] : snappers()) {
        Snapper* snapper = ref.get();
        if (!snapper) continue;
        eng::Transform* transform = snapper->transform();
        snapper->unsnappedPosition = transform->position();
        snapper->unsnappedRotation = transform->rotation();
        snapper->unsnappedLocalPosition = transform->localPosition();
        snapper->unsnappedLocalRotation = transform->localRotation();
        const PixelArtSnapSettings* settings = SettingsOf(*snapper, defaultSnapSettings);
        if (!settings || !snapper->isActiveAndEnabled()) continue;
        if (settings->enablePixelSnap && cameraData.allowSnapping) {
            const Vector3 p = transform->position();
            const Vector3 target = GetSnappedPosition(*snapper, *settings, input);
            // The blend moves the object part of the way: 0 leaves it in place and 1 puts it on
            // the grid.
            transform->SetPosition(p + (target - p) * t);
        }
        // Rotation follows position, so a bounds centre is measured before the object is turned.
        // The blend factor does not apply here.
        if (settings->enableRotationSnap && cameraData.allowRotationSnap) {
            const Quaternion rotation = GetSnappedRotation(*snapper, *settings, input);
            if (settings->rotationSnapMode == RotationSnapMode::LocalSpace) {
                transform->SetLocalRotation(rotation);
            } else {
                transform->SetRotation(rotation);
            }
        }
    }
}

void Snapping::UnsnapAllSnappers(const std::shared_ptr<PixelArtSnapSettings>& defaultSnapSettings,
                                 const VantrelAdditionalCameraData& cameraData) {
    for (auto& [id, ref] : snappers()) {
        Snapper* snapper = ref.get();
        if (!snapper) continue;
        const PixelArtSnapSettings* settings = SettingsOf(*snapper, defaultSnapSettings);
        // These tests mirror the ones in SnapAllSnappers, so a part of the pose is restored only
        // under the conditions in which it was snapped.
        if (!settings || !snapper->isActiveAndEnabled()) continue;
        eng::Transform* transform = snapper->transform();
        // The stored local pose is the stored world pose under the same parent, exactly.
        if (settings->enablePixelSnap && cameraData.allowSnapping) {
            transform->SetLocalPosition(snapper->unsnappedLocalPosition);
        }
        if (settings->enableRotationSnap && cameraData.allowRotationSnap) {
            transform->SetLocalRotation(snapper->unsnappedLocalRotation);
        }
    }
}

}  // namespace vantrel
