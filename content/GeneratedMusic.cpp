#include "content/GeneratedMusic.h"

#include "engine/core/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace content {

namespace {

constexpr int kRate = GeneratedMusic::kFrequency;
constexpr double kTwoPi = 6.283185307179586;

// ---- the song sheets ----

using Mode = std::array<int, 7>;
constexpr Mode kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr Mode kMinor = {0, 2, 3, 5, 7, 8, 10};
constexpr Mode kDorian = {0, 2, 3, 5, 7, 9, 10};
constexpr Mode kMixolydian = {0, 2, 4, 5, 7, 9, 10};

enum class Instrument { Pad, Bass, Flute, Pluck, Bell, Kick, Snare, Hat };

enum class Drums {
    None,
    Light,    // kick on one and three, soft off-beat hats
    Full,     // kick on one and three, snare on two and four, eighth hats
    Driving,  // kick on every beat, snare on two and four, sixteenth hats
};

struct Song {
    const char* name;
    bool loop;
    const char* use;
    float bpm;
    int tonic;  // MIDI note of the key's tonic in the melody's octave
    Mode mode;
    std::array<int, 8> chords;  // scale degree (0-6) of each bar's triad, repeated over the bars
    int bars;                   // a multiple of 8
    Instrument lead;
    bool arpeggio;
    Drums drums;
    bool drivingBass;  // eighth-note bass instead of roots and fifths
    float density;     // 0..1, how busy the melody is
    std::uint32_t seed;
};

const Song kSongs[] = {
    {"OpenWaterTheme",
     false,
     "universal: always in the rotation",
     100,
     60,
     kMajor,
     {0, 4, 5, 3, 0, 4, 3, 4},
     16,
     Instrument::Flute,
     true,
     Drums::Light,
     false,
     0.45f,
     1},
    {"Area1Theme",
     false,
     "area 1",
     108,
     62,
     kMajor,
     {0, 3, 0, 4, 0, 3, 4, 0},
     16,
     Instrument::Pluck,
     false,
     Drums::Full,
     false,
     0.55f,
     11},
    {"Area2Theme",
     false,
     "area 2",
     96,
     65,
     kMajor,
     {0, 5, 1, 4, 0, 5, 1, 4},
     16,
     Instrument::Flute,
     true,
     Drums::Light,
     false,
     0.4f,
     12},
    {"Area3Theme",
     false,
     "area 3",
     112,
     57,
     kMixolydian,
     {0, 6, 3, 0, 0, 6, 3, 4},
     16,
     Instrument::Pluck,
     false,
     Drums::Full,
     false,
     0.6f,
     13},
    {"Area4Theme",
     false,
     "area 4",
     100,
     64,
     kMajor,
     {0, 2, 3, 4, 5, 3, 1, 4},
     16,
     Instrument::Bell,
     true,
     Drums::Light,
     false,
     0.4f,
     14},
    {"Area5Theme",
     false,
     "area 5",
     92,
     57,
     kMinor,
     {0, 5, 2, 6, 0, 5, 2, 6},
     16,
     Instrument::Flute,
     false,
     Drums::Full,
     false,
     0.45f,
     15},
    {"Area6Theme",
     false,
     "area 6",
     88,
     62,
     kDorian,
     {0, 3, 0, 4, 0, 3, 6, 4},
     16,
     Instrument::Pluck,
     true,
     Drums::Light,
     false,
     0.4f,
     16},
    {"Area7Theme",
     false,
     "area 7",
     84,
     64,
     kMinor,
     {0, 3, 5, 4, 0, 3, 5, 6},
     16,
     Instrument::Bell,
     false,
     Drums::Light,
     false,
     0.35f,
     17},
    {"Area8Theme",
     false,
     "area 8",
     80,
     60,
     kMinor,
     {0, 5, 3, 4, 0, 5, 3, 4},
     16,
     Instrument::Flute,
     false,
     Drums::Full,
     false,
     0.35f,
     18},
    {"StoryTheme",
     false,
     "the opening story",
     72,
     65,
     kMajor,
     {0, 3, 5, 4, 0, 3, 4, 0},
     16,
     Instrument::Bell,
     false,
     Drums::None,
     false,
     0.3f,
     21},
    {"BossTheme",
     true,
     "the end boss",
     140,
     62,
     kMinor,
     {0, 5, 6, 0, 0, 5, 3, 4},
     16,
     Instrument::Flute,
     false,
     Drums::Driving,
     true,
     0.6f,
     22},
    {"CreditsTheme",
     true,
     "the credits",
     116,
     67,
     kMajor,
     {0, 4, 5, 3, 2, 5, 1, 4},
     16,
     Instrument::Pluck,
     true,
     Drums::Full,
     false,
     0.5f,
     23},
};

constexpr std::string_view kAreaTracks[8] = {"Area1Theme", "Area2Theme", "Area3Theme", "Area4Theme",
                                             "Area5Theme", "Area6Theme", "Area7Theme", "Area8Theme"};

// ---- composing: a song sheet becomes a list of note events ----

struct Event {
    int start = 0;   // frame of the onset
    int length = 0;  // frames until it is silent again (held part plus release)
    int held = 0;    // frames before the release begins
    float freq = 440.0f;
    float amp = 0.1f;
    Instrument instrument = Instrument::Pad;
    std::uint32_t seed = 0;  // noise of drums
};

// A small generator for composing (never for samples).
class Dice {
public:
    explicit Dice(std::uint32_t seed) : state_(seed * 747796405u + 2891336453u) {}
    std::uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        std::uint32_t x = state_;
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        return x;
    }
    float Value() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    int Range(int lo, int hi) { return lo + static_cast<int>(Value() * static_cast<float>(hi - lo + 1)); }

private:
    std::uint32_t state_;
};

float MidiToHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

// The MIDI note of scale degree d (any integer; 7 is the tonic an octave up).
int DegreeNote(const Song& s, int degree) {
    const int octave = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
    const int step = degree - octave * 7;
    return s.tonic + 12 * octave + s.mode[static_cast<std::size_t>(step)];
}

// One melodic note of a two-bar motif, in eighths, its pitch relative to the bar's chord root.
struct MotifNote {
    int slot;    // 0..15
    int length;  // eighths
    int offset;  // scale degrees above the chord root
};
using Motif = std::vector<MotifNote>;

Motif ComposeMotif(Dice& dice, float density, bool cadence) {
    Motif motif;
    int degree = 2 * dice.Range(0, 2);  // start on a chord tone
    for (int slot = 0; slot < 16;) {
        if (cadence && slot >= 8) {
            motif.push_back({8, 8, 0});  // a long tonic note closes the phrase
            break;
        }
        const bool onBeat = slot % 2 == 0;
        if (slot != 0 && dice.Value() > density) {
            slot += 1;
            continue;
        }
        int length = onBeat ? dice.Range(1, 3) : 1;
        length = std::min(length, 16 - slot);
        // Steps mostly, now and then a leap; beats land on chord tones.
        degree += dice.Value() < 0.75f ? (dice.Value() < 0.5f ? -1 : 1) : (dice.Value() < 0.5f ? -2 : 3);
        degree = std::clamp(degree, -2, 9);
        if (slot % 4 == 0) degree = 2 * ((degree + 1) / 2);
        motif.push_back({slot, length, degree});
        slot += length;
    }
    return motif;
}

struct Composition {
    std::vector<Event> events;
    int loopFrames = 0;   // length of one pass through the bars
    int totalFrames = 0;  // the clip's length
    bool loop = false;
};

int FramesOf(double seconds) {
    return static_cast<int>(std::lround(seconds * kRate));
}

void AddEvent(Composition& c, double start, double held, double release, int note, float amp,
              Instrument instrument, std::uint32_t seed = 0) {
    Event e;
    e.start = FramesOf(start);
    e.held = std::max(1, FramesOf(held));
    e.length = e.held + std::max(1, FramesOf(release));
    e.freq = MidiToHz(note);
    e.amp = amp;
    e.instrument = instrument;
    e.seed = seed;
    c.events.push_back(e);
}

