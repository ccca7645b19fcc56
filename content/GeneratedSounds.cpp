/*
 * Builds short mono sound clips in code from oscillators and filtered noise. Each Make function
 * fills a float buffer, either by adding notes and bursts to silence or by rendering a steady
 * signal and closing it into a loop, and ends by scaling it to a common peak. One macro list
 * generates both the recipe table and the named accessors, so a clip is declared in a single
 * place. Get finds the recipe by name, runs it on the first request and shares the resulting clip
 * through a cache guarded by a mutex. Random values come from generators with fixed seeds, so the
 * order and number of draws are part of each sound: moving one draw changes those after it.
 */
#include "content/GeneratedSounds.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace content {

namespace {

using Buffer = std::vector<float>;

// The oscillators, filters and frame counts all use this rate, and Get hands the same constant to
// the clip, so pitches and lengths come out as written.
constexpr int kRate = GeneratedSounds::kFrequency;
constexpr double kTwoPi = 6.283185307179586;
// Below full scale 1.0, which leaves some headroom when several clips sound together.
constexpr float kTargetPeak = 0.85f;
// Partials above this are left out so square and saw tones do not alias.
constexpr float kHighestPartial = 16000.0f;

// Rounds to the nearest frame and never gives less than 1, so no buffer is empty and no event has
// zero frames. The same floor means a start time of 0 becomes frame 1.
int Frames(float seconds) {
    return std::max(1, static_cast<int>(std::lround(seconds * kRate)));
}
float TimeOf(int frame) {
    return static_cast<float>(frame) / kRate;
}
// `seconds` of silence, for a one-shot to add its notes into.
Buffer Silence(float seconds) {
    return Buffer(static_cast<std::size_t>(Frames(seconds)), 0.0f);
}

// White noise from a fixed seed, so a clip sounds the same on every run.
class Noise {
public:
    // The unsigned arithmetic wraps by definition. It spreads neighbouring seeds such as 71, 72
    // and 73 to states far apart, so their clips do not open with similar noise.
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        // The shifts and xors in Next turn zero into zero, so a zero state would give silence for
        // ever.
        if (state_ == 0) state_ = 1;
    }
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2^24. The largest result
    // is 16777215/16777216, so rounding can never produce 1.0; MakeBirdsLoop relies on that when
    // it picks a count.
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float White() { return Value() * 2.0f - 1.0f; }
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    std::uint32_t state_;
};

enum class Wave { Sine, Triangle, Square, Saw };

// A phase accumulator with band-limited wave shapes.
class Osc {
public:
    // Every call moves the phase on by one sample, so an oscillator must be played exactly once
    // per frame and cannot be shared between two voices.
    float Play(Wave wave, float freq) {
        switch (wave) {
            case Wave::Triangle:
                return Triangle(freq);
            case Wave::Square:
                return Square(freq);
            case Wave::Saw:
                return Saw(freq);
            case Wave::Sine:
                break;
        }
        return Sine(freq);
    }
    float Sine(float freq) {
        const float v = static_cast<float>(std::sin(kTwoPi * phase_));
        Advance(freq);
        return v;
    }
    // Odd harmonics at 1/n.
    float Square(float freq) { return Additive(freq, true, false); }
    // Every harmonic at 1/n.
    float Saw(float freq) { return Additive(freq, false, false); }
    // Odd harmonics at 1/n², alternating sign.
    float Triangle(float freq) { return Additive(freq, true, true); }

private:
    // Sums sine partials at whole multiples of the frequency. Because each n is whole, wrapping
    // the phase by a full cycle leaves every partial where it was.
    float Additive(float freq, bool oddOnly, bool triangle) {
        double sum = 0.0;
        int sign = 1;
        // At most 15 harmonics, and none at or above the limit. A 2000 Hz square gets 1, 3, 5 and
        // 7 (14000 Hz) but not 9 (18000 Hz). A frequency at or above the limit gives silence.
        for (int n = 1; n <= 15 && static_cast<float>(n) * freq < kHighestPartial; n += oddOnly ? 2 : 1) {
            const double s = std::sin(kTwoPi * phase_ * n);
            sum += triangle ? sign * s / (static_cast<double>(n) * n) : s / n;
            // Matters only for the triangle, where n runs 1, 3, 5 and the signs therefore go plus,
            // minus, plus.
            sign = -sign;
        }
        Advance(freq);
        // Brings the sums back to about unit level. A triangle with all eight odd partials peaks
        // at a sum of about 1.202 a quarter of the way through its cycle, and 1.202 * 0.81 is
        // about 0.97.
        return static_cast<float>(triangle ? sum * 0.81 : sum * 0.6);
    }
    // Adds one sample's share of a cycle at the current frequency. Since the phase is carried over
    // and not computed from the time, a glide or vibrato bends the pitch without a jump in the
    // wave.
    void Advance(float freq) {
        phase_ += static_cast<double>(freq) / kRate;
        phase_ -= std::floor(phase_);
    }
    // Position in the cycle, in [0, 1). Starting at 0 makes each wave shape begin on a zero value.
    double phase_ = 0.0;
};

// One-pole filters; the cutoff may change every sample.
class LowPass {
public:
    // Moves the state a fraction of the way to the input. For a positive cutoff the fraction lies
    // between 0 and 1, so the filter cannot overshoot or blow up; a higher cutoff brings it nearer
    // 1 and lets more through. The state carries from call to call, so each signal needs its own
    // filter, stepped once per frame.
    float Step(float x, float cutoff) {
        const float a = 1.0f - static_cast<float>(std::exp(-kTwoPi * cutoff / kRate));
        z_ += a * (x - z_);
        return z_;
    }

private:
    float z_ = 0.0f;
};

