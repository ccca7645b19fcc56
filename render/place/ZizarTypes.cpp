/*
 * Turns placed samples into the data an instanced draw consumes. An Instance takes its pose from a
 * WorldSample, builds the object-to-world matrix and derives the inverse from it, and the two GPU
 * records then copy out of the finished Instance. The prefab methods supply draw settings for such
 * instances and announce edits through a static event shared by all prefabs.
 */
#include "render/place/ZizarTypes.h"

#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Material.h"
#include "engine/gfx/scene/Mesh.h"

#include <cmath>
#include <cstring>

namespace vantrel::zizar {

Instance::Instance(const WorldSample& sample)
    : position(sample.position), rotation(sample.rotation), scale(sample.scale) {
    localToWorldMatrix = GetLocalToWorldMatrix(position, rotation, scale);
    worldToLocalMatrix = GetWorldToLocalMatrix(localToWorldMatrix);
    // A zero normal has no direction to shade with, so it becomes straight up. A NaN normal fails
    // the comparison too and ends the same way. Any other length is kept as it is, not normalised.
    spriteNormal = sample.hitRenderNormal.sqrMagnitude() > 0.0f ? sample.hitRenderNormal : eng::Vector3::up();
}

eng::Matrix4x4 Instance::GetLocalToWorldMatrix(const eng::Vector3& position, const eng::Quaternion& rotation,
                                               const eng::Vector3& scale) {
    return eng::Matrix4x4::TRS(position, rotation, scale);
}

eng::Matrix4x4 Instance::GetWorldToLocalMatrix(const eng::Matrix4x4& m) {
    // Upper 3x3 (column-major: element (row r, col c) at m[c * 4 + r]).
    auto a = [&](int r, int c) { return m.m[c * 4 + r]; };
    // Cofactors of the first row, used twice: they give the determinant and, divided by it, the
    // first column of the inverse.
    const float c00 = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
    const float c01 = a(1, 2) * a(2, 0) - a(1, 0) * a(2, 2);
    const float c02 = a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0);
    const float det = a(0, 0) * c00 + a(0, 1) * c01 + a(0, 2) * c02;
    // An unrotated scale of (1, 0, 1) gives 0 here, and dividing by it would fill the matrix with
    // infinities or NaN.
    if (det == 0.0f || !std::isfinite(det)) {
        eng::Log::Warning("Could not invert a transformation matrix the fast way. Is the matrix valid?");
        return m.inverse();
    }
    const float inv = 1.0f / det;
    float i[3][3];
    i[0][0] = c00 * inv;
    i[1][0] = c01 * inv;
    i[2][0] = c02 * inv;
    i[0][1] = (a(0, 2) * a(2, 1) - a(0, 1) * a(2, 2)) * inv;
    i[1][1] = (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) * inv;
    i[2][1] = (a(0, 1) * a(2, 0) - a(0, 0) * a(2, 1)) * inv;
    i[0][2] = (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) * inv;
    i[1][2] = (a(0, 2) * a(1, 0) - a(0, 0) * a(1, 2)) * inv;
    i[2][2] = (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) * inv;
    eng::Matrix4x4 out = eng::Matrix4x4::identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out.m[c * 4 + r] = i[r][c];
    const float tx = m.m[12], ty = m.m[13], tz = m.m[14];
    // The inverse translation is minus the inverted 3x3 times the old translation. With scale 2
    // and x = 6, the inverse has 0.5 on the diagonal and x = -3, so world 6 maps back to 0.
    for (int r = 0; r < 3; ++r) out.m[12 + r] = -(i[r][0] * tx + i[r][1] * ty + i[r][2] * tz);
    return out;
}

IndirectBufferData::Transform::Transform(const Instance& instance) {
    std::memcpy(localToWorldMatrix, instance.localToWorldMatrix.m, sizeof(localToWorldMatrix));
    std::memcpy(worldToLocalMatrix, instance.worldToLocalMatrix.m, sizeof(worldToLocalMatrix));
}

IndirectBufferData::Sprite::Sprite(const Instance& instance)
    : normal{instance.spriteNormal.x, instance.spriteNormal.y, instance.spriteNormal.z}, height(1.0f) {}

bool InstancePrefab::CanBeRendered() const {
    return mesh && material && renderingLayerMask != 0;
}

RenderParams InstancePrefab::GetNewRenderParams() const {
    RenderParams p;
    p.layer = layer;
    p.renderingLayerMask = renderingLayerMask;
    if (material) {
        // Changes to the returned material do not reach the shared asset. Without a material the
        // pointer stays null, so check CanBeRendered first.
        p.material = std::make_shared<eng::Material>(*material);
    }
    p.shadowCastingMode = castShadows;
    p.receiveShadows = receiveShadows;
    return p;
}

void InstancePrefab::OnValidate() {
    onPrefabUpdated.Raise(this);
}

bool DictionaryExtensions::IsAlive(const eng::Object* object) {
    // A non-null pointer is not enough, since a shared_ptr key can still hold an object the engine
    // counts as destroyed.
    return object != nullptr && eng::RefBase(object).alive();
}

}  // namespace vantrel::zizar
