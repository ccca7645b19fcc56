#include "services/openURL.h"

#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/ui/InputField.h"
#include "services/DeploymentSettings.h"
#include "services/LinkLauncher.h"

namespace {

void OpenSetting(const char* key) {
    const std::string link = eng::Settings::Get(key);
    if (link.empty()) {
        eng::Log::Warning(std::string("open URL: no \"") + key + "\" setting; nothing to open");
        return;
    }
    LinkLauncher::Open(link);
}

}  // namespace

void openURL::OpenURL() {
    LinkLauncher::Open(link);
}

void openURL::Update() {
    // Escape ends the demo only on its end screen, and only once what the player has is on disk; anywhere
    // else it is the pause key. While the e-mail field is being typed in, Escape only ends the typing: a
    // press that began then does not quit until it is let go and pressed again.
    const eng::Keyboard* keyboard = eng::InputSystem::keyboard();
    if (!keyboard || !keyboard->IsPressed(eng::Key::Escape)) {
        escapeTaken_ = false;
        return;
    }
    if (eng::InputField::focusedField() ||
        eng::InputField::lastFocusedFrame() >= eng::Time::frameCount() - 1) {
        escapeTaken_ = true;
    }
    if (escapeTaken_) return;
    if (eng::SceneManager::GetActiveScene().name() != "EndScreen") return;
    if (eng::PlayerLoop::IsQuitRequested()) return;
    eng::PlayerPrefs::Save();
    eng::PlayerLoop::RequestQuit();
}

void openURL::Fields(eng::FieldVisitor& v) {
    v.Field("link", link);
}

void Patreon::buttonPress() {
    OpenSetting(DeploymentSettings::kPatreonLink);
}

void Wishlist::buttonPress() {
    OpenSetting(DeploymentSettings::kStoreLink);
}
