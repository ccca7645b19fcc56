/*
 * Computes the pose afresh from the parent's current one each frame, so nothing accumulates;
 * without a parent the element stays untouched.
 */
#include "shell/InverseMask.h"

#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

void InverseMask::Update() {
    eng::Transform* parent = transform()->parent();
    if (!parent) return;
    transform()->SetPosition(parent->position() * -1.0f);
    const eng::Quaternion q = parent->rotation();
    constexpr float k = eng::Mathf::Rad2Deg;
    transform()->SetRotation(eng::Quaternion::Euler(-q.x * k, -q.y * k, -q.z * k));
}
