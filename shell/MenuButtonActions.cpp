// What each menu button does: the one dispatch point for every (menu, button) press. Each row of the table
// names a menu, a range of its buttons and the action they run; a press no row covers does nothing.

#include "shell/ButtonMenuScript.h"

#include "common/ResetGameEvent.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Settings.h"
#include "engine/text/Localization.h"
#include "gameplay/LevelManager.h"
#include "input/InputManager.h"
#include "services/DeploymentSettings.h"
#include "services/LinkLauncher.h"
#include "shell/SaveManager.h"
#include "shell/TransitionOverlay.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

namespace {

// Seconds from the fade-out's start to the new game.
constexpr float kFadeOutWait = 1.7f;
// Seconds from the quit press's save to the quit.
constexpr float kQuitWait = 1.0f;

void PlayOnChild(eng::GameObject* screen, int child, const char* state) {
    if (!screen || child >= screen->transform()->childCount()) return;
    if (auto* animator = screen->transform()->GetChild(child)->gameObject()->GetComponent<eng::Animator>())
        animator->Play(state);
}

// Opens the outside link a deployment setting names, never through a shell.
void OpenLinkSetting(const ButtonMenuScript& menu, const char* key) {
    const std::string link = eng::Settings::Get(key);
    if (link.empty()) {
        eng::Log::Warning(fmt::format("-- {}: no \"{}\" setting; nothing to open", menu.menuName, key),
                          menu.gameObject());
        return;
    }
    LinkLauncher::Open(link);
}

void StartRebinding(const ButtonMenuScript& menu, int action) {
    if (InputManager* input = menu.inputManager.get()) {
        input->StartRebinding(action);
    } else {
        eng::Log::Warning(fmt::format("-- {}: no input manager to rebind with", menu.menuName),
                          menu.gameObject());
    }
}

// One action: the menu, its manager (the screen sequences and the options live there) and the button.
using Action = void (*)(ButtonMenuScript& menu, UIManager& ui, int k);

struct Row {
    std::string_view menu;
    int first;  // the buttons first..last run the action
    int last;
    Action action;
};

// clang-format off
constexpr std::array<Row, 30> kActions{{
    // The start menu: continue, new game, level select, options, credits, quit.
    {"StartMenu", 0, 0, [](ButtonMenuScript&, UIManager& ui, int) { ui.canIncreaseBoatSpeed = true; }},
    {"StartMenu", 1, 1, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeNewGameConfirmationDelayed()); }},
    {"StartMenu", 2, 2, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeSelectLevelDelayed()); }},
    {"StartMenu", 3, 3, [](ButtonMenuScript&, UIManager& ui, int) {
         ui.StartRoutine(ui.MakeOptionsDelayed());
         ui.fromPauseToOptions = false;
     }},
    {"StartMenu", 4, 4, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartCredits(); }},
    {"StartMenu", 5, 5, [](ButtonMenuScript& m, UIManager& ui, int) { ui.StartRoutine(m.QuitDelayed()); }},
    // The new-game confirmation: yes goes to the chosen area, or to a new game; no drops the choice.
    {"NewGameConfirmation", 0, 0, [](ButtonMenuScript& m, UIManager& ui, int) {
         if (ui.fromLevelSelectorToConfirmation) {
             ui.StartRoutine(m.SkipToLevel(ui.levelToLoad));
             ui.fromLevelSelectorToConfirmation = false;
         } else {
             ui.StartRoutine(m.ResetGame(true));
         }
     }},
    {"NewGameConfirmation", 1, 1, [](ButtonMenuScript&, UIManager& ui, int) {
         ui.StartRoutine(ui.MakeStartMenuDelayed(false));
         ui.fromLevelSelectorToConfirmation = false;
     }},
    // The level select: areas 1-8, back.
    {"SelectLevel", 0, 7, [](ButtonMenuScript& m, UIManager&, int k) { m.levelToLoad(k + 1); }},
    {"SelectLevel", 8, 8, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeStartMenuDelayed(false)); }},
    // The pause menu: options, main menu, resume, quit.
    {"PauseMenu", 0, 0, [](ButtonMenuScript&, UIManager& ui, int) {
         ui.StartRoutine(ui.MakeOptionsDelayed());
         ui.fromPauseToOptions = true;
     }},
    {"PauseMenu", 1, 1, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeStartMenuDelayed(false)); }},
    {"PauseMenu", 2, 2, [](ButtonMenuScript&, UIManager& ui, int) { ui.canIncreaseBoatSpeed = true; }},
    {"PauseMenu", 3, 3, [](ButtonMenuScript& m, UIManager& ui, int) { ui.StartRoutine(m.QuitDelayed()); }},
    // The options: 0-2 are the sliders and the resting place; the switches; the three key rebindings; the
    // language list; back to where the options were opened from.
    {"Options", 3, 3, [](ButtonMenuScript&, UIManager& ui, int) { ui.switchShadows(); }},
    {"Options", 4, 6, [](ButtonMenuScript& m, UIManager&, int k) { StartRebinding(m, k - 4); }},
    {"Options", 7, 7, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeLanguageDelayed()); }},
    {"Options", 8, 8, [](ButtonMenuScript&, UIManager& ui, int) { ui.switchFullscreen(); }},
    {"Options", 9, 9, [](ButtonMenuScript&, UIManager& ui, int) { ui.switchRBM(); }},
    {"Options", 10, 10, [](ButtonMenuScript&, UIManager& ui, int) { ui.switchPropulsion(); }},
    {"Options", 11, 11, [](ButtonMenuScript&, UIManager& ui, int) { ui.switchTouchJoystickTether(); }},
    {"Options", 12, 12, [](ButtonMenuScript&, UIManager& ui, int) {
         if (ui.fromPauseToOptions) {
             ui.fromOptionsToPause = true;
             ui.StartRoutine(ui.MakePauseDelayed());
         } else {
             ui.StartRoutine(ui.MakeStartMenuDelayed(false));
         }
     }},
    // The language list: locale k, or back; either way the options follow.
    {"Language", 0, 24, [](ButtonMenuScript& m, UIManager& ui, int k) {
         if (!ButtonMenuScript::SelectLocale(k))
             eng::Log::Warning(fmt::format("-- Language button {}: no such locale; the language stays", k), m.gameObject());
         ui.StartRoutine(ui.MakeOptionsDelayed());
     }},
    {"Language", 25, 25, [](ButtonMenuScript&, UIManager& ui, int) { ui.StartRoutine(ui.MakeOptionsDelayed()); }},
    // The intro screen: play (its texts and picture fade), the store page.
    {"IntroScreen", 0, 0, [](ButtonMenuScript&, UIManager& ui, int) {
         PlayOnChild(ui.introScreen.get(), 1, "NewGameConfirmationTextReverse");
         PlayOnChild(ui.introScreen.get(), 2, "IntroVideoFadeOut");
     }},
    {"IntroScreen", 1, 1, [](ButtonMenuScript& m, UIManager&, int) { OpenLinkSetting(m, DeploymentSettings::kStoreLink); }},
    // The end screen: the community, the store page, a new game, quit.
    {"EndScreen", 0, 0, [](ButtonMenuScript& m, UIManager&, int) { OpenLinkSetting(m, DeploymentSettings::kCommunityLink); }},
    {"EndScreen", 1, 1, [](ButtonMenuScript& m, UIManager&, int) { OpenLinkSetting(m, DeploymentSettings::kStoreLink); }},
    {"EndScreen", 2, 2, [](ButtonMenuScript& m, UIManager& ui, int) { ui.StartRoutine(m.ResetGame(false)); }},
    {"EndScreen", 3, 3, [](ButtonMenuScript& m, UIManager& ui, int) { ui.StartRoutine(m.QuitDelayed()); }},
}};
// clang-format on

}  // namespace