class HighPass {
public:
    // What the low-pass removes is what remains here, so low_ must see every input sample to stay
    // in step.
    float Step(float x, float cutoff) { return x - low_.Step(x, cutoff); }

private:
    LowPass low_;
};

// Linear attack, exponential decay, linear release at the end of `duration`.
float Envelope(float t, float duration, float attack, float decay, float release) {
    // The decay counts from t = 0 and so already acts during the attack. It is a rate per second:
    // with decay 6 the level after 0.1 s is exp(-0.6), about 0.55. Both ramps accept 0 for none,
    // without dividing by it.
    if (t < 0.0f || t >= duration) return 0.0f;
    float e = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
    e *= std::exp(-decay * t);
    if (release > 0.0f && t > duration - release) e *= (duration - t) / release;
    return e;
}

// Exponential glide from f0 to f1 over the duration.
float Glide(float f0, float f1, float t, float duration) {
    // Equal times give equal pitch ratios, as the ear expects: 900 Hz to 180 Hz passes about 402
    // Hz at the halfway point, not 540. Both frequencies must be above zero and so must the
    // duration. Equal frequencies give a steady pitch.
    const float u = std::clamp(t / duration, 0.0f, 1.0f);
    return f0 * std::pow(f1 / f0, u);
}

// Note 69 is 440 Hz and every 12 notes double the frequency, so 81 is 880 Hz and 72 about 523 Hz.
float MidiToHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

// A note mixed into the buffer at `start` seconds.
struct Note {
    // MixIn reads start, duration, amp, attack, decay and release by name, so NoiseBurst has to
    // keep the same names. The designated initialisers used by the recipes must follow the order
    // of these fields.
    float start = 0.0f;
    float duration = 0.2f;
    float f0 = 440.0f;
    // Does not follow f0 by itself, so a steady note has to set both to the same value; left out,
    // the pitch would glide to 440 Hz.
    float f1 = 440.0f;  // glide target
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;
    float decay = 0.0f;
    float release = 0.02f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency
};

// Mixes an event (a note or a noise burst) into the buffer from its start on: `sample(t)` for each frame, t
// seconds into the event, times the event's amplitude and envelope. With `wrap` the event runs past the end
// into the start, as a looping clip plays it.
template <class Event, class Sample>
void MixIn(Buffer& b, const Event& e, bool wrap, Sample sample) {
    // `sample` is called once per frame in rising order, which is what lets it hold oscillators
    // and filters that carry state.
    const int first = Frames(e.start);
    const int count = Frames(e.duration);
    const int size = static_cast<int>(b.size());
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (index >= size) {
            // A one-shot simply loses whatever runs past its end, and `sample` is not called for
            // those frames, so a shared noise generator is not advanced by them either.
            if (!wrap) break;
            // The remainder also copes with an event longer than the whole loop, which then goes
            // round more than once.
            index %= size;
        }
        const float t = TimeOf(i);
        // Adds to what is there, so overlapping events mix and may go beyond 1.0 until Normalize
        // scales the clip.
        b[static_cast<std::size_t>(index)] +=
            sample(t) * e.amp * Envelope(t, e.duration, e.attack, e.decay, e.release);
    }
}

void AddNote(Buffer& b, const Note& n, bool wrap = false) {
    // A fresh oscillator for each note, so every note starts at phase 0 whatever was played before
    // it.
    Osc osc;
    MixIn(b, n, wrap, [&](float t) {
        float f = Glide(n.f0, n.f1, t, n.duration);
        // The vibrato swings around the gliding pitch and not around f0: a depth of 0.03 moves it
        // 3 percent either way.
        if (n.vibratoHz > 0.0f)
            f *= 1.0f + n.vibratoDepth * static_cast<float>(std::sin(kTwoPi * n.vibratoHz * t));
        return osc.Play(n.wave, f);
    });
}

// A struck bell or metal: inharmonic partials, the higher ones dying faster.
void AddBell(Buffer& b, float start, float freq, float amp, float decay, float duration, bool wrap = false) {
    // The ratios are not whole multiples, which gives the metallic ring. They must stay in rising
    // order, because the loop below stops at the first partial that is too high.
    const float ratios[] = {1.0f, 2.0f, 2.76f, 5.4f};
    const float amps[] = {1.0f, 0.45f, 0.3f, 0.12f};
    for (int k = 0; k < 4; ++k) {
        // At 3136 Hz the last partial would be 3136 * 5.4, about 16934 Hz, so that bell has three
        // partials.
        if (freq * ratios[k] >= kHighestPartial) break;
        const float f = freq * ratios[k];
        AddNote(b,
                {.start = start,
                 .duration = duration,
                 .f0 = f,
                 .f1 = f,
                 .amp = amp * amps[k],
                 .attack = 0.002f,
                 .decay = decay * (1.0f + 0.6f * static_cast<float>(k)),
                 .release = 0.02f},
                wrap);
    }
}

// Filtered noise: the low-pass cutoff glides from lp0 to lp1, the high-pass stays at hp (0 for none).
struct NoiseBurst {
    // The recipes fill this struct by position, so reordering or inserting a field would silently
    // give their numbers other meanings.
    float start = 0.0f;
    float duration = 0.2f;
    float amp = 0.5f;
    float lp0 = 8000.0f;
    float lp1 = 8000.0f;
    float hp = 0.0f;
    float attack = 0.002f;
    float decay = 0.0f;
    float release = 0.02f;
};

// The filters are new for each burst, but the generator is the caller's and moves on by one draw
// per frame rendered. Changing a burst's length therefore changes whatever is drawn from that
// generator afterwards.
void AddNoise(Buffer& b, const NoiseBurst& n, Noise& noise, bool wrap = false) {
    LowPass lp;
    HighPass hp;
    MixIn(b, n, wrap, [&](float t) {
        float v = lp.Step(noise.White(), Glide(n.lp0, n.lp1, t, n.duration));
        if (n.hp > 0.0f) v = hp.Step(v, n.hp);
        return v;
    });
}

