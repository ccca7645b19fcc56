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

constexpr int kRate = GeneratedSounds::kFrequency;
constexpr double kTwoPi = 6.283185307179586;
constexpr float kTargetPeak = 0.85f;
// Partials above this are left out so square and saw tones do not alias.
constexpr float kHighestPartial = 16000.0f;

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
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
        if (state_ == 0) state_ = 1;
    }
    std::uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }  // [0, 1)
    float White() { return Value() * 2.0f - 1.0f; }
    float Range(float a, float b) { return a + (b - a) * Value(); }

private:
    std::uint32_t state_;
};

// A phase accumulator with band-limited wave shapes.
class Osc {
public:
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
    float Additive(float freq, bool oddOnly, bool triangle) {
        double sum = 0.0;
        int sign = 1;
        for (int n = 1; n <= 15 && static_cast<float>(n) * freq < kHighestPartial; n += oddOnly ? 2 : 1) {
            const double s = std::sin(kTwoPi * phase_ * n);
            sum += triangle ? sign * s / (static_cast<double>(n) * n) : s / n;
            sign = -sign;
        }
        Advance(freq);
        return static_cast<float>(triangle ? sum * 0.81 : sum * 0.6);
    }
    void Advance(float freq) {
        phase_ += static_cast<double>(freq) / kRate;
        phase_ -= std::floor(phase_);
    }
    double phase_ = 0.0;
};

// One-pole filters; the cutoff may change every sample.
class LowPass {
public:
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
    float Step(float x, float cutoff) { return x - low_.Step(x, cutoff); }

private:
    LowPass low_;
};

// Linear attack, exponential decay, linear release at the end of `duration`.
float Envelope(float t, float duration, float attack, float decay, float release) {
    if (t < 0.0f || t >= duration) return 0.0f;
    float e = attack > 0.0f ? std::min(1.0f, t / attack) : 1.0f;
    e *= std::exp(-decay * t);
    if (release > 0.0f && t > duration - release) e *= (duration - t) / release;
    return e;
}

// Exponential glide from f0 to f1 over the duration.
float Glide(float f0, float f1, float t, float duration) {
    const float u = std::clamp(t / duration, 0.0f, 1.0f);
    return f0 * std::pow(f1 / f0, u);
}

float MidiToHz(float note) {
    return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f);
}

enum class Wave { Sine, Triangle, Square, Saw };

// A note mixed into the buffer at `start` seconds. With `wrap` the note runs past the end into the start,
// as a looping clip plays it.
struct Note {
    float start = 0.0f;
    float duration = 0.2f;
    float f0 = 440.0f;
    float f1 = 440.0f;  // glide target
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;
    float decay = 0.0f;
    float release = 0.02f;
    float vibratoHz = 0.0f;
    float vibratoDepth = 0.0f;  // fraction of the frequency
};

void AddNote(Buffer& b, const Note& n, bool wrap = false) {
    Osc osc;
    const int first = Frames(n.start);
    const int count = Frames(n.duration);
    const int size = static_cast<int>(b.size());
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (index >= size) {
            if (!wrap) break;
            index %= size;
        }
        const float t = TimeOf(i);
        float f = Glide(n.f0, n.f1, t, n.duration);
        if (n.vibratoHz > 0.0f)
            f *= 1.0f + n.vibratoDepth * static_cast<float>(std::sin(kTwoPi * n.vibratoHz * t));
        float v = 0.0f;
        switch (n.wave) {
            case Wave::Sine:
                v = osc.Sine(f);
                break;
            case Wave::Triangle:
                v = osc.Triangle(f);
                break;
            case Wave::Square:
                v = osc.Square(f);
                break;
            case Wave::Saw:
                v = osc.Saw(f);
                break;
        }
        b[static_cast<std::size_t>(index)] +=
            v * n.amp * Envelope(t, n.duration, n.attack, n.decay, n.release);
    }
}

