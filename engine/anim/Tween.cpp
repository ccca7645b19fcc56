/*
 * Animates values over time through callbacks, singly or strung together in sequences. A Tween
 * handle works through an id that is looked up in the registry on each call, so a handle to a
 * purged tween finds nothing. Tweens::Update() advances the free tweens through Evaluate(), which
 * writes a value or plays a sequence's steps, and step tweens come back to Evaluate() as children.
 * Ending a tween only sets a flag: Purge() frees the data, and not while an update is running,
 * because callbacks may start, kill or append tweens in the middle of one.
 */
#include "engine/anim/Tween.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {
namespace {

// Step owns a tween and TweenData holds steps, so one of the two has to be declared ahead.
struct TweenData;
using TweenPtr = std::unique_ptr<TweenData>;

// One step of a sequence: a tween, a callback, or (with neither) an interval.
struct Step {
    // Seconds into one loop of the sequence, fixed when the step is appended.
    float start = 0.0f;
    // The step's whole share of the sequence: delay plus all loops, 0 for a callback.
    float length = 0.0f;
    TweenPtr tween;
    std::function<void()> callback;
    bool done = false;  // in the current loop of the sequence
};

// State of one tween or sequence. The registry list owns it while it is free, and a Step owns it
// once it has been appended; its address stays the same through that move, so raw pointers to it
// hold until it is purged.
struct TweenData {
    int id = 0;
    bool isSequence = false;
    float duration = 0.0f;  // one loop; a sequence's is the sum of its steps
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    int loops = 1;  // -1: for ever
    LoopType loopType = LoopType::Restart;
    bool unscaled = false;
    RefBase owner;
    // Tells a tween that never had an owner from one whose owner has been destroyed.
    bool hasOwner = false;

    std::function<void()> capture;     // reads the start value (to-tweens)
    std::function<void(float)> apply;  // writes the value at eased progress k
    std::function<void()> restore;     // writes the start value back
    // Stays set through rewinds and sequence loops, so a replay starts from the first start value
    // and not from where the last pass ended.
    bool captured = false;

    std::function<void()> onStart;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<void()> onKill;

    std::vector<Step> steps;
    // Whole loops already played; EvaluateSequence() catches up from here.
    int sequenceLoop = 0;

