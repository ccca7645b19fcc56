/*
 * Places the object in LateUpdate from its mount, position first and rotation second. The position
 * needs the grid a PP3DCamera publishes in its own LateUpdate; without one only the rotation
 * follows. The timer and the last rotation carry over between frames.
 */
#include "shell/PP3DSnapper.h"

#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "shell/PP3DCamera.h"

void PP3DSnapper::LateUpdate() {
    eng::Transform* m = mount.get();
    if (!m) return;
    const PP3DSnapSettings defaults;
    const PP3DSnapSettings& s = snapSettings ? *snapSettings : defaults;
    // 1. Position: on the main camera's grid, or keeping the offset to a snapped reference.
    const std::shared_ptr<PP3DGrid> grid = PP3DGrid::defaultGrid.lock();
    if (s.snapPosition && grid) {
        if (eng::Transform* reference = optionalReferenceMount.get()) {
            // Only the reference is snapped: at a step of 0.25, a reference at 5.1 goes to 5.0 and
            // a mount at 5.3 to 5.2, still 0.2 apart.
            transform()->SetPosition(m->position() - reference->position() +
                                     grid->SnapPosition(reference->position()));
        } else {
            transform()->SetPosition(grid->SnapPosition(m->position()));
        }
    }
    // 2. Rotation: held between updates when the rate is limited (the overshoot carries into the next wait).
    if (s.limitRotationUpdateRate) {
        rotationSnapTimer -= eng::Time::deltaTime();
        if (rotationSnapTimer > 0.0f) {
            transform()->SetRotation(currentRotation);
            return;
        }
        // At 10 updates per second, a timer that ran to -0.01 waits 0.09 s next; a rate of 0 or
        // less counts as 1.
        rotationSnapTimer += 1.0f / static_cast<float>(s.rotationUpdateRate > 0 ? s.rotationUpdateRate : 1);
    }
    eng::Vector3 euler = m->eulerAngles();
    if (s.snapRotation) {
        // With 15 degree steps 37 becomes 30 and 38 becomes 45.
        euler = {PP3DGrid::Snap(euler.x, s.snapAngleIncrement), PP3DGrid::Snap(euler.y, s.snapAngleIncrement),
                 PP3DGrid::Snap(euler.z, s.snapAngleIncrement)};
    }
    currentRotation = eng::Quaternion::Euler(euler);
    transform()->SetRotation(currentRotation);
}

void PP3DSnapper::Fields(eng::FieldVisitor& v) {
    v.Field("mount", mount);
    v.Field("optionalReferenceMount", optionalReferenceMount);
    v.Field("rotationSnapTimer", rotationSnapTimer);
    v.Field("currentRotation", currentRotation);
}