void ButtonMenuScript::RunButtonAction(int k) {
    UIManager* ui = uiManager.get();
    if (!ui) {
        eng::Log::Warning(fmt::format("-- {} button {}: no menu manager", menuName, k), gameObject());
        return;
    }
    for (const Row& row : kActions) {
        if (row.menu == menuName && k >= row.first && k <= row.last) {
            row.action(*this, *ui, k);
            return;
        }
    }
}

void ButtonMenuScript::levelToLoad(int level) {
    UIManager* ui = uiManager.get();
    if (!ui) return;
    ui->StartRoutine(ui->MakeNewGameConfirmationDelayed());
    ui->fromLevelSelectorToConfirmation = true;
    ui->levelToLoad = level;
}

bool ButtonMenuScript::SelectLocale(int k) {
    const std::vector<eng::Locale>& locales = eng::LocalizationSettings::AvailableLocales();
    if (k < 0 || k >= static_cast<int>(locales.size())) return false;
    eng::LocalizationSettings::SetSelectedLocale(locales[static_cast<std::size_t>(k)]);
    return true;
}

// The sequences below belong to this menu but run on the menu manager: the menu is removed 1.8 s after the
// press, and a slow frame could otherwise end them with it.

eng::Routine ButtonMenuScript::ResetGame(bool textFadeOut) {
    eng::Ref<UIManager> ui = uiManager;
    eng::Ref<LevelManager> levels = levelManager;
    // 1-2. The question fades, then the picture.
    if (textFadeOut && ui) ui->ReverseNewGameConfirmationText(0);
    TransitionOverlay::FadeOut();
    // 3-4. A new game at area 1.
    co_await eng::Seconds(kFadeOutWait);
    if (LevelManager* l = levels.get()) {
        l->SkipToAreaX(1);
    } else {
        eng::Log::Error("-- ResetGame: no level manager; the game is not reset");
    }
    // 5. The music starts over.
    ResetGameEvent::Trigger();
}

