/*
 * Checks the tween system by stepping it by hand: a test makes tweens through Tweens, moves time
 * on with Tweens::Update, then looks at the values written, the callbacks run and the handle's
 * state. Most of it shares the fixture's `value`, which FloatTo tweens read and write through
 * lambdas. A tween takes its starting value when it starts, not when it is made, so the order of
 * setting a value, creating a tween and advancing matters. Messages about refused or failed tweens
 * are counted through the `errors` and `warnings` lists. The frame loop moves tweens only after
 * Tweens::Install, which the last test covers.
 */
#include "engine/anim/Tween.h"

#include "AnimTestSupport.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace eng;

namespace {

class TweenTest : public animtest::AnimTest {
protected:
    // Advances every tween by `seconds` in steps of `step` (scaled and unscaled alike).
    void Advance(float seconds, float step = 0.1f) {
        // Rounded rather than truncated, because a float quotient can fall just under a whole
        // number and lose a step. Advance(1.25f, 0.05f) makes 25 updates.
        const int steps = static_cast<int>(std::lround(seconds / step));
        for (int i = 0; i < steps; ++i) Tweens::Update(step, step);
    }
    float value = 0.0f;
    // The lambdas hold `this` and run later, inside Tweens::Update, so they see whatever `value`
    // is at that time.
    Tween FloatTo(float end, float duration) {
        return Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
    }
};

TEST_F(TweenTest, ReachesTheEndValueOfEachTypeAndStartsFromTheValueAtItsStart) {
    value = 2.0f;
    Vector3 v3{1, 2, 3};
    Color c = Color::black();
    FloatTo(10.0f, 1.0f);
    Tweens::To([&] { return v3; }, [&](const Vector3& v) { v3 = v; }, Vector3{5, 5, 5}, 1.0f);
    Tweens::To([&] { return c; }, [&](const Color& v) { c = v; }, Color::white(), 1.0f);

    Tweens::Update(0.0f, 0.0f);  // the start: values are read, nothing moves yet
    EXPECT_FLOAT_EQ(value, 2.0f);
    Advance(0.5f);
    // Half of the way from 2 to 10 is 2 + 8 * 0.5 = 6. No ease is set here, and the loop table
    // further down also counts on unset easing being linear.
    EXPECT_NEAR(value, 6.0f, 1e-4f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 10.0f);
    EXPECT_EQ(v3, (Vector3{5, 5, 5}));
    EXPECT_EQ(c, Color::white());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayHoldsTheValueAndTheStartUntilItIsOver) {
    int starts = 0;
    Tween tween = FloatTo(1.0f, 1.0f).SetDelay(0.5f).OnStart([&] { ++starts; });
    Advance(0.4f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(tween.HasStarted());
    value = 0.5f;  // changed during the delay: the tween starts from here
    // The fifth 0.1 s step uses up the 0.5 s delay, so OnStart runs here and 0.5 is taken as the
    // starting value.
    Advance(0.1f);
    EXPECT_EQ(starts, 1);
    Advance(0.5f);
    // Half of the remaining way: 0.5 + (1 - 0.5) * 0.5 = 0.75. Had the start been read at
    // creation, this would be 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-4f);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_FALSE(tween.IsActive());
}

struct EaseCase {
    Ease ease;
    // Expected value of a 0 -> 1 tween of one second after half a second.
    float midpoint;
};

class TweenEaseTest : public TweenTest, public ::testing::WithParamInterface<EaseCase> {};

TEST_P(TweenEaseTest, MidpointFollowsTheCurve) {
    FloatTo(1.0f, 1.0f).SetEase(GetParam().ease);
    Advance(0.5f);
    EXPECT_NEAR(value, GetParam().midpoint, 1e-4f) << Easing::Name(GetParam().ease);
    Advance(0.5f);
    EXPECT_FLOAT_EQ(value, 1.0f) << Easing::Name(GetParam().ease);
}

// The midpoints follow from the curve formulas at t = 0.5: InQuad is 0.5^2 = 0.25 and OutQuad
// mirrors it as 1 - 0.25, InCubic is 0.5^3 = 0.125, and InSine is 1 - cos(pi / 4) = 0.2929. The
// in-out curves are symmetric, so they pass through 0.5.
INSTANTIATE_TEST_SUITE_P(Curves, TweenEaseTest,
                         ::testing::Values(EaseCase{Ease::Linear, 0.5f}, EaseCase{Ease::InQuad, 0.25f},
                                           EaseCase{Ease::OutQuad, 0.75f}, EaseCase{Ease::InOutQuad, 0.5f},
                                           EaseCase{Ease::InCubic, 0.125f}, EaseCase{Ease::OutCubic, 0.875f},
                                           EaseCase{Ease::InOutQuint, 0.5f},
                                           EaseCase{Ease::InSine, 0.29289322f},
                                           EaseCase{Ease::OutBounce, 0.765625f}));

TEST_F(TweenTest, KillStopsWithoutCompletingAndCompleteJumpsToTheEnd) {
    int completes = 0;
    int kills = 0;
    Tween a = FloatTo(1.0f, 1.0f).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Advance(0.5f);
    a.Kill();
    // Kept so that a further second of updates can show that nothing writes to `value` after the
    // kill.
    const float stopped = value;
    Advance(1.0f);
    EXPECT_FLOAT_EQ(value, stopped);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(a.IsActive());
    a.Kill();  // an inert handle is harmless
    EXPECT_EQ(kills, 1);

    // This tween starts from where the first one was stopped, not from 0.
    Tween b = FloatTo(5.0f, 1.0f).OnComplete([&] { ++completes; });
    Advance(0.2f);
    // Completing on kill writes the end value and runs OnComplete at once, without another update.
    // The tween is then gone, so the second Kill with the same id finds nothing and returns false.
    EXPECT_TRUE(Tweens::Kill(b.id(), /*complete=*/true));
    EXPECT_FLOAT_EQ(value, 5.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(Tweens::Kill(b.id()));
}

TEST_F(TweenTest, KillAllByOwnerLeavesOtherTweensRunning) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    float other = 0.0f;
    FloatTo(1.0f, 1.0f).SetOwner(a);
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f).SetOwner(b);
    EXPECT_TRUE(Tweens::IsTweening(a));
    // Returns how many tweens it ended. No update has run yet, so `value` must still be 0 at the
    // end, while the tween owned by `b` goes on to 1.
    EXPECT_EQ(Tweens::KillAll(a), 1);
    EXPECT_FALSE(Tweens::IsTweening(a));
    Advance(1.0f);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FLOAT_EQ(other, 1.0f);
}

TEST_F(TweenTest, OwnerDestroyedEndsTheTweenSilently) {
    GameObject* go = GameObject::Create("Mover");
    Transform* t = go->transform();
    int completes = 0;
    Tween move = Tweens::Move(*t, Vector3{10, 0, 0}, 1.0f).OnComplete([&] { ++completes; });
    RunFrames(1);  // nothing installed: the tween waits
    Advance(0.5f);
    // x is exactly half way, which also shows that the frame run before it added no tween time.
    EXPECT_NEAR(t->position().x, 5.0f, 1e-3f);
    Object::Destroy(go);
    RunFrames(1);  // destruction happens at the end of the frame
    // Only half a second was left, so a tween that was still alive would finish and count a
    // completion here. No owner was set by hand: Tweens::Move ties the tween to its target.
    Advance(1.0f);
    EXPECT_FALSE(move.IsActive());
    EXPECT_EQ(completes, 0);
}

struct LoopCase {
    // Total number of one-second passes; -1 repeats without end.
    int loops;
    LoopType type;
    float at;        // seconds after the start
    float expected;  // value of a 0 -> 1 tween of one second
    bool active;
};

class TweenLoopTest : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoopTest, LoopsRestartOrPingPong) {
    const LoopCase& c = GetParam();
    Tween tween = FloatTo(1.0f, 1.0f).SetLoops(c.loops, c.type);
    // The finer step is needed because times such as 1.25 s are not multiples of 0.1 s.
    Advance(c.at, 0.05f);
    EXPECT_NEAR(value, c.expected, 1e-4f);
    EXPECT_EQ(tween.IsActive(), c.active);
}

