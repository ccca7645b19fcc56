#include "services/Achievements.h"

#include "engine/core/Log.h"

#include <string>

void Achievements::UnlockAchievement(std::string_view name) {
    if (name.empty()) {
        eng::Log::Error("Achievement ID is null or empty.");
        return;
    }
    // No games service here; the line lets runs and tests see which achievements the game reported.
    eng::Log::Info("UnlockAchievement " + std::string(name));
}
