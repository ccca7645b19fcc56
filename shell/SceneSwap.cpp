#include "shell/SceneSwap.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "gameplay/UpgradeStation.h"
#include "shell/SceneLoader.h"

void SceneSwap::ResetUpgradeStatics() {
    UpgradeStation::speedLevel = -1;
    UpgradeStation::tankLevel = -1;
    UpgradeStation::collectorLevel = -1;
    UpgradeStation::speedUpgradeCost = 20.0f;
    UpgradeStation::tankUpgradeCost = 20.0f;
    UpgradeStation::collectorUpgradeCost = 20.0f;
}

void SceneSwap::Start() {
    StartRoutine(Swap());
}

eng::Routine SceneSwap::Swap() {
    // 1. Free what nothing references any more.
    co_await eng::SceneManager::UnloadUnusedAssets();
    // 2. Memory is freed as it goes here; one frame passes, as after a collection.
    co_await eng::NextFrame{};
    // 3. Fresh upgrades, then the game scene in place of every open scene.
    ResetUpgradeStatics();
    eng::SceneManager::LoadScene(SceneLoader::kGameScene);
}