// At 1.25 s a ping-pong tween is a quarter into its second, backward pass: 1 - 0.25 = 0.75. An
// even number of passes therefore ends at 0 and an odd number at 1, while Restart ends at 1. At
// 101.25 s, 101 passes are done and the next runs backward, again giving 0.75.
INSTANTIATE_TEST_SUITE_P(Loops, TweenLoopTest,
                         ::testing::Values(LoopCase{2, LoopType::PingPong, 0.5f, 0.5f, true},
                                           LoopCase{2, LoopType::PingPong, 1.25f, 0.75f, true},
                                           LoopCase{2, LoopType::PingPong, 2.5f, 0.0f, false},
                                           LoopCase{3, LoopType::PingPong, 3.5f, 1.0f, false},
                                           LoopCase{3, LoopType::Restart, 2.25f, 0.25f, true},
                                           LoopCase{3, LoopType::Restart, 3.5f, 1.0f, false},
                                           LoopCase{-1, LoopType::PingPong, 101.25f, 0.75f, true}));

TEST_F(TweenTest, RewindRestoresTheStartAndWaitsPaused) {
    value = 0.8f;
    Tween fade = FloatTo(0.0f, 1.0f);
    Advance(0.5f);
    EXPECT_NEAR(value, 0.4f, 1e-4f);
    // Rewind writes the starting value back immediately and leaves the tween alive but paused, so
    // the following second of updates changes nothing until Play. The tween then needs its full
    // duration again.
    fade.Rewind();
    EXPECT_FLOAT_EQ(value, 0.8f);
    EXPECT_TRUE(fade.IsActive());
    EXPECT_FALSE(fade.IsPlaying());
    Advance(1.0f);
    EXPECT_FLOAT_EQ(value, 0.8f);
    fade.Play();
    Advance(1.0f);
    EXPECT_FLOAT_EQ(value, 0.0f);
}