// A struck bell or metal: inharmonic partials, the higher ones dying faster.
void AddBell(Buffer& b, float start, float freq, float amp, float decay, float duration, bool wrap = false) {
    const float ratios[] = {1.0f, 2.0f, 2.76f, 5.4f};
    const float amps[] = {1.0f, 0.45f, 0.3f, 0.12f};
    for (int k = 0; k < 4; ++k) {
        if (freq * ratios[k] >= kHighestPartial) break;
        Note n;
        n.start = start;
        n.duration = duration;
        n.f0 = n.f1 = freq * ratios[k];
        n.amp = amp * amps[k];
        n.attack = 0.002f;
        n.decay = decay * (1.0f + 0.6f * static_cast<float>(k));
        n.release = 0.02f;
        AddNote(b, n, wrap);
    }
}

// Filtered noise: the low-pass cutoff glides from lp0 to lp1, the high-pass stays at hp (0 for none).
struct NoiseBurst {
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

void AddNoise(Buffer& b, const NoiseBurst& n, Noise& noise, bool wrap = false) {
    LowPass lp;
    HighPass hp;
    const int first = Frames(n.start);
    const int count = Frames(n.duration);
    const int size = static_cast<int>(b.size());
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (index >= size) {
            if (!wrap) break;
            index %= size;
        }
        const float t = TimeOf(i);
        float v = lp.Step(noise.White(), Glide(n.lp0, n.lp1, t, n.duration));
        if (n.hp > 0.0f) v = hp.Step(v, n.hp);
        b[static_cast<std::size_t>(index)] +=
            v * n.amp * Envelope(t, n.duration, n.attack, n.decay, n.release);
    }
}

// Scales the clip so its loudest sample sits at the target peak.
void Normalize(Buffer& b) {
    float peak = 0.0f;
    for (float v : b) peak = std::max(peak, std::fabs(v));
    if (peak <= 0.0f) return;
    const float gain = kTargetPeak / peak;
    for (float& v : b) v *= gain;
}

// A one-shot starts and ends on silence so it never clicks on or off.
Buffer OneShot(Buffer b) {
    const int fade = std::min(Frames(0.004f), static_cast<int>(b.size()) / 4);
    for (int i = 0; i < fade; ++i) {
        const float w = static_cast<float>(i) / fade;
        b[static_cast<std::size_t>(i)] *= w;
        b[b.size() - 1 - static_cast<std::size_t>(i)] *= w;
    }
    Normalize(b);
    return b;
}