// Scales the clip so its loudest sample sits at the target peak.
void Normalize(Buffer& b) {
    float peak = 0.0f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    // A silent clip stays silent and is not divided by zero.
    if (peak <= 0.0f) return;
    // Quiet clips are raised as well as loud ones lowered, so the amplitudes in a recipe only set
    // the balance inside that clip, not how loud it is beside the others.
    const float gain = kTargetPeak / peak;
    for (float& v : b) v *= gain;
}

// A one-shot starts and ends on silence so it never clicks on or off.
Buffer OneShot(Buffer b) {
    // Capped at a quarter of the clip so the two ramps never meet. A clip under four frames gets
    // no fade.
    const int fade = std::min(Frames(0.004f), static_cast<int>(b.size()) / 4);
    for (int i = 0; i < fade; ++i) {
        // The weight is 0 at i = 0, so the first and last samples become exactly zero.
        const float w = static_cast<float>(i) / fade;
        b[static_cast<std::size_t>(i)] *= w;
        b[b.size() - 1 - static_cast<std::size_t>(i)] *= w;
    }
    // Comes after the fades, so the peak is measured on the samples that will be heard.
    Normalize(b);
    return b;
}

// A steady signal rendered `fade` frames longer than the loop; its tail is cross-faded into its head, so
// the last frame of the loop runs straight on into the first.
Buffer Looped(const Buffer& steady, int loopFrames) {
    // The overlap must be no longer than the loop itself, or the writes below would run past the
    // end of `out`.
    const int fade = static_cast<int>(steady.size()) - loopFrames;
    Buffer out(steady.begin(), steady.begin() + loopFrames);
    for (int i = 0; i < fade; ++i) {
        // At i = 0 the result is steady[loopFrames], the very sample that followed the loop's last
        // frame when rendered. The squares of the sine and cosine weights add up to 1, which keeps
        // unrelated noise at an even level through the fade.
        const double u = 0.5 * 3.141592653589793 * i / fade;
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(steady[static_cast<std::size_t>(i)] * std::sin(u) +
                               steady[static_cast<std::size_t>(loopFrames + i)] * std::cos(u));
    }
    return out;
}

constexpr float kLoopFade = 0.08f;  // seconds of cross-fade at a loop's seam

// A steady loop of `seconds`, made by `sample(t, noise)` for each frame, before any wrapped events.
template <class Fn>
Buffer SteadyLoop(float seconds, std::uint32_t seed, Fn sample) {
    // For 1 s at 44100 Hz this renders 44100 + 3528 frames and keeps 44100. The loop has to be
    // longer than the fade.
    const int frames = Frames(seconds);
    Buffer steady(static_cast<std::size_t>(frames + Frames(kLoopFade)));
    Noise noise(seed);
    // Frames are made in order because `sample` keeps filter and phase state. Tones and
    // modulations should complete whole cycles in the loop, so that the head and tail being
    // blended are at the same point of their swing.
    for (std::size_t i = 0; i < steady.size(); ++i) steady[i] = sample(TimeOf(static_cast<int>(i)), noise);
    return Looped(steady, frames);
}

// --- the boat ---

Buffer MakeMotorLoop() {
    Osc hum, second, whine;
    LowPass hiss;
    Buffer b = SteadyLoop(1.0f, 11, [&](float t, Noise& noise) {
        // Twelve whole swings fit in the one-second loop, as do the three of the whine below.
        const float wobble = 1.0f + 0.15f * static_cast<float>(std::sin(kTwoPi * 12.0 * t));
        const float v =
            0.35f * hum.Saw(120.0f) + 0.2f * second.Sine(240.0f) +
            0.05f * whine.Sine(1800.0f * (1.0f + 0.004f * static_cast<float>(std::sin(kTwoPi * 3.0 * t)))) +
            0.08f * hiss.Step(noise.White(), 800.0f);
        return v * wobble;
    });
    // Loops are only normalised. The fades in OneShot would put a dip to silence at every pass.
    Normalize(b);
    return b;
}

// Short rising chirps scattered over a loop by `random`: `count` bubbles, bubble i starting at
// `startAt(i, random)`, its pitch drawn from [lowHz, highHz) and rising by `rise`.
template <class StartAt>
void AddBubbles(Buffer& b, Noise& random, int count, StartAt startAt, Note shape, float lowHz, float highHz,
                float rise) {
    // For each bubble the start is drawn first, then the pitch; both go into the caller's shape,
    // whose own start and pitches are ignored. The notes wrap, so the buffer must already be the
    // finished loop: a 0.05 s bubble at 1.98 s of a 2 s loop ends 0.03 s into its start.
    for (int i = 0; i < count; ++i) {
        Note n = shape;
        n.start = startAt(i, random);
        n.f0 = random.Range(lowHz, highHz);
        n.f1 = n.f0 * rise;
        AddNote(b, n, true);
    }
}

Buffer MakeWaterLoop() {
    LowPass low, band;
    HighPass bandHigh;
    Buffer b = SteadyLoop(2.0f, 12, [&](float t, Noise& noise) {
        // One swell per loop, between 0.3 and 1.0 of full level.
        const float swell = 0.65f + 0.35f * static_cast<float>(std::sin(kTwoPi * 0.5 * t));
        // Drawing the noise for the two layers in separate statements fixes which draw goes to
        // which layer.
        const float body = low.Step(noise.White(), 600.0f);
        const float spray = bandHigh.Step(band.Step(noise.White(), 2500.0f), 900.0f);
        return swell * (1.6f * body + 0.35f * spray);
    });
    // A generator of its own keeps the bubbles where they are even if the noise bed above draws a
    // different number of values.
    Noise bubbles(112);
    AddBubbles(
        b, bubbles, 6, [](int, Noise& random) { return random.Range(0.0f, 2.0f); },
        {.duration = 0.05f, .amp = 0.06f, .decay = 30.0f}, 400.0f, 700.0f, 1.6f);
    Normalize(b);
    return b;
}

