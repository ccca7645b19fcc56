#pragma once
// AudioSource: plays a clip (and one-shots) through a mixer group. Playback is simulated on the main thread:
// every frame the Audio system advances each playing source by the frame time, so isPlaying, time and the
// end of a clip are the same with or without a sound device; when a device is open the same step also mixes
// the frame's samples for it. spatialBlend is kept but has no effect (all sounds play flat).

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Behaviour.h"

#include <memory>
#include <vector>

namespace eng {

class AudioSource final : public Behaviour {
    ENG_COMPONENT(AudioSource)

    AudioSource();
    // Copies the settings and the clip; a clone starts silent (playOnAwake applies when it is enabled).
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    // Starts the clip whenever the source is enabled on an active object.
    bool playOnAwake = true;
    // Silent but still advancing.
    bool mute = false;
    float spatialBlend = 0.0f;
    // Null routes to the listener directly.
    std::shared_ptr<AudioMixerGroup> outputAudioMixerGroup;

    // 0..1; writes are clamped, NaN counts as 0.
    float volume() const { return volume_; }
    void SetVolume(float value);
    // Playback speed (1 = normal; negative plays backwards), clamped to -3..3; NaN counts as 1.
    float pitch() const { return pitch_; }
    void SetPitch(float value);

    // Starts the clip from the beginning (from the end when the pitch is negative). Without a clip nothing
    // plays (a warning is logged once per source).
    void Play();
    // Stops the clip and every one-shot; time goes back to 0.
    void Stop();
    // Holds the clip where it is; UnPause (or Play, from the start) continues.
    void Pause();
    void UnPause();
    // Plays a clip once over whatever else plays, at volume * volumeScale, without touching `clip`.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);

    // True while the clip or a one-shot plays (not while paused).
    bool isPlaying() const;
    // Position in the clip, seconds. Writes seek (clamped into the clip).
    float time() const;
    void SetTime(float seconds);
    int timeSamples() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Fields(FieldVisitor& visitor) override;

    // Engine side: advance by `seconds` of playback; when out is given, first add this span's samples
    // (interleaved stereo, `frames` of them at `rate` Hz) into it.
    void Advance(double seconds, float* out, int frames, int rate, float gain);

private:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        double position = 0.0;  // frames into the clip
        float volumeScale = 1.0f;
        bool oneShot = false;
    };
    // Returns false when the voice has ended.
    bool AdvanceVoice(Voice& v, double seconds, bool looping, float* out, int frames, int rate, float gain);

    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool playing_ = false;
    bool paused_ = false;
    bool warnedNoClip_ = false;
    Voice main_;
    std::vector<Voice> oneShots_;
};

}  // namespace eng
