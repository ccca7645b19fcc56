#pragma once
// How the boat and its pickup components reach state that other components of the game own: the areas
// (level manager), the hint panels, and the progress lists of the save game. Each link is one small function
// so the owners' members can be wired in one place; a link whose owner is absent does nothing and reports
// the neutral value named on it.

#include <vector>

namespace eng {
class GameObject;
class Object;
}  // namespace eng
class LevelManager;
class HintsManager;
class SaveManager;

namespace boatlinks {

// The area the boat is in (0-7); 0 without a level manager.
int CurrentLevel(const LevelManager* levelManager);
// Sets the area the boat is in.
void SetCurrentLevel(LevelManager* levelManager, int area);
// The oil area `area` must yield before its gate opens; `fallback` without a level manager.
float NeededOil(const LevelManager* levelManager, int area, float fallback);
// The save store's "SkippedLevel" = 0 (achievements and the area jingle count again). Without a store
// nothing happens; a failed write is logged.
void ClearSkippedLevel();
// Shows (or hides) hint panel `panel`.
void SetHintPanel(eng::Object* hintsManager, int panel, bool shown);
// Shows the prompt for the water cannon: the gamepad one or the keyboard one.
void ShowCannonPrompt(LevelManager* levelManager, bool gamepadPrompt);

// The save game's collected-waste list of area `area` (0-7), or null where there is none.
std::vector<int>* CollectedWastePositions(SaveManager& saveManager, int area);
// The animals freed so far, or null.
std::vector<int>* AnimalsCollected(SaveManager& saveManager);
// The index of a hint trigger in the save game's hint-trigger array (-1 when absent), and the list of
// collected hint triggers (or null).
int HintTriggerIndex(const SaveManager& saveManager, const eng::GameObject* trigger);
std::vector<int>* HintTriggersCollected(SaveManager& saveManager);
// The areas whose quests were completed, or null.
std::vector<int>* QuestsCompleted(SaveManager& saveManager);

}  // namespace boatlinks
