// What each menu button does: the one dispatch point for every (menu, button) press. The presses that move
// between the screens (open, back, resume, continue) are built here; the actions the game does not carry
// yet (resetting the game, skipping to an area, quitting, choosing a language, the option switches, key
// rebinding, the credits and the outside links) log what was asked and do nothing else, so a press of any
// button of any screen is accounted for.

#include "shell/ButtonMenuScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "shell/UIManager.h"

#include <fmt/format.h>

namespace {

void NotBuiltYet(const ButtonMenuScript& menu, int button, const char* what) {
    eng::Log::Info(
        fmt::format("-- Menu action not built yet: {} button {} ({})", menu.menuName, button, what),
        menu.gameObject());
}

void PlayOnChild(eng::GameObject* screen, int child, const char* state) {
    if (!screen || child >= screen->transform()->childCount()) return;
    if (auto* animator = screen->transform()->GetChild(child)->gameObject()->GetComponent<eng::Animator>())
        animator->Play(state);
}

}  // namespace

void ButtonMenuScript::RunButtonAction(int k) {
    UIManager* ui = uiManager.get();
    if (!ui) {
        eng::Log::Warning(fmt::format("-- {} button {}: no menu manager", menuName, k), gameObject());
        return;
    }
    // The screen sequences run on the manager, so they outlive this menu.
    auto start = [ui](eng::Routine routine) { ui->StartRoutine(std::move(routine)); };

    if (IsMenu("StartMenu")) {
        switch (k) {
            case 0:
                ui->canIncreaseBoatSpeed = true;
                return;  // play resumes once the menu is gone
            case 1:
                start(ui->MakeNewGameConfirmationDelayed());
                return;
            case 2:
                start(ui->MakeSelectLevelDelayed());
                return;
            case 3:
                start(ui->MakeOptionsDelayed());
                ui->fromPauseToOptions = false;
                return;
            case 4:
                NotBuiltYet(*this, k, "credits");
                return;
            case 5:
                NotBuiltYet(*this, k, "save and quit");
                return;
            default:
                return;
        }
    }
    if (IsMenu("NewGameConfirmation")) {
        if (k == 0) {
            if (ui->fromLevelSelectorToConfirmation) {
                NotBuiltYet(*this, k, fmt::format("skip to area {}", ui->levelToLoad).c_str());
                ui->fromLevelSelectorToConfirmation = false;
            } else {
                NotBuiltYet(*this, k, "reset the game");
            }
        } else if (k == 1) {
            start(ui->MakeStartMenuDelayed(false));
            ui->fromLevelSelectorToConfirmation = false;
        }
        return;
    }
    if (IsMenu("SelectLevel")) {
        if (k >= 0 && k <= 7) {
            start(ui->MakeNewGameConfirmationDelayed());
            ui->fromLevelSelectorToConfirmation = true;
            ui->levelToLoad = k + 1;
        } else if (k == 8) {
            start(ui->MakeStartMenuDelayed(false));
        }
        return;
    }
    if (IsMenu("PauseMenu")) {
        switch (k) {
            case 0:
                start(ui->MakeOptionsDelayed());
                ui->fromPauseToOptions = true;
                return;
            case 1:
                start(ui->MakeStartMenuDelayed(false));
                return;
            case 2:
                ui->canIncreaseBoatSpeed = true;
                return;
            case 3:
                NotBuiltYet(*this, k, "save and quit");
                return;
            default:
                return;
        }
    }
    if (IsMenu("Options")) {
        switch (k) {
            case 3:
                NotBuiltYet(*this, k, "shadows switch");
                return;
            case 4:
                NotBuiltYet(*this, k, "rebind Upgrade");
                return;
            case 5:
                NotBuiltYet(*this, k, "rebind Spray");
                return;
            case 6:
                NotBuiltYet(*this, k, "rebind Magnet");
                return;
            case 7:
                start(ui->MakeLanguageDelayed());
                return;
            case 8:
                NotBuiltYet(*this, k, "fullscreen switch");
                return;
            case 9:
                NotBuiltYet(*this, k, "reversed steering switch");
                return;
            case 10:
                NotBuiltYet(*this, k, "propulsion switch");
                return;
            case 11:
                NotBuiltYet(*this, k, "joystick tether switch");
                return;
            case 12:
                if (ui->fromPauseToOptions) {
                    ui->fromOptionsToPause = true;
                    start(ui->MakePauseDelayed());
                } else {
                    start(ui->MakeStartMenuDelayed(false));
                }
                return;
            default:
                return;  // the sliders and the resting place do nothing
        }
    }
    if (IsMenu("Language")) {
        if (k >= 0 && k <= 24) NotBuiltYet(*this, k, fmt::format("choose locale {}", k).c_str());
        if (k >= 0 && k <= 25) start(ui->MakeOptionsDelayed());
        return;
    }
    if (IsMenu("IntroScreen")) {
        if (k == 0) {
            PlayOnChild(ui->introScreen.get(), 1, "NewGameConfirmationTextReverse");
            PlayOnChild(ui->introScreen.get(), 2, "IntroVideoFadeOut");
        } else if (k == 1) {
            NotBuiltYet(*this, k, "store page link");
        }
        return;
    }
    if (IsMenu("EndScreen")) {
        switch (k) {
            case 0:
                NotBuiltYet(*this, k, "community link");
                return;
            case 1:
                NotBuiltYet(*this, k, "store page link");
                return;
            case 2:
                NotBuiltYet(*this, k, "reset the game");
                return;
            case 3:
                NotBuiltYet(*this, k, "save and quit");
                return;
            default:
                return;
        }
    }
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
