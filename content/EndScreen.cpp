#include "content/EndScreen.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Settings.h"
#include "services/DeploymentSettings.h"
#include "services/newsletter.h"
#include "services/openURL.h"

namespace content {

void BuildEndScreen(eng::Scene& scene) {
    eng::GameObject* signUp = scene.CreateGameObject("Newsletter");
    auto* form = signUp->AddComponent<newsletter>();
    form->inputField = scene.CreateGameObject("EmailInput");
    // The community link of the generic link button is the deployment's, like the other links.
    scene.CreateGameObject("CommunityLink")->AddComponent<openURL>()->link =
        eng::Settings::Get(DeploymentSettings::kCommunityLink);
    scene.CreateGameObject("PatreonButton")->AddComponent<Patreon>();
    scene.CreateGameObject("WishlistButton")->AddComponent<Wishlist>();
}

}  // namespace content
