/*
 * Routes static achievement calls to one replaceable games service. Init activates the service
 * before signing in, and an unlock turns its name into an identifier before reporting 100 percent.
 * The component instance only keeps a single persistent object alive; the static calls never read
 * it.
 */
#include "services/Achievements.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Settings.h"
#include "services/DeploymentSettings.h"

#include <string>

bool Achievements::authenticating = false;
eng::Ref<Achievements> Achievements::instance;

namespace {

// A function-local static is built on first use, so the slot is ready whichever static initialiser
// asks for it first.
std::unique_ptr<IGamesService>& ServiceSlot() {
    static std::unique_ptr<IGamesService> service;
    return service;
}

}  // namespace

IGamesService& Achievements::Service() {
    if (!ServiceSlot()) ServiceSlot() = std::make_unique<DesktopGamesService>();
    return *ServiceSlot();
}

// The previous service is destroyed here, so a reference obtained from Service() must not be kept
// across this call. After null, the next Service() call creates the desktop default.
void Achievements::SetGamesService(std::unique_ptr<IGamesService> service) {
    ServiceSlot() = std::move(service);
}

std::string Achievements::IdentifierFor(std::string_view name) {
    for (const char* known : DeploymentSettings::kAchievementNames) {
        // Only listed names consult the settings. "Campfire" looks up "achievements.Campfire" and
        // falls back to "Campfire".
        if (name == known)
            return eng::Settings::Get(DeploymentSettings::kAchievementPrefix + std::string(name),
                                      std::string(name));
    }
    return std::string(name);
}

void Achievements::Init() {
    // 1.
    eng::Log::Info("-- Achievements -- Init");
    // Must be set before Authenticate: the desktop service answers inside the call, and setting it
    // afterwards would leave it true for good.
    authenticating = true;
    // 2. The client, with its debug log on.
    Service().Activate(true);
    // 3.
    Authenticate([](bool success) {
        authenticating = false;
        if (success) {
            eng::Log::Info("Achievement system authenticated.");
        } else {
            eng::Log::Error("Failed to authenticate achievement system.");
        }
    });
}

void Achievements::Authenticate(std::function<void(bool)> callback) {
    Service().Authenticate([callback](bool signedIn, const std::string& status) {
        eng::Log::Info("Games service sign-in: " + status);
        if (callback) callback(signedIn);
    });
}

void Achievements::UnlockAchievement(std::string_view name) {
    // 1.
    if (name.empty()) {
        eng::Log::Error("Achievement ID is null or empty.");
        return;
    }
    // 2. (This platform's games service is the recording stand-in.) 3. The name becomes the identifier.
    const std::string identifier = IdentifierFor(name);
    // 4.
    const std::string nameText(name);
    eng::Log::Info("Unlock play store achievement: " + nameText + " " + identifier);
    // 5.
    Service().ReportProgress(identifier, 100.0, [nameText, identifier](bool ok) {
        // The callback owns copies of both strings because a service may answer after the caller's
        // string_view has expired.
        if (!ok) eng::Log::Error("Failed to unlock Google Play achievement " + nameText + ": " + identifier);
    });
}

void Achievements::ResetAchievements() {
    // Only the platform's own games service has a reset; the desktop record stays.
}

void Achievements::Awake() {
    // A second copy removes its whole game object and leaves the first one registered.
    if (instance && instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    DontDestroyOnLoad(gameObject());
}

void Achievements::OnDestroy() {
    // A duplicate being destroyed must not clear the reference to the surviving instance.
    if (instance.get() == this) instance = nullptr;
}