    double elapsed = 0.0;  // delay included; double so long loops keep their phase
    bool started = false;
    bool paused = false;
    bool finished = false;
    bool killed = false;
    // The sequence that owns this tween as a step, or null for a free tween.
    TweenData* parent = nullptr;
};

struct Registry {
    std::vector<TweenPtr> list;  // free tweens; null entries are waiting to be purged
    // Holds step tweens as well as free ones, so a handle still works after its tween has been
    // appended.
    std::unordered_map<int, TweenData*> byId;
    // Starts at 1 because Find() takes id 0 as no tween.
    int nextId = 1;
    int loopToken = 0;
    bool installed = false;
    // Above 0 while Tweens::Update() is on the stack. It is a count, so an update called from a
    // callback does not purge under the outer one.
    int updateDepth = 0;
};

Registry& R() {
    static Registry registry;
    return registry;
}

// Also returns a finished or killed tween that has not been purged yet; callers that change a
// tween use FindLive().
TweenData* Find(int id) {
    if (id == 0) return nullptr;
    auto& r = R();
    auto it = r.byId.find(id);
    return it == r.byId.end() ? nullptr : it->second;
}

TweenData* FindLive(int id) {
    TweenData* d = Find(id);
    return d && !d->killed && !d->finished ? d : nullptr;
}

// Takes a tween and, through its steps, its whole subtree out of the index, which holds raw
// pointers and so has to be cleared before the data is freed.
void Unindex(TweenData& d) {
    auto& r = R();
    auto it = r.byId.find(d.id);
    if (it != r.byId.end() && it->second == &d) r.byId.erase(it);
    for (auto& step : d.steps) {
        if (step.tween) Unindex(*step.tween);
    }
}

// Frees ended tweens and the null entries left by Append(). Outside an update this can free the
// very tween a caller has just ended, so its data must not be touched afterwards.
void Purge() {
    auto& r = R();
    if (r.updateDepth > 0) return;
    auto dead = [](const TweenPtr& p) { return !p || p->killed || p->finished; };
    for (auto& p : r.list) {
        if (p && dead(p)) Unindex(*p);
    }
    r.list.erase(std::remove_if(r.list.begin(), r.list.end(), dead), r.list.end());
}

Tween Register(TweenPtr data) {
    auto& r = R();
    data->id = r.nextId++;
    const int id = data->id;
    r.byId[id] = data.get();
    r.list.push_back(std::move(data));
    return Tween::FromId(id);
}

bool OwnerGone(const TweenData& d) {
    return d.hasOwner && !d.owner.alive();
}

// Loops of one pass through a sequence step: infinite loops play once there.
int StepLoops(const TweenData& d) {
    return d.loops < 0 ? 1 : std::max(d.loops, 1);
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops take 6.5 seconds.
float StepLength(const TweenData& d) {
    return d.delay + d.duration * static_cast<float>(StepLoops(d));
}

// Declared ahead because sequences and their steps call each other. With forceEnd the tween jumps
// to its final state, even out of its delay.
void Evaluate(TweenData& d, double t, bool forceEnd = false);

// Makes the steps ready for the next loop without writing old values back. Killed steps stay
// killed, and captured start values are kept.
void ResetSteps(TweenData& d) {
    for (auto& step : d.steps) {
        step.done = false;
        if (step.tween && !step.tween->killed) {
            step.tween->finished = false;
            step.tween->started = false;
            step.tween->elapsed = 0.0;
            step.tween->sequenceLoop = 0;
            if (step.tween->isSequence) ResetSteps(*step.tween);
        }
    }
}

// Plays the steps of one loop of a sequence up to `local` seconds into it.
void RunSteps(TweenData& d, float local) {
    for (auto& step : d.steps) {
        if (d.killed) return;
        if (step.done) continue;
        // Steps lie in time order, so the first one not reached yet ends the pass.
        if (local < step.start) return;
        if (step.tween) {
            TweenData& child = *step.tween;
            // A step whose owner is gone is dropped without callbacks and counts as done, so the
            // steps after it still play.
            if (child.killed || OwnerGone(child)) {
                child.killed = true;
                step.done = true;
                continue;
            }
            // Time beyond the step goes to the next one: with steps of 1 and 2 seconds, local 1.5
            // ends the first and puts the second at 0.5. The forced end keeps rounding from
            // leaving a step just short of done. The child's own paused and unscaled flags are not
            // read here; it runs on the sequence's clock.
            Evaluate(child, std::min(local - step.start, step.length), local >= step.start + step.length);
            if (child.finished || child.killed) step.done = true;
        } else if (step.callback) {
            // Marked first, so a callback that completes the sequence does not run itself again.
            step.done = true;
            step.callback();
        } else {
            if (local >= step.start + step.length) step.done = true;
        }
        if (!step.done) return;  // later steps wait for this one
    }
}

void EvaluateSequence(TweenData& d, double p, bool end, int loops) {
    int loopIndex = 0;
    float local = 0.0f;
    if (end) {
        // A sequence that loops for ever has no last loop, so a forced end finishes the one it is
        // in.
        loopIndex = loops > 0 ? loops - 1 : d.sequenceLoop;
        local = d.duration;
    } else if (d.duration > 0.0f) {
        loopIndex = static_cast<int>(std::floor(p / d.duration));
        local = static_cast<float>(p - static_cast<double>(loopIndex) * d.duration);
    }
    // Loops skipped by a long frame are played in full, so their callbacks still run: with
    // duration 2 and p 5, two whole passes come first and then local 1. There is no reset after
    // the last loop, which leaves its final state standing.
    while (d.sequenceLoop < loopIndex && !d.killed) {
        RunSteps(d, d.duration);
        ResetSteps(d);
        ++d.sequenceLoop;
    }
    if (!d.killed) RunSteps(d, local);
}

void EvaluateValue(TweenData& d, double p, bool end, int loops) {
    float u = 1.0f;
    if (end) {
        // An odd last loop runs backwards: two ping-pong loops end on index 1, so the tween
        // finishes on its start value. A restarting tween finishes at 1, where the fraction below
        // would have wrapped to 0.
        if (d.loopType == LoopType::PingPong) {
            const int lastLoop =
                loops > 0 ? loops - 1
                          : static_cast<int>(std::floor(p / std::max(static_cast<double>(d.duration), 1e-6)));
            u = (lastLoop % 2 == 1) ? 0.0f : 1.0f;
        }
    } else if (d.duration > 0.0f) {
        const double loops01 = p / static_cast<double>(d.duration);
        const int loopIndex = static_cast<int>(std::floor(loops01));
        u = static_cast<float>(loops01 - loopIndex);
        // Mirrored before easing, so the way back retraces the same curve: p 1.25 with duration 1
        // gives 0.75.
        if (d.loopType == LoopType::PingPong && loopIndex % 2 == 1) u = 1.0f - u;
    }
    if (d.apply) d.apply(Easing::Evaluate(d.ease, u));
}

// Moves the tween to `t` seconds since its start (delay included) and writes its value.
void Evaluate(TweenData& d, double t, bool forceEnd) {
    if (d.killed || d.finished) return;
    // Stored before the delay check, because the delay is counted in elapsed too.
    d.elapsed = t;
    if (t < d.delay && !forceEnd) return;
    if (!d.started) {
        d.started = true;
        // The start value is read when the delay is over, so changes made to the target while
        // waiting are taken in.
        if (d.capture && !d.captured) {
            d.capture();
            d.captured = true;
        }
        if (d.onStart) d.onStart();
        if (d.killed) return;
    }
    const double p = std::max(0.0, t - static_cast<double>(d.delay));
    // As a step, an endless tween plays one loop; otherwise the sequence would never get past it.
    const int loops = d.parent ? StepLoops(d) : (d.loops < 0 ? -1 : std::max(d.loops, 1));
    const bool end = forceEnd || d.duration <= 0.0f ||
                     (loops > 0 && p >= static_cast<double>(d.duration) * static_cast<double>(loops));
    if (d.isSequence) {
        EvaluateSequence(d, p, end, loops);
    } else {
        EvaluateValue(d, p, end, loops);
    }
    if (d.killed) return;
    if (d.onUpdate) d.onUpdate();
    if (end && !d.killed) {
        // Set before the callbacks, so a Kill() or Complete() from inside them finds no live tween
        // and does nothing.
        d.finished = true;
        if (d.onComplete) d.onComplete();
        // A free tween raises onKill on normal completion too. A step does not, since a looping
        // sequence may play it again.
        if (!d.parent && d.onKill) d.onKill();
    }
}

void RewindData(TweenData& d) {
    if (d.isSequence) {
        // Backwards, so when several steps drive the same value the earliest one restores last and
        // its start value remains.
        for (auto it = d.steps.rbegin(); it != d.steps.rend(); ++it) {
            it->done = false;
            if (it->tween) RewindData(*it->tween);
        }
        d.sequenceLoop = 0;
    } else if (d.captured && d.restore && !OwnerGone(d)) {
        d.restore();
    }
    d.elapsed = 0.0;
    d.started = false;
    d.finished = false;
}

// Ends a live tween, first bringing it to its final state if asked. The data may be freed on
// return, so callers must not use d again.
void KillData(TweenData& d, bool complete) {
    if (d.killed || d.finished) return;
    if (complete) {
        d.paused = false;
        Evaluate(d, d.elapsed, true);
        if (d.finished) {
            // Purge() looks through the free list only, so a completed step has to leave the index
            // here. Evaluate() has already raised onKill for a free tween.
            if (d.parent) Unindex(d);
            Purge();
            return;
        }
    }
    if (d.killed) return;
    // Set before onKill, so a second kill from inside the callback does nothing.
    d.killed = true;
    if (d.onKill) d.onKill();
    Unindex(d);
    Purge();
}

// Builds a tween that reads its start value when it starts. A negative or non-finite duration
// becomes 0, which finishes at the first evaluation after the delay.
template <class T, class Lerp>
Tween MakeTo(std::function<T()> getter, std::function<void(const T&)> setter, const T& endValue,
             float duration, Lerp lerp) {
    auto d = std::make_unique<TweenData>();
    d->duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    // Shared because the three closures below are stored separately and must see the same captured
    // value.
    auto start = std::make_shared<T>();
    d->capture = [getter, start] {
        if (getter) *start = getter();
    };
    d->apply = [setter, start, endValue, lerp](float k) {
        if (setter) setter(lerp(*start, endValue, k));
    };
    d->restore = [setter, start] {
        if (setter) setter(*start);
    };
    return Register(std::move(d));
}

template <class T, class Lerp>
Tween MakeFromTo(const T& from, const T& to, float duration, std::function<void(const T&)> setter,
                 Lerp lerp) {
    auto d = std::make_unique<TweenData>();
    d->duration = std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f;
    // The start value is given, so there is nothing to read, and a rewind can write it back even
    // before the tween has started.
    d->captured = true;
    d->apply = [setter, from, to, lerp](float k) {
        if (setter) setter(lerp(from, to, k));
    };
    d->restore = [setter, from] {
        if (setter) setter(from);
    };
    return Register(std::move(d));
}

// k is not clamped, so an eased progress beyond 1 overshoots: from 0 to 10, 1.1 gives 11. The
// other types use unclamped blends for the same reason.
float LerpFloat(const float& a, const float& b, float k) {
    return a + (b - a) * k;
}

}  // namespace

// --- Tween handle ---

bool Tween::IsActive() const {
    return FindLive(id_) != nullptr;
}

bool Tween::IsPlaying() const {
    const TweenData* d = FindLive(id_);
    return d && !d->paused;
}

bool Tween::HasStarted() const {
    const TweenData* d = FindLive(id_);
    return d && d->started;
}

// One loop without the delay. Uses Find(), so it still answers inside the callbacks of a tween
// that is just ending.
float Tween::Duration() const {
    const TweenData* d = Find(id_);
    return d ? d->duration : 0.0f;
}

float Tween::Elapsed() const {
    const TweenData* d = Find(id_);
    return d ? static_cast<float>(d->elapsed) : 0.0f;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenData* d = FindLive(id_)) d->delay = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenData* d = FindLive(id_)) d->ease = ease;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenData* d = FindLive(id_)) {
        // Any negative count means for ever, and 0 plays once.
        d->loops = loops < 0 ? -1 : std::max(loops, 1);
        d->loopType = type;
        // Steps can only be played forwards, so a ping-pong request falls back to restarting.
        if (d->isSequence && type == LoopType::PingPong) {
            Log::Warning("Tween: a sequence cannot ping-pong; its loops restart instead");
            d->loopType = LoopType::Restart;
        }
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (TweenData* d = FindLive(id_)) d->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetOwner(const Object* owner) {
    if (TweenData* d = FindLive(id_)) {
        // A null owner removes the tie, and the tween then runs until it ends or is killed.
        d->owner = RefBase(owner);
        d->hasOwner = owner != nullptr;
    }
    return *this;
}

Tween& Tween::OnStart(std::function<void()> callback) {
    if (TweenData* d = FindLive(id_)) d->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
    if (TweenData* d = FindLive(id_)) d->onUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenData* d = FindLive(id_)) d->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> callback) {
    if (TweenData* d = FindLive(id_)) d->onKill = std::move(callback);
    return *this;
}

