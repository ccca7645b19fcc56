#pragma once
// How the save game reaches state that other components own: the menu manager's option values and mixer,
// the full-clean checker's inventory, and the boat's option switches. Each link is one small function, so
// the owners' members are named in one place. A link whose member is not there does nothing and reports
// the neutral value named on it; until the menu manager exists, its option values live in a stand-in that
// the save and the load share (so they survive a save/restore all the same).

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "gameplay/BoatScript.h"
#include "gameplay/FullCleanChecker.h"

#if __has_include("shell/UIManager.h")
#include "shell/UIManager.h"
#define SKIMMER_SAVE_HAS_UI_MANAGER 1
#else
class UIManager;
#define SKIMMER_SAVE_HAS_UI_MANAGER 0
#endif

#include <memory>

namespace savelinks {

// The option values of the menus while the menu manager is not part of the game. Defaults as a menu
// manager's at construction.
struct MenuSettingsStandIn {
    int shadows = 3;
    int details = 2;
    bool fullscreen = false;
};
MenuSettingsStandIn& StandInMenuSettings();

// ---- menu manager (null allowed) ----
template <class U>
int Shadows(U* ui) {
    if constexpr (requires(U * u) { static_cast<int>(u->shadows); }) {
        if (ui) return static_cast<int>(ui->shadows);
    }
    return StandInMenuSettings().shadows;
}
template <class U>
void SetShadowQuality(U* ui, int level) {
    if constexpr (requires(U * u) { u->shadows = level; }) {
        if (ui) {
            ui->shadows = level;
            if constexpr (requires(U * u) { u->SetShadowQuality(level); }) ui->SetShadowQuality(level);
            return;
        }
    }
    StandInMenuSettings().shadows = level;
}
template <class U>
int Details(U* ui) {
    if constexpr (requires(U * u) { static_cast<int>(u->details); }) {
        if (ui) return static_cast<int>(ui->details);
    }
    return StandInMenuSettings().details;
}
template <class U>
void SetDetails(U* ui, int value) {
    if constexpr (requires(U * u) { u->details = value; }) {
        if (ui) {
            ui->details = value;
            return;
        }
    }
    StandInMenuSettings().details = value;
}
template <class U>
bool Fullscreen(U* ui) {
    if constexpr (requires(U * u) { static_cast<bool>(u->fullscreen); }) {
        if (ui) return static_cast<bool>(ui->fullscreen);
    }
    return StandInMenuSettings().fullscreen;
}
template <class U>
void SetFullscreen(U* ui, bool value) {
    if constexpr (requires(U * u) { u->fullscreen = value; }) {
        if (ui) {
            ui->fullscreen = value;
            return;
        }
    }
    StandInMenuSettings().fullscreen = value;
}
// The menu manager's mixer, else the boat's (both are the game's main mixer); null without either.
template <class U>
eng::AudioMixer* MainMixer(U* ui, BoatScript* boat) {
    if constexpr (requires(U * u) { u->mainMixer.get(); }) {
        if (ui && ui->mainMixer) return ui->mainMixer.get();
    }
    return boat ? boat->mainMixer.get() : nullptr;
}
// A story, the end boss or the credits run (an autosave waits then); false without a menu manager.
template <class U>
bool StoryBossOrCreditsRunning(U* ui) {
    bool running = false;
    if constexpr (requires(U * u) { u->simpleStory.get()->activeInHierarchy(); }) {
        if (ui && ui->simpleStory && ui->simpleStory->activeInHierarchy()) running = true;
    }
    if constexpr (requires(U * u) { static_cast<bool>(u->endBossScript.get()->activated); }) {
        if (ui && ui->endBossScript && ui->endBossScript->activated) running = true;
    }
    if constexpr (requires(U * u) { u->credits.get()->activeInHierarchy(); }) {
        if (ui && ui->credits && ui->credits->activeInHierarchy()) running = true;
    }
    return running;
}

// ---- full-clean checker ----
// Takes the checker's inventory of the waste that is left; false when the checker has no such step.
template <class C>
bool FindAndCountRelevantWaste(C* checker) {
    if constexpr (requires(C * c) { c->FindAndCountRelevantWaste(); }) {
        if (checker) {
            checker->FindAndCountRelevantWaste();
            return true;
        }
    }
    return false;
}

}  // namespace savelinks
