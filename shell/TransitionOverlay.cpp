/*
 * FadeIn and FadeOut only set the shared static state and announce the start; the Update of the
 * overlay in the scene moves the position, drives the vignette and announces the end. Without a
 * running overlay a started fade therefore makes no progress. Each enabling schedules a fade-in by
 * name, which FindMethod resolves.
 */
#include "shell/TransitionOverlay.h"

#include "common/EasingFunction.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/StateDump.h"
#include "engine/core/Time.h"
#include "engine/gfx/volume/Volume.h"
#include "engine/math/Mathf.h"
#include "render/pipeline/volumes/Vignette.h"

void TransitionOverlay::FadeOut() {
    pendingFadeInCall = true;
    isBusyDoingTransition = true;
    // Listeners run before the position jumps, so one that reads _t here still sees the old value.
    OnTransitionOverlayStartedWithFadeIn.Raise(false);
    _t = 1.0f;
    _fadingIn = false;
}

void TransitionOverlay::FadeIn() {
    pendingFadeInCall = true;
    isBusyDoingTransition = true;
    OnTransitionOverlayStartedWithFadeIn.Raise(true);
    _t = 0.0f;
    _fadingIn = true;
}

float TransitionOverlay::VignetteStartAt(float t) {
    // The factor 5 packs the visible change into the start of the range: t = 0 gives -1, t = 0.2
    // gives 0 and t = 0.4 gives 1.
    return EasingFunction::EaseInCubic(0.0f, 1.0f, 5.0f * t - 1.0f);
}

void TransitionOverlay::ResetStatics() {
    _fadingIn = false;
    _t = 0.0f;
    pendingFadeInCall = false;
    isBusyDoingTransition = true;
}

void TransitionOverlay::RegisterStaticFields() {
    eng::RegisterStatics("TransitionOverlay", [](eng::FieldVisitor& v) {
        v.Value("FadeTime", FadeTime);
        v.Field("_fadingIn", _fadingIn);
        v.Field("_t", _t);
        v.Field("pendingFadeInCall", pendingFadeInCall);
        v.Field("isBusyDoingTransition", isBusyDoingTransition);
    });
}

void TransitionOverlay::Awake() {
    // The position is kept: a screen covered by a fade-out before the scene load stays covered.
    pendingFadeInCall = false;
    // With the direction set to darkening, a covered screen stays clamped at 0 during the second
    // before the fade-in starts.
    _fadingIn = false;
}

void TransitionOverlay::OnEnable() {
    _volume = GetComponent<eng::Volume>();
    _vignette = nullptr;
    if (eng::Volume* volume = _volume.get(); volume && volume->profile())
        volume->profile()->TryGet(_vignette);
    if (!_vignette)
        eng::Log::Warning("-- TransitionOverlay -- no vignette override on the volume", gameObject());
    Invoke("FadeInInternal", 1.0f);
}

std::function<void()> TransitionOverlay::FindMethod(std::string_view name) {
    if (name == "FadeInInternal") return [this] { FadeInInternal(); };
    return Behaviour::FindMethod(name);
}

void TransitionOverlay::Update() {
    // 1. Move the position in the fade's direction.
    const float d = eng::Time::deltaTime() / FadeTime;
    _t = eng::Mathf::Clamp01(_t + (_fadingIn ? d : -d));
    // 2-3. The vignette covers the screen at 0 and is gone from about 0.52 on; it is active until clear.
    if (vantrel::Vignette* vignette = _vignette) {
        vignette->start.Override(VignetteStartAt(_t));
        vignette->active = _t < 1.0f;
    }
    // 4. Completion, once per fade.
    if (!pendingFadeInCall) return;
    if (_fadingIn && _t >= 1.0f) {
        eng::Log::Info("-- TransitionOverlay -- Finished FadeIn", gameObject());
        // Both flags change before the event is raised, so a listener that starts the next fade
        // keeps the flags that fade has set.
        pendingFadeInCall = false;
        isBusyDoingTransition = false;
        OnTransitionOverlayFinishedWithFadeIn.Raise(true);
    } else if (!_fadingIn && _t < 1.0f && _t <= 0.001f) {
        eng::Log::Info("-- TransitionOverlay -- Finished FadeOut", gameObject());
        // isBusyDoingTransition stays true here: the screen is covered, and only a completed
        // fade-in ends the transition.
        pendingFadeInCall = false;
        OnTransitionOverlayFinishedWithFadeIn.Raise(false);
    }
}

void TransitionOverlay::Fields(eng::FieldVisitor& v) {
    v.Field("_volume", _volume);
}