// A steady signal rendered `fade` frames longer than the loop; its tail is cross-faded into its head, so
// the last frame of the loop runs straight on into the first.
Buffer Looped(const Buffer& steady, int loopFrames) {
    const int fade = static_cast<int>(steady.size()) - loopFrames;
    Buffer out(steady.begin(), steady.begin() + loopFrames);
    for (int i = 0; i < fade; ++i) {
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
    const int frames = Frames(seconds);
    Buffer steady(static_cast<std::size_t>(frames + Frames(kLoopFade)));
    Noise noise(seed);
    for (std::size_t i = 0; i < steady.size(); ++i) steady[i] = sample(TimeOf(static_cast<int>(i)), noise);
    return Looped(steady, frames);
}

// --- the boat ---

Buffer MakeMotorLoop() {
    Osc hum, second, whine;
    LowPass hiss;
    Buffer b = SteadyLoop(1.0f, 11, [&](float t, Noise& noise) {
        const float wobble = 1.0f + 0.15f * static_cast<float>(std::sin(kTwoPi * 12.0 * t));
        const float v =
            0.35f * hum.Saw(120.0f) + 0.2f * second.Sine(240.0f) +
            0.05f * whine.Sine(1800.0f * (1.0f + 0.004f * static_cast<float>(std::sin(kTwoPi * 3.0 * t)))) +
            0.08f * hiss.Step(noise.White(), 800.0f);
        return v * wobble;
    });
    Normalize(b);
    return b;
}

Buffer MakeWaterLoop() {
    LowPass low, band;
    HighPass bandHigh;
    Buffer b = SteadyLoop(2.0f, 12, [&](float t, Noise& noise) {
        const float swell = 0.65f + 0.35f * static_cast<float>(std::sin(kTwoPi * 0.5 * t));
        const float body = low.Step(noise.White(), 600.0f);
        const float spray = bandHigh.Step(band.Step(noise.White(), 2500.0f), 900.0f);
        return swell * (1.6f * body + 0.35f * spray);
    });
    Noise bubbles(112);
    for (int i = 0; i < 6; ++i) {
        Note n;
        n.start = bubbles.Range(0.0f, 2.0f);
        n.duration = 0.05f;
        n.f0 = bubbles.Range(400.0f, 700.0f);
        n.f1 = n.f0 * 1.6f;
        n.amp = 0.06f;
        n.decay = 30.0f;
        AddNote(b, n, true);
    }
    Normalize(b);
    return b;
}

Buffer MakeSlurpStart() {
    Buffer b = Silence(0.35f);
    Noise noise(13);
    AddNoise(b, {0.0f, 0.35f, 0.5f, 300.0f, 2500.0f, 120.0f, 0.03f, 2.0f, 0.08f}, noise);
    Note n;
    n.duration = 0.35f;
    n.f0 = 150.0f;
    n.f1 = 400.0f;
    n.amp = 0.3f;
    n.attack = 0.03f;
    n.release = 0.08f;
    AddNote(b, n);
    return OneShot(b);
}

Buffer MakeSlurpLoop() {
    LowPass gurgle;
    Buffer b = SteadyLoop(1.0f, 14, [&](float t, Noise& noise) {
        const float pulse = static_cast<float>(std::pow(std::fabs(std::sin(kTwoPi * 3.5 * t)), 2.0));
        return 1.2f * gurgle.Step(noise.White(), 500.0f) * (0.3f + 0.7f * pulse);
    });
    Noise bubbles(114);
    for (int i = 0; i < 10; ++i) {
        Note n;
        n.start = static_cast<float>(i) * 0.1f + bubbles.Range(0.0f, 0.06f);
        n.duration = 0.04f;
        n.f0 = bubbles.Range(250.0f, 600.0f);
        n.f1 = n.f0 * 2.2f;
        n.amp = 0.3f;
        n.decay = 25.0f;
        n.release = 0.01f;
        AddNote(b, n, true);
    }
    Normalize(b);
    return b;
}

Buffer MakeSlurpEnd() {
    Buffer b = Silence(0.4f);
    Noise noise(15);
    AddNoise(b, {0.0f, 0.4f, 0.5f, 2000.0f, 300.0f, 100.0f, 0.005f, 6.0f, 0.1f}, noise);
    Note n;
    n.duration = 0.4f;
    n.f0 = 400.0f;
    n.f1 = 120.0f;
    n.amp = 0.35f;
    n.decay = 6.0f;
    n.release = 0.1f;
    AddNote(b, n);
    return OneShot(b);
}

Buffer MakeTankFull() {
    Buffer b = Silence(0.9f);
    for (int i = 0; i < 3; ++i) {
        Note n;
        n.start = 0.3f * static_cast<float>(i);
        n.duration = 0.18f;
        n.f0 = n.f1 = i == 1 ? 660.0f : 880.0f;
        n.amp = 0.5f;
        n.wave = Wave::Square;
        n.attack = 0.005f;
        n.release = 0.02f;
        AddNote(b, n);
    }
    return OneShot(b);
}

Buffer MakeCoinTicks() {
    constexpr float kLength = 0.8f;
    Buffer b = Silence(kLength);
    const float pitches[] = {2093.0f, 2637.0f, 2349.0f, 3136.0f, 2637.0f, 2093.0f};
    for (int i = 0; i < 6; ++i) {
        const float start = kLength * static_cast<float>(i) / 6.0f;
        for (float ratio : {1.0f, 1.5f}) {
            Note n;
            n.start = start;
            n.duration = 0.12f;
            n.f0 = n.f1 = pitches[i] * ratio;
            n.amp = ratio == 1.0f ? 0.5f : 0.25f;
            n.attack = 0.001f;
            n.decay = 30.0f;
            n.release = 0.01f;
            AddNote(b, n, true);
        }
    }
    Normalize(b);
    return b;
}

Buffer MakeUpgradeBought() {
    Buffer b = Silence(0.75f);
    const float notes[] = {72.0f, 76.0f, 79.0f, 84.0f};  // C E G C
    for (int i = 0; i < 4; ++i) {
        for (Wave w : {Wave::Triangle, Wave::Square}) {
            Note n;
            n.start = 0.09f * static_cast<float>(i);
            n.duration = i == 3 ? 0.4f : 0.25f;
            n.f0 = n.f1 = MidiToHz(notes[i]);
            n.amp = w == Wave::Triangle ? 0.35f : 0.08f;
            n.wave = w;
            n.decay = 6.0f;
            n.release = 0.05f;
            AddNote(b, n);
        }
    }
    return OneShot(b);
}

Buffer MakeNotEnoughMoney() {
    Buffer b = Silence(0.3f);
    for (float f : {110.0f, 116.5f}) {
        Note n;
        n.duration = 0.3f;
        n.f0 = n.f1 = f;
        n.amp = 0.3f;
        n.wave = Wave::Square;
        n.attack = 0.004f;
        n.release = 0.05f;
        AddNote(b, n);
    }
    return OneShot(b);
}

Buffer MakePickupPlop() {
    Buffer b = Silence(0.18f);
    Note n;
    n.duration = 0.18f;
    n.f0 = 900.0f;
    n.f1 = 180.0f;
    n.amp = 0.8f;
    n.attack = 0.002f;
    n.decay = 18.0f;
    n.release = 0.03f;
    AddNote(b, n);
    Noise noise(21);
    AddNoise(b, {0.0f, 0.012f, 0.2f, 3000.0f, 3000.0f, 0.0f, 0.001f, 0.0f, 0.006f}, noise);
    return OneShot(b);
}

Buffer MakeAnimalFreed() {
    Buffer b = Silence(0.6f);
    Note chirp;
    chirp.duration = 0.12f;
    chirp.f0 = 600.0f;
    chirp.f1 = 1200.0f;
    chirp.amp = 0.5f;
    chirp.release = 0.02f;
    AddNote(b, chirp);
    const float notes[] = {84.0f, 88.0f};
    for (int i = 0; i < 2; ++i) {
        Note n;
        n.start = 0.16f + 0.14f * static_cast<float>(i);
        n.duration = i == 1 ? 0.28f : 0.13f;
        n.f0 = n.f1 = MidiToHz(notes[i]);
        n.amp = 0.45f;
        n.wave = Wave::Triangle;
        n.decay = 5.0f;
        n.release = 0.04f;
        n.vibratoHz = 9.0f;
        n.vibratoDepth = 0.01f;
        AddNote(b, n);
    }
    return OneShot(b);
}

// --- delivery, areas, quests ---

Buffer MakeDeliveryStart() {
    Buffer b = Silence(1.0f);
    AddBell(b, 0.0f, MidiToHz(88.0f), 0.5f, 4.0f, 0.7f);
    AddBell(b, 0.28f, MidiToHz(84.0f), 0.5f, 4.0f, 0.72f);
    return OneShot(b);
}

Buffer MakeBarrelOpen() {
    Buffer b = Silence(0.7f);
    Noise noise(31);
    Note thunk;
    thunk.duration = 0.3f;
    thunk.f0 = 90.0f;
    thunk.f1 = 55.0f;
    thunk.amp = 0.8f;
    thunk.attack = 0.002f;
    thunk.decay = 20.0f;
    AddNote(b, thunk);
    AddNoise(b, {0.0f, 0.15f, 0.6f, 900.0f, 900.0f, 0.0f, 0.001f, 30.0f, 0.03f}, noise);
    // The lid creaking open: a buzzy tone through a band, wavering in pitch.
    Buffer creak(b.size(), 0.0f);
    Note c;
    c.start = 0.15f;
    c.duration = 0.4f;
    c.f0 = 180.0f;
    c.f1 = 230.0f;
    c.amp = 0.3f;
    c.wave = Wave::Saw;
    c.attack = 0.05f;
    c.release = 0.1f;
    c.vibratoHz = 20.0f;
    c.vibratoDepth = 0.08f;
    AddNote(creak, c);
    LowPass lp;
    HighPass hp;
    for (std::size_t i = 0; i < b.size(); ++i) b[i] += hp.Step(lp.Step(creak[i], 1500.0f), 300.0f);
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
        const float wobble = 38.0f * (1.0f + 0.05f * static_cast<float>(std::sin(kTwoPi * 1.3 * t)));
        const float v = 3.0f * rumble.Step(noise.White(), 120.0f) + 0.4f * low.Sine(wobble);
        b[i] = v * Envelope(t, kLength, 0.3f, 0.0f, 0.8f);
    }
    AddBell(b, 0.0f, 220.0f, 0.4f, 6.0f, 1.0f);
    return OneShot(b);
}

