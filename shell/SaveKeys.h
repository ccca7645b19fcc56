#pragma once
// The keys of the save game in the save store, in one place. Values the save manager also exposes as its
// playerPrefsKey... fields start from these.

namespace savekeys {

inline constexpr const char* kCurrentLevel = "currentLevel";
// "CollectedWasteLvl1" ... "CollectedWasteLvl8", index = area (0-7).
inline constexpr const char* kCollectedWasteLvl[8] = {
    "CollectedWasteLvl1", "CollectedWasteLvl2", "CollectedWasteLvl3", "CollectedWasteLvl4",
    "CollectedWasteLvl5", "CollectedWasteLvl6", "CollectedWasteLvl7", "CollectedWasteLvl8"};
inline constexpr const char* kCollectedOilGridCells = "CollectedOilGridCells";
// A save game exists exactly when "xPosition" is present.
inline constexpr const char* kXPosition = "xPosition";
inline constexpr const char* kZPosition = "zPosition";
inline constexpr const char* kYRotation = "yRotation";
inline constexpr const char* kSpeedLevel = "speedLevel";
inline constexpr const char* kTankLevel = "tankLevel";
inline constexpr const char* kCollectorLevel = "collectorLevel";
inline constexpr const char* kCollectedAnimals = "CollectedAnimals";
inline constexpr const char* kQuestsCompleted = "questsCompleted";
inline constexpr const char* kSpecialWasteCollected = "SpecialWasteCollected";
inline constexpr const char* kHintTriggersCollected = "hintTriggersCollected";
inline constexpr const char* kHasLaunchedGame = "hasLaunchedGame";
inline constexpr const char* kSelectedLevel = "SelectedLevel";
inline constexpr const char* kSkippedLevel = "SkippedLevel";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kSFXVolume = "SFXVolume";
inline constexpr const char* kLanguage = "language";
// Binding 0 (keyboard) of Upgrade, Spray, Magnet, then binding 1 (gamepad) of the same three.
inline constexpr const char* kUpgradeKeyKBM = "upgradeKeyKBM";
inline constexpr const char* kSprayKeyKBM = "sprayKeyKBM";
inline constexpr const char* kMagnetKeyKBM = "magnetKeyKBM";
inline constexpr const char* kUseKeyController = "useKeyController";
inline constexpr const char* kSprayKeyController = "sprayKeyController";
inline constexpr const char* kMagnetController = "magnetController";
inline constexpr const char* kBackwardsMovement = "backwardsMovement";
inline constexpr const char* kPropulsion = "propulsion";
inline constexpr const char* kFullscreen = "fullscreen";
inline constexpr const char* kShadows = "shadows";
inline constexpr const char* kDetails = "details";

}  // namespace savekeys
