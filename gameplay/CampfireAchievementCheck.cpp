/*
 * Polls the second child's own active flag each frame until it goes off, then unlocks once and
 * latches a flag that ends the polling.
 */
#include "gameplay/CampfireAchievementCheck.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "services/Achievements.h"

void CampfireAchievementCheck::Update() {
    if (achievenemtGot || transform()->childCount() < 2) return;
    if (transform()->GetChild(1)->gameObject()->activeSelf()) return;
    Achievements::UnlockAchievement("Campfire");
    achievenemtGot = true;
}

void CampfireAchievementCheck::Fields(eng::FieldVisitor& v) {
    v.Field("achievenemtGot", achievenemtGot);
}