Buffer MakeAreaClean() {
    Buffer b = Silence(1.6f);
    const float melody[] = {79.0f, 84.0f, 88.0f, 91.0f};  // G C E G
    for (int i = 0; i < 4; ++i) {
        Note n;
        n.start = 0.12f * static_cast<float>(i);
        n.duration = i == 3 ? 0.84f : 0.2f;
        n.f0 = n.f1 = MidiToHz(melody[i]);
        n.amp = 0.4f;
        n.wave = Wave::Square;
        n.decay = i == 3 ? 2.5f : 8.0f;
        n.release = 0.06f;
        AddNote(b, n);
    }
    for (float note : {72.0f, 76.0f, 79.0f}) {  // C major under the last note
        Note pad;
        pad.start = 0.36f;
        pad.duration = 1.24f;
        pad.f0 = pad.f1 = MidiToHz(note);
        pad.amp = 0.2f;
        pad.wave = Wave::Triangle;
        pad.attack = 0.02f;
        pad.decay = 2.0f;
        pad.release = 0.3f;
        AddNote(b, pad);
    }
    for (int i = 0; i < 3; ++i) AddBell(b, 0.5f + 0.22f * static_cast<float>(i), 3136.0f, 0.08f, 10.0f, 0.3f);
    return OneShot(b);
}