Buffer MakeSlurpStart() {
    Buffer b = Silence(0.35f);
    Noise noise(13);
    // The cutoff opens from 300 to 2500 Hz while the tone below climbs from 150 to 400 Hz, so
    // brightness and pitch rise together. MakeSlurpEnd runs both downwards.
    AddNoise(b, {0.0f, 0.35f, 0.5f, 300.0f, 2500.0f, 120.0f, 0.03f, 2.0f, 0.08f}, noise);
    AddNote(b,
            {.duration = 0.35f, .f0 = 150.0f, .f1 = 400.0f, .amp = 0.3f, .attack = 0.03f, .release = 0.08f});
    return OneShot(b);
}

Buffer MakeSlurpLoop() {
    LowPass gurgle;
    Buffer b = SteadyLoop(1.0f, 14, [&](float t, Noise& noise) {
        // The absolute value repeats every half cycle, so 3.5 Hz gives seven even pulses in the
        // one-second loop and still meets itself at the seam.
        const float pulse = static_cast<float>(std::pow(std::fabs(std::sin(kTwoPi * 3.5 * t)), 2.0));
        return 1.2f * gurgle.Step(noise.White(), 500.0f) * (0.3f + 0.7f * pulse);
    });
    Noise bubbles(114);
    AddBubbles(
        b, bubbles, 10,
        [](int i, Noise& random) { return static_cast<float>(i) * 0.1f + random.Range(0.0f, 0.06f); },
        {.duration = 0.04f, .amp = 0.3f, .decay = 25.0f, .release = 0.01f}, 250.0f, 600.0f, 2.2f);
    Normalize(b);
    return b;
}

Buffer MakeSlurpEnd() {
    Buffer b = Silence(0.4f);
    Noise noise(15);
    AddNoise(b, {0.0f, 0.4f, 0.5f, 2000.0f, 300.0f, 100.0f, 0.005f, 6.0f, 0.1f}, noise);
    AddNote(b, {.duration = 0.4f, .f0 = 400.0f, .f1 = 120.0f, .amp = 0.35f, .decay = 6.0f, .release = 0.1f});
    return OneShot(b);
}

Buffer MakeTankFull() {
    Buffer b = Silence(0.9f);
    // High, low, high, starting at 0, 0.3 and 0.6 s. The last beep ends at 0.78 s, inside the 0.9
    // s clip.
    for (int i = 0; i < 3; ++i) {
        const float f = i == 1 ? 660.0f : 880.0f;
        AddNote(b, {.start = 0.3f * static_cast<float>(i),
                    .duration = 0.18f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.5f,
                    .wave = Wave::Square,
                    .attack = 0.005f,
                    .release = 0.02f});
    }
    return OneShot(b);
}

Buffer MakeCoinTicks() {
    constexpr float kLength = 0.8f;
    Buffer b = Silence(kLength);
    const float pitches[] = {2093.0f, 2637.0f, 2349.0f, 3136.0f, 2637.0f, 2093.0f};
    for (int i = 0; i < 6; ++i) {
        // The ticks are a sixth of the loop apart, about 0.133 s, so the gap across the seam
        // equals the others. Each lasts 0.12 s and falls silent before the next, so the loop needs
        // no cross-fade.
        const float start = kLength * static_cast<float>(i) / 6.0f;
        for (float ratio : {1.0f, 1.5f}) {
            const float f = pitches[i] * ratio;
            AddNote(b,
                    {.start = start,
                     .duration = 0.12f,
                     .f0 = f,
                     .f1 = f,
                     .amp = ratio == 1.0f ? 0.5f : 0.25f,
                     .attack = 0.001f,
                     .decay = 30.0f,
                     .release = 0.01f},
                    true);
        }
    }
    Normalize(b);
    return b;
}

Buffer MakeUpgradeBought() {
    Buffer b = Silence(0.75f);
    const float notes[] = {72.0f, 76.0f, 79.0f, 84.0f};  // C E G C
    for (int i = 0; i < 4; ++i) {
        // Both waves play the same pitch: the triangle carries the note and the faint square adds
        // an edge.
        for (Wave w : {Wave::Triangle, Wave::Square}) {
            const float f = MidiToHz(notes[i]);
            AddNote(b, {.start = 0.09f * static_cast<float>(i),
                        .duration = i == 3 ? 0.4f : 0.25f,
                        .f0 = f,
                        .f1 = f,
                        .amp = w == Wave::Triangle ? 0.35f : 0.08f,
                        .wave = w,
                        .decay = 6.0f,
                        .release = 0.05f});
        }
    }
    return OneShot(b);
}

Buffer MakeNotEnoughMoney() {
    Buffer b = Silence(0.3f);
    // Two pitches 6.5 Hz apart beat against each other, about twice in the 0.3 s, which makes the
    // buzz rough.
    for (float f : {110.0f, 116.5f}) {
        AddNote(b, {.duration = 0.3f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.3f,
                    .wave = Wave::Square,
                    .attack = 0.004f,
                    .release = 0.05f});
    }
    return OneShot(b);
}

Buffer MakePickupPlop() {
    Buffer b = Silence(0.18f);
    AddNote(b, {.duration = 0.18f,
                .f0 = 900.0f,
                .f1 = 180.0f,
                .amp = 0.8f,
                .attack = 0.002f,
                .decay = 18.0f,
                .release = 0.03f});
    Noise noise(21);
    // A 12 ms click over the start of the falling tone gives it a sharp onset.
    AddNoise(b, {0.0f, 0.012f, 0.2f, 3000.0f, 3000.0f, 0.0f, 0.001f, 0.0f, 0.006f}, noise);
    return OneShot(b);
}

