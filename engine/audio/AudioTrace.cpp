/*
 * Writes one JSON line per frame to a chosen file, holding mixer values and the sources that are
 * playing. Enable opens the file and hooks WriteFrame into the player loop; Disable removes the
 * hook, flushes and closes. One static state carries the stream, the callback token and the
 * failure flag between them, so only one trace runs at a time.
 */
#include "engine/audio/AudioTrace.h"

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlayerLoop.h"
#include "engine/core/Time.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace eng {

namespace {

struct TraceState {
    std::ofstream out;
    std::shared_ptr<AudioMixer> mixer;
    std::vector<std::string> parameters;
    int token = 0;
    // Set by a write that fails and kept until Disable reports it, so a bad frame is not
    // forgotten.
    bool failed = false;
};

// Allocated once and never destroyed, so buffered lines depend on Disable for their final flush.
TraceState& T() {
    static TraceState* state = new TraceState();
    return *state;
}

// Five decimals hide float noise: 0.8f widens to about 0.800000012, scales to 80000.0012 and comes
// back as 0.8.
double Rounded(double v) {
    return std::round(v * 1e5) / 1e5;
}

}  // namespace

bool AudioTrace::Enable(const std::string& path, std::shared_ptr<AudioMixer> mixer,
                        std::vector<std::string> parameters, std::string* error) {
    // Ends an earlier trace first, so its callback is not left registered beside the new one.
    Disable();
    TraceState& t = T();
    t.out.open(path, std::ios::binary | std::ios::trunc);
    if (!t.out) {
        if (error) *error = fmt::format("cannot write the audio trace '{}'", path);
        return false;
    }
    t.mixer = std::move(mixer);
    t.parameters = std::move(parameters);
    t.failed = false;
    // After the audio step (which runs at order 0 of the same phase).
    t.token = PlayerLoop::AddCallback(
        LoopPhase::PostLateUpdate, [] { WriteFrame(); }, 1000);
    return true;
}

bool AudioTrace::Disable() {
    TraceState& t = T();
    if (t.token != 0) PlayerLoop::RemoveCallback(t.token);
    t.token = 0;
    bool ok = !t.failed;
    if (t.out.is_open()) {
        t.out.flush();
        ok = ok && static_cast<bool>(t.out);
        t.out.close();
    }
    t.mixer.reset();
    t.failed = false;
    return ok;
}

bool AudioTrace::enabled() {
    return T().out.is_open();
}

void AudioTrace::WriteFrame() {
    TraceState& t = T();
    if (!t.out.is_open()) return;
    nlohmann::ordered_json line;
    line["frame"] = Time::frameCount();
    line["time"] = Rounded(Time::time());
    nlohmann::ordered_json mixer = nlohmann::ordered_json::object();
    for (const std::string& name : t.parameters) {
        float value = 0.0f;
        // A name for which GetFloat returns false is left out of the line; with a null mixer the
        // object stays empty.
        if (t.mixer && t.mixer->GetFloat(name, value)) mixer[name] = Rounded(value);
    }
    line["mixer"] = mixer;
    nlohmann::ordered_json sources = nlohmann::ordered_json::array();
    for (AudioSource* source : Audio::sources()) {
        if (!source->isPlaying()) continue;
        nlohmann::ordered_json s;
        s["path"] = source->gameObject() ? source->gameObject()->GetPath() : std::string();
        s["clip"] = source->clip ? source->clip->name() : std::string();
        s["volume"] = Rounded(source->volume());
        s["time"] = Rounded(source->time());
        const auto& group = source->outputAudioMixerGroup;
        s["gain"] = Rounded(group ? group->EffectiveGain() : 1.0f);
        sources.push_back(std::move(s));
    }
    line["sources"] = std::move(sources);
    t.out << line.dump() << '\n';
    if (!t.out) t.failed = true;
}

}  // namespace eng
