#pragma once
// The bridge to the platform's games service, through which the game reports its eleven achievements by name
// ("Area1Cleaned" ... "Area8Cleaned", "Campfire", "EndBossDefeated", "CollectedAllAnimals"). This platform
// has no games service: an unlock is checked and logged, and nothing is sent.

#include <string_view>

class Achievements {
public:
    // Callable from anywhere at any time. An empty name logs the error "Achievement ID is null or empty.";
    // any other name logs "UnlockAchievement <name>" and is otherwise dropped.
    static void UnlockAchievement(std::string_view name);
};