// Moves a free tween from the registry into the sequence, to start where the steps so far end. A
// sequence that is still in its delay has not started and can take more steps.
Tween& Tween::Append(Tween tween) {
    TweenData* seq = FindLive(id_);
    TweenData* child = FindLive(tween.id_);
    if (!seq || !child) return *this;
    if (!seq->isSequence) {
        Log::Error("Tween.Append: only sequences take steps");
        return *this;
    }
    if (seq->started || child == seq || child->parent || child->started) {
        Log::Error("Tween.Append: a step must be a fresh tween, appended to a sequence that has not started");
        return *this;
    }
    // Catches a cycle through the parents: if A already holds B, appending A to B would make A own
    // itself.
    for (const TweenData* p = seq->parent; p; p = p->parent) {
        if (p == child) {
            Log::Error("Tween.Append: a sequence cannot contain itself");
            return *this;
        }
    }
    auto& list = R().list;
    auto it = std::find_if(list.begin(), list.end(), [&](const TweenPtr& p) { return p.get() == child; });
    if (it == list.end()) return *this;
    Step step;
    // The entry is emptied rather than erased, so the indices of a running update stay right.
    step.tween = std::move(*it);  // the list keeps a null entry until the next purge
    step.tween->parent = seq;
    step.start = seq->duration;
    // Measured once: a delay or loop count set on the child later does not change its place in the
    // sequence.
    step.length = StepLength(*step.tween);
    seq->duration += step.length;
    seq->steps.push_back(std::move(step));
    Purge();
    return *this;
}

