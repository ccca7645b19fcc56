#pragma once
// Tweens: values that move from a start to an end over a duration along an easing curve, advanced once per
// frame in the PostLateUpdate phase of the player loop (after every LateUpdate), in scaled game time unless
// told otherwise. A "to" tween reads its start value through its getter when it starts (after its delay), so
// it always moves from wherever the value is at that moment; a "from-to" tween writes fixed ends.
//
//   Tween fade = Tweens::To([&] { return src.volume(); }, [&](float v) { src.SetVolume(v); }, 0.0f, 1.5f)
//                    .SetEase(Ease::Linear)
//                    .OnComplete([&] { NextTrack(); });
//   fade.Rewind();      // the volume is back where the fade began; the fade waits, paused
//   fade.Kill();        // gone without running OnComplete
//
// Tweens live in one list owned by Tweens; Tween is a handle by id, cheap to copy, inert once its tween has
// completed or been killed. A tween with an owner dies silently (no callbacks) once the owner is destroyed,
// so setters never write into destroyed objects; the Transform helpers take the transform as owner.
// Main thread only.

#include "engine/anim/Easing.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

namespace eng {

class AudioMixer;
class Transform;

enum class LoopType {
    Restart,   // every loop runs start -> end
    PingPong,  // loops alternate start -> end, end -> start (a loop count of 2 ends where it began)
};

class Tween {
public:
    // An empty handle (IsActive() is false).
    Tween() = default;

    // 0 for an empty handle; unique for the whole run otherwise.
    int id() const { return id_; }
    // The tween exists: not yet completed and not killed.
    bool IsActive() const;
    // Active and not paused (a tween still waiting out its delay counts as playing).
    bool IsPlaying() const;
    // Past its delay (the start value has been taken).
    bool HasStarted() const;
    // Seconds of one loop, without the delay.
    float Duration() const;
    // Seconds played since the start, the delay included (scaled or unscaled, as the tween runs).
    float Elapsed() const;

    // Settings; chainable, each takes effect at once. Calls on an inert handle are ignored.
    // Seconds to wait before the start; negative counts as 0.
    Tween& SetDelay(float seconds);
    // Linear unless set.
    Tween& SetEase(Ease ease);
    // loops: -1 repeats for ever; 0 and 1 play once. Infinite loops inside a sequence play once.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs on real frame time, ignoring the time scale (menus while the game is paused).
    Tween& SetUnscaledTime(bool unscaled = true);
    // Ties the tween to an object: it is killed silently once the object is destroyed, and
    // Tweens::KillAll(owner) finds it.
    Tween& SetOwner(const Object* owner);

    // Callbacks. OnStart: when the delay is over, before the first value is written. OnUpdate: after each
    // value written. OnComplete: once, after the last value. OnKill: when the tween leaves the list for any
    // reason but its owner's destruction (completion included).
    Tween& OnStart(std::function<void()> callback);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);
    Tween& OnKill(std::function<void()> callback);

    // Sequences only (made by Tweens::Sequence()): steps that play one after another. An appended tween is
    // taken out of the free list and driven by the sequence from then on (its own delay, ease, loops and
    // callbacks still apply). Appending to a sequence that has started, or appending a sequence to itself,
    // logs an error and changes nothing.
    Tween& Append(Tween tween);
    Tween& AppendInterval(float seconds);
    Tween& AppendCallback(std::function<void()> callback);

    // Control.
    void Pause();
    void Play();
    // Back to the beginning: every value the tween changed gets its start value back (a sequence restores
    // its steps last to first), the delay starts again, and the tween waits paused until Play().
    void Rewind();
    // Rewind, then Play.
    void Restart();
    // Jumps to the end (the end value of the last loop), runs OnUpdate, OnComplete and OnKill; then it is
    // gone.
    void Complete();
    // Removes the tween where it stands. With complete, it first jumps to the end as Complete does.
    void Kill(bool complete = false);

    friend bool operator==(const Tween& a, const Tween& b) { return a.id_ == b.id_; }

    // The handle of a tween known by its id (inert when there is no such tween).
    static Tween FromId(int id) { return Tween(id); }

private:
    explicit Tween(int id) : id_(id) {}
    int id_ = 0;
};

class Tweens {
public:
    // Registers the per-frame advance in PlayerLoop's PostLateUpdate phase (order 0). Calling it again
    // replaces the earlier registration (tests reset the loop between cases).
    static void Install();
    static void Uninstall();
    // One advance of every tween: scaled tweens by deltaTime, unscaled ones by unscaledDeltaTime. Tweens made
    // during the advance start with the next one. What a callback throws is logged and ends that tween.
    static void Update(float deltaTime, float unscaledDeltaTime);

