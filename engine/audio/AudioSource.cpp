/*
 * Plays a clip, plus any number of overlapping one-shots, by moving fractional frame positions
 * forward and optionally adding the resampled sound to a stereo buffer. A source registers with
 * Audio on construction. Play and PlayOneShot only set up voices; Advance then moves each of them
 * by the elapsed time and drops those that have ended. Positions depend on time and pitch alone,
 * so playback runs the same with or without an output buffer.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Wraps a position into [0, length) for a looping voice.
double Wrap(double position, double length) {
    double p = std::fmod(position, length);
    // fmod keeps the sign of the position, so a voice that ran backwards past the start is lifted
    // by one length: -1.5 in 100 frames becomes 98.5.
    if (p < 0.0) p += length;
    if (p >= length) p = 0.0;  // fmod rounding at the very end
    return p;
}

}  // namespace

AudioSource::AudioSource() {
    Audio::Register(this);
}

// Copies the settings but not the voices or the playing and paused state, so a copy of a playing
// source starts out stopped. It must register itself, as the default constructor does not run for
// it.
AudioSource::AudioSource(const AudioSource& other)
    : Behaviour(other),
      clip(other.clip),
      loop(other.loop),
      playOnAwake(other.playOnAwake),
      mute(other.mute),
      spatialBlend(other.spatialBlend),
      outputAudioMixerGroup(other.outputAudioMixerGroup),
      volume_(other.volume_),
      pitch_(other.pitch_) {
    Audio::Register(this);
}

AudioSource::~AudioSource() {
    Audio::Unregister(this);
}

void AudioSource::SetVolume(float value) {
    volume_ = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::SetPitch(float value) {
    pitch_ = std::isnan(value) ? 1.0f : std::clamp(value, -3.0f, 3.0f);
}

void AudioSource::Play() {
    if (!clip) {
        // Warns once per source, so calling Play every frame without a clip does not flood the
        // log.
        if (!warnedNoClip_) {
            warnedNoClip_ = true;
            Log::Warning(fmt::format("AudioSource on '{}' has no clip to play",
                                     gameObject() ? gameObject()->GetPath() : ""),
                         gameObject());
        }
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(fmt::format("Cannot play a disabled AudioSource ('{}')",
                                 gameObject() ? gameObject()->GetPath() : ""),
                     gameObject());
        return;
    }
    // Replaces the main voice, so playing again restarts it while one-shots carry on. With a
    // negative pitch it starts at the end and runs towards 0. The voice holds its own reference to
    // the clip.
    main_ = Voice{clip, pitch_ < 0.0f ? static_cast<double>(clip->samples()) : 0.0, 1.0f, false};
    playing_ = true;
    paused_ = false;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    main_.position = 0.0;
    oneShots_.clear();
}

void AudioSource::Pause() {
    paused_ = true;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("PlayOneShot was called without a clip", gameObject());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(fmt::format("Cannot play a disabled AudioSource ('{}')",
                                 gameObject() ? gameObject()->GetPath() : ""),
                     gameObject());
        return;
    }
    // There is no upper limit, so a one-shot may be scaled above 1; negative and NaN scales become
    // silent.
    const float scale = std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f);
    oneShots_.push_back(
        Voice{oneShot, pitch_ < 0.0f ? static_cast<double>(oneShot->samples()) : 0.0, scale, true});
}

bool AudioSource::isPlaying() const {
    return !paused_ && (playing_ || !oneShots_.empty());
}

float AudioSource::time() const {
    // While playing or paused, the position belongs to the voice's clip, which may differ from a
    // newly assigned one.
    const AudioClip* c = playing_ || paused_ ? main_.clip.get() : clip.get();
    if (!c || (!playing_ && !paused_)) return 0.0f;
    return static_cast<float>(main_.position / c->frequency());
}

void AudioSource::SetTime(float seconds) {
    const AudioClip* c = playing_ || paused_ ? main_.clip.get() : clip.get();
    if (!c || c->samples() == 0 || std::isnan(seconds)) return;
    const double frames = static_cast<double>(c->samples());
    // The upper bound is the largest double below the length, so seeking to or past the end still
    // lands inside the last frame.
    main_.position =
        std::clamp(static_cast<double>(seconds) * c->frequency(), 0.0, std::nextafter(frames, 0.0));
}

int AudioSource::timeSamples() const {
    return playing_ || paused_ ? static_cast<int>(main_.position) : 0;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
    Audio::Unregister(this);
}

void AudioSource::Fields(FieldVisitor& visitor) {
    visitor.Field("clip", clip);
    visitor.Field("outputAudioMixerGroup", outputAudioMixerGroup);
    visitor.Field("playOnAwake", playOnAwake);
    visitor.Field("loop", loop);
    visitor.Field("mute", mute);
    // The visitor works on copies, and the setters put them back, so edited values are clamped
    // like any others.
    float v = volume_, p = pitch_;
    visitor.Field("volume", v);
    visitor.Field("pitch", p);
    SetVolume(v);
    SetPitch(p);
    visitor.Field("spatialBlend", spatialBlend);
    visitor.Value("isPlaying", isPlaying());
    visitor.Value("time", time());
}

void AudioSource::Advance(double seconds, float* out, int frames, int rate, float gain) {
    // Pausing freezes the one-shots too, since nothing below this line runs.
    if (paused_) return;
    // A clip swapped under a playing source ends the old one.
    if (playing_ && main_.clip != clip) {
        playing_ = false;
        main_.position = 0.0;
    }
    // Muting sets the level to 0, which skips the mixing but still moves the voices on, so
    // unmuting picks up at the right place.
    const float level = mute ? 0.0f : gain * volume_;
    if (playing_ && !AdvanceVoice(main_, seconds, loop, out, frames, rate, level)) {
        playing_ = false;
        main_.position = 0.0;
    }
    std::erase_if(oneShots_, [&](Voice& v) {
        return !AdvanceVoice(v, seconds, false, out, frames, rate, level * v.volumeScale);
    });
}

// Mixes one voice when there is a buffer and an audible gain, then moves its position; returns
// false once the voice has ended. The mixing loop steps a local copy, so v.position follows
// seconds alone.
bool AudioSource::AdvanceVoice(Voice& v, double seconds, bool looping, float* out, int frames, int rate,
                               float gain) {
    const AudioClip* c = v.clip.get();
    // Ending an empty clip here also keeps a zero length away from Wrap.
    if (!c || c->samples() == 0) return false;
    const double length = static_cast<double>(c->samples());
    const double framesPerSecond = static_cast<double>(pitch_) * c->frequency();
    const bool backwards = pitch_ < 0.0f;
    auto ended = [&](double p) { return backwards ? p < 0.0 : p >= length; };

    if (out && frames > 0 && gain > 0.0f && rate > 0) {
        // Clip frames per output frame: a 44100 Hz clip at pitch 1 and a rate of 48000 steps by
        // 0.91875.
        const double step = framesPerSecond / rate;
        const int last = c->samples() - 1;
        // A mono clip feeds both sides from channel 0; channels beyond the second are not heard.
        const int right = c->channels() > 1 ? 1 : 0;
        double p = v.position;
        for (int i = 0; i < frames; ++i) {
            if (ended(p)) {
                if (!looping) break;
                p = Wrap(p, length);
            }
            // The clamp matters for backward playback, which starts at the length itself: position
            // 100 of 100 frames reads frame 99.
            const int i0 = std::clamp(static_cast<int>(std::floor(p)), 0, last);
            int i1 = i0 + 1;
            // Past the last frame a loop blends into frame 0 to avoid a jump at the seam, while a
            // single play repeats the last frame.
            if (i1 > last) i1 = looping ? 0 : last;
            const float t = static_cast<float>(p - std::floor(p));
            const float l0 = c->ReadSample(i0, 0), l1 = c->ReadSample(i1, 0);
            const float r0 = c->ReadSample(i0, right), r1 = c->ReadSample(i1, right);
            // Linear interpolation: position 10.25 takes three quarters of frame 10 and one
            // quarter of frame 11.
            const float l = l0 + (l1 - l0) * t;
            const float r = r0 + (r1 - r0) * t;
            // Adds to the buffer rather than overwriting it, so voices sum; the caller must supply
            // it already initialised.
            out[2 * i] += l * gain;
            out[2 * i + 1] += r * gain;
            p += step;
        }
    }
    v.position += seconds * framesPerSecond;
    if (ended(v.position)) {
        if (!looping) return false;
        v.position = Wrap(v.position, length);
    }
    return true;
}

}  // namespace eng