eng::Routine ButtonMenuScript::SkipToLevel(int level) {
    eng::Ref<UIManager> ui = uiManager;
    eng::Ref<LevelManager> levels = levelManager;
    eng::Log::Info(fmt::format("SkipToLevel {}", level));
    if (ui) ui->ReverseNewGameConfirmationText(0);
    TransitionOverlay::FadeOut();
    co_await eng::Seconds(kFadeOutWait);
    if (LevelManager* l = levels.get()) {
        l->SkipToAreaX(level);
    } else {
        eng::Log::Error(fmt::format("-- SkipToLevel: no level manager; area {} is not started", level));
    }
}

eng::Routine ButtonMenuScript::QuitDelayed() {
    eng::Ref<SaveManager> save = saveManager;
    if (SaveManager* s = save.get()) {
        s->saveToSAVEFILE();
    } else {
        eng::Log::Warning("-- QuitDelayed: no save manager; quitting without a save");
    }
    co_await eng::Seconds(kQuitWait);
    eng::Application::Quit();
}

void ButtonMenuScript::firstButtonAction() {
    RunButtonAction(0);
}
void ButtonMenuScript::secondButtonAction() {
    RunButtonAction(1);
}
void ButtonMenuScript::thirdButtonAction() {
    RunButtonAction(2);
}
void ButtonMenuScript::fourthButtonAction() {
    RunButtonAction(3);
}
void ButtonMenuScript::fifthButtonAction() {
    RunButtonAction(4);
}
void ButtonMenuScript::sixthButtonAction() {
    RunButtonAction(5);
}
void ButtonMenuScript::seventhButtonAction() {
    RunButtonAction(6);
}
void ButtonMenuScript::eighthButtonAction() {
    RunButtonAction(7);
}
void ButtonMenuScript::ninethButtonAction() {
    RunButtonAction(8);
}
void ButtonMenuScript::tenthButtonAction() {
    RunButtonAction(9);
}
void ButtonMenuScript::ButtonAction11() {
    RunButtonAction(10);
}
void ButtonMenuScript::ButtonAction12() {
    RunButtonAction(11);
}
void ButtonMenuScript::ButtonAction13() {
    RunButtonAction(12);
}
void ButtonMenuScript::ButtonAction14() {
    RunButtonAction(13);
}
void ButtonMenuScript::ButtonAction15() {
    RunButtonAction(14);
}
void ButtonMenuScript::ButtonAction16() {
    RunButtonAction(15);
}
void ButtonMenuScript::ButtonAction17() {
    RunButtonAction(16);
}
void ButtonMenuScript::ButtonAction18() {
    RunButtonAction(17);
}
void ButtonMenuScript::ButtonAction19() {
    RunButtonAction(18);
}
void ButtonMenuScript::ButtonAction20() {
    RunButtonAction(19);
}
void ButtonMenuScript::ButtonAction21() {
    RunButtonAction(20);
}
void ButtonMenuScript::ButtonAction22() {
    RunButtonAction(21);
}
void ButtonMenuScript::ButtonAction23() {
    RunButtonAction(22);
}
void ButtonMenuScript::ButtonAction24() {
    RunButtonAction(23);
}
void ButtonMenuScript::ButtonAction25() {
    RunButtonAction(24);
}
void ButtonMenuScript::ButtonAction26() {
    RunButtonAction(25);
}
