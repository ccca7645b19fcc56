/*
 * Turns decibel settings on a tree of groups into the linear gain a sound is scaled by. The mixer
 * owns its groups, while parent links and exposed parameters are weak, so they keep no group
 * alive. Game code sets a parameter by name, which stores a clamped level on the group; gains are
 * computed from those levels on request, so a change needs no refresh.
 */
#include "engine/audio/AudioMixer.h"

#include <cmath>

namespace eng {

AudioMixerGroup::AudioMixerGroup(std::string name, std::weak_ptr<AudioMixerGroup> parent)
    : name_(std::move(name)), parent_(std::move(parent)) {}

void AudioMixerGroup::SetVolumeDecibels(float db) {
    volumeDb_ = AudioMixer::ClampDecibels(db);
}

// Walks from this group to the root, multiplying linear gains: -6 dB under a parent at -6 dB gives
// about 0.501 * 0.501 = 0.251. A gain of 0 ends the walk early, as no parent could raise it again.
float AudioMixerGroup::EffectiveGain() const {
    float gain = AudioMixer::DecibelsToGain(volumeDb_);
    // Parents are followed through weak links: a group outliving its mixer simply stops at the break.
    for (auto p = parent_.lock(); p && gain > 0.0f; p = p->parent_.lock()) {
        gain *= AudioMixer::DecibelsToGain(p->volumeDb_);
    }
    return gain;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
    // The root must exist from the start and stay first, because master() returns the front of the
    // list.
    groups_.push_back(std::make_shared<AudioMixerGroup>("Master", std::weak_ptr<AudioMixerGroup>()));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::make_shared<AudioMixer>(std::move(name));
}

std::shared_ptr<AudioMixer> AudioMixer::CreateDefault(std::string name) {
    auto mixer = Create(std::move(name));
    auto music = mixer->AddGroup("Music");
    auto sfx = mixer->AddGroup("SFX");
    mixer->ExposeVolume("MusicVolume", music);
    mixer->ExposeVolume("SFXVolume", sfx);
    return mixer;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(const std::string& name,
                                                      const std::shared_ptr<AudioMixerGroup>& parent) {
    // For a name already in use the parent argument is ignored; the existing group stays where it
    // is.
    if (auto existing = FindGroup(name)) return existing;
    auto group = std::make_shared<AudioMixerGroup>(name, parent ? parent : master());
    groups_.push_back(group);
    return group;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
    for (const auto& g : groups_) {
        if (g->name() == name) return g;
    }
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::FindMatchingGroups(std::string_view subPath) const {
    std::vector<std::shared_ptr<AudioMixerGroup>> found;
    for (const auto& g : groups_) {
        if (g->name().find(subPath) != std::string::npos) found.push_back(g);
    }
    return found;
}

void AudioMixer::ExposeVolume(const std::string& parameterName,
                              const std::shared_ptr<AudioMixerGroup>& group) {
    exposed_[parameterName] = group;
}

bool AudioMixer::SetFloat(std::string_view parameterName, float value) {
    auto it = exposed_.find(parameterName);
    if (it == exposed_.end()) return false;
    auto group = it->second.lock();
    // A parameter whose group has been destroyed is treated like an unknown name.
    if (!group) return false;
    group->SetVolumeDecibels(value);
    return true;
}

bool AudioMixer::GetFloat(std::string_view parameterName, float& value) const {
    auto it = exposed_.find(parameterName);
    if (it == exposed_.end()) return false;
    auto group = it->second.lock();
    if (!group) return false;
    value = group->volumeDecibels();
    return true;
}

bool AudioMixer::ClearFloat(std::string_view parameterName) {
    return SetFloat(parameterName, 0.0f);
}

float AudioMixer::ClampDecibels(float db) {
    // 20*log10(0) from a silent slider arrives as -infinity; NaN must not poison the gain either.
    if (std::isnan(db) || db < kMinDecibels) return kMinDecibels;
    if (db > kMaxDecibels) return kMaxDecibels;
    return db;
}

float AudioMixer::DecibelsToGain(float db) {
    db = ClampDecibels(db);
    // The floor is cut to true silence; the formula alone would still give 0.0001 at -80 dB.
    if (db <= kMinDecibels) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

}  // namespace eng