Buffer MakeAnimalFreed() {
    Buffer b = Silence(0.6f);
    AddNote(b, {.duration = 0.12f, .f0 = 600.0f, .f1 = 1200.0f, .amp = 0.5f, .release = 0.02f});  // the chirp
    const float notes[] = {84.0f, 88.0f};
    // The notes start at 0.16 and 0.30 s, after the chirp has ended at 0.12 s, and the second is
    // over at 0.58 s.
    for (int i = 0; i < 2; ++i) {
        const float f = MidiToHz(notes[i]);
        AddNote(b, {.start = 0.16f + 0.14f * static_cast<float>(i),
                    .duration = i == 1 ? 0.28f : 0.13f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.45f,
                    .wave = Wave::Triangle,
                    .decay = 5.0f,
                    .release = 0.04f,
                    .vibratoHz = 9.0f,
                    .vibratoDepth = 0.01f});
    }
    return OneShot(b);
}

// --- delivery, areas, quests ---

Buffer MakeDeliveryStart() {
    Buffer b = Silence(1.0f);
    AddBell(b, 0.0f, MidiToHz(88.0f), 0.5f, 4.0f, 0.7f);
    // Lower than the first bell and still over its ringing; 0.28 + 0.72 s reaches just to the end
    // of the clip.
    AddBell(b, 0.28f, MidiToHz(84.0f), 0.5f, 4.0f, 0.72f);
    return OneShot(b);
}

Buffer MakeBarrelOpen() {
    Buffer b = Silence(0.7f);
    Noise noise(31);
    AddNote(b, {.duration = 0.3f,
                .f0 = 90.0f,
                .f1 = 55.0f,
                .amp = 0.8f,
                .attack = 0.002f,
                .decay = 20.0f});  // thunk
    AddNoise(b, {0.0f, 0.15f, 0.6f, 900.0f, 900.0f, 0.0f, 0.001f, 30.0f, 0.03f}, noise);
    // The lid creaking open: a buzzy tone through a band, wavering in pitch.
    Buffer creak(b.size(), 0.0f);
    // Rendered in a buffer of its own so that the filters below shape the creak alone and leave
    // the thunk and the noise as they are.
    AddNote(creak, {.start = 0.15f,
                    .duration = 0.4f,
                    .f0 = 180.0f,
                    .f1 = 230.0f,
                    .amp = 0.3f,
                    .wave = Wave::Saw,
                    .attack = 0.05f,
                    .release = 0.1f,
                    .vibratoHz = 20.0f,
                    .vibratoDepth = 0.08f});
    LowPass lp;
    HighPass hp;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += hp.Step(lp.Step(creak[i], 1500.0f), 300.0f);
    // A short bright burst as the creak dies away; it carries on the same generator as the first
    // burst.
    AddNoise(b, {0.52f, 0.08f, 0.35f, 9000.0f, 9000.0f, 2000.0f, 0.001f, 40.0f, 0.02f}, noise);
    return OneShot(b);
}

Buffer MakeGateRumble() {
    constexpr float kLength = 3.0f;
    Buffer b = Silence(kLength);
    Noise noise(41);
    LowPass rumble;
    Osc low;
    for (std::size_t i = 0; i < b.size(); ++i) {
        const float t = TimeOf(static_cast<int>(i));
        // The pitch drifts about 1.9 Hz either side of 38 Hz.
        const float wobble = 38.0f * (1.0f + 0.05f * static_cast<float>(std::sin(kTwoPi * 1.3 * t)));
        // A 120 Hz low-pass takes away most of the energy of white noise, hence the gain of 3 to
        // bring the rumble up beside the tone.
        const float v = 3.0f * rumble.Step(noise.White(), 120.0f) + 0.4f * low.Sine(wobble);
        // The signal is continuous and does not go through MixIn, so the envelope is applied here
        // by hand: 0.3 s in, 0.8 s out.
        b[i] = v * Envelope(t, kLength, 0.3f, 0.0f, 0.8f);
    }
    AddBell(b, 0.0f, 220.0f, 0.4f, 6.0f, 1.0f);
    return OneShot(b);
}

Buffer MakeAreaClean() {
    Buffer b = Silence(1.6f);
    const float melody[] = {79.0f, 84.0f, 88.0f, 91.0f};  // G C E G
    for (int i = 0; i < 4; ++i) {
        const float f = MidiToHz(melody[i]);
        AddNote(b, {.start = 0.12f * static_cast<float>(i),
                    .duration = i == 3 ? 0.84f : 0.2f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.4f,
                    .wave = Wave::Square,
                    .decay = i == 3 ? 2.5f : 8.0f,
                    .release = 0.06f});
    }
    for (float note : {72.0f, 76.0f, 79.0f}) {  // C major under the last note
        const float f = MidiToHz(note);
        // Starts together with the fourth melody note, at 3 * 0.12 s, and lasts to the end: 0.36 +
        // 1.24 = 1.6 s.
        AddNote(b, {.start = 0.36f,
                    .duration = 1.24f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.2f,
                    .wave = Wave::Triangle,
                    .attack = 0.02f,
                    .decay = 2.0f,
                    .release = 0.3f});
    }
    for (int i = 0; i < 3; ++i) AddBell(b, 0.5f + 0.22f * static_cast<float>(i), 3136.0f, 0.08f, 10.0f, 0.3f);
    return OneShot(b);
}

