/*
 * Each physics step compares the boat's distance with kShowDistance and switches the spill's first
 * child to match; Start looks up both objects, and while either is missing the step does nothing.
 */
#include "gameplay/DistDisableEnableScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

void DistDisableEnableScript::Start() {
    boat = eng::GameObject::FindWithTag("Player");
    if (transform()->childCount() > 0) {
        childSpill = transform()->GetChild(0);
    } else {
        eng::Log::Warning("This spill has no child to show near the boat.", gameObject());
    }
}

void DistDisableEnableScript::FixedUpdate() {
    eng::GameObject* player = boat.get();
    eng::Transform* child = childSpill.get();
    if (!player || !child) return;
    const float distance = eng::Vector3::Distance(player->transform()->position(), transform()->position());
    const bool near = distance < kShowDistance;
    // SetActive is called only when the state changes. At exactly 15 units the child is hidden.
    if (child->gameObject()->activeSelf() != near) child->gameObject()->SetActive(near);
}

void DistDisableEnableScript::Fields(eng::FieldVisitor& v) {
    v.Field("boat", boat);
    v.Field("childSpill", childSpill);
}