Tween& Tween::AppendInterval(float seconds) {
    TweenData* seq = FindLive(id_);
    if (!seq || !seq->isSequence || seq->started) return *this;
    Step step;
    step.start = seq->duration;
    step.length = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    seq->duration += step.length;
    seq->steps.push_back(std::move(step));
    return *this;
}

Tween& Tween::AppendCallback(std::function<void()> callback) {
    TweenData* seq = FindLive(id_);
    if (!seq || !seq->isSequence || seq->started) return *this;
    Step step;
    // The length stays 0, so the callback is due as soon as the step before it is done.
    step.start = seq->duration;
    step.callback = callback ? std::move(callback) : [] {};
    seq->steps.push_back(std::move(step));
    return *this;
}

void Tween::Pause() {
    if (TweenData* d = FindLive(id_)) d->paused = true;
}

void Tween::Play() {
    if (TweenData* d = FindLive(id_)) d->paused = false;
}

// Puts the start values back and waits for Play(). Only a live tween can be rewound; a finished
// one is no longer found.
void Tween::Rewind() {
    if (TweenData* d = FindLive(id_)) {
        RewindData(*d);
        d->paused = true;
    }
}

// Runs from the start again, delay included.
void Tween::Restart() {
    if (TweenData* d = FindLive(id_)) {
        RewindData(*d);
        d->paused = false;
    }
}