Buffer MakeQuestReward() {
    Buffer b = Silence(1.0f);
    const float notes[] = {84.0f, 86.0f, 88.0f, 91.0f, 93.0f, 96.0f, 98.0f, 100.0f};  // pentatonic run
    // Notes start 0.05 s apart but last 0.5 s, so by the end of the run all eight ring together.
    // The last ends at 0.85 s.
    for (int i = 0; i < 8; ++i) {
        const float f = MidiToHz(notes[i]);
        AddNote(b, {.start = 0.05f * static_cast<float>(i),
                    .duration = 0.5f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.3f,
                    .wave = i % 2 == 0 ? Wave::Sine : Wave::Triangle,
                    .decay = 8.0f,
                    .release = 0.1f});
    }
    Noise noise(51);
    AddNoise(b, {0.0f, 0.9f, 0.12f, 12000.0f, 12000.0f, 6000.0f, 0.1f, 3.0f, 0.3f}, noise);
    return OneShot(b);
}

Buffer MakeSplash() {
    Buffer b = Silence(0.6f);
    Noise noise(61);
    AddNoise(b, {0.0f, 0.6f, 0.9f, 5000.0f, 600.0f, 150.0f, 0.005f, 6.0f, 0.1f}, noise);
    AddNote(b, {.duration = 0.2f, .f0 = 120.0f, .f1 = 60.0f, .amp = 0.4f, .decay = 25.0f});  // the thump
    for (int i = 0; i < 4; ++i) {
        // The burst above has already drawn from this generator, so its length also decides where
        // the drops fall and how high they sound. The latest drop ends before 0.5 s.
        const float start = noise.Range(0.15f, 0.45f);
        const float f = noise.Range(1500.0f, 3000.0f);
        AddNote(b, {.start = start,
                    .duration = 0.05f,
                    .f0 = f,
                    .f1 = f * 1.3f,
                    .amp = 0.1f,
                    .decay = 40.0f,
                    .release = 0.01f});  // a drop falling back
    }
    return OneShot(b);
}

// --- tools ---

Buffer MakeSprayStart() {
    Buffer b = Silence(0.25f);
    Noise noise(71);
    AddNoise(b, {0.0f, 0.25f, 0.8f, 1500.0f, 7000.0f, 800.0f, 0.02f, 0.0f, 0.05f}, noise);
    return OneShot(b);
}

Buffer MakeSprayLoop() {
    LowPass lp;
    HighPass hp;
    Buffer b = SteadyLoop(1.0f, 72, [&](float t, Noise& noise) {
        // The 23 flutters per second are a whole number in the one-second loop.
        const float flutter = 1.0f + 0.1f * static_cast<float>(std::sin(kTwoPi * 23.0 * t));
        return hp.Step(lp.Step(noise.White(), 6000.0f), 700.0f) * flutter;
    });
    Normalize(b);
    return b;
}

Buffer MakeSprayEnd() {
    Buffer b = Silence(0.3f);
    Noise noise(73);
    // The cutoff starts at the 6000 Hz of the spray loop and closes from there, so the end takes
    // over at a like brightness.
    AddNoise(b, {0.0f, 0.3f, 0.8f, 6000.0f, 800.0f, 500.0f, 0.002f, 8.0f, 0.08f}, noise);
    return OneShot(b);
}

Buffer MakeMagnetBonk() {
    Buffer b = Silence(0.5f);
    const float partials[] = {520.0f, 1370.0f, 2210.0f, 3450.0f};
    for (int k = 0; k < 4; ++k) {
        // Higher partials are weaker and shorter: the amplitudes are 0.5, 0.25, 0.17 and 0.125,
        // the decay rates 8, 12, 16 and 20.
        AddNote(b, {.duration = 0.5f,
                    .f0 = partials[k],
                    .f1 = partials[k],
                    .amp = 0.5f / static_cast<float>(k + 1),
                    .attack = 0.001f,
                    .decay = 8.0f + 4.0f * static_cast<float>(k),
                    .release = 0.05f});
    }
    Noise noise(81);
    AddNoise(b, {0.0f, 0.02f, 0.4f, 6000.0f, 6000.0f, 1000.0f, 0.001f, 0.0f, 0.01f}, noise);
    return OneShot(b);
}

Buffer MakeMagnetChain() {
    Buffer b = Silence(0.6f);
    Noise noise(82);
    for (int i = 0; i < 9; ++i) {
        // Each link draws its start, then the noise of its click, then its pitch, all from one
        // generator, so this order must stay. The latest link ends at about 0.58 s, inside the
        // clip.
        const float start = noise.Range(0.0f, 0.5f);
        AddNoise(b, {start, 0.008f, 0.35f, 9000.0f, 9000.0f, 3000.0f, 0.0005f, 0.0f, 0.004f}, noise);
        const float f = noise.Range(2500.0f, 4000.0f);
        AddNote(b, {.start = start,
                    .duration = 0.08f,
                    .f0 = f,
                    .f1 = f,
                    .amp = 0.2f,
                    .attack = 0.001f,
                    .decay = 60.0f,
                    .release = 0.01f});  // the link ringing
    }
    return OneShot(b);
}

// --- story, ambience, menus ---

Buffer MakeExclamation() {
    Buffer b = Silence(0.35f);
    AddNote(b, {.duration = 0.35f,
                .f0 = 500.0f,
                .f1 = 1000.0f,
                .amp = 0.5f,
                .wave = Wave::Triangle,
                .decay = 5.0f,
                .release = 0.06f,
                .vibratoHz = 12.0f,
                .vibratoDepth = 0.03f});
    return OneShot(b);
}

