/*
 * Start finds the logo, makes it transparent and begins loading the game scene with activation
 * held back. Update then advances the fade clock and the sign-in clock each frame, and releases
 * the scene once the wait is over and both the load and the fade are complete. The static
 * functions are pure rules on plain numbers, so the timing can be checked without a scene.
 */
#include "shell/SceneLoader.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "gameplay/GameHooks.h"

#include <algorithm>
#include <functional>

namespace {

// The first object named `name` below `root`, depth first.
eng::GameObject* FindDescendant(eng::Transform* root, std::string_view name) {
    for (int i = 0; i < root->childCount(); ++i) {
        eng::Transform* child = root->GetChild(i);
        if (child->gameObject()->name == name) return child->gameObject();
        if (eng::GameObject* found = FindDescendant(child, name)) return found;
    }
    return nullptr;
}

}  // namespace

SceneLoader::SceneLoader(const SceneLoader& other)
    : Behaviour(other),
      logo(other.logo),
      duration(other.duration),
      elapsed(other.elapsed),
      timer(other.timer) {}

float SceneLoader::OpacityAt(float elapsedSeconds, float fadeSeconds) {
    // A fade time of 0 or less becomes a step at time 0 and avoids the division. With a 2 s fade,
    // 0.5 s gives x = 0.25 and an opacity of 0.0625 * 2.5 = 0.156.
    const float x = fadeSeconds > 0.0f ? eng::Mathf::Clamp01(std::max(elapsedSeconds, 0.0f) / fadeSeconds)
                                       : (elapsedSeconds >= 0.0f ? 1.0f : 0.0f);
    return x * x * (3.0f - 2.0f * x);
}

bool SceneLoader::WaitsForSignIn(float timerSeconds, bool signingIn, bool reachable) {
    return timerSeconds < kSignInWaitSeconds && signingIn && reachable;
}

bool SceneLoader::MayActivate(float progress, float opacity) {
    // The exact comparison with 1 works because the clamped x ends at exactly 1, where the curve
    // gives 1 * (3 - 2) = 1.
    return progress >= 0.9f && opacity == 1.0f;
}

void SceneLoader::Start() {
    if (eng::GameObject* element = FindDescendant(transform(), kLogoName))
        logo = element->GetComponent<eng::CanvasGroup>();
    if (eng::CanvasGroup* group = logo.get()) {
        group->SetAlpha(0.0f);
    } else {
        eng::Log::Warning("-- SceneLoader -- no \"Logo\" element with a canvas group", gameObject());
    }
    asyncLoad = eng::SceneManager::LoadSceneAsync(kGameScene);
    asyncLoad->allowSceneActivation = false;
}

void SceneLoader::Update() {
    // 1. The logo's fade.
    elapsed += eng::Time::deltaTime();
    const float opacity = OpacityAt(elapsed, duration);
    if (eng::CanvasGroup* group = logo.get()) group->SetAlpha(opacity);
    // 2. The sign-in wait: the reachability check only runs while a sign-in is pending.
    timer += eng::Time::deltaTime();
    const bool signingIn = GameHooks::GamesServiceSigningIn();
    const bool reachable =
        signingIn && eng::Application::internetReachability() != eng::NetworkReachability::NotReachable;
    // Only the switch is held up by this return; the fade has already advanced above.
    if (WaitsForSignIn(timer, signingIn, reachable)) return;
    // 3. The switch.
    if (asyncLoad && MayActivate(asyncLoad->progress(), opacity)) asyncLoad->allowSceneActivation = true;
}

void SceneLoader::Fields(eng::FieldVisitor& v) {
    v.Field("logo", logo);
    v.Field("duration", duration);
    v.Field("elapsed", elapsed);
    v.Field("timer", timer);
}