void AddDrums(Composition& c, const Song& s, double barStart, double beat, int bar) {
    const std::uint32_t seed = s.seed * 1000u + static_cast<std::uint32_t>(bar) * 16u;
    for (int b = 0; b < 4; ++b) {
        const double t = barStart + beat * b;
        const bool kick = s.drums == Drums::Driving || b == 0 || b == 2;
        if (s.drums != Drums::None && kick) AddEvent(c, t, 0.3, 0.05, 36, 0.42f, Instrument::Kick);
        if ((s.drums == Drums::Full || s.drums == Drums::Driving) && (b == 1 || b == 3))
            AddEvent(c, t, 0.2, 0.05, 50, 0.2f, Instrument::Snare, seed + static_cast<std::uint32_t>(b));
        const int hats = s.drums == Drums::Driving ? 4 : 2;
        for (int h = 0; h < hats; ++h) {
            if (s.drums == Drums::None) break;
            if (s.drums == Drums::Light && h == 0) continue;  // off-beats only
            const float amp = (h % 2 == 0 ? 0.07f : 0.05f);
            AddEvent(c, t + beat * h / hats, 0.05, 0.02, 90, amp, Instrument::Hat,
                     seed + 4u + static_cast<std::uint32_t>(b * 4 + h));
        }
    }
}

Composition Compose(const Song& s) {
    Composition c;
    c.loop = s.loop;
    const double beat = 60.0 / s.bpm;
    const double bar = 4.0 * beat;
    const double eighth = beat / 2.0;
    Dice dice(s.seed);
    const Motif a = ComposeMotif(dice, s.density, false);
    const Motif b = ComposeMotif(dice, s.density, false);
    const Motif end = ComposeMotif(dice, s.density * 0.8f, true);
    // Two-bar phrases: A A B A, then A A B and the closing phrase.
    const Motif* plan[8] = {&a, &a, &b, &a, &a, &a, &b, &end};

    for (int i = 0; i < s.bars; ++i) {
        const double t0 = bar * i;
        const int chord = s.chords[static_cast<std::size_t>(i % 8)];
        // Pad: the bar's triad an octave below the melody, held for the bar and released into the next.
        for (int k = 0; k < 3; ++k)
            AddEvent(c, t0, bar, 0.6, DegreeNote(s, chord + 2 * k) - 12, 0.055f, Instrument::Pad);
        // Bass two octaves down.
        const int root = DegreeNote(s, chord) - 24;
        const int fifth = DegreeNote(s, chord + 4) - 24;
        if (s.drivingBass) {
            for (int e = 0; e < 8; ++e)
                AddEvent(c, t0 + eighth * e, eighth * 0.7, 0.03, e % 4 == 3 ? fifth : root, 0.2f,
                         Instrument::Bass);
        } else {
            AddEvent(c, t0, beat * 1.8, 0.08, root, 0.24f, Instrument::Bass);
            AddEvent(c, t0 + 2 * beat, beat * 1.3, 0.08, fifth, 0.2f, Instrument::Bass);
            AddEvent(c, t0 + 3.5 * beat, beat * 0.4, 0.05, root, 0.16f, Instrument::Bass);
        }
        // Arpeggio: the triad up and down in sixteenths.
        if (s.arpeggio) {
            static constexpr int kOrder[8] = {0, 1, 2, 3, 2, 1, 0, 1};
            for (int n = 0; n < 16; ++n) {
                const int k = kOrder[n % 8];
                AddEvent(c, t0 + beat * n / 4.0, beat / 8.0, 0.12, DegreeNote(s, chord + 2 * k), 0.045f,
                         Instrument::Pluck);
            }
        }
        // Melody, two bars per motif, realised over each bar's chord.
        const Motif& motif = *plan[(i / 2) % 8];
        const int half = i % 2;
        for (const MotifNote& n : motif) {
            if (n.slot / 8 != half) continue;
            const double start = t0 + eighth * (n.slot % 8);
            const double held = eighth * n.length * 0.9;
            const float amp = s.lead == Instrument::Flute ? 0.15f : 0.17f;
            AddEvent(c, start, held, s.lead == Instrument::Flute ? 0.12 : 0.4,
                     DegreeNote(s, chord + n.offset) + 12, amp, s.lead);
        }
        AddDrums(c, s, t0, beat, i);
    }
    c.loopFrames = FramesOf(bar * s.bars);
    if (s.loop) {
        c.totalFrames = c.loopFrames;
    } else {
        // A closing tonic chord rings out into silence.
        const double t = bar * s.bars;
        for (int k = 0; k < 3; ++k)
            AddEvent(c, t, bar, 1.5, DegreeNote(s, 2 * k) - 12, 0.055f, Instrument::Pad);
        AddEvent(c, t, bar, 1.0, DegreeNote(s, 0) - 24, 0.22f, Instrument::Bass);
        AddEvent(c, t, bar, 1.0, DegreeNote(s, 0) + 12, 0.12f, Instrument::Bell);
        int last = 0;
        for (const Event& e : c.events) last = std::max(last, e.start + e.length);
        c.totalFrames = last + FramesOf(0.25);
    }
    std::sort(c.events.begin(), c.events.end(),
              [](const Event& x, const Event& y) { return x.start < y.start; });
    return c;
}