void Tween::Complete() {
    Kill(true);
}

void Tween::Kill(bool complete) {
    if (TweenData* d = FindLive(id_)) KillData(*d, complete);
}

// --- Tweens ---

void Tweens::Install() {
    auto& r = R();
    // A second install replaces the callback, as two of them would advance the tweens twice a
    // frame.
    if (r.installed) PlayerLoop::RemoveCallback(r.loopToken);
    r.loopToken = PlayerLoop::AddCallback(
        LoopPhase::PostLateUpdate, [] { Tweens::Update(Time::deltaTime(), Time::unscaledDeltaTime()); }, 0);
    r.installed = true;
}

// Only stops the frame updates: the tweens stay registered and go on after the next Install().
void Tweens::Uninstall() {
    auto& r = R();
    if (r.installed) PlayerLoop::RemoveCallback(r.loopToken);
    r.installed = false;
}

// Advances the free tweens; steps move only through their sequence. While the depth is raised the
// list may grow but not shrink, so indexing it again on each turn survives callbacks that add,
// kill or append tweens.
void Tweens::Update(float deltaTime, float unscaledDeltaTime) {
    auto& r = R();
    ++r.updateDepth;
    const std::size_t count = r.list.size();  // tweens made during this advance start with the next one
    for (std::size_t i = 0; i < count && i < r.list.size(); ++i) {
        TweenData* d = r.list[i].get();
        if (!d || d->killed || d->finished) continue;
        if (OwnerGone(*d)) {
            d->killed = true;  // silently: its callbacks may point into the destroyed object
            continue;
        }
        if (d->paused) continue;
        const float step = d->unscaled ? unscaledDeltaTime : deltaTime;
        const bool ok =
            RunGuarded("Tween", nullptr, [&] { Evaluate(*d, d->elapsed + static_cast<double>(step)); });
        // A failed tween is dropped without onKill instead of failing again each frame; the others
        // go on.
        if (!ok) d->killed = true;
    }
    --r.updateDepth;
    Purge();
}

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration) {
    // MakeTo() wants a setter taking a const reference, so the by-value one is wrapped, and an
    // empty one stays harmless.
    std::function<void(const float&)> set = [setter](const float& v) {
        if (setter) setter(v);
    };
    return MakeTo<float>(std::move(getter), std::move(set), endValue, duration, LerpFloat);
}

