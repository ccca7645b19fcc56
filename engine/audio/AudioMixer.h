#pragma once
// An audio mixer: a tree of groups whose volumes are set in decibels, some of them exposed under a parameter
// name ("MusicVolume", "SFXVolume") for game code to read and write. Sources route into a group through
// AudioSource::outputAudioMixerGroup; a group's gain multiplies with its parents' gains up to the root.

#include "engine/core/Object.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioMixer;

// One group of a mixer. Owned by its mixer (shared, so a source that routes into it keeps it valid).
class AudioMixerGroup final : public Object {
public:
    AudioMixerGroup(std::string name, std::weak_ptr<AudioMixerGroup> parent);

    const std::string& name() const { return name_; }
    std::string GetName() const override { return name_; }
    std::shared_ptr<AudioMixerGroup> parent() const { return parent_.lock(); }

    // The group's own attenuation in dB, always within [AudioMixer::kMinDecibels, kMaxDecibels].
    float volumeDecibels() const { return volumeDb_; }
    // Clamped as AudioMixer::ClampDecibels does.
    void SetVolumeDecibels(float db);

    // Linear gain of this group times all its parents' gains; 0 once any of them is at the floor.
    float EffectiveGain() const;

private:
    std::string name_;
    std::weak_ptr<AudioMixerGroup> parent_;
    float volumeDb_ = 0.0f;
};

class AudioMixer final : public Object {
public:
    // Attenuation limits in dB. The floor counts as silence.
    static constexpr float kMinDecibels = -80.0f;
    static constexpr float kMaxDecibels = 20.0f;

    // A mixer with a "Master" root group and nothing else.
    static std::shared_ptr<AudioMixer> Create(std::string name);
    // The game's mixer: "Master" with children "Music" and "SFX", whose volumes are exposed as "MusicVolume"
    // and "SFXVolume".
    static std::shared_ptr<AudioMixer> CreateDefault(std::string name = "MainMixer");

    const std::string& name() const { return name_; }
    std::string GetName() const override { return name_; }
    std::shared_ptr<AudioMixerGroup> master() const { return groups_.front(); }

    // Adds a group under parent (the master when null). Names are unique within a mixer: adding an existing
    // name returns the existing group.
    std::shared_ptr<AudioMixerGroup> AddGroup(const std::string& name,
                                              const std::shared_ptr<AudioMixerGroup>& parent = nullptr);
    // The group of that name, or null.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
    // Groups whose name contains subPath (an empty text matches all), in creation order.
    std::vector<std::shared_ptr<AudioMixerGroup>> FindMatchingGroups(std::string_view subPath) const;

    // Exposes the volume of group under parameterName (replacing an earlier binding of that name).
    void ExposeVolume(const std::string& parameterName, const std::shared_ptr<AudioMixerGroup>& group);

    // Sets an exposed parameter, in dB. The value is clamped: NaN, -infinity and anything below -80 become
    // -80, anything above +20 becomes +20. False (nothing changes) when no parameter has that name.
    bool SetFloat(std::string_view parameterName, float value);
    // Reads an exposed parameter (the clamped value that was stored). False, value untouched, when no
    // parameter has that name.
    bool GetFloat(std::string_view parameterName, float& value) const;
    // Returns an exposed parameter to its default (0 dB).
    bool ClearFloat(std::string_view parameterName);

    // The dB clamp described at SetFloat.
    static float ClampDecibels(float db);
    // 10^(dB/20), with the floor (-80 dB) and below giving exactly 0.
    static float DecibelsToGain(float db);

    explicit AudioMixer(std::string name);

private:
    std::string name_;
    std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
    std::map<std::string, std::weak_ptr<AudioMixerGroup>, std::less<>> exposed_;
};

}  // namespace eng
