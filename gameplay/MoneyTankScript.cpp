/*
 * Tows the tank by easing its transform in fixed steps, then redraws the line from the anchors.
 * Awake gives the line two points and provisional ends; FixedUpdate replaces them. Without a
 * target nothing moves, the line included.
 */
#include "gameplay/MoneyTankScript.h"

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

void MoneyTankScript::Awake() {
    rb = gameObject()->GetComponent<eng::Rigidbody>();
    lineRenderer = gameObject()->GetComponent<eng::LineRenderer>();
    if (eng::LineRenderer* line = lineRenderer.get()) {
        line->SetPositionCount(2);
        line->SetPosition(0, transform()->position());
        if (const eng::Transform* t = target.get()) line->SetPosition(1, t->position());
    }
}

void MoneyTankScript::FixedUpdate() {
    const eng::Transform* t = target.get();
    if (!t) return;
    // 1. Ease towards the tow point behind the boat.
    const eng::Vector3 towPoint = t->TransformPoint(offset);
    // With smoothness 5 and a step of 0.02 s the share is 0.1, so a gap of 10 shrinks to 9, then
    // 8.1. The clamp keeps a large product from carrying the tank past the tow point.
    transform()->SetPosition(eng::Vector3::Lerp(
        transform()->position(), towPoint, eng::Mathf::Clamp01(smoothness * eng::Time::fixedDeltaTime())));
    // 2. The gold turns with the boat, keeping its own tilt.
    if (eng::GameObject* g = gold.get()) {
        const eng::Vector3 euler = g->transform()->eulerAngles();
        g->transform()->SetEulerAngles({euler.x, t->eulerAngles().y, euler.z});
    }
    // 3. The tow line between the two anchors.
    if (eng::LineRenderer* line = lineRenderer.get()) {
        // Read after the tank has moved; a missing anchor leaves its end of the line where it was.
        if (const eng::GameObject* a = lineAnchorMTank.get())
            line->SetPosition(0, a->transform()->position() + lineOffset);
        if (const eng::GameObject* b = lineAnchorBoat.get())
            line->SetPosition(1, b->transform()->position() + lineOffset);
    }
}

void MoneyTankScript::Fields(eng::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("smoothness", smoothness);
    v.Field("offset", offset);
    v.Field("rb", rb);
    v.Field("lineRenderer", lineRenderer);
    v.Field("lineOffset", lineOffset);
    v.Field("lineAnchorBoat", lineAnchorBoat);
    v.Field("lineAnchorMTank", lineAnchorMTank);
    v.Field("gold", gold);
}