Tween Tweens::To(std::function<Vector2()> getter, std::function<void(const Vector2&)> setter,
                 const Vector2& endValue, float duration) {
    return MakeTo<Vector2>(std::move(getter), std::move(setter), endValue, duration, Vector2::LerpUnclamped);
}

Tween Tweens::To(std::function<Vector3()> getter, std::function<void(const Vector3&)> setter,
                 const Vector3& endValue, float duration) {
    return MakeTo<Vector3>(std::move(getter), std::move(setter), endValue, duration, Vector3::LerpUnclamped);
}

Tween Tweens::To(std::function<Color()> getter, std::function<void(const Color&)> setter,
                 const Color& endValue, float duration) {
    return MakeTo<Color>(std::move(getter), std::move(setter), endValue, duration, Color::LerpUnclamped);
}

Tween Tweens::To(std::function<Quaternion()> getter, std::function<void(const Quaternion&)> setter,
                 const Quaternion& endValue, float duration) {
    return MakeTo<Quaternion>(std::move(getter), std::move(setter), endValue, duration,
                              Quaternion::SlerpUnclamped);
}

Tween Tweens::FromTo(float from, float to, float duration, std::function<void(float)> setter) {
    std::function<void(const float&)> set = [setter](const float& v) {
        if (setter) setter(v);
    };
    return MakeFromTo<float>(from, to, duration, std::move(set), LerpFloat);
}

Tween Tweens::FromTo(const Vector3& from, const Vector3& to, float duration,
                     std::function<void(const Vector3&)> setter) {
    return MakeFromTo<Vector3>(from, to, duration, std::move(setter), Vector3::LerpUnclamped);
}

Tween Tweens::FromTo(const Color& from, const Color& to, float duration,
                     std::function<void(const Color&)> setter) {
    return MakeFromTo<Color>(from, to, duration, std::move(setter), Color::LerpUnclamped);
}

// Starts with duration 0 and grows with each step. Left empty, it finishes at the first evaluation
// after its delay.
Tween Tweens::Sequence() {
    auto d = std::make_unique<TweenData>();
    d->isSequence = true;
    return Register(std::move(d));
}

// A tween of no duration whose onComplete is the call, so a delay of 0 runs at the next update and
// not inside this function. Kill() without completing cancels the call, and Complete() makes it at
// once.
Tween Tweens::DelayedCall(float delay, std::function<void()> callback) {
    auto d = std::make_unique<TweenData>();
    d->captured = true;
    Tween tween = Register(std::move(d));
    tween.SetDelay(delay).OnComplete(std::move(callback));
    return tween;
}

// The closures hold a raw pointer, so the owner matters: an update drops the tween before using
// them once the transform is destroyed. The other transform tweens below rely on the same rule.
Tween Tweens::Move(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To([t] { return t->position(); }, [t](const Vector3& v) { t->SetPosition(v); }, to, duration)
        .SetOwner(t);
}

Tween Tweens::MoveLocal(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To([t] { return t->localPosition(); }, [t](const Vector3& v) { t->SetLocalPosition(v); }, to,
              duration)
        .SetOwner(t);
}

