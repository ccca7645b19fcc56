#pragma once
// The bridge to the platform's games service: signs the player in before the first scene and reports the
// game's eleven achievements by name ("Area1Cleaned" ... "Area8Cleaned", "Campfire", "EndBossDefeated",
// "CollectedAllAnimals"). Each name maps to the service's identifier, the deployment setting
// "achievements.<name>", or the name itself when that is not set. A persistent singleton component holds the
// object; the operations are static and work without it.

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "services/GamesService.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class Achievements : public eng::Behaviour {
    ENG_COMPONENT(Achievements)

public:
    // True from the start of the sign-in until the service answers.
    static bool authenticating;

    // Start-up hook, once before the first scene loads: activates the service and signs in.
    static void Init();
    static void Authenticate(std::function<void(bool)> callback);
    // An empty name logs the error "Achievement ID is null or empty." and reports nothing.
    static void UnlockAchievement(std::string_view name);
    static void ResetAchievements();

    // The service's identifier for a name; names outside the eleven are their own identifier.
    static std::string IdentifierFor(std::string_view name);

    // Replaces the games service (tests); null restores the desktop default.
    static void SetGamesService(std::unique_ptr<IGamesService> service);

    void Awake() override;
    void OnDestroy() override;

private:
    static IGamesService& Service();
    static eng::Ref<Achievements> instance;
};

// A stand-by for the desktop store client, which this build does not talk to.
class SteamManager {
public:
    static bool Initialized() { return false; }
};