    // Tweens of a value reached through a getter (read at the start) and a setter.
    static Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    static Tween To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
                    const Vector2& endValue, float duration);
    static Tween To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                    const Vector3& endValue, float duration);
    static Tween To(std::function<Color()> getter, std::function<void(const Color&)> setter,
                    const Color& endValue, float duration);
    // Rotations take the shorter way round.
    static Tween To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                    const Quaternion& endValue, float duration);

    // Tweens between fixed ends; Rewind writes `from`.
    static Tween FromTo(float from, float to, float duration, std::function<void(float)> setter);
    static Tween FromTo(const Vector3& from, const Vector3& to, float duration,
                        std::function<void(const Vector3&)> setter);
    static Tween FromTo(const Color& from, const Color& to, float duration,
                        std::function<void(const Color&)> setter);

    // An empty sequence; fill it with Append, AppendInterval and AppendCallback.
    static Tween Sequence();
    // A callback after `delay` seconds (a tween with no value).
    static Tween DelayedCall(float delay, std::function<void()> callback);

    // Transform helpers; the transform's game object is the owner.
    static Tween Move(Transform& transform, const Vector3& to, float duration);
    static Tween MoveLocal(Transform& transform, const Vector3& to, float duration);
    static Tween Scale(Transform& transform, const Vector3& to, float duration);
    static Tween Scale(Transform& transform, float to, float duration) {
        return Scale(transform, Vector3{to, to, to}, duration);
    }
    // World and local rotations to Euler angles (degrees, Z then X then Y), the shorter way round.
    static Tween Rotate(Transform& transform, const Vector3& eulerTo, float duration);
    static Tween RotateLocal(Transform& transform, const Vector3& eulerTo, float duration);

    // An exposed mixer parameter in dB (linear in dB). The start is the parameter's current value; when the
    // mixer has no such parameter, the tween logs a warning once and writes nothing.
    static Tween MixerFloat(std::shared_ptr<AudioMixer> mixer, std::string parameterName, float to,
                            float duration);
    // The volume of an audio source: anything with `volume()`/`SetVolume(float)` or a `volume` field. An
    // engine object is the tween's owner.
    template <class Source>
    static Tween Volume(Source& source, float to, float duration);
    // The alpha of a canvas group (`alpha()`/`SetAlpha(float)`) or of a graphic's `color`. An engine object
    // is the tween's owner.
    template <class Target>
    static Tween Fade(Target& target, float to, float duration);

    // Kill by id; false when no such tween is active.
    static bool Kill(int id, bool complete = false);
    // Kills every tween owned by `owner`; returns how many.
    static int KillAll(const Object* owner, bool complete = false);
    // Kills every tween; returns how many.
    static int KillAll(bool complete = false);
    static bool IsTweening(int id);
    static bool IsTweening(const Object* owner);
    // Tweens in the free list (sequences count once, with their steps).
    static int ActiveCount();
    // Forgets every tween without running any callback (tests, shutdown).
    static void Clear();
};

namespace detail {
template <class S>
float ReadVolume(const S& s) {
    if constexpr (requires { s.volume(); }) {
        return s.volume();
    } else {
        return s.volume;
    }
}
template <class S>
void WriteVolume(S& s, float v) {
    if constexpr (requires { s.SetVolume(v); }) {
        s.SetVolume(v);
    } else {
        s.volume = v;
    }
}
template <class T>
void SetTweenOwner(Tween& tween, const T& target) {
    if constexpr (std::is_base_of_v<Object, T>) tween.SetOwner(&target);
}
}  // namespace detail

template <class Source>
Tween Tweens::Volume(Source& source, float to, float duration) {
    Source* s = &source;
    Tween tween = To([s] { return detail::ReadVolume(*s); }, [s](float v) { detail::WriteVolume(*s, v); }, to,
                     duration);
    detail::SetTweenOwner(tween, source);
    return tween;
}

template <class Target>
Tween Tweens::Fade(Target& target, float to, float duration) {
    Target* t = &target;
    Tween tween;
    if constexpr (requires {
                      t->alpha();
                      t->SetAlpha(to);
                  }) {
        tween = To([t] { return t->alpha(); }, [t](float a) { t->SetAlpha(a); }, to, duration);
    } else {
        tween = To([t] { return t->color.a; }, [t](float a) { t->color.a = a; }, to, duration);
    }
    detail::SetTweenOwner(tween, target);
    return tween;
}

}  // namespace eng
