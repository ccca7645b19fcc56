/*
 * Turns the wind settings into a ground-plane direction and into a force at a world position, read
 * from the noise texture. Sample goes from the camera data to its volume stack, takes the Wind
 * component from it and shifts the position by the camera's wind offset, so the pattern drifts
 * over the ground as that offset changes.
 */
#include "render/pipeline/volumes/Wind.h"

#include "engine/gfx/Texture.h"
#include "engine/gfx/scene/Camera.h"
#include "engine/gfx/volume/VolumeStack.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/CameraExtensions.h"
#include "render/pipeline/VantrelAdditionalCameraData.h"

#include <cmath>

namespace vantrel {

eng::Vector2 Wind::GetDirectionVector(const Wind& wind) {
    const float a = wind.directionAngle.value() * eng::Mathf::Deg2Rad;
    return {eng::Mathf::Sin(a), eng::Mathf::Cos(a)};
}

namespace {

// The red channel at texture coordinate (u, v), bilinear between texel centres, wrapping around the edges.
float SampleRedBilinear(const eng::Texture2D& texture, float u, float v) {
    const int w = texture.width();
    const int h = texture.height();
    // Texel centres lie at half-integers, hence the shift: with w = 4, u = 0.125 gives x = 0,
    // exactly texel 0, while u = 0 gives -0.5, an even mix of texels 3 and 0.
    const float x = u * static_cast<float>(w) - 0.5f;
    const float y = v * static_cast<float>(h) - 0.5f;
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const float tx = x - fx;
    const float ty = y - fy;
    // The % operator keeps the sign of the dividend, so n is added before a second modulo: for n =
    // 4, -1 becomes 3.
    auto wrap = [](int i, int n) { return ((i % n) + n) % n; };
    auto red = [&](int ix, int iy) {
        return static_cast<float>(texture.GetPixel32(wrap(ix, w), wrap(iy, h)).r) / 255.0f;
    };
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float bottom = red(x0, y0) + (red(x0 + 1, y0) - red(x0, y0)) * tx;
    const float top = red(x0, y0 + 1) + (red(x0 + 1, y0 + 1) - red(x0, y0 + 1)) * tx;
    return bottom + (top - bottom) * ty;
}

}  // namespace

eng::Vector3 Wind::Sample(VantrelAdditionalCameraData* cameraData, const eng::Vector3& worldPosition) {
    if (!cameraData) return eng::Vector3::zero();
    // Every render hands the own stack back to the pool, so evaluate it when it is not held.
    if (!cameraData->volumeStack()) {
        eng::Camera* camera = cameraData->cam();
        if (!camera) return eng::Vector3::zero();
        CameraExtensions::UpdateVolumeStack(*camera, cameraData);
    }
    const Wind& wind = cameraData->volumeStack()->GetComponent<Wind>();
    const std::shared_ptr<eng::Texture2D>& texture = wind.texture.value();
    if (!texture || texture->GetPixelData32().empty()) return eng::Vector3::zero();
    const eng::Vector3 offset = cameraData->environmentState.windOffset;
    const float scale = wind.scale.value();
    // The scale parameter has a minimum of 0.001, which keeps this division away from zero.
    const float u = (worldPosition.x + offset.x) / scale;
    const float v = (worldPosition.z + offset.z) / scale;
    const float m = SampleRedBilinear(*texture, u, v) * wind.magnitude.value();
    const eng::Vector2 d = GetDirectionVector(wind);
    return {d.x * m, 0.0f, d.y * m};
}

}  // namespace vantrel