Tween Tweens::Scale(Transform& transform, const Vector3& to, float duration) {
    Transform* t = &transform;
    return To([t] { return t->localScale(); }, [t](const Vector3& v) { t->SetLocalScale(v); }, to, duration)
        .SetOwner(t);
}

// Blends as quaternions, so the Euler angles in between are not stepped through one by one.
Tween Tweens::Rotate(Transform& transform, const Vector3& eulerTo, float duration) {
    Transform* t = &transform;
    return To([t] { return t->rotation(); }, [t](const Quaternion& q) { t->SetRotation(q); },
              Quaternion::Euler(eulerTo), duration)
        .SetOwner(t);
}

Tween Tweens::RotateLocal(Transform& transform, const Vector3& eulerTo, float duration) {
    Transform* t = &transform;
    return To([t] { return t->localRotation(); }, [t](const Quaternion& q) { t->SetLocalRotation(q); },
              Quaternion::Euler(eulerTo), duration)
        .SetOwner(t);
}

Tween Tweens::MixerFloat(std::shared_ptr<AudioMixer> mixer, std::string parameterName, float to,
                         float duration) {
    // Shared by the getter and the setter, so a missing parameter is reported once per tween and
    // not every frame.
    auto warned = std::make_shared<bool>(false);
    auto warn = [warned, parameterName] {
        if (*warned) return;
        *warned = true;
        Log::Warning(fmt::format("Tween: the mixer has no exposed parameter \"{}\"", parameterName));
    };
    return To(
        [mixer, parameterName, warn] {
            float value = 0.0f;
            if (!mixer || !mixer->GetFloat(parameterName, value)) warn();
            return value;
        },
        [mixer, parameterName, warn](float value) {
            if (!mixer || !mixer->SetFloat(parameterName, value)) warn();
        },
        to, duration);
}

bool Tweens::Kill(int id, bool complete) {
    TweenData* d = FindLive(id);
    if (!d) return false;
    KillData(*d, complete);
    return true;
}

// Ends the free tweens tied to an owner. Steps are not in the list, so one with this owner inside
// another sequence is left alone.
int Tweens::KillAll(const Object* owner, bool complete) {
    if (!owner) return 0;
    // Ids are gathered first because each kill may purge the list and run callbacks. A tween that
    // such a callback has already ended is not counted.
    std::vector<int> ids;
    for (auto& p : R().list) {
        if (p && !p->killed && !p->finished && p->hasOwner && p->owner.object() == owner)
            ids.push_back(p->id);
    }
    int killed = 0;
    for (int id : ids) killed += Kill(id, complete) ? 1 : 0;
    return killed;
}

int Tweens::KillAll(bool complete) {
    std::vector<int> ids;
    for (auto& p : R().list) {
        if (p && !p->killed && !p->finished) ids.push_back(p->id);
    }
    int killed = 0;
    for (int id : ids) killed += Kill(id, complete) ? 1 : 0;
    return killed;
}

bool Tweens::IsTweening(int id) {
    return FindLive(id) != nullptr;
}

bool Tweens::IsTweening(const Object* owner) {
    if (!owner) return false;
    for (auto& p : R().list) {
        if (p && !p->killed && !p->finished && p->hasOwner && p->owner.object() == owner) return true;
    }
    return false;
}

// Counts a sequence as one, whatever its steps, and includes paused tweens.
int Tweens::ActiveCount() {
    int n = 0;
    for (auto& p : R().list) {
        if (p && !p->killed && !p->finished) ++n;
    }
    return n;
}

// Drops everything without callbacks. Inside an update the data is only flagged, because
// Evaluate() may still be using it, and the update's closing purge frees it. Ids keep counting up
// afterwards, so an old handle does not match a new tween.
void Tweens::Clear() {
    auto& r = R();
    if (r.updateDepth > 0) {
        for (auto& p : r.list) {
            if (p) p->killed = true;
        }
        r.byId.clear();
        return;
    }
    r.list.clear();
    r.byId.clear();
}

}  // namespace eng