// ---- the instruments: each note sounds as a function of the frames since its onset ----

float NoiseAt(std::uint32_t seed, int frame) {
    std::uint32_t x = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(frame) * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    return static_cast<float>(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

// Sum of a[n] sin((n+1) theta) by the Chebyshev recurrence: one sine and one cosine for all partials.
template <std::size_t N>
float Partials(double theta, const std::array<float, N>& a, float brightness = 1.0f) {
    const double s1 = std::sin(theta), c2 = 2.0 * std::cos(theta);
    double prev = 0.0, cur = s1, sum = 0.0, weight = 1.0;
    for (std::size_t n = 0; n < N; ++n) {
        sum += a[n] * weight * cur;
        const double next = c2 * cur - prev;
        prev = cur;
        cur = next;
        weight *= brightness;
    }
    return static_cast<float>(sum);
}

// Rises linearly over `attack` frames, falls linearly to nothing over the release.
float Gate(const Event& e, int k, int attack) {
    float g = attack > 0 ? std::min(1.0f, static_cast<float>(k) / static_cast<float>(attack)) : 1.0f;
    if (k >= e.held) g *= 1.0f - static_cast<float>(k - e.held) / static_cast<float>(e.length - e.held);
    return g;
}

float Voice(const Event& e, int k) {
    const double t = static_cast<double>(k) / kRate;
    const double f = e.freq;
    switch (e.instrument) {
        case Instrument::Pad: {
            // Two slightly detuned voices with a slow swell.
            static constexpr std::array<float, 4> kA = {1.0f, 0.35f, 0.18f, 0.08f};
            const float v =
                0.5f * (Partials(kTwoPi * f * 1.003 * t, kA) + Partials(kTwoPi * f * 0.997 * t, kA));
            return v * Gate(e, k, FramesOf(0.25));
        }
        case Instrument::Bass: {
            static constexpr std::array<float, 5> kA = {1.0f, 0.5f, 0.33f, 0.25f, 0.2f};
            const float bright = static_cast<float>(std::exp(-4.0 * t)) * 0.9f;
            return Partials(kTwoPi * f * t, kA, bright) * static_cast<float>(0.6 + 0.4 * std::exp(-3.0 * t)) *
                   Gate(e, k, FramesOf(0.006));
        }
        case Instrument::Flute: {
            // Vibrato of 5 Hz, 0.6 %: the phase is the integral of the wobbling frequency.
            const double vib = 5.0, depth = 0.006;
            const double theta = kTwoPi * f * t + f * depth / vib * (1.0 - std::cos(kTwoPi * vib * t));
            static constexpr std::array<float, 3> kA = {1.0f, 0.22f, 0.1f};
            return Partials(theta, kA) * Gate(e, k, FramesOf(0.04));
        }
        case Instrument::Pluck: {
            static constexpr std::array<float, 4> kA = {1.0f, 0.3f, 0.15f, 0.2f};
            const float bright = static_cast<float>(std::exp(-10.0 * t));
            return Partials(kTwoPi * f * t, kA, bright) * static_cast<float>(std::exp(-3.5 * t)) *
                   Gate(e, k, FramesOf(0.003));
        }
        case Instrument::Bell: {
            static constexpr std::array<float, 6> kA = {1.0f, 0.45f, 0.0f, 0.28f, 0.0f, 0.12f};
            const float bright = static_cast<float>(std::exp(-2.5 * t));
            return Partials(kTwoPi * f * t, kA, bright) * static_cast<float>(std::exp(-1.8 * t)) *
                   Gate(e, k, FramesOf(0.003));
        }
        case Instrument::Kick: {
            // A sine gliding from 120 Hz to 45 Hz; the phase integrates the glide.
            const double f0 = 120.0, f1 = 45.0, tau = 0.04;
            const double theta = kTwoPi * (f1 * t + (f0 - f1) * tau * (1.0 - std::exp(-t / tau)));
            return static_cast<float>(std::sin(theta) * std::exp(-9.0 * t)) * Gate(e, k, FramesOf(0.002));
        }
        case Instrument::Snare: {
            const float noise = 0.6f * NoiseAt(e.seed, k) * static_cast<float>(std::exp(-18.0 * t));
            const float tone = 0.4f * static_cast<float>(std::sin(kTwoPi * 190.0 * t) * std::exp(-25.0 * t));
            return (noise + tone) * Gate(e, k, FramesOf(0.001));
        }
        case Instrument::Hat: {
            // Differenced noise is bright, like a high-passed hiss.
            const float noise = 0.5f * (NoiseAt(e.seed, k) - NoiseAt(e.seed, k - 1));
            return noise * static_cast<float>(std::exp(-40.0 * t)) * Gate(e, k, FramesOf(0.001));
        }
    }
    return 0.0f;
}

// Linear up to half scale, then bends smoothly towards the ceiling.
float Limit(float x) {
    constexpr float kKnee = 0.5f;
    constexpr float kRoom = GeneratedMusic::kPeak - kKnee;
    const float m = std::fabs(x);
    if (m <= kKnee) return x;
    const float y = kKnee + kRoom * std::tanh((m - kKnee) / kRoom);
    return x < 0.0f ? -y : y;
}

// Adds every note sounding in [first, first + out.size()) into out; `shift` moves all notes (a looping
// track adds its notes once more a loop earlier, so the tail of the last bar sounds at the start).
void RenderNotes(const Composition& c, int first, std::span<float> out, int shift) {
    const int count = static_cast<int>(out.size());
    const int end = first + count;
    for (const Event& e : c.events) {
        const int start = e.start + shift;
        if (start >= end) break;
        if (start + e.length <= first) continue;
        const int from = std::max(first, start), to = std::min(end, start + e.length);
        for (int frame = from; frame < to; ++frame)
            out[static_cast<std::size_t>(frame - first)] += e.amp * Voice(e, frame - start);
    }
}

void Render(const Composition& c, int first, std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.0f);
    RenderNotes(c, first, out, 0);
    if (c.loop) RenderNotes(c, first, out, -c.loopFrames);
    for (float& v : out) v = Limit(v);
}

struct TrackCache {
    std::mutex mutex;
    std::unordered_map<std::string, std::shared_ptr<eng::AudioClip>> clips;
};

// Never destroyed: sources may still hold and play clips while the program shuts down.
TrackCache& Cache() {
    static TrackCache* cache = new TrackCache();
    return *cache;
}

const std::vector<GeneratedTrackInfo>& Infos() {
    static const std::vector<GeneratedTrackInfo> infos = [] {
        std::vector<GeneratedTrackInfo> list;
        for (const Song& s : kSongs) list.push_back({s.name, s.loop, s.use});
        return list;
    }();
    return infos;
}

}  // namespace