Buffer MakeQuestReward() {
    Buffer b = Silence(1.0f);
    const float notes[] = {84.0f, 86.0f, 88.0f, 91.0f, 93.0f, 96.0f, 98.0f, 100.0f};  // pentatonic run
    for (int i = 0; i < 8; ++i) {
        Note n;
        n.start = 0.05f * static_cast<float>(i);
        n.duration = 0.5f;
        n.f0 = n.f1 = MidiToHz(notes[i]);
        n.amp = 0.3f;
        n.wave = i % 2 == 0 ? Wave::Sine : Wave::Triangle;
        n.decay = 8.0f;
        n.release = 0.1f;
        AddNote(b, n);
    }
    Noise noise(51);
    AddNoise(b, {0.0f, 0.9f, 0.12f, 12000.0f, 12000.0f, 6000.0f, 0.1f, 3.0f, 0.3f}, noise);
    return OneShot(b);
}

Buffer MakeSplash() {
    Buffer b = Silence(0.6f);
    Noise noise(61);
    AddNoise(b, {0.0f, 0.6f, 0.9f, 5000.0f, 600.0f, 150.0f, 0.005f, 6.0f, 0.1f}, noise);
    Note thump;
    thump.duration = 0.2f;
    thump.f0 = 120.0f;
    thump.f1 = 60.0f;
    thump.amp = 0.4f;
    thump.decay = 25.0f;
    AddNote(b, thump);
    for (int i = 0; i < 4; ++i) {
        Note drop;
        drop.start = noise.Range(0.15f, 0.45f);
        drop.duration = 0.05f;
        drop.f0 = noise.Range(1500.0f, 3000.0f);
        drop.f1 = drop.f0 * 1.3f;
        drop.amp = 0.1f;
        drop.decay = 40.0f;
        drop.release = 0.01f;
        AddNote(b, drop);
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
        const float flutter = 1.0f + 0.1f * static_cast<float>(std::sin(kTwoPi * 23.0 * t));
        return hp.Step(lp.Step(noise.White(), 6000.0f), 700.0f) * flutter;
    });
    Normalize(b);
    return b;
}

