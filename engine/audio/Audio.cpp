#include "engine/audio/Audio.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SampleRing.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <SDL.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng {

namespace {

// About a third of a second of stereo samples: enough to ride out a slow frame, little enough latency.
constexpr size_t kRingSamples = 2 * 16384;
// A very long frame (a stall) still advances playback fully but mixes at most this much.
constexpr int kMaxFramesPerUpdate = Audio::kOutputRate;

struct AudioState {
    std::vector<AudioSource*> sources;
    SampleRing ring{kRingSamples};
    SDL_AudioDeviceID device = 0;
    bool initedSubsystem = false;
    int token = 0;
    double frameCarry = 0.0;
    std::vector<float> mix;
    std::function<void(std::span<const float>)> capture;
};

AudioState& S() {
    // Never destroyed: sources may unregister during static destruction at exit.
    static AudioState* state = new AudioState();
    return *state;
}

void DeviceCallback(void* userdata, Uint8* stream, int len) {
    auto* ring = static_cast<SampleRing*>(userdata);
    auto* out = reinterpret_cast<float*>(stream);
    const size_t count = static_cast<size_t>(len) / sizeof(float);
    const size_t got = ring->Read(out, count);
    std::fill(out + got, out + count, 0.0f);  // an underrun plays silence
}

void OpenDevice() {
    AudioState& s = S();
    if (s.device != 0) return;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(fmt::format("No sound: the audio system did not start ({}); playing silently",
                                     SDL_GetError()));
            return;
        }
        s.initedSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = Audio::kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &DeviceCallback;
    want.userdata = &s.ring;
    SDL_AudioSpec have{};
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        Log::Warning(
            fmt::format("No sound: no audio device could be opened ({}); playing silently", SDL_GetError()));
        if (s.initedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.initedSubsystem = false;
        return;
    }
    s.ring.Clear();
    SDL_PauseAudioDevice(s.device, 0);
}

void CloseDevice() {
    AudioState& s = S();
    if (s.device != 0) {
        SDL_CloseAudioDevice(s.device);  // waits for the callback to finish
        s.device = 0;
    }
    if (s.initedSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.initedSubsystem = false;
    s.ring.Clear();
}

}  // namespace

void Audio::Install(bool openDevice) {
    Uninstall();
    S().token = PlayerLoop::AddCallback(LoopPhase::PostLateUpdate, [] { Update(Time::unscaledDeltaTime()); });
    if (openDevice) OpenDevice();
}

void Audio::Uninstall() {
    AudioState& s = S();
    if (s.token != 0) PlayerLoop::RemoveCallback(s.token);
    s.token = 0;
    s.frameCarry = 0.0;
    CloseDevice();
}

bool Audio::deviceOpen() {
    return S().device != 0;
}

void Audio::SetCapture(std::function<void(std::span<const float>)> capture) {
    S().capture = std::move(capture);
}

std::span<AudioSource* const> Audio::sources() {
    return S().sources;
}

void Audio::Register(AudioSource* source) {
    S().sources.push_back(source);
}

void Audio::Unregister(AudioSource* source) {
    auto& list = S().sources;
    list.erase(std::remove(list.begin(), list.end(), source), list.end());
}

void Audio::Update(float seconds) {
    AudioState& s = S();
    const double dt = (seconds > 0.0f && std::isfinite(seconds)) ? seconds : 0.0;
    const bool wantSamples = s.device != 0 || static_cast<bool>(s.capture);
    int frames = 0;
    if (wantSamples) {
        s.frameCarry += dt * kOutputRate;
        // A float frame time of 0.02 is a hair short of 960 samples; it should still give 960.
        const double whole = std::floor(s.frameCarry + 1e-3);
        s.frameCarry -= whole;
        frames = static_cast<int>(std::min<double>(whole, kMaxFramesPerUpdate));
        s.mix.assign(static_cast<size_t>(frames) * 2, 0.0f);
    }
    const float listener = AudioListener::volume();
    // Sources do not change the list while advancing (no callbacks run here), so it can be walked as is.
    for (AudioSource* source : s.sources) {
        if (!source->isPlaying()) continue;
        const auto& group = source->outputAudioMixerGroup;
        const float gain = listener * (group ? group->EffectiveGain() : 1.0f);
        source->Advance(dt, wantSamples ? s.mix.data() : nullptr, frames, kOutputRate, gain);
    }
    if (frames == 0) return;
    for (float& v : s.mix) v = std::clamp(v, -1.0f, 1.0f);
    if (s.capture) s.capture(std::span<const float>(s.mix));
    if (s.device != 0) s.ring.Write(s.mix.data(), s.mix.size());
}

}  // namespace eng
