// Starting a game at an area: the save game is rewritten as if the player had finished every earlier area,
// the scene is rebuilt from it, and 0.1 s later the reset scene loads the game scene afresh from that save.

#include "gameplay/LevelManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "gameplay/BoatScript.h"
#include "gameplay/CameraController.h"
#include "gameplay/SaveProgress.h"

#include <fmt/format.h>

#include <array>
#include <stdexcept>

namespace {

constexpr const char* kSkippedLevel = "SkippedLevel";
constexpr const char* kSelectedLevel = "SelectedLevel";
constexpr const char* kResetScene = "SceneSwap";

}  // namespace

const LevelManager::AreaStart& LevelManager::AreaStartOf(int area) {
    // The start positions belong to the default coast; the lists name its special waste, quests and hint
    // triggers by their save indices. A fresh game holds no hint trigger; from area 6 on the first two (and
    // from area 8 the third) count as crossed.
    static const std::array<AreaStart, kAreaCount> starts = {{
        {{-513.7f, 0.0f, 221.53f}, true, -124.5f, 0, {}, {}, {}, -1.0f},
        {{-525.84f, -0.02638625f, 210.56f}, false, 0.0f, 0, {}, {}, {}, 2.0f},
        {{-495.4053f, -0.06318209f, 226.00008f}, false, 0.0f, 1, {}, {}, {}, 4.0f},
        {{-476.1713f, -0.13978165f, 225.66518f}, false, 0.0f, 2, {}, {}, {}, 6.0f},
        {{-453.1f, -0.07f, 245.7f}, false, 0.0f, 3, {}, {}, {}, 8.0f},
        {{-415.46f, -0.010289684f, 258.07f}, false, 0.0f, 4, {0, 1, 2}, {3}, {0, 1}, 10.0f},
        {{-416.51f, 0.0f, 289.32f}, false, 0.0f, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {3, 5}, {0, 1}, 12.0f},
        {{-456.05f, 0.033571385f, 285.61f},
         false,
         0.0f,
         6,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         {3, 5},
         {0, 1, 2},
         14.0f},
    }};
    if (area < 1 || area > kAreaCount) throw std::out_of_range(fmt::format("no area {} to start at", area));
    return starts[static_cast<std::size_t>(area - 1)];
}

void LevelManager::SkipToAreaX(int level) {
    if (SavedValues* store = saveSystem.get()) store->SetInt(kSkippedLevel, 1);
    if (level < 1 || level > kAreaCount) {
        eng::Log::Warning(
            fmt::format("SkipToAreaX: there is no area {}; only the skip mark is stored", level),
            gameObject());
        return;
    }
    using Skip = void (LevelManager::*)();
    static constexpr std::array<Skip, kAreaCount> skips = {
        &LevelManager::SkipToArea1, &LevelManager::SkipToArea2, &LevelManager::SkipToArea3,
        &LevelManager::SkipToArea4, &LevelManager::SkipToArea5, &LevelManager::SkipToArea6,
        &LevelManager::SkipToArea7, &LevelManager::SkipToArea8};
    (this->*skips[static_cast<std::size_t>(level - 1)])();
    StartRoutine(ResetGame());
}

void LevelManager::SkipToArea1() {
    SkipToArea(1);
}
void LevelManager::SkipToArea2() {
    SkipToArea(2);
}
void LevelManager::SkipToArea3() {
    SkipToArea(3);
}
void LevelManager::SkipToArea4() {
    SkipToArea(4);
}
void LevelManager::SkipToArea5() {
    SkipToArea(5);
}
void LevelManager::SkipToArea6() {
    SkipToArea(6);
}
void LevelManager::SkipToArea7() {
    SkipToArea(7);
}
void LevelManager::SkipToArea8() {
    SkipToArea(8);
}

void LevelManager::SkipToArea(int area) {
    const AreaStart& start = AreaStartOf(area);
    SaveProgress* save = saveManager.get();
    if (!save) save = SaveProgress::Instance.get();
    // 1-4 and 7. The progress lists: the earlier areas finished (in area 8 their oil objects stay), the
    // start's quests, special waste and hint triggers.
    if (save) {
        AreaStartProgress progress;
        progress.area = area;
        progress.leaveOilObjects = area == kAreaCount;
        progress.specialWasteCollected = start.specialWasteCollected;
        progress.questsCompleted = start.questsCompleted;
        progress.hintTriggersCollected = start.hintTriggersCollected;
        save->RewriteProgressForAreaStart(progress);
    } else {
        eng::Log::Error(fmt::format("SkipToArea{}: no save game to rewrite", area), gameObject());
    }
    // 5. The camera jumps with the boat to the area's start.
    if (CameraController* camera = cameraController.get()) camera->isTeleporting = true;
    if (eng::GameObject* b = boat.get()) {
        b->transform()->SetPosition(start.position);
        if (start.turn) b->transform()->SetEulerAngles({0.0f, start.yaw, 0.0f});
        if (auto* body = b->GetComponent<eng::Rigidbody>()) {
            body->velocity = eng::Vector3::zero();
            body->angularVelocity = eng::Vector3::zero();
        }
    }
    // 6. The area, and the cannon's prompts hidden.
    SetCurrentLevel(start.currentLevel);
    for (eng::GameObject* prompt : {spacebarKey.get(), controllerButtonSpray.get()}) {
        if (prompt) prompt->transform()->SetLocalScale(eng::Vector3::zero());
    }
    // 8-10. Written, upgrades unbought, and the scene rebuilt from the file.
    if (save) save->SaveAndReloadForAreaStart();
    // 11. The barrels the boat carries from the earlier areas.
    if (start.barrels >= 0.0f) {
        if (BoatScript* script = boatScript()) script->barrels = start.barrels;
    }
}

eng::Routine LevelManager::ResetGame() {
    co_await eng::Seconds(0.1f);
    if (SavedValues* store = saveSystem.get()) store->SetInt(kSelectedLevel, 1);
    eng::SceneManager::LoadScene(kResetScene);
}