Buffer MakeSprayEnd() {
    Buffer b = Silence(0.3f);
    Noise noise(73);
    AddNoise(b, {0.0f, 0.3f, 0.8f, 6000.0f, 800.0f, 500.0f, 0.002f, 8.0f, 0.08f}, noise);
    return OneShot(b);
}

Buffer MakeMagnetBonk() {
    Buffer b = Silence(0.5f);
    const float partials[] = {520.0f, 1370.0f, 2210.0f, 3450.0f};
    for (int k = 0; k < 4; ++k) {
        Note n;
        n.duration = 0.5f;
        n.f0 = n.f1 = partials[k];
        n.amp = 0.5f / static_cast<float>(k + 1);
        n.attack = 0.001f;
        n.decay = 8.0f + 4.0f * static_cast<float>(k);
        n.release = 0.05f;
        AddNote(b, n);
    }
    Noise noise(81);
    AddNoise(b, {0.0f, 0.02f, 0.4f, 6000.0f, 6000.0f, 1000.0f, 0.001f, 0.0f, 0.01f}, noise);
    return OneShot(b);
}

Buffer MakeMagnetChain() {
    Buffer b = Silence(0.6f);
    Noise noise(82);
    for (int i = 0; i < 9; ++i) {
        const float start = noise.Range(0.0f, 0.5f);
        AddNoise(b, {start, 0.008f, 0.35f, 9000.0f, 9000.0f, 3000.0f, 0.0005f, 0.0f, 0.004f}, noise);
        Note ring;
        ring.start = start;
        ring.duration = 0.08f;
        ring.f0 = ring.f1 = noise.Range(2500.0f, 4000.0f);
        ring.amp = 0.2f;
        ring.attack = 0.001f;
        ring.decay = 60.0f;
        ring.release = 0.01f;
        AddNote(b, ring);
    }
    return OneShot(b);
}

// --- story, ambience, menus ---

Buffer MakeExclamation() {
    Buffer b = Silence(0.35f);
    Note n;
    n.duration = 0.35f;
    n.f0 = 500.0f;
    n.f1 = 1000.0f;
    n.amp = 0.5f;
    n.wave = Wave::Triangle;
    n.decay = 5.0f;
    n.release = 0.06f;
    n.vibratoHz = 12.0f;
    n.vibratoDepth = 0.03f;
    AddNote(b, n);
    return OneShot(b);
}

Buffer MakeEnemyMotorLoop() {
    Osc firing, harmonic;
    LowPass tone, hiss;
    Buffer b = SteadyLoop(1.0f, 91, [&](float t, Noise& noise) {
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
        return 0.5f * deep.Sine(32.0f) + tone.Step(0.4f * body.Saw(64.0f) + 0.05f * noise.White(), 300.0f);
    });
    for (int i = 0; i < 4; ++i) {
        Note thump;
        thump.start = 0.5f * static_cast<float>(i);
        thump.duration = 0.3f;
        thump.f0 = 60.0f;
        thump.f1 = 45.0f;
        thump.amp = 0.5f;
        thump.decay = 12.0f;
        thump.release = 0.05f;
        AddNote(b, thump, true);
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
        const float start = kLength * static_cast<float>(call) / 8.0f + song.Range(0.0f, 0.3f);
        const float base = song.Range(2500.0f, 4500.0f);
        const int chirps = 1 + static_cast<int>(song.Value() * 3.0f);
        for (int k = 0; k < chirps; ++k) {
            Note n;
            n.start = start + 0.11f * static_cast<float>(k);
            n.duration = song.Range(0.06f, 0.1f);
            n.f0 = base;
            n.f1 = base * song.Range(0.8f, 1.3f);
            n.amp = 0.25f;
            n.attack = 0.01f;
            n.release = 0.03f;
            n.vibratoHz = 30.0f;
            n.vibratoDepth = 0.12f;
            AddNote(b, n, true);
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
        const float gust =
            static_cast<float>(0.6 + 0.25 * std::sin(kTwoPi * 0.25 * t) + 0.15 * std::sin(kTwoPi * 0.75 * t));
        const float cutoff = 350.0f + 300.0f * gust;
        return gust * hp.Step(lp.Step(noise.White(), cutoff), 80.0f);
    });
    Normalize(b);
    return b;
}

