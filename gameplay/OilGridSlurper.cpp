/*
 * Works out a collector's world corners and keeps its entry in the manager's list in step with
 * whether it is enabled.
 */
#include "gameplay/OilGridSlurper.h"

#include "engine/core/Transform.h"
#include "gameplay/OilGridManager.h"

std::array<eng::Vector3, 4> OilGridSlurper::GetRectanglePoints() const {
    const float hx = size.x * 0.5f;
    const float hz = size.y * 0.5f;
    const eng::Transform* t = transform();
    return {t->TransformPoint({-hx, 0.0f, -hz}), t->TransformPoint({hx, 0.0f, -hz}),
            t->TransformPoint({hx, 0.0f, hz}), t->TransformPoint({-hx, 0.0f, hz})};
}

void OilGridSlurper::OnEnable() {
    if (OilGridManager* manager = OilGridManager::instance.get()) {
        // Dropping any earlier entry first keeps the list free of duplicates, so a repeated enable
        // cannot have one collector visited twice in a pass.
        manager->UnregisterSlurper(this);
        manager->slurpers.emplace_back(this);
    }
}

void OilGridSlurper::OnDisable() {
    if (OilGridManager* manager = OilGridManager::instance.get()) manager->UnregisterSlurper(this);
}

void OilGridSlurper::Fields(eng::FieldVisitor& v) {
    v.Field("size", size);
}