TEST_F(TweenTest, SequencePlaysItsStepsInOrderAndRewindsThemAll) {
    value = 1.0f;
    std::vector<std::string> calls;
    Tween change = Tweens::Sequence();
    change.Append(FloatTo(0.0f, 1.0f))
        .AppendInterval(0.5f)
        .AppendCallback([&] { calls.push_back("SetTrack"); })
        .OnComplete([&] { calls.push_back("complete"); });
    // One second of tween plus the 0.5 s interval; the callback adds no length. The appended tween
    // now belongs to the sequence, so only the sequence counts as active.
    EXPECT_FLOAT_EQ(change.Duration(), 1.5f);
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    // At 1.2 s the tween is done but the interval is still running, so the callback must wait. The
    // next 0.4 s passes 1.5 s, and the step's callback comes before the sequence's own completion.
    Advance(1.2f);
    EXPECT_FLOAT_EQ(value, 0.0f);
    EXPECT_TRUE(calls.empty());
    Advance(0.4f);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetTrack", "complete"}));
    EXPECT_FALSE(change.IsActive());

    // Interrupted half way: rewind, then kill without its completion.
    value = 1.0f;
    calls.clear();
    Tween second =
        Tweens::Sequence().Append(FloatTo(0.0f, 1.0f)).AppendCallback([&] { calls.push_back("SetTrack"); });
    Advance(0.5f);
    // Rewinding must come before killing, since a killed handle no longer controls anything. It
    // also rewinds the step inside, which brings `value` back from 0.5 to 1.
    second.Rewind();
    second.Kill();
    EXPECT_FLOAT_EQ(value, 1.0f);
    Advance(2.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(TweenTest, SequenceOfOnlyACallbackRunsAtTheFirstAdvance) {
    int calls = 0;
    Tweens::Sequence().AppendCallback([&] { ++calls; });
    // The sequence has zero length, so even an update of zero seconds starts and finishes it.
    Tweens::Update(0.0f, 0.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, AppendRejectsStartedTweensAndNonSequences) {
    Tween running = FloatTo(1.0f, 1.0f);
    // One update is enough to make the tween count as started, after which it can't be appended.
    Tweens::Update(0.1f, 0.1f);
    Tween seq = Tweens::Sequence();
    seq.Append(running);
    // The refused tween adds no length. This refusal and the one for the plain tween below give
    // one error each.
    EXPECT_FLOAT_EQ(seq.Duration(), 0.0f);
    Tween plain = FloatTo(2.0f, 1.0f);
    plain.Append(Tweens::DelayedCall(1.0f, [] {}));
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0.0f;
    Tweens::To([&] { return scaled; }, [&](float v) { scaled = v; }, 1.0f, 1.0f);
    FloatTo(1.0f, 1.0f).SetUnscaledTime();
    // The first argument is scaled time and the second unscaled, so this acts like a paused game:
    // 5 * 0.1 s reaches only the unscaled tween.
    for (int i = 0; i < 5; ++i) Tweens::Update(0.0f, 0.1f);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_NEAR(value, 0.5f, 1e-4f);
}

TEST_F(TweenTest, DelayedCallRunsOnceAfterItsDelay) {
    int calls = 0;
    Tweens::DelayedCall(0.3f, [&] { ++calls; });
    Advance(0.2f);
    EXPECT_EQ(calls, 0);
    Advance(0.2f);
    EXPECT_EQ(calls, 1);
    Advance(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, MixerParameterTweensInDecibelsAndWarnsForAMissingName) {
    auto mixer = AudioMixer::CreateDefault();
    Tweens::MixerFloat(mixer, "MusicVolume", -20.0f, 1.0f);
    Advance(0.5f);
    float db = 0.0f;
    ASSERT_TRUE(mixer->GetFloat("MusicVolume", db));
    // The parameter starts at 0 dB and moves linearly in decibels, not in gain, so half way to -20
    // is -10.
    EXPECT_NEAR(db, -10.0f, 1e-3f);
    Advance(0.5f);
    mixer->GetFloat("MusicVolume", db);
    EXPECT_FLOAT_EQ(db, -20.0f);

    Tweens::MixerFloat(mixer, "Nope", -20.0f, 1.0f);
    // Ten updates pass but one warning is expected, so a missing name must not warn at each step.
    Advance(1.0f);
    EXPECT_EQ(warnings.size(), 1u);
}

// The small types below cover the shapes the helpers accept: a public field here, and a getter
// with a setter in AccessorVolume.
struct FieldVolume {
    float volume = 1.0f;
};
class AccessorVolume {
public:
    float volume() const { return v_; }
    void SetVolume(float v) { v_ = v; }

private:
    float v_ = 0.0f;
};
struct GroupLike {
    float alpha() const { return a; }
    void SetAlpha(float value) { a = value; }
    float a = 1.0f;
};
struct GraphicLike {
    Color color = Color::white();
};

TEST_F(TweenTest, VolumeAndFadeHelpersReachFieldsAndAccessors) {
    FieldVolume f;
    AccessorVolume a;
    GroupLike group;
    GraphicLike graphic;
    Tweens::Volume(f, 0.2f, 1.0f);
    Tweens::Volume(a, 0.6f, 1.0f);
    Tweens::Fade(group, 0.0f, 1.0f);
    Tweens::Fade(graphic, 0.5f, 1.0f);
    Advance(1.0f);
    EXPECT_FLOAT_EQ(f.volume, 0.2f);
    EXPECT_FLOAT_EQ(a.volume(), 0.6f);
    EXPECT_FLOAT_EQ(group.a, 0.0f);
    // Fade on a colour touches its alpha alone; red stays at 1.
    EXPECT_FLOAT_EQ(graphic.color.a, 0.5f);
    EXPECT_FLOAT_EQ(graphic.color.r, 1.0f);
}

TEST_F(TweenTest, AnAudioSourceVolumeFadesAndItsTweenDiesWithIt) {
    GameObject* go = GameObject::Create("Music");
    // The object is inactive while the source is added, so playOnAwake is already false when it
    // becomes active.
    go->SetActive(false);
    auto* source = go->AddComponent<AudioSource>();
    source->playOnAwake = false;
    go->SetActive(true);
    source->SetVolume(0.8f);
    Tween fade = Tweens::Volume(*source, 0.0f, 1.0f);
    Advance(0.5f);
    EXPECT_NEAR(source->volume(), 0.4f, 1e-4f);
    // The source itself counts as the owner, though SetOwner was never called.
    EXPECT_TRUE(Tweens::IsTweening(source));
    Object::DestroyImmediate(source);
    Advance(0.5f);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenTest, ACallbackThatThrowsEndsOnlyItsTween) {
    float other = 0.0f;
    Tween bad = FloatTo(1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.0f, 1.0f);
    Advance(1.0f);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_FLOAT_EQ(other, 1.0f);
    // A single error across ten steps shows that the tween ended at its first throw; the other
    // tween still reaches its end.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(TweenTest, TweensMadeInACallbackStartWithTheNextAdvance) {
    float second = 0.0f;
    FloatTo(1.0f, 0.1f).OnComplete([&] {
        Tweens::To([&] { return second; }, [&](float v) { second = v; }, 1.0f, 0.2f);
    });
    Tweens::Update(0.1f, 0.1f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(second, 0.0f);
    Tweens::Update(0.1f, 0.1f);
    // The first 0.1 s went to the outer tween alone, so the new one has run 0.1 of its 0.2 s.
    // Counting the update that created it would give 1.
    EXPECT_NEAR(second, 0.5f, 1e-4f);
}

class LateWriter : public Behaviour {
    ENG_COMPONENT(LateWriter)
    float* target = nullptr;
    // Writes without a null check, so `target` must be set before the first frame runs.
    void LateUpdate() override { *target = -1.0f; }
};

TEST_F(TweenTest, InstalledTweensAdvanceAfterLateUpdateInScaledTime) {
    Tweens::Install();
    Tweens::Install();  // a second install replaces the first
    GameObject::Create("Writer")->AddComponent<LateWriter>()->target = &value;
    Tween tween = FloatTo(1.0f, 0.1f);
    RunFrames(1);
    // LateUpdate wrote -1, then the tween started from there and took its first 0.02 s step.
    EXPECT_NEAR(value, -0.6f, 1e-4f);
    RunFrames(5);
    EXPECT_FALSE(tween.IsActive());

    // With a time scale of zero, frames still run but carry no scaled time, so the tween can't
    // finish.
    Time::SetTimeScale(0.0f);
    Tween paused = FloatTo(5.0f, 0.1f);
    RunFrames(10);
    EXPECT_TRUE(paused.IsActive());
}

}  // namespace
