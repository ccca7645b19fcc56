/*
 * Wires a button to one fixed achievement unlock, passing through the same static call as the
 * game; with no button assigned, Start does nothing.
 */
#include "services/QMAchievementTest.h"

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "services/Achievements.h"

void QMAchievementTest::Start() {
    if (eng::Button* button = action.get())
        button->onClick += eng::Bind(this, &QMAchievementTest::UnlockAchievement);
}

void QMAchievementTest::UnlockAchievement() {
    Achievements::UnlockAchievement("Area1Cleaned");
}

void QMAchievementTest::Fields(eng::FieldVisitor& v) {
    v.Field("action", action);
}