Buffer MakeEnemyMotorLoop() {
    Osc firing, harmonic;
    LowPass tone, hiss;
    Buffer b = SteadyLoop(1.0f, 91, [&](float t, Noise& noise) {
        // Six beats a second between half and full level, applied to the tone and the hiss alike.
        const float chug = 0.75f + 0.25f * static_cast<float>(std::sin(kTwoPi * 6.0 * t));
        const float v = tone.Step(0.5f * firing.Saw(50.0f) + 0.3f * harmonic.Square(100.0f), 1200.0f) +
                        0.1f * hiss.Step(noise.White(), 2000.0f);
        return v * chug;
    });
    Normalize(b);
    return b;
}

Buffer MakeTankerEngineLoop() {
    Osc deep, body;
    LowPass tone;
    Buffer b = SteadyLoop(2.0f, 92, [&](float, Noise& noise) {
        // The 32 Hz tone bypasses the filter and keeps its full weight, while the saw an octave
        // above it and the noise are dulled together.
        return 0.5f * deep.Sine(32.0f) + tone.Step(0.4f * body.Saw(64.0f) + 0.05f * noise.White(), 300.0f);
    });
    // Thumps every 0.5 s in a 2 s loop keep an even beat across the seam.
    for (int i = 0; i < 4; ++i) {
        AddNote(b,
                {.start = 0.5f * static_cast<float>(i),
                 .duration = 0.3f,
                 .f0 = 60.0f,
                 .f1 = 45.0f,
                 .amp = 0.5f,
                 .decay = 12.0f,
                 .release = 0.05f},
                true);  // a piston's thump
    }
    Normalize(b);
    return b;
}

Buffer MakeBirdsLoop() {
    constexpr float kLength = 4.0f;
    LowPass air;
    Buffer b =
        SteadyLoop(kLength, 93, [&](float, Noise& noise) { return 0.15f * air.Step(noise.White(), 400.0f); });
    Noise song(193);
    for (int call = 0; call < 8; ++call) {
        // Each call falls in its own half-second slot, up to 0.3 s late. The last can start near
        // 3.8 s, and its third chirp may then run past 4 s, which is why these notes wrap.
        const float start = kLength * static_cast<float>(call) / 8.0f + song.Range(0.0f, 0.3f);
        const float base = song.Range(2500.0f, 4500.0f);
        // One to three chirps; Value stays below 1, so the cast never gives 3.
        const int chirps = 1 + static_cast<int>(song.Value() * 3.0f);
        for (int k = 0; k < chirps; ++k) {
            // The initialisers run in order: the length is drawn before the pitch it glides to.
            AddNote(b,
                    {.start = start + 0.11f * static_cast<float>(k),
                     .duration = song.Range(0.06f, 0.1f),
                     .f0 = base,
                     .f1 = base * song.Range(0.8f, 1.3f),
                     .amp = 0.25f,
                     .attack = 0.01f,
                     .release = 0.03f,
                     .vibratoHz = 30.0f,
                     .vibratoDepth = 0.12f},
                    true);
        }
    }
    Normalize(b);
    return b;
}

Buffer MakeRainLoop() {
    constexpr float kLength = 2.0f;
    LowPass lp;
    HighPass hp;
    Buffer b = SteadyLoop(kLength, 94, [&](float, Noise& noise) {
        return 0.5f * hp.Step(lp.Step(noise.White(), 8000.0f), 1000.0f);
    });
    Noise drops(194);
    for (int i = 0; i < 80; ++i) {
        // Braces evaluate their items from left to right, so the start is drawn before the
        // loudness, and the drop's own noise follows from the same generator. Passing the draws as
        // plain function arguments would leave their order open.
        AddNoise(b,
                 {drops.Range(0.0f, kLength), 0.003f, drops.Range(0.1f, 0.35f), 9000.0f, 9000.0f, 2000.0f,
                  0.0005f, 0.0f, 0.0015f},
                 drops, true);
    }
    Normalize(b);
    return b;
}

Buffer MakeWindLoop() {
    LowPass lp;
    HighPass hp;
    Buffer b = SteadyLoop(4.0f, 95, [&](float t, Noise& noise) {
        // The two sines make one and three cycles in the 4 s loop. The sum stays between 0.2 and
        // 1.0, so it never turns negative.
        const float gust =
            static_cast<float>(0.6 + 0.25 * std::sin(kTwoPi * 0.25 * t) + 0.15 * std::sin(kTwoPi * 0.75 * t));
        // Stronger gusts are also brighter: the cutoff stays within 410 to 650 Hz and follows the
        // loudness.
        const float cutoff = 350.0f + 300.0f * gust;
        return gust * hp.Step(lp.Step(noise.White(), cutoff), 80.0f);
    });
    Normalize(b);
    return b;
}

Buffer MakeButtonPress() {
    Buffer b = Silence(0.09f);
    AddNote(b,
            {.duration = 0.09f, .f0 = 1200.0f, .f1 = 600.0f, .amp = 0.6f, .decay = 40.0f, .release = 0.02f});
    Noise noise(101);
    AddNoise(b, {0.0f, 0.006f, 0.2f, 6000.0f, 6000.0f, 0.0f, 0.0005f, 0.0f, 0.003f}, noise);
    return OneShot(b);
}

Buffer MakeButtonSwitch() {
    Buffer b = Silence(0.05f);
    AddNote(b,
            {.duration = 0.05f, .f0 = 2000.0f, .f1 = 2000.0f, .amp = 0.5f, .decay = 80.0f, .release = 0.01f});
    return OneShot(b);
}

Buffer MakeHintAlert() {
    Buffer b = Silence(0.45f);
    AddBell(b, 0.0f, MidiToHz(91.0f), 0.4f, 8.0f, 0.3f);
    // The second, higher bell ends with the clip, at 0.12 + 0.33 s.
    AddBell(b, 0.12f, MidiToHz(96.0f), 0.4f, 8.0f, 0.33f);
    return OneShot(b);
}

// --- the catalogue ---

