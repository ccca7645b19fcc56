/*
 * Stateless functions that pass the boat's reads and writes on to the level manager, the save
 * store and the save game. The level manager arrives as a pointer that may be null, while the save
 * game arrives by reference. The list functions return pointers into that save, so edits through
 * them change it directly and they must not outlive it. ClearSkippedLevel alone looks up its owner
 * itself, on every call.
 */
#include "gameplay/BoatLinks.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "gameplay/LevelManager.h"
#include "shell/CustomSaveSystem.h"
#include "shell/SaveManager.h"

#include <fmt/format.h>

#include <algorithm>

namespace boatlinks {

// Reads outside the range give the nearest end, so -3 reads as area 0; the stored currentLevel
// stays unchanged.
int CurrentLevel(const LevelManager* levelManager) {
    if (!levelManager) return 0;
    // The level manager reports a bad value itself; here it only must never index past the areas.
    return std::clamp(levelManager->currentLevel, 0, LevelManager::kAreaCount - 1);
}

void SetCurrentLevel(LevelManager* levelManager, int area) {
    if (levelManager) levelManager->SetCurrentLevel(area);
}

float NeededOil(const LevelManager* levelManager, int area, float fallback) {
    // An out-of-range area gets the fallback rather than being clamped as in CurrentLevel.
    if (!levelManager || area < 0 || area >= LevelManager::kAreaCount) return fallback;
    return static_cast<float>(levelManager->neededOil[static_cast<std::size_t>(area)]);
}

void ClearSkippedLevel() {
    CustomSaveSystem* store = eng::Object::FindObjectOfType<CustomSaveSystem>();
    if (!store) return;
    try {
        // Only SaveFileError is absorbed here; other exceptions reach the caller.
        store->SetInt("SkippedLevel", 0);
    } catch (const SaveFileError& error) {
        eng::Log::Error(fmt::format("The save store could not record the area change: {}", error.what()));
    }
}

// The hint manager is not part of this build yet; until it is, this link does nothing.

void SetHintPanel(eng::Object* /*hintsManager*/, int /*panel*/, bool /*shown*/) {}

void ShowCannonPrompt(LevelManager* levelManager, bool gamepadPrompt) {
    if (!levelManager) return;
    eng::GameObject* prompt =
        gamepadPrompt ? levelManager->controllerButtonSpray.get() : levelManager->cannonSpacebar.get();
    // The prompt not chosen keeps its state.
    if (prompt) prompt->SetActive(true);
}

std::vector<int>* CollectedWastePositions(SaveManager& save, int area) {
    std::vector<int>* lists[] = {
        &save.collectedWasteArrayPositionsLvl1, &save.collectedWasteArrayPositionsLvl2,
        &save.collectedWasteArrayPositionsLvl3, &save.collectedWasteArrayPositionsLvl4,
        &save.collectedWasteArrayPositionsLvl5, &save.collectedWasteArrayPositionsLvl6,
        &save.collectedWasteArrayPositionsLvl7, &save.collectedWasteArrayPositionsLvl8};
    // Members count from 1 but areas from 0, so area 2 yields Lvl3; the bound must match the eight
    // entries above.
    if (area < 0 || area >= 8) return nullptr;
    return lists[area];
}

std::vector<int>* AnimalsCollected(SaveManager& save) {
    return &save.animalsCollected;
}

int HintTriggerIndex(const SaveManager& save, const eng::GameObject* trigger) {
    for (std::size_t i = 0; i < save.hintTriggers.size(); ++i) {
        // Compares object identity, and the first match wins if a trigger is listed twice.
        if (save.hintTriggers[i].get() == trigger) return static_cast<int>(i);
    }
    return -1;
}

std::vector<int>* HintTriggersCollected(SaveManager& save) {
    return &save.hintTriggersCollected;
}

std::vector<int>* QuestsCompleted(SaveManager& save) {
    return &save.questsCompleted;
}

}  // namespace boatlinks