Buffer MakeButtonPress() {
    Buffer b = Silence(0.09f);
    Note n;
    n.duration = 0.09f;
    n.f0 = 1200.0f;
    n.f1 = 600.0f;
    n.amp = 0.6f;
    n.decay = 40.0f;
    n.release = 0.02f;
    AddNote(b, n);
    Noise noise(101);
    AddNoise(b, {0.0f, 0.006f, 0.2f, 6000.0f, 6000.0f, 0.0f, 0.0005f, 0.0f, 0.003f}, noise);
    return OneShot(b);
}

Buffer MakeButtonSwitch() {
    Buffer b = Silence(0.05f);
    Note n;
    n.duration = 0.05f;
    n.f0 = n.f1 = 2000.0f;
    n.amp = 0.5f;
    n.decay = 80.0f;
    n.release = 0.01f;
    AddNote(b, n);
    return OneShot(b);
}

Buffer MakeHintAlert() {
    Buffer b = Silence(0.45f);
    AddBell(b, 0.0f, MidiToHz(91.0f), 0.4f, 8.0f, 0.3f);
    AddBell(b, 0.12f, MidiToHz(96.0f), 0.4f, 8.0f, 0.33f);
    return OneShot(b);
}

// --- the catalogue ---

struct Recipe {
    GeneratedSoundInfo info;
    Buffer (*make)();
};

const Recipe kRecipes[] = {
    {{"MotorLoop", true, "boat: electricMotor"}, &MakeMotorLoop},
    {{"WaterLoop", true, "boat: water"}, &MakeWaterLoop},
    {{"SlurpStart", false, "boat: startSlurp"}, &MakeSlurpStart},
    {{"SlurpLoop", true, "boat: middleSlurp"}, &MakeSlurpLoop},
    {{"SlurpEnd", false, "boat: endSlurp"}, &MakeSlurpEnd},
    {{"TankFull", false, "boat: fullTank"}, &MakeTankFull},
    {{"CoinTicks", true, "boat: coins"}, &MakeCoinTicks},
    {{"UpgradeBought", false, "boat: upgradeEnough"}, &MakeUpgradeBought},
    {{"NotEnoughMoney", false, "boat: upgradeNotEnough"}, &MakeNotEnoughMoney},
    {{"PickupPlop", false, "boat: bottle"}, &MakePickupPlop},
    {{"AnimalFreed", false, "boat: animalUnlock"}, &MakeAnimalFreed},
    {{"DeliveryStart", false, "delivery point"}, &MakeDeliveryStart},
    {{"BarrelOpen", false, "barrels"}, &MakeBarrelOpen},
    {{"GateRumble", false, "level manager: levelUnlockSound"}, &MakeGateRumble},
    {{"AreaClean", false, "full-clean jingle"}, &MakeAreaClean},
    {{"QuestReward", false, "quest givers: returnedSound"}, &MakeQuestReward},
    {{"Splash", false, "water balls, things falling in"}, &MakeSplash},
    {{"SprayStart", false, "water cannon: startSound"}, &MakeSprayStart},
    {{"SprayLoop", true, "water cannon: middleSound"}, &MakeSprayLoop},
    {{"SprayEnd", false, "water cannon: endSound"}, &MakeSprayEnd},
    {{"MagnetBonk", false, "magnet: bonk"}, &MakeMagnetBonk},
    {{"MagnetChain", false, "magnet: chain"}, &MakeMagnetChain},
    {{"Exclamation", false, "expressions: exclamationSound"}, &MakeExclamation},
    {{"EnemyMotorLoop", true, "story: motorBoatSound"}, &MakeEnemyMotorLoop},
    {{"TankerEngineLoop", true, "end boss: engineSound"}, &MakeTankerEngineLoop},
    {{"BirdsLoop", true, "ambience: birdSounds"}, &MakeBirdsLoop},
    {{"RainLoop", true, "weather: rainSound"}, &MakeRainLoop},
    {{"WindLoop", true, "weather: windSound"}, &MakeWindLoop},
    {{"ButtonPress", false, "menus: buttonSlurp"}, &MakeButtonPress},
    {{"ButtonSwitch", false, "menus: switchSound"}, &MakeButtonSwitch},
    {{"HintAlert", false, "hints: alertSound"}, &MakeHintAlert},
};

