#pragma once
// The splash of the first scene: fades the logo in after a short delay, loads the game scene in the
// background and switches to it once the logo is fully shown, the load is ready and the games-service
// sign-in has settled (or 15 s have passed).

#include "engine/core/AsyncOperation.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

#include <memory>

namespace eng {
class CanvasGroup;
}

class SceneLoader : public eng::Behaviour {
    ENG_COMPONENT(SceneLoader)

public:
    static constexpr const char* kGameScene = "SampleScene";
    static constexpr const char* kLogoName = "Logo";
    static constexpr float kSignInWaitSeconds = 15.0f;

    // The element named "Logo" below this component's object (the splash's UI document); its canvas group's
    // alpha is the logo's opacity.
    eng::Ref<eng::CanvasGroup> logo;
    // The background load of the game scene, held at 0.9 until activation is allowed.
    std::shared_ptr<eng::AsyncOperation> asyncLoad;
    float duration = 2.0f;  // logo fade-in, seconds
    float elapsed = -0.5f;  // seconds since start; the fade begins when it passes 0
    float timer = 0.0f;     // seconds since start, for the sign-in wait

    // The logo's opacity at `elapsed` seconds: SmoothStep(0, 1, clamp01(max(elapsed, 0) / duration)).
    static float OpacityAt(float elapsed, float duration);
    // The splash keeps waiting for the sign-in: under the cap, signing in and online.
    static bool WaitsForSignIn(float timer, bool signingIn, bool reachable);
    // The switch may happen: the load is ready (progress 0.9 or more) and the logo fully shown.
    static bool MayActivate(float progress, float opacity);

    void Start() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

    SceneLoader() = default;
    SceneLoader(const SceneLoader& other);
};