std::span<const GeneratedTrackInfo> GeneratedMusic::All() {
    return Infos();
}

std::string_view GeneratedMusic::AreaTrackName(int area) {
    return area >= 0 && area < 8 ? kAreaTracks[area] : std::string_view();
}

std::shared_ptr<eng::AudioClip> GeneratedMusic::Get(std::string_view name) {
    const Song* song = nullptr;
    for (const Song& s : kSongs) {
        if (name == s.name) song = &s;
    }
    if (!song) {
        eng::Log::Error(fmt::format("GeneratedMusic: there is no track named '{}'", name));
        return nullptr;
    }
    const std::string key(name);
    TrackCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    if (auto found = cache.clips.find(key); found != cache.clips.end()) return found->second;
    auto composition = std::make_shared<const Composition>(Compose(*song));
    auto clip = eng::AudioClip::CreateStream(
        key, composition->totalFrames, 1, kFrequency,
        [composition](int first, std::span<float> out) { Render(*composition, first, out); });
    if (!clip) return clip;
    return cache.clips.emplace(key, std::move(clip)).first->second;
}

void GeneratedMusic::ClearCache() {
    TrackCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    cache.clips.clear();
}

std::size_t GeneratedMusic::CachedCount() {
    TrackCache& cache = Cache();
    std::lock_guard<std::mutex> lock(cache.mutex);
    return cache.clips.size();
}

}  // namespace content
