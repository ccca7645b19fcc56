#pragma once
// The default world's music: a small synthesiser that plays songs written as data (tempo, key, mode, a chord
// per bar, which instruments play) with a melody composed from a seed, so every track is the same on every
// run. Tracks are streamed clips (mono float PCM at 44100 Hz): samples are made a block at a time as a
// source plays them, and any frame can be made on its own, so nothing long is ever held whole.
//
// A looping track is periodic: a note that rings past the end is folded round into the start, so the last
// frame runs straight on into the first. A track that does not loop starts from silence and rings out into
// silence. A soft limiter keeps every sample within +-0.95.

#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace content {

struct GeneratedTrackInfo {
    std::string_view name;  // the clip's name
    bool loop;              // made to loop seamlessly
    std::string_view use;   // where the music catalogue plays it
};

class GeneratedMusic {
public:
    static constexpr int kFrequency = 44100;
    // The limiter's ceiling.
    static constexpr float kPeak = 0.95f;

    // Every track, in a fixed order: the universal track, the eight areas' tracks, then story, boss and
    // credits.
    static std::span<const GeneratedTrackInfo> All();
    // The streamed clip of that name, made once and then shared; null (with an error logged) for an unknown
    // name.
    static std::shared_ptr<eng::AudioClip> Get(std::string_view name);
    static void ClearCache();
    static std::size_t CachedCount();

    // The track name of area index 0-7 ("Area1Theme" ..).
    static std::string_view AreaTrackName(int area);
    static constexpr std::string_view kUniversalTrack = "OpenWaterTheme";
    static constexpr std::string_view kStoryTrack = "StoryTheme";
    static constexpr std::string_view kBossTrack = "BossTheme";
    static constexpr std::string_view kCreditsTrack = "CreditsTheme";
};

}  // namespace content