struct Recipe {
    GeneratedSoundInfo info;
    // A plain function pointer, so listing a sound costs nothing until Get runs it.
    Buffer (*make)();
};

// Every clip, in the catalogue's order: its name (made by Make<name>, handed out by GeneratedSounds::<name>),
// whether it loops, and which source plays it.
#define SKIMMER_GENERATED_SOUNDS(X)                         \
    X(MotorLoop, true, "boat: electricMotor")               \
    X(WaterLoop, true, "boat: water")                       \
    X(SlurpStart, false, "boat: startSlurp")                \
    X(SlurpLoop, true, "boat: middleSlurp")                 \
    X(SlurpEnd, false, "boat: endSlurp")                    \
    X(TankFull, false, "boat: fullTank")                    \
    X(CoinTicks, true, "boat: coins")                       \
    X(UpgradeBought, false, "boat: upgradeEnough")          \
    X(NotEnoughMoney, false, "boat: upgradeNotEnough")      \
    X(PickupPlop, false, "boat: bottle")                    \
    X(AnimalFreed, false, "boat: animalUnlock")             \
    X(DeliveryStart, false, "delivery point")               \
    X(BarrelOpen, false, "barrels")                         \
    X(GateRumble, false, "level manager: levelUnlockSound") \
    X(AreaClean, false, "full-clean jingle")                \
    X(QuestReward, false, "quest givers: returnedSound")    \
    X(Splash, false, "water balls, things falling in")      \
    X(SprayStart, false, "water cannon: startSound")        \
    X(SprayLoop, true, "water cannon: middleSound")         \
    X(SprayEnd, false, "water cannon: endSound")            \
    X(MagnetBonk, false, "magnet: bonk")                    \
    X(MagnetChain, false, "magnet: chain")                  \
    X(Exclamation, false, "expressions: exclamationSound")  \
    X(EnemyMotorLoop, true, "story: motorBoatSound")        \
    X(TankerEngineLoop, true, "end boss: engineSound")      \
    X(BirdsLoop, true, "ambience: birdSounds")              \
    X(RainLoop, true, "weather: rainSound")                 \
    X(WindLoop, true, "weather: windSound")                 \
    X(ButtonPress, false, "menus: buttonSlurp")             \
    X(ButtonSwitch, false, "menus: switchSound")            \
    X(HintAlert, false, "hints: alertSound")

// The first entry becomes {{"MotorLoop", true, "boat: electricMotor"}, &MakeMotorLoop}. A listed
// name without its Make function does not compile.
#define SKIMMER_SOUND_RECIPE(name, loop, use) {{#name, loop, use}, &Make##name},
const Recipe kRecipes[] = {SKIMMER_GENERATED_SOUNDS(SKIMMER_SOUND_RECIPE)};
#undef SKIMMER_SOUND_RECIPE

const std::vector<GeneratedSoundInfo>& Infos() {
    // The table mixes infos with function pointers, so the infos are copied once into a contiguous
    // list that a span can cover. It is not changed afterwards, so spans from All keep pointing at
    // valid entries while the program runs.
    static const std::vector<GeneratedSoundInfo> infos = [] {
        std::vector<GeneratedSoundInfo> list;
        for (const Recipe& r : kRecipes) list.push_back(r.info);
        return list;
    }();
    return infos;
}

// The mutex guards the map, not the clips. The keys are owned strings, so a caller's string_view
// may go away after the call.
struct ClipCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<eng::AudioClip>> clips;
};

// Never destroyed: sources may still hold and play clips while the program shuts down.
ClipCache& Cache() {
    static ClipCache* cache = new ClipCache();
    return *cache;
}

}  // namespace

std::span<const GeneratedSoundInfo> GeneratedSounds::All() {
    return Infos();
}

std::shared_ptr<eng::AudioClip> GeneratedSounds::Get(std::string_view name) {
    const Recipe* recipe = nullptr;
    // A linear search is enough for a table this short.
    for (const Recipe& r : kRecipes) {
        if (r.info.name == name) recipe = &r;
    }
    if (!recipe) {
        eng::Log::Error(fmt::format("GeneratedSounds: there is no sound named '{}'", name));
        return nullptr;
    }
    const std::string key(name);
    ClipCache& cache = Cache();
    {
        // Held just for the lookup. Synthesis runs unlocked, so a slow clip does not hold up
        // threads asking for others.
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.clips.find(key);
        if (found != cache.clips.end()) return found->second;
    }
    std::shared_ptr<eng::AudioClip> clip = eng::AudioClip::Create(key, recipe->make(), 1, kFrequency);
    // A failed creation is not cached, so the next request tries again.
    if (!clip) return clip;
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Two threads may have built the same clip at once. emplace keeps the first one stored and
    // returns it to both, and the later copy is dropped.
    return cache.clips.emplace(key, std::move(clip)).first->second;
}

// Drops only the cache's own references: a clip held elsewhere lives on, and the next Get builds a
// new, separate clip for that name.
void GeneratedSounds::ClearCache() {
    ClipCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.clips.clear();
}

std::size_t GeneratedSounds::CachedCount() {
    ClipCache& cache = Cache();
    // Needed even for reading the size, as another thread may be inserting.
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.clips.size();
}

// Defines one member function per listed sound, so each name must also be declared in the
// GeneratedSounds class. The text passed to Get comes from the same list as the table, so the
// lookup always finds its recipe.
#define SKIMMER_SOUND_ACCESSOR(name, loop, use)               \
    std::shared_ptr<eng::AudioClip> GeneratedSounds::name() { \
        return Get(#name);                                    \
    }
SKIMMER_GENERATED_SOUNDS(SKIMMER_SOUND_ACCESSOR)
#undef SKIMMER_SOUND_ACCESSOR

}  // namespace content

#undef SKIMMER_GENERATED_SOUNDS