const std::vector<GeneratedSoundInfo>& Infos() {
    static const std::vector<GeneratedSoundInfo> infos = [] {
        std::vector<GeneratedSoundInfo> list;
        for (const Recipe& r : kRecipes) list.push_back(r.info);
        return list;
    }();
    return infos;
}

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
        std::lock_guard<std::mutex> lock(cache.mutex);
        const auto found = cache.clips.find(key);
        if (found != cache.clips.end()) return found->second;
    }
    std::shared_ptr<eng::AudioClip> clip = eng::AudioClip::Create(key, recipe->make(), 1, kFrequency);
    if (!clip) return clip;
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.clips.emplace(key, std::move(clip)).first->second;
}

void GeneratedSounds::ClearCache() {
    ClipCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.clips.clear();
}

std::size_t GeneratedSounds::CachedCount() {
    ClipCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.clips.size();
}

std::shared_ptr<eng::AudioClip> GeneratedSounds::MotorLoop() {
    return Get("MotorLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::WaterLoop() {
    return Get("WaterLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SlurpStart() {
    return Get("SlurpStart");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SlurpLoop() {
    return Get("SlurpLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SlurpEnd() {
    return Get("SlurpEnd");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::TankFull() {
    return Get("TankFull");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::CoinTicks() {
    return Get("CoinTicks");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::UpgradeBought() {
    return Get("UpgradeBought");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::NotEnoughMoney() {
    return Get("NotEnoughMoney");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::PickupPlop() {
    return Get("PickupPlop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::AnimalFreed() {
    return Get("AnimalFreed");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::DeliveryStart() {
    return Get("DeliveryStart");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::BarrelOpen() {
    return Get("BarrelOpen");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::GateRumble() {
    return Get("GateRumble");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::AreaClean() {
    return Get("AreaClean");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::QuestReward() {
    return Get("QuestReward");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::Splash() {
    return Get("Splash");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SprayStart() {
    return Get("SprayStart");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SprayLoop() {
    return Get("SprayLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::SprayEnd() {
    return Get("SprayEnd");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::MagnetBonk() {
    return Get("MagnetBonk");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::MagnetChain() {
    return Get("MagnetChain");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::Exclamation() {
    return Get("Exclamation");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::EnemyMotorLoop() {
    return Get("EnemyMotorLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::TankerEngineLoop() {
    return Get("TankerEngineLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::BirdsLoop() {
    return Get("BirdsLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::RainLoop() {
    return Get("RainLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::WindLoop() {
    return Get("WindLoop");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::ButtonPress() {
    return Get("ButtonPress");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::ButtonSwitch() {
    return Get("ButtonSwitch");
}
std::shared_ptr<eng::AudioClip> GeneratedSounds::HintAlert() {
    return Get("HintAlert");
}

}  // namespace content
