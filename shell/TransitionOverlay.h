#pragma once
// The full-screen fade of the game scene, drawn by driving the vignette override of the post-processing
// volume on the same object. The fade's whole state is static, so a fade-out started before a scene load
// keeps the next scene covered until that scene's own fade-in, which starts 1 s after the overlay is
// enabled and takes FadeTime seconds.

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace eng {
class Volume;
}
namespace vantrel {
class Vignette;
}

class TransitionOverlay : public eng::Behaviour {
    ENG_COMPONENT(TransitionOverlay)

public:
    static constexpr float FadeTime = 1.7f;  // seconds of one fade

    // Direction: true while revealing the scene.
    static inline bool _fadingIn = false;
    // Fade position: 0 covered .. 1 clear; 0 at program start.
    static inline float _t = 0.0f;
    // A started fade has not reported its completion yet.
    static inline bool pendingFadeInCall = false;
    // True from program start and from every fade start until a fade-in completes.
    static inline bool isBusyDoingTransition = true;

    // Raised with whether the fade reveals the scene: when a fade starts, and when it completes.
    static inline eng::Event<bool> OnTransitionOverlayStartedWithFadeIn;
    static inline eng::Event<bool> OnTransitionOverlayFinishedWithFadeIn;

    // The volume on this object and its profile's vignette override, taken when enabled. The vignette
    // belongs to the volume's profile and lives as long as it.
    eng::Ref<eng::Volume> _volume;
    vantrel::Vignette* _vignette = nullptr;

    static bool IsBusyDoingTransition() { return isBusyDoingTransition; }
    // Darkens the screen from clear (the position jumps to 1) to covered.
    static void FadeOut();
    // Reveals the screen from covered (the position jumps to 0) to clear.
    static void FadeIn();
    void FadeInInternal() { FadeIn(); }

    // The vignette's start parameter at fade position t, before the parameter's own clamp: (5t - 1)^3.
    static float VignetteStartAt(float t);

    // Back to the program-start state (tests).
    static void ResetStatics();
    static void RegisterStaticFields();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void Fields(eng::FieldVisitor& v) override;

protected:
    std::function<void()> FindMethod(std::string_view name) override;
};
